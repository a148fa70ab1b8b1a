// A mounted-weapon level object's attribute packet from level data: a
// packet the framework accepts creates the object its first section names
// (the behaviour that fills a kind record, the selector with its list of
// kind assets, or the gun's trigger), is handed to it again as a later
// packet would be, and the object is destroyed; the list is read without
// leaving the packet, and the pools and database get back what the object
// took.

#include "actors/mounted/mounted_weapon_objects.h"
#include "level_object_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return FuzzLevelObjectPacket(data, size, RegisterMountedWeaponClasses);
}
