/*
 * Reserves a slice of game data inside each engine atomic, clump, frame, light, world and
 * material, and finds it again from the object's address. The attach functions register the
 * constructors and destructors that the engine runs on each slice, and store the offset it hands
 * out. The accessors add that offset through At, which gives null unless the attach was made in
 * the current engine life. Attach therefore has to run again after an engine restart, before
 * objects that need the data are created. Material slices are also copied between materials and
 * read from and written to streams.
 */
#include "framework/rw_object_plugins.h"

#include <new>

#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_light.h"
#include "platform/rw/rp_material.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_plugin_registry.h"
#include "platform/rw/rw_stream.h"

namespace {

// A plug-in's offset in its objects, good for the engine life it was
// attached in: objects made after a shut-down, before the next attach, have
// no such slice.
struct PluginOffset {
    // Negative means not attached, or that the registration failed.
    RwInt32 offset = -1;
    // The engine's reset count at the time of the attach; a different count now makes the offset
    // stale.
    RwUInt32 resets = 0;
};

// Plug-in offsets the engine hands out once per attach, for every object of the kind.
PluginOffset g_atomicOffset;
PluginOffset g_clumpOffset;
PluginOffset g_frameOffset;
PluginOffset g_lightOffset;
PluginOffset g_worldOffset;
PluginOffset g_materialOffset;

// The slice is raw memory inside the engine object, so the record is built in place with placement
// new. Init runs after the owner is cleared.
template <typename Record>
void* Construct(void* object, RwInt32 offset, RwInt32) {
    Record* record = new (RwPluginData<Record>(object, offset)) Record();
    record->m_owner = 0;
    record->Init();
    return object;
}

// Release comes before the destructor because it still needs the live record. The destructor is
// called by hand and nothing is freed, since the memory belongs to the engine object.
template <typename Record>
void* Destruct(void* object, RwInt32 offset, RwInt32) {
    Record* record = RwPluginData<Record>(object, offset);
    record->Release(object);
    record->~Record();
    return object;
}

void* ConstructWorld(void* object, RwInt32 offset, RwInt32 size) {
    Construct<WorldLinkData>(object, offset, size);
    // Set last, once the record is fully built; DestructWorld releases only a record that carries
    // this mark.
    RwPluginData<WorldLinkData>(object, offset)->m_constructed = 1;
    return object;
}

void* DestructWorld(void* object, RwInt32 offset, RwInt32) {
    WorldLinkData* record = RwPluginData<WorldLinkData>(object, offset);
    if (record->m_constructed == 1) {
        record->Release(object);
    }
    // Runs whether or not the release was done, so the record's lifetime ends either way.
    record->~WorldLinkData();
    return object;
}

void* ConstructMaterial(void* object, RwInt32 offset, RwInt32) {
    new (RwPluginData<MaterialSurfaceData>(object, offset)) MaterialSurfaceData();
    RwPluginData<MaterialSurfaceData>(object, offset)->Init();
    return object;
}

void* DestructMaterial(void* object, RwInt32 offset, RwInt32) {
    MaterialSurfaceData* record = RwPluginData<MaterialSurfaceData>(object, offset);
    record->Release();
    record->~MaterialSurfaceData();
    return object;
}

// The offset is the same in both materials, as it belongs to the kind of object. This is the one
// plug-in here that registers a copy function; the others pass null.
void* CopyMaterial(void* dst, const void* src, RwInt32 offset, RwInt32) {
    RwPluginData<MaterialSurfaceData>(dst, offset)->CopyFrom(*RwPluginData<MaterialSurfaceData>(src, offset));
    return dst;
}

// Registers once per engine life: a restarted engine forgets its plug-ins.
template <typename Register, typename Lookup>
bool Attach(PluginOffset& slot, std::uint32_t id, Lookup lookup, Register registerPlugin) {
    // Stamped before the lookup, so the slot counts as current whether the offset is found or
    // newly registered. If registration fails, the negative offset still keeps At from using it.
    slot.resets = RwPluginRegistry::Resets();
    // An id already registered in this engine life gives back its offset, so a second attach
    // succeeds without adding another slice.
    const RwInt32 existing = lookup(id);
    if (existing >= 0) {
        slot.offset = existing;
        return true;
    }
    slot.offset = registerPlugin();
    return slot.offset >= 0;
}

// If the attach saw a reset count of 1 and the engine has since moved to 2, the stored offset is
// refused until the next attach. Without that test the result would point at memory that is not
// this plug-in's slice.
template <typename T>
T* At(const void* object, const PluginOffset& slot) {
    if (object == nullptr || slot.offset < 0 || slot.resets != RwPluginRegistry::Resets()) return nullptr;
    return RwPluginData<T>(const_cast<void*>(object), slot.offset);
}

}  // namespace

bool AtomicLinkPluginAttach() {
    return Attach(g_atomicOffset, kAtomicLinkPluginId, RpAtomicGetPluginOffset, [] {
        return RpAtomicRegisterPlugin(sizeof(EntityLinkData), kAtomicLinkPluginId, Construct<EntityLinkData>,
                                      Destruct<EntityLinkData>, nullptr);
    });
}

bool ClumpLinkPluginAttach() {
    return Attach(g_clumpOffset, kClumpLinkPluginId, RpClumpGetPluginOffset, [] {
        return RpClumpRegisterPlugin(sizeof(EntityLinkData), kClumpLinkPluginId, Construct<EntityLinkData>,
                                     Destruct<EntityLinkData>, nullptr);
    });
}

