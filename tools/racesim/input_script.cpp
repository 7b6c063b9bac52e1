/*
 * Turns script text into one byte of HOLD_ bits per frame and answers which bits are set for a
 * given frame. Reading a file loads it whole and passes it to the parser, which empties the frame
 * list and refills it line by line. Parsing stops at the first bad line, so after such a failure
 * the list still has the frames read before it, while a file that cannot be opened leaves the list
 * untouched.
 */
#include "racesim/input_script.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace brisko {

namespace {

// More frames than this in one script are a mistake (about 55 hours of racing).
constexpr std::size_t FRAME_LIMIT = 12'000'000;

bool hold_of(char c, u8& bit) {
    switch (c) {
    case 'A':
    case 'a':
        bit = HOLD_ACCELERATE;
        return true;
    case 'B':
    case 'b':
        bit = HOLD_BRAKE;
        return true;
    case 'L':
    case 'l':
        bit = HOLD_LEFT;
        return true;
    case 'R':
    case 'r':
        bit = HOLD_RIGHT;
        return true;
    case 'U':
    case 'u':
        bit = HOLD_SHIFT_UP;
        return true;
    case 'D':
    case 'd':
        bit = HOLD_SHIFT_DOWN;
        return true;
    default:
        return false;
    }
}

bool blank(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == '\r';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && blank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && blank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

} // namespace

u8 InputScript::held(int frame) const {
    if (frame < 0 || static_cast<std::size_t>(frame) >= frames_.size()) {
        return 0;
    }
    return frames_[static_cast<std::size_t>(frame)];
}

bool input_script_parse(std::string_view text, InputScript& script, std::string& error) {
    std::vector<u8>& frames = script.frames();
    frames.clear();
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        // The text after the newline is what remains, so a final newline adds no empty frame:
        // "A\n" is one frame, "A\n\n" is two.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNumber;
        const std::string_view line = trimmed(raw);
        const auto where = "line " + std::to_string(lineNumber) + ": ";
        // This must be tested before the keys are read, since a leading "r" would pass as
        // HOLD_RIGHT and the line would then fail at "e".
        if (line.substr(0, 6) == "repeat") {
            const std::string_view count = trimmed(line.substr(6));
            unsigned long n = 0;
            const auto [rest, failure] =
                std::from_chars(count.data(), count.data() + count.size(), n);
            // The number must fill the rest of the line: "3x" stops early, "-1" has a sign that an
            // unsigned parse refuses, and a value too large sets failure.
            if (count.empty() || failure != std::errc{} || rest != count.data() + count.size()) {
                error = where + "repeat needs a number";
                return false;
            }
            if (frames.empty()) {
                error = where + "repeat has no line before it";
                return false;
            }
            // The list never grows past FRAME_LIMIT, so the subtraction cannot wrap, whereas
            // adding n to the size could.
            if (n > FRAME_LIMIT - frames.size()) {
                error = where + "too many frames";
                return false;
            }
            frames.insert(frames.end(), n, frames.back());
            continue;
        }
        u8 held = 0;
        for (char c : line) {
            u8 bit = 0;
            if (blank(c)) {
                continue;
            }
            if (!hold_of(c, bit)) {
                error = where + "unknown key '" + std::string(1, c) + "'";
                return false;
            }
            held = static_cast<u8>(held | bit);
        }
        if (frames.size() >= FRAME_LIMIT) {
            error = where + "too many frames";
            return false;
        }
        frames.push_back(held);
    }
    return true;
}

bool input_script_read(const std::string& path, InputScript& script, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return input_script_parse(text.str(), script, error);
}

} // namespace brisko
