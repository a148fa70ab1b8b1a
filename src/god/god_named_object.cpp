/*
 * Answers where a named place is by following its flags to an entity handle, its own place object
 * or a path node. The first two kinds of world lookup go through the installed resolvers, and a
 * missing resolver or object gives null.
 */
#include "god/god_named_object.h"

namespace {

// A hook table the game installs once at start-up.
GodNamedPlaceResolvers g_resolvers;

}  // namespace

void SetGodNamedPlaceResolvers(const GodNamedPlaceResolvers& resolvers) { g_resolvers = resolvers; }

int GodNamedObject::Read(GodStream& stream, const GodRecordHeader& header) {
    GodRefEntry entry;
    GodReadRefEntries(stream, header.BodyLength4(), &entry, 1);
    if (entry.Kind() == 1) nameEntry = entry;
    return 1;
}

const RwV3d* GodNamedObject::GetPosition() {
    // The order of the tests matters when several flags are set: 0x12 is looked up as an entity,
    // never as a path node.
    if (flags & kEntity) {
        return g_resolvers.entityPosition ? g_resolvers.entityPosition(static_cast<std::uint32_t>(target)) : nullptr;
    }
    if (flags & kOwnPlace) return placeObject ? placeObject->PlacePosition() : nullptr;
    if (flags & kPathNode) {
        const void* node = reinterpret_cast<const void*>(target);
        return node && g_resolvers.pathNodePosition ? g_resolvers.pathNodePosition(node) : nullptr;
    }
    return nullptr;
}

const RwV3d* GodNamedObject::GetDirection() {
    if (flags & kEntity) {
        return g_resolvers.entityDirection ? g_resolvers.entityDirection(static_cast<std::uint32_t>(target)) : nullptr;
    }
    if (flags & kOwnPlace) return placeObject ? placeObject->PlaceDirection() : nullptr;
    if (flags & kPathNode) {
        const void* node = reinterpret_cast<const void*>(target);
        // The resolver writes the facing into this record's own member, so a later call can change
        // what an earlier pointer shows.
        return node && g_resolvers.pathNodeDirection ? g_resolvers.pathNodeDirection(node, &direction) : nullptr;
    }
    return nullptr;
}
