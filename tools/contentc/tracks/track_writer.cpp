/*
 * Flattens a track or a profile into one byte vector, field by field through a ByteWriter that
 * only appends. No tags or offsets are written, so the order of the calls is the format: moving,
 * adding or dropping one shifts all that follows. The structs' own member order and padding play
 * no part.
 */
#include "contentc/tracks/track_writer.h"

#include "platform/bytes.h"

namespace brisko::tools {

namespace {

class ByteWriter {
public:
    void u8v(u8 v) { bytes.push_back(v); }
    void i16v(i16 v) { put_i16(bytes, v); }
    void f32v(f32 v) { put_f32(bytes, v); }
    // The closing zero marks the end, as no length is stored; a zero inside s would end the text
    // early for a reader that stops there.
    void text(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
    }
    std::vector<u8> bytes;
};

// Holds up to 32767; a larger n would wrap, 40000 becoming -25536.
i16 count16(std::size_t n) {
    return static_cast<i16>(n);
}

} // namespace

std::vector<u8> track_file_write(const TrackFile& track) {
    ByteWriter w;
    w.text(track.header);
    for (int i = 0; i < 5; ++i) {
        w.u8v(0);
    }
    w.text(track.name);
    // All five counts come before the first record, in the order of the lists below.
    w.i16v(count16(track.vertices.size()));
    w.i16v(count16(track.faces.size()));
    w.i16v(count16(track.billboards.size()));
    w.i16v(count16(track.objects.size()));
    w.i16v(count16(track.startRecords.size()));
    for (const TrackFileVertex& v : track.vertices) {
        // The word goes first, though the struct declares it last; a vertex takes 2 + 3 * 4 = 14
        // bytes.
        w.i16v(v.fileWord);
        w.f32v(v.x);
        w.f32v(v.y);
        w.f32v(v.z);
    }
    for (const TrackFileFace& f : track.faces) {
        w.i16v(f.type);
        for (int i = 0; i < 4; ++i) {
            w.i16v(0);
        }
        for (i16 q : f.corners) {
            w.i16v(q);
        }
        w.u8v(0);
        w.u8v(f.animated);
    }
    for (const TrackFileBillboard& b : track.billboards) {
        w.i16v(b.picture);
        w.f32v(b.width);
        w.f32v(b.height);
        w.i16v(b.anchor);
    }
    for (const TrackFileObject& o : track.objects) {
        w.i16v(o.anchor);
        for (f32 r : o.rotation) {
            w.f32v(r);
        }
        for (f32 s : o.scale) {
            w.f32v(s);
        }
        w.i16v(o.type);
    }
    for (const auto& record : track.startRecords) {
        for (f32 v : record) {
            w.f32v(v);
        }
    }
    return w.bytes;
}

std::vector<u8> track_profile_write(const TrackProfile& profile) {
    ByteWriter w;
    w.text(profile.header);
    w.text(profile.name);
    w.text(profile.comment);
    w.u8v(profile.scenerySet);
    w.u8v(profile.groundSet);
    w.i16v(0);
    // One byte here, so at most 255 starts; 256 would be written as 0.
    w.u8v(static_cast<u8>(profile.starts.size()));
    for (const ProfileStart& s : profile.starts) {
        w.f32v(s.x);
        w.f32v(s.y);
        w.f32v(s.z);
        w.i16v(s.heading);
    }
    w.i16v(count16(profile.segments.size()));
    for (const ProfileSegment& s : profile.segments) {
        w.f32v(s.x);
        w.f32v(s.y);
        w.f32v(s.c1x);
        w.f32v(s.c1y);
        w.f32v(s.c2x);
        w.f32v(s.c2y);
        w.u8v(s.steps);
        w.i16v(s.targetSpeed);
        w.i16v(0);
        w.u8v(s.curve);
    }
    return w.bytes;
}

} // namespace brisko::tools
