/*
 * Builds the lock, the wait and the thread group on Win32 slim locks, condition variables and
 * CreateThread. A ThreadGroup starts its threads in the constructor, all on one shared task, and
 * Join waits for them and closes their handles.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <vector>

#include "platform/threads.h"

namespace platform {

struct ProcessMutex::State {
    SRWLOCK lock = SRWLOCK_INIT;
};

ProcessMutex::ProcessMutex() : m_state(std::make_unique<State>()) {}
ProcessMutex::~ProcessMutex() = default;
void ProcessMutex::Lock() { AcquireSRWLockExclusive(&m_state->lock); }
void ProcessMutex::Unlock() { ReleaseSRWLockExclusive(&m_state->lock); }

struct ProcessCondition::State {
    CONDITION_VARIABLE condition = CONDITION_VARIABLE_INIT;
};

ProcessCondition::ProcessCondition() : m_state(std::make_unique<State>()) {}
ProcessCondition::~ProcessCondition() = default;

void ProcessCondition::Wait(ProcessMutex& mutex) {
    // The last 0 says the lock is held exclusively, as Lock takes it.
    SleepConditionVariableSRW(&m_state->condition, &mutex.m_state->lock, INFINITE, 0);
}

void ProcessCondition::WakeAll() { WakeAllConditionVariable(&m_state->condition); }

struct ThreadGroup::Native {
    std::vector<HANDLE> threads;
};

namespace {

// Each thread gets a pointer to the group's own m_task, not a copy, so the group must outlive
// them.
DWORD WINAPI RunTask(LPVOID task) {
    (*static_cast<std::function<void()>*>(task))();
    return 0;
}

}  // namespace

ThreadGroup::ThreadGroup(std::size_t count, std::function<void()> task)
    : m_task(std::move(task)), m_native(std::make_unique<Native>()) {
    // Room is made before the first start, so push_back cannot throw with a thread already
    // running.
    m_native->threads.reserve(count);
    while (m_native->threads.size() < count) {
        HANDLE thread = CreateThread(nullptr, 0, RunTask, &m_task, 0, nullptr);
        if (thread == nullptr) break;  // as many as the system gave
        m_native->threads.push_back(thread);
    }
}

ThreadGroup::~ThreadGroup() { Join(); }

std::size_t ThreadGroup::Started() const { return m_native->threads.size(); }

void ThreadGroup::Join() {
    for (HANDLE thread : m_native->threads) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    // Makes a second Join, such as the destructor's, do nothing.
    m_native->threads.clear();
}

unsigned ProcessorCount() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1;
}

}  // namespace platform
