#include "tests/win32/check.h"

#include <atomic>
#include <cstdio>
#include <vector>

namespace win32_test {
namespace {
std::atomic<int> g_passed{0};
std::atomic<int> g_failed{0};
// Scopes live on the driver thread or on the main thread, never on both at once.
std::vector<std::string> g_scopes;
}  // namespace

Scope::Scope(std::string name) { g_scopes.push_back(std::move(name)); }

Scope::~Scope() { g_scopes.pop_back(); }

bool Record(bool ok, const std::string& what, const char* file, int line) {
    if (ok) {
        ++g_passed;
        return true;
    }
    ++g_failed;
    std::string where;
    for (const std::string& scope : g_scopes) where += scope + ": ";
    std::printf("FAILED %s:%d: %s%s\n", file, line, where.c_str(), what.c_str());
    std::fflush(stdout);
    return false;
}

int Summary() {
    std::printf("%d passed, %d failed\n", g_passed.load(), g_failed.load());
    std::fflush(stdout);
    return g_failed == 0 ? 0 : 1;
}

}  // namespace win32_test
