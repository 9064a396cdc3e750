// Window tests open the display, and the graphics driver keeps worker threads
// and memory of its own until the process ends (or leaks it when SDL closes
// the display and the driver is unloaded). The sanitizer's leak check at exit
// stops every thread and has crashed on those driver threads, failing a run
// whose tests all passed. The game's own memory is leak-checked by the unit
// and integration suites and the soak, which draw with the software renderer;
// the game in a window runs without the leak check for the same reason.
extern "C" int __lsan_is_turned_off() { return 1; }
