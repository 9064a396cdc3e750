#pragma once

namespace varnel {

class Driver;

// The dump fields of the screen's look: `layout`, `popups`, `cursor_fits`.
void addLookCommands(Driver& driver);

}  // namespace varnel
