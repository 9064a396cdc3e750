#pragma once

namespace varnel {

class Driver;

// Dump fields for sharing, rating and the leaderboard.
void addSocialDumpFields(Driver& driver);

}  // namespace varnel
