// zebtool sheet ARCHIVE OUT: one page with every picture member of an archive, and every
// texture inside its object files, for reviewing the art at a glance (OUT ending in ".png"
// writes PNG, anything else BMP). Each picture is shown at the aspect of the surface the game
// draws it on: object textures after the faces that use them, track pictures after the faces
// and billboards of the tracks in "trackdata_1.zeb" beside the archive.

#include "zebtool/zebtool.h"

#include "archive/archive.h"
#include "common/canvas.h"
#include "common/sheet.h"
#include "content/object_format.h"
#include "content/track_data.h"
#include "platform/system.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

namespace brisko::zebtool {

namespace {

using Aspects = std::map<std::string, std::vector<double>>;

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Width over height of a quad whose picture runs from corner a along a-b and down a-d.
double quad_aspect(f32 ax, f32 ay, f32 az, f32 bx, f32 by, f32 bz, f32 dx, f32 dy, f32 dz) {
    const double across = std::hypot(bx - ax, by - ay, bz - az);
    const double down = std::hypot(dx - ax, dy - ay, dz - az);
    return across > 1e-6 && down > 1e-6 ? across / down : 0.0;
}

// The aspects of the pictures that the tracks use: field and object textures by the faces
// of their type, billboard pictures by the billboards that show them.
Aspects track_aspects(const std::filesystem::path& archive) {
    Aspects aspects;
    const std::string tracks = (archive.parent_path() / "trackdata_1.zeb").string();
    ArchiveDirectory directory;
    if (archive_read_directory(tracks, directory) != ArchiveReadResult::Ok) {
        return aspects;
    }
    for (const ArchiveEntry& entry : directory.entries) {
        std::vector<u8> bytes;
        if (entry.name.size() < 4 || entry.name.compare(entry.name.size() - 4, 4, ".rtc") != 0 ||
            !archive_load_member(tracks, directory, entry, bytes) ||
            track_parse_file(bytes.data(), bytes.size()) != TrackParseResult::Ok) {
            continue;
        }
        for (const TrackFace& f : trackFaces) {
            const char* prefix =
                f.type >= FIELD_TEXTURE_FIRST && f.type <= FIELD_TEXTURE_LAST
                    ? "field_"
                    : (f.type >= OBJECT_PICTURE_FIRST && f.type <= OBJECT_PICTURE_LAST ? "object_"
                                                                                       : nullptr);
            if (prefix == nullptr) {
                continue;
            }
            const auto at = [](i16 v) { return trackVertices[static_cast<std::size_t>(v)]; };
            const TrackVertex a = at(f.q0), b = at(f.q1), d = at(f.q3);
            const double r = quad_aspect(a.x, a.y, a.z, b.x, b.y, b.z, d.x, d.y, d.z);
            if (r > 0.0) {
                aspects[prefix + std::to_string(f.type)].push_back(r);
            }
        }
        for (const Billboard& b : trackBillboards) {
            if (b.height > 0.0f) {
                aspects["bb_" + std::to_string(b.picture)].push_back(b.width / b.height);
            }
        }
    }
    track_data_reset();
    return aspects;
}

// The textures of an object file, each at the median aspect of the faces that use it.
void add_object_textures(const std::string& member, const std::vector<u8>& bytes,
                         std::vector<tools::SheetPicture>& pictures) {
    ObjectModel model;
    std::size_t end = 0;
    if (object_model_read(bytes.data(), bytes.size(), model, end) != ObjectReadError::None) {
        return;
    }
    std::map<i16, const ObjectVertex*> vertices;
    for (const ObjectVertex& v : model.vertices) {
        vertices[v.id] = &v;
    }
    for (const ObjectTexture& t : model.textures) {
        tools::SheetPicture p;
        if (!tools::image_decode(t.bytes.data(), t.bytes.size(), p.image)) {
            continue;
        }
        std::vector<double> ratios;
        for (const ObjectFace& f : model.faces) {
            const auto a = vertices.find(f.corners[0]), b = vertices.find(f.corners[1]),
                       d = vertices.find(f.corners[3]);
            if (f.texture == t.reference && a != vertices.end() && b != vertices.end() &&
                d != vertices.end()) {
                const ObjectVertex &va = *a->second, &vb = *b->second, &vd = *d->second;
                const double r = quad_aspect(va.x, va.y, va.z, vb.x, vb.y, vb.z, vd.x, vd.y, vd.z);
                if (r > 0.0) {
                    ratios.push_back(r);
                }
            }
        }
        p.name = member + ": " + (t.label.empty() ? std::to_string(t.reference) : t.label);
        // Object textures are loaded with the magenta key.
        p.keyed = true;
        p.key = tools::KEY_MAGENTA;
        p.aspect = median(ratios);
        pictures.push_back(std::move(p));
    }
}

int run_sheet(const Args& args) {
    if (args.size() != 2) {
        return fail("sheet needs ARCHIVE OUT.bmp");
    }
    ArchiveDirectory directory;
    if (archive_read_directory(args[0], directory) != ArchiveReadResult::Ok) {
        return fail("cannot read archive " + args[0]);
    }
    const std::string archiveName = std::filesystem::path(args[0]).filename().string();
    const Aspects aspects = track_aspects(args[0]);
    std::vector<tools::SheetPicture> pictures;
    for (const ArchiveEntry& entry : directory.entries) {
        std::vector<u8> bytes;
        if (!archive_load_member(args[0], directory, entry, bytes)) {
            continue;
        }
        const std::string& name = entry.name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".prc") == 0) {
            add_object_textures(name, bytes, pictures);
            continue;
        }
        tools::SheetPicture p;
        if (!tools::image_decode(bytes.data(), bytes.size(), p.image)) {
            continue; // sounds, tracks and other non-pictures
        }
        p.name = name;
        p.keyed = tools::sheet_member_key(archiveName, name, p.key);
        const auto used = aspects.find(name);
        if (used != aspects.end()) {
            p.aspect = median(used->second);
        }
        pictures.push_back(std::move(p));
    }
    const tools::Image page = tools::sheet_build(pictures);
    const std::string& out = args[1];
    const bool png = out.size() > 4 && out.compare(out.size() - 4, 4, ".png") == 0;
    const std::vector<u8> bytes = png ? tools::png_encode(page) : tools::bmp_encode(page);
    if (!file_write_all(out.c_str(), bytes.data(), bytes.size())) {
        return fail("cannot write " + out);
    }
    return 0;
}

const CommandRegistrar SHEET({"sheet", "ARCHIVE OUT.bmp", run_sheet});

} // namespace

} // namespace brisko::zebtool
