#include "platform/window_system.h"

#include <cstdlib>

namespace platform {
namespace {
WindowSystem* g_side = nullptr;
}

WindowSystem& CurrentWindowSystem() {
    // Every face installs its side before the first window or message box;
    // reaching here without one is a programming error.
    if (!g_side) std::abort();
    return *g_side;
}

void SetCurrentWindowSystem(WindowSystem* side) { g_side = side; }

}  // namespace platform

bool CString::LoadString(unsigned id) {
    if (platform::CurrentWindowSystem().LoadStringResource(id, *this)) return true;
    Empty();
    return false;
}

#if !defined(_WIN32)
int GetSystemMetrics(int index) { return platform::CurrentWindowSystem().SystemMetric(index); }
#endif
