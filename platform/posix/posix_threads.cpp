/*
 * Implements the mutex, condition and thread group on the C++ standard library, with the standard
 * types held in State and Native structs that are defined only here. ProcessCondition reaches into
 * ProcessMutex for the std::mutex it has to wait on.
 */
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/threads.h"

namespace platform {

struct ProcessMutex::State {
    std::mutex mutex;
};

ProcessMutex::ProcessMutex() : m_state(std::make_unique<State>()) {}
ProcessMutex::~ProcessMutex() = default;
void ProcessMutex::Lock() { m_state->mutex.lock(); }
void ProcessMutex::Unlock() { m_state->mutex.unlock(); }

struct ProcessCondition::State {
    std::condition_variable condition;
};

ProcessCondition::ProcessCondition() : m_state(std::make_unique<State>()) {}
ProcessCondition::~ProcessCondition() = default;

void ProcessCondition::Wait(ProcessMutex& mutex) {
    // The caller must already hold the mutex; adopt_lock takes that lock over without locking
    // again. A wait can end without a wake, so callers must test their condition in a loop.
    std::unique_lock<std::mutex> locked(mutex.m_state->mutex, std::adopt_lock);
    m_state->condition.wait(locked);
    locked.release();  // the caller still holds it
}

void ProcessCondition::WakeAll() { m_state->condition.notify_all(); }

struct ThreadGroup::Native {
    std::vector<std::thread> threads;
};

ThreadGroup::ThreadGroup(std::size_t count, std::function<void()> task)
    : m_task(std::move(task)), m_native(std::make_unique<Native>()) {
    m_native->threads.reserve(count);
    try {
        while (m_native->threads.size() < count) m_native->threads.emplace_back(m_task);
    } catch (...) {
        // As many as the system gave: a thread that cannot be had, for
        // want of memory too, is one fewer, not a failure.
    }
}

ThreadGroup::~ThreadGroup() { Join(); }

std::size_t ThreadGroup::Started() const { return m_native->threads.size(); }

void ThreadGroup::Join() {
    // Clearing the list lets the destructor call Join again without joining a thread twice. A task
    // must not call this, as a thread cannot join itself.
    for (std::thread& thread : m_native->threads) thread.join();
    m_native->threads.clear();
}

unsigned ProcessorCount() {
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1;
}

}  // namespace platform
