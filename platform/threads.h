// Threads for what runs several pieces of work at once (UNZDLL.DLL's
// writers, jadgen batch and serve): a lock for what the threads of a
// process share, a wait for what another thread makes, and threads to run
// work on. A library of its own that depends on nothing else of the
// project, so that UNZDLL.DLL and the program can both link it. The Windows
// build's compiler has no std::thread or std::mutex.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace platform {

class ProcessMutex {
public:
    ProcessMutex();
    ~ProcessMutex();
    ProcessMutex(const ProcessMutex&) = delete;
    ProcessMutex& operator=(const ProcessMutex&) = delete;

    void Lock();
    void Unlock();

private:
    friend class ProcessCondition;
    struct State;
    std::unique_ptr<State> m_state;
};

// Lets threads wait, under a ProcessMutex, until another changes what the
// mutex guards. A wait may also end without a wake: check again after it.
class ProcessCondition {
public:
    ProcessCondition();
    ~ProcessCondition();
    ProcessCondition(const ProcessCondition&) = delete;
    ProcessCondition& operator=(const ProcessCondition&) = delete;

    // Called with the mutex locked; it is locked again on return.
    void Wait(ProcessMutex& mutex);
    void WakeAll();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

class ScopedLock {
public:
    explicit ScopedLock(ProcessMutex& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
    ~ScopedLock() { m_mutex.Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    ProcessMutex& m_mutex;
};

// Threads that each run `task`, which must not throw.
class ThreadGroup {
public:
    // Starts up to `count` threads; fewer when the system refuses more.
    ThreadGroup(std::size_t count, std::function<void()> task);
    ~ThreadGroup();  // joins
    ThreadGroup(const ThreadGroup&) = delete;
    ThreadGroup& operator=(const ThreadGroup&) = delete;

    // The threads started and not joined yet.
    std::size_t Started() const;
    // Waits for every thread to end.
    void Join();

private:
    struct Native;
    std::function<void()> m_task;
    std::unique_ptr<Native> m_native;
};

// The processors this process may run on; at least 1.
unsigned ProcessorCount();

// Runs `work` on `count` threads at once (on this one alone when `count` is
// 1) and returns once every run has returned. False when not one thread
// could be started; `work` then never ran. Fewer threads than asked for run
// when the system refuses more.
bool RunOnThreads(unsigned count, const std::function<void()>& work);

}  // namespace platform
