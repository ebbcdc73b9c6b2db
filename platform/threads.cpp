/*
 * Runs work on the calling thread for a count of 0 or 1, otherwise through a ThreadGroup.
 */
#include "platform/threads.h"

namespace platform {

bool RunOnThreads(unsigned count, const std::function<void()>& work) {
    if (count <= 1) {
        work();
        return true;
    }
    ThreadGroup threads(count, work);
    // Read before Join, which empties the list.
    const bool started = threads.Started() > 0;
    threads.Join();
    return started;
}

}  // namespace platform
