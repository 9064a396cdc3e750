#pragma once

namespace varnel {

class Driver;

// The game's own dump fields and commands (place).
void addGameCommands(Driver& driver);

}  // namespace varnel
