#pragma once

#include <cstddef>
#include <cstdint>

// One level object's attribute packet from level data: a packet the
// framework accepts creates the object its first section names, is handed
// to it again as a later packet would be, and the object is destroyed; the
// pools and database get back what the object took. registerClasses adds
// the classes of a layer above the catalogue (null for none) and runs once.
int FuzzLevelObjectPacket(const std::uint8_t* data, std::size_t size, bool (*registerClasses)());