bool FrameLinkPluginAttach() {
    return Attach(g_frameOffset, kFrameLinkPluginId, RwFrameGetPluginOffset, [] {
        return RwFrameRegisterPlugin(sizeof(EntityLinkData), kFrameLinkPluginId, Construct<EntityLinkData>,
                                     Destruct<EntityLinkData>, nullptr);
    });
}

bool LightLinkPluginAttach() {
    return Attach(g_lightOffset, kLightLinkPluginId, RpLightGetPluginOffset, [] {
        return RpLightRegisterPlugin(sizeof(LightLinkData), kLightLinkPluginId, Construct<LightLinkData>,
                                     Destruct<LightLinkData>, nullptr);
    });
}

bool WorldLinkPluginAttach() {
    return Attach(g_worldOffset, kWorldLinkPluginId, RpWorldGetPluginOffset, [] {
        return RpWorldRegisterPlugin(sizeof(WorldLinkData), kWorldLinkPluginId, ConstructWorld, DestructWorld,
                                     nullptr);
    });
}

bool MaterialSurfacePluginAttach() {
    const bool registered = Attach(g_materialOffset, kMaterialSurfacePluginId, RpMaterialGetPluginOffset, [] {
        return RpMaterialRegisterPlugin(sizeof(MaterialSurfaceData), kMaterialSurfacePluginId, ConstructMaterial,
                                        DestructMaterial, CopyMaterial);
    });
    // The stream callbacks hang on the plug-in id, so they are registered only after the plug-in
    // itself. This also runs when Attach found an existing registration.
    return registered && RpMaterialRegisterPluginStream(kMaterialSurfacePluginId, MaterialSurfaceRead,
                                                        MaterialSurfaceWrite, MaterialSurfaceSize) >= 0;
}

EntityLinkData* AtomicGameData(const RpAtomic* atomic) {
    return At<EntityLinkData>(atomic, g_atomicOffset);
}

EntityLinkData* ClumpGameData(const RpClump* clump) {
    return At<EntityLinkData>(clump, g_clumpOffset);
}

EntityLinkData* FrameGameData(const RwFrame* frame) {
    return At<EntityLinkData>(frame, g_frameOffset);
}

LightLinkData* LightGameData(const RpLight* light) {
    return At<LightLinkData>(light, g_lightOffset);
}

WorldLinkData* WorldGameData(const RpWorld* world) {
    return At<WorldLinkData>(world, g_worldOffset);
}

MaterialSurfaceData* MaterialGameData(const RpMaterial* material) {
    return At<MaterialSurfaceData>(material, g_materialOffset);
}

// Does nothing when the atomic is null or has no slice; the other setters below do the same.
void AtomicSetCollisionFlags(RpAtomic* atomic, std::uint8_t flags) {
    if (EntityLinkData* r = AtomicGameData(atomic)) r->m_flags = flags;
}

std::uint8_t AtomicGetCollisionFlags(const RpAtomic* atomic) {
    const EntityLinkData* r = AtomicGameData(atomic);
    // Zero can mean either stored flags of zero or no slice, and the caller cannot tell the two
    // apart. AtomicGetGameValue works alike.
    return r != nullptr ? r->m_flags : 0;
}

void ClumpSetFlags(RpClump* clump, std::uint8_t flags) {
    if (EntityLinkData* r = ClumpGameData(clump)) r->m_flags = flags;
}

void AtomicSetGameValue(RpAtomic* atomic, std::uint32_t value) {
    if (EntityLinkData* r = AtomicGameData(atomic)) r->m_gameValue = value;
}

std::uint32_t AtomicGetGameValue(const RpAtomic* atomic) {
    const EntityLinkData* r = AtomicGameData(atomic);
    return r != nullptr ? r->m_gameValue : 0;
}

void ClumpSetSharedKey(RpClump* clump, std::uint32_t key) {
    if (EntityLinkData* r = ClumpGameData(clump)) r->m_sharedKey = key;
}

// Reads exactly 4 bytes, whatever larger length is given. A shorter length or a failed read
// returns null and leaves the stored value untouched. The value passes through Normalise before it
// is stored.
RwStream* MaterialSurfaceRead(RwStream* stream, std::int32_t length, void* material, std::int32_t offset,
                              std::int32_t) {
    RwUInt32 value = 0;
    if (length < 4 || RwStreamReadUInt32(stream, &value, 4) == nullptr) {
        return nullptr;
    }
    RwPluginData<MaterialSurfaceData>(material, offset)->m_value = MaterialSurfaceData::Normalise(value);
    return stream;
}

// Writes the stored value, which is the normalised one after a read, and passes on the stream
// result so that the caller sees a failed write.
RwStream* MaterialSurfaceWrite(RwStream* stream, std::int32_t, const void* material, std::int32_t offset,
                               std::int32_t) {
    const RwUInt32 value = RwPluginData<MaterialSurfaceData>(material, offset)->m_value;
    return RwStreamWrite(stream, &value, 4);
}

// Has to match what MaterialSurfaceWrite puts out; a smaller length would be refused by
// MaterialSurfaceRead.
std::int32_t MaterialSurfaceSize(const void*, std::int32_t, std::int32_t) {
    return 4;
}
