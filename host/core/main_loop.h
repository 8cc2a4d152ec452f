// The one way back to the main thread: worker threads finish page requests through it.
#pragma once

#include <functional>

namespace kest {

// Runs `task` on the main thread's event loop, soon. Safe to call from any thread.
void post_to_main(std::function<void()> task);

}  // namespace kest
