// A projectile generator trigger's attribute packet from level data: a
// packet the framework accepts creates the object its first section names,
// is handed to it again as a later packet would be, and the object is
// destroyed; the pools and database get back what the object took.

#include "actors/projectiles/generators/projectile_generator_trigger.h"
#include "level_object_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return FuzzLevelObjectPacket(data, size, RegisterProjectileGeneratorClasses);
}
