#pragma once

// The title tune: an upbeat minor-key arcade track in A minor at 140 BPM, eleven channels
// (drums, bass, lead with its echo, a three-voice pad, an arpeggio, cymbals), about
// 110 seconds before it ends.

#include "contentc/audio/s3m_writer.h"
#include "platform/types.h"

#include <vector>

namespace brisko::tools {

constexpr const char* TUNE_MEMBER = "metroplx.s3m";

// Instruments in module order (1-based numbers in the patterns).
enum class TuneInstrument : u8 {
    Kick = 1,
    Snare,
    ClosedHat,
    OpenHat,
    Crash,
    Bass,
    Lead,
    Pad,
    Pluck,
};

// The samples of the instruments above, in the same order. Pitched ones sound C4 at their
// C2Spd, except the bass, which sounds C2 there (so its notes are written two octaves up).
std::vector<S3mSample> tune_instruments();

S3mSong tune_song();
std::vector<u8> tune_build();

} // namespace brisko::tools
