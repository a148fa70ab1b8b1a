// A match level object's attribute packet from level data: a packet the
// framework accepts creates the object its first section names (the level
// parameters, a spawn point or a networked pickup trigger, besides the
// catalogue's classes), is handed to it again as a later packet would be,
// and the object is destroyed; the pools and database get back what the
// object took.

#include "level_object_packet.h"
#include "multiplayer/spawning/net_match_classes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return FuzzLevelObjectPacket(data, size, RegisterMatchLevelObjectClasses);
}
