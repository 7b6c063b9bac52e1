/*
 * Decodes and encodes the car record, with reader and writer walking the fields in the same order.
 * That order is the whole format, as no tags or offsets are stored, so a field added or moved in
 * one function must be added or moved in the other. Three texts of variable length come first; the
 * numbers after them take a fixed 192 bytes.
 */
#include "content/car_file.h"

#include "content/member_reader.h"
#include "platform/bytes.h"

namespace brisko {
namespace {

// MemberReader::read_text ends at CR and swallows the LF, so the pair leaves no stray empty text
// behind. A text that itself holds CR, LF or NUL would be cut there on reading.
void put_text(std::vector<u8>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back('\r');
    out.push_back('\n');
}

} // namespace

// After a false return, file holds the fields read so far and defaults for the rest. The shortest
// accepted input is 195 bytes: three one-byte empty texts plus the numbers. Bytes after the last
// field are ignored.
bool car_data_read(const u8* data, std::size_t size, CarDataFile& file) {
    MemberReader in(data, size);
    file = CarDataFile{};
    if (!in.read_text(file.ignored) || !in.read_text(file.name) || !in.read_text(file.secondName) ||
        !in.read_f32(file.maxRpm)) {
        return false;
    }
    for (GearData& g : file.gears) {
        if (!in.read_f32(g.bandRpm) || !in.read_f32(g.reserved) || !in.read_f32(g.bandSpeed) ||
            !in.read_f32(g.topSpeed) || !in.read_u8(g.present)) {
            return false;
        }
    }
    if (!in.read_f32(file.acceleration) || !in.read_f32(file.brakeDecel) ||
        !in.read_f32(file.coastDecel) || !in.read_f32(file.maxSteer) ||
        !in.read_f32(file.steerRate) || !in.read_f32(file.steerReturn) ||
        !in.read_f32(file.driftFactor) || !in.read_f32(file.maxBodyRoll) ||
        !in.read_f32(file.bodyRollFactor)) {
        return false;
    }
    // The two values of a wheel lie side by side, so the arrays are interleaved in the file.
    for (std::size_t i = 0; i < 4; ++i) {
        if (!in.read_i16(file.wheelReserved[i]) || !in.read_i16(file.grip[i])) {
            return false;
        }
    }
    return true;
}

std::vector<u8> car_data_write(const CarDataFile& file) {
    std::vector<u8> out;
    put_text(out, file.ignored);
    put_text(out, file.name);
    put_text(out, file.secondName);
    put_f32(out, file.maxRpm);
    for (const GearData& g : file.gears) {
        put_f32(out, g.bandRpm);
        put_f32(out, g.reserved);
        put_f32(out, g.bandSpeed);
        put_f32(out, g.topSpeed);
        out.push_back(g.present);
    }
    for (f32 value :
         {file.acceleration, file.brakeDecel, file.coastDecel, file.maxSteer, file.steerRate,
          file.steerReturn, file.driftFactor, file.maxBodyRoll, file.bodyRollFactor}) {
        put_f32(out, value);
    }
    for (std::size_t i = 0; i < 4; ++i) {
        put_i16(out, file.wheelReserved[i]);
        put_i16(out, file.grip[i]);
    }
    return out;
}

} // namespace brisko
