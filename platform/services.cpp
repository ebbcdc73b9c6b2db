/*
 * Hands out the system's services unless a substitute is set, and backs memory blocks with malloc
 * and free.
 */
#include "platform/services.h"

#include <cstdlib>

namespace platform {
namespace {
Services* g_substitute = nullptr;
}

void* Services::AllocateBlock(size_t size) { return std::malloc(size); }

void Services::FreeBlock(void* block) { std::free(block); }

Services& CurrentServices() { return g_substitute ? *g_substitute : SystemServices(); }

ScopedServices::ScopedServices(Services& substitute) : m_previous(g_substitute) { g_substitute = &substitute; }

// Puts back the outer substitute, so nested scopes must end in reverse order.
ScopedServices::~ScopedServices() { g_substitute = m_previous; }

}  // namespace platform
