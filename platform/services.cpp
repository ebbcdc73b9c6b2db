#include "platform/services.h"

namespace platform {
namespace {
Services* g_substitute = nullptr;
}

Services& CurrentServices() { return g_substitute ? *g_substitute : SystemServices(); }

ScopedServices::ScopedServices(Services& substitute) : m_previous(g_substitute) { g_substitute = &substitute; }

ScopedServices::~ScopedServices() { g_substitute = m_previous; }

}  // namespace platform
