// The one way onto the GTK thread. `runOnUi` may be called from any thread (including the UI
// thread itself): it queues the function on the default main context and returns at once, so
// callers never wait for the UI. Functions queued after the main loop has ended never run.
#pragma once

#include <functional>

namespace sorvik {

// Records the calling thread as the UI thread; called once before the main loop runs.
void markUiThread();
bool onUiThread();

void runOnUi(std::function<void()> fn);

}  // namespace sorvik
