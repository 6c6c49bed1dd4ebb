#pragma once
// Long work off the GUI thread while the window stays alive: the event loop
// goes on with paints and timers (the animation keeps playing, a busy
// indicator moves), but user input waits until the work is done, so no
// command can change what the work reads.

#include <functional>

// Runs `work` on a thread of its own and returns when it has ended; an
// exception it raised is raised again here. When it takes longer than
// `indicateAfterMs`, `busy(true)` is called then and `busy(false)` at its end.
void RunKeepingEventsAlive(const std::function<void()>& work, const std::function<void(bool)>& busy,
    int indicateAfterMs = 500);
