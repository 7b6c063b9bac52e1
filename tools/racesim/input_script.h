#pragma once
// The held keys of a scripted race, one line per frame: A accelerate, B brake, L left,
// R right, U shift up, D shift down (either case; blanks and commas ignored). An empty line
// holds nothing; "repeat N" repeats the line before it N more times.
#include "platform/types.h"

#include <string>
#include <string_view>
#include <vector>

namespace brisko {

constexpr u8 HOLD_ACCELERATE = 1;
constexpr u8 HOLD_BRAKE = 2;
constexpr u8 HOLD_LEFT = 4;
constexpr u8 HOLD_RIGHT = 8;
constexpr u8 HOLD_SHIFT_UP = 16;
constexpr u8 HOLD_SHIFT_DOWN = 32;

class InputScript {
public:
    // Frames past the end hold nothing.
    u8 held(int frame) const;
    int frame_count() const { return static_cast<int>(frames_.size()); }
    std::vector<u8>& frames() { return frames_; }

private:
    std::vector<u8> frames_;
};

// False with a one-line reason (naming the line) on bad input.
bool input_script_parse(std::string_view text, InputScript& script, std::string& error);
bool input_script_read(const std::string& path, InputScript& script, std::string& error);

} // namespace brisko
