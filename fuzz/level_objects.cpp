// A level object's attribute packet from level data: a packet the framework
// accepts creates the object its first section names (any class of the
// catalogue), is handed to it again as a later packet would be, and the
// object is destroyed; its lists, filter list, bank lists, HUD rows and
// spline resource id are read without leaving the packet, and the pools
// and database get back what the object took.

#include "level_object_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return FuzzLevelObjectPacket(data, size, nullptr);
}
