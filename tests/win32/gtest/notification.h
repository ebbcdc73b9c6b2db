// GoogleTest's thread-start signal, for the win32 thread model, whose C++
// library has no std::mutex or std::condition_variable to build GoogleTest's
// own. Included ahead of every file that uses GoogleTest.
#pragma once

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing::internal {

class Notification {
public:
    Notification();
    ~Notification();
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify();
    void WaitForNotification();

private:
    void* event_;  // a manual-reset event
};

}  // namespace testing::internal
