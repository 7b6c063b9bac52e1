#pragma once

#include <cstdint>
#include <numbers>

namespace brisko {

using u8 = std::uint8_t;
using i8 = std::int8_t;
using u16 = std::uint16_t;
using i16 = std::int16_t;
using u32 = std::uint32_t;
using i32 = std::int32_t;
using u64 = std::uint64_t;
using i64 = std::int64_t;
using f32 = float;
using f64 = double;

// Angles are radians throughout.
constexpr f32 PI = std::numbers::pi_v<f32>;
constexpr f32 TWO_PI = 2.0f * PI;

// What a save that must not replace an existing file did.
enum class SaveResult : u8 { Saved, Exists, Failed };

} // namespace brisko
