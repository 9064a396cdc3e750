#pragma once

namespace varnel {

class Driver;

// The statistics and the replay viewer in the dump, and `dropfile`.
void addReplayCommands(Driver& driver);

}  // namespace varnel
