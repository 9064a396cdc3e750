#pragma once

namespace varnel {

class Driver;

// The dump fields of play without a pointer: the keys' cursor and the
// focused button.
void addKeyCommands(Driver& driver);

}  // namespace varnel
