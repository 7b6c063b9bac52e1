#include "state/race_time.h"

namespace brisko {

RaceTime lapTime;
RaceTime totalTime;
RaceTime bestTotal{9, 0, 0.0f};
std::vector<LapEntry> lapList;

void race_time_reset() {
    lapTime = {};
    totalTime = {};
    bestTotal = {9, 0, 0.0f};
    lapList.clear();
}

} // namespace brisko
