#pragma once
// What the drawing caches keep between the calls of a busy moment (a drag repaints the same graph every
// few milliseconds) is let go once the program has been idle for a while, and the heap is trimmed then,
// once. Letting go on the path of an edit would make the next event pay for it all again: allocate the
// buffers anew and fault back in the pages the trim gave away.
//
// Idle means: for IDLE_MS no input event, no paint and no call of Due (a cache filled or used). Timers
// count by what their work does: work that changes what is shown paints, work that draws uses the
// caches. A bare tick does not count: the pack's blink timer and the plot's repaint tick run for the
// whole life of the program, mostly finding nothing to do, and would keep it busy for ever. The
// detector wakes the program only while a release is pending, once an interval after the last work,
// and its own wakes are not work. GUI thread (Due may be called elsewhere; it is passed on).

#include <functional>

namespace kv {

class TIdleRelease {
public:
    static constexpr int IDLE_MS = 1000;

    // A cache's release, run at every idle release for the life of the process: register it once.
    static void Register(std::function<void()> release);

    // A cache is filled or used, or memory was freed inside the heap: the releases and one heap trim
    // run once the program has been idle for IDLE_MS from now on.
    static void Due();

    // Whether a release waits for the program to go idle (only then may the detector wake it).
    static bool Pending();
    // How many idle releases, each ending in one heap trim, have run.
    static int Runs();
};

} // namespace kv
