#include "world/animation/entity_anim_services.h"

namespace {

// A hook table the game installs once at start-up.
EntityAnimServices g_services;

}  // namespace

void SetEntityAnimServices(const EntityAnimServices& services) { g_services = services; }

const EntityAnimServices& GetEntityAnimServices() { return g_services; }
