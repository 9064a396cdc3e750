/*
 * Works out the time mode's bar from two stored fields: the fill at the last gain and the idle
 * time since. Passing time only lengthens the idle time. The drain is computed on reading, and a
 * gain folds it into the fill and restarts the clock.
 */
#include "rules/time_bar.h"

#include <algorithm>
#include <cmath>

namespace varnel {

int barUnits(float fill) {
  if (!std::isfinite(fill)) return 0;
  return int(std::lround(std::clamp(fill, 0.0f, 1.0f) * float(kBarFull)));
}

float barFraction(int units) { return float(std::clamp(units, 0, kBarFull)) / float(kBarFull); }

int barNow(const GameState& st, long long msMore) {
  const int atGain = barUnits(st.timeFill);
  if (atGain >= kBarFull) return kBarFull;
  const long long idle = std::clamp<long long>(st.timeIdleMs + std::max(0LL, msMore), 0, kBarMaxIdleMs);
  // Division drops part units: a fill of 0.5 after 4000 ms idle loses (4000 - 3000) / 200 = 5
  // units and reads 495.
  const long long drained = std::max(0LL, idle - kBarIdleMs) / kBarMsPerUnit;
  return int(std::max(0LL, atGain - drained));
}

bool barDraining(const GameState& st, long long msMore) {
  return barUnits(st.timeFill) < kBarFull && st.timeIdleMs + std::max(0LL, msMore) >= kBarIdleMs;
}

bool barFull(const GameState& st) { return barUnits(st.timeFill) >= kBarFull; }

void passTime(GameState& st, long long ms) {
  st.timeIdleMs = int(std::clamp<long long>(st.timeIdleMs + std::max(0LL, ms), 0, kBarMaxIdleMs));
}

void gainBar(GameState& st, int lines) {
  const int units = std::min(kBarFull, barNow(st) + kBarPerLine * std::max(0, lines));
  st.timeFill = barFraction(units);
  st.timeIdleMs = 0;
}

}  // namespace varnel
