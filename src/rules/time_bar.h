#pragma once
#include "rules/game_state.h"

namespace varnel {

// The time mode's bar as the rules keep it: in thousandths of a full bar,
// so a replay gives the same bar on every machine. A cleared line adds 0.15
// at once (seven lines fill an idle bar); three seconds of game time after
// the last gain, the time of a move, the bar drains 0.005 a second, so a
// steady player fills it in a minute or two and a pause to think costs
// little. A full bar stays full until its collapse, which the game plays as
// a move of its own.
inline constexpr int kBarFull = 1000;
inline constexpr int kBarPerLine = 150;
inline constexpr int kBarIdleMs = 3000;
inline constexpr int kBarMsPerUnit = 200;
// The bar's clock stops counting there (about 11 days).
inline constexpr int kBarMaxIdleMs = 1'000'000'000;

// A fill from 0 to 1 as thousandths, the nearest; 0 for anything else.
int barUnits(float fill);
// The bar `msMore` of game time after the state's last move.
int barNow(const GameState& state, long long msMore = 0);
float barFraction(int units);
// Whether the bar is draining then (the wait after its last gain is over).
bool barDraining(const GameState& state, long long msMore = 0);
bool barFull(const GameState& state);

// Game time passes between moves.
void passTime(GameState& state, long long ms);
// `lines` cleared lines reach the bar: it gains from where it is now.
void gainBar(GameState& state, int lines);

}  // namespace varnel
