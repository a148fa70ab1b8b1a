#include "world/entity/entity_services.h"

namespace {
// A hook table the game installs once at start-up.
EntityServices g_services;
}  // namespace

void SetEntityServices(const EntityServices& services) { g_services = services; }

const EntityServices& GetEntityServices() { return g_services; }
