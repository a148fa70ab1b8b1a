/*
 * Manages the memory, worlds and texture dictionaries of a level's streamed sections, and moves
 * clumps, atomics and lights between the section worlds. One block is allocated per level; the
 * level dictionary can take the start of its section area, and the rest is cut into one region per
 * slot. The record readers claim a slot, read into its region and register the result there.
 * Placement tests an object's position against the loaded slots and falls back to the level slot's
 * worlds. The order is SectionsInit, SetupLevelMemory, level dictionary, SplitSectionMemory, then
 * section records, with each section's dictionary before its worlds.
 */
#include "framework/level_sections.h"

#include "core/host_log.h"
#include "framework/anim_textures.h"
#include "framework/entity_link_data.h"
#include "framework/framework_hooks.h"
#include "framework/level_camera.h"
#include "framework/level_lights.h"
#include "framework/level_load.h"
#include "framework/loader_thread.h"
#include "framework/render_events.h"
#include "framework/rw_object_plugins.h"
#include "framework/tex_dict_list.h"
#include "platform/kernel/kernel.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_light.h"
#include "platform/rw/rp_uv_anim.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rt_dict.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_stream.h"
#include "platform/rw/rw_tex_dictionary.h"

#include <cstring>

// Read by name by the loader, the entities and the game's flow.
std::int32_t SectionsReady = 0;
std::int32_t LocalPlayerIndex = -1;
// With any value but kSectionFilterAll, only records of the section with this number are given a
// slot; the others are passed over without a log line.
std::uint16_t SectionFilter = kSectionFilterAll;

namespace {

// The level's one section set is driven by free calls of every area, one level at a time.
// The size of the level memory block the heap could not give, 0 when none
// was refused.
std::uint64_t g_levelMemoryRefusedBytes = 0;

// The section slots, the level's worlds, dictionaries and lights: one level at a time.
SectionSlot g_slots[kSectionSlots];
// Kept apart from g_slots, so the slot searches never return it and SectionRelease is not run on
// it here. Its worlds take the objects that no loaded section contains.
SectionSlot g_levelSlot;
LevelSectionSettings g_info;
WantedSections g_wanted;
// The last resort for placement, used when the level slot has no world of the wanted kind.
RpWorld* g_defaultWorld = nullptr;
RpWorld* g_sky[3] = {};
RwTexDictionary* g_skyDictionary = nullptr;
RwTexDictionary* g_levelDictionary = nullptr;
char* g_mapName = nullptr;
RtDict* g_uvAnimDictionary = nullptr;
// The renderer's four directional lights, each on its own frame.
RpLight* g_rendererLights[4] = {};
bool g_initialised = false;

void ClearLevelPlayers() {
    if (auto clear = GetFrameworkHooks().clearLevelPlayers) clear();
}

// The level's one memory block, made by its load and freed by its end.
// The level memory block: bank areas, then the section area.
std::uint8_t* g_levelBlock = nullptr;
// The sizes come in two units. This one counts host bytes of the whole block, while g_areaConsole
// and g_dictConsole count console bytes and must be multiplied by kLevelMemoryHostScale before
// they are used as offsets or lengths.
std::uint32_t g_levelBlockHostSize = 0;
// Points into g_levelBlock, just past the banks, so it is never freed on its own.
std::uint8_t* g_areaBase = nullptr;
std::uint32_t g_areaConsole = 0;
std::uint32_t g_dictConsole = 0;

// Kept across slot releases, whichever slot let them go.
// Dictionaries whose textures were still in use when their slot was released.
constexpr int kKeptDictionaries = 8;
RwTexDictionary* g_kept[kKeptDictionaries] = {};

// The engine's one texture find callback, switched in around a slot's load.
const SectionSlot* g_findSlot = nullptr;
RwTextureCallBackFind g_previousFind = nullptr;

// Looks in the level dictionary first, so a name found in both resolves to the level's texture.
// The slot's own dictionary is tried next, which works only if it was read before the world.
// Returns null when neither has the name.
RwTexture* SectionFindTexture(const char* name) {
    RwTexture* t = nullptr;
    if (g_levelDictionary) t = RwTexDictionaryFindNamedTexture(g_levelDictionary, name);
    if (!t && g_findSlot && g_findSlot->texDictionary)
        t = RwTexDictionaryFindNamedTexture(g_findSlot->texDictionary, name);
    return t;
}

// Holds the loader's level data semaphore for a scope. The number is read once, before the
// constructor body runs, so the destructor signals the same semaphore that was waited on; a
// negative number means there is none and both steps are skipped. Do not nest two of these, since
// the second would wait on the semaphore the first one holds.
struct LevelDataLock {
    int sema = LoaderLevelDataSemaphore();
    LevelDataLock() {
        if (sema >= 0) WaitSema(sema);
    }
    ~LevelDataLock() {
        if (sema >= 0) SignalSema(sema);
    }
    // A copy would signal the semaphore a second time for a single wait.
    LevelDataLock(const LevelDataLock&) = delete;
    LevelDataLock& operator=(const LevelDataLock&) = delete;
};

// Returns a reference to the slot's pointer, so callers can store or clear the world through it. A
// kind outside the named ones lands on the opaque world.
RpWorld*& SlotWorld(SectionSlot& slot, int kind) {
    switch (kind) {
        case eWorldAlpha: return slot.alpha;
        case eWorldCollision: return slot.collision;
        case eWorldExtra: return slot.extra;
        default: return slot.opaque;
    }
}
// The kinds run 0, 1, 2, 4, while worldFlags has four entries; the extra kind, 4, is folded to
// index 3.
int KindIndex(int kind) { return kind == eWorldExtra ? 3 : kind; }

// Rounds up to a multiple of to: Round(1001, 128) is 1128 / 128 = 8, times 128 = 1024. An exact
// multiple is unchanged, and to must not be zero.
std::uint32_t Round(std::uint32_t v, std::uint32_t to) { return (v + to - 1) / to * to; }

// The mark is in host bytes and only rises; a release resets block.used but leaves the mark alone.
void RaiseHighWater(SectionSlot& slot) {
    const auto used = static_cast<std::int32_t>(slot.block.used);
    if (used > slot.highWater) slot.highWater = used;
}

RpMaterial* AddMaterial(RpMaterial* m, void* world) {
    AnimTextureAdd(m, world);
    return m;
}
RpMaterial* RemoveMaterial(RpMaterial* m, void* world) {
    AnimTextureRemove(m, world);
    return m;
}

// A count above 1 means something besides the dictionary still holds the texture. SectionRelease
// asks only after destroying the slot's worlds, so that their own materials do not count as users.
bool TextureShared(RwTexDictionary* dict) {
    bool shared = false;
    RwTexDictionaryForAllTextures(
        dict,
        [](RwTexture* t, void* data) -> RwTexture* {
            if (RwTextureGetRefCount(t) > 1) *static_cast<bool*>(data) = true;
            return t;
        },
        &shared);
    return shared;
}

void DestroyKeptDictionaries() {
    for (RwTexDictionary*& d : g_kept) {
        if (d) RwTexDictionaryDestroy(d);
        d = nullptr;
    }
}

// The bounds are inclusive, so a point on the face shared by two boxes is inside both, and
// ChooseWorld has to pick one.
bool Contains(const RwBBox& box, const RwV3d& p) {
    return p.x >= box.inf.x && p.x <= box.sup.x && p.y >= box.inf.y && p.y <= box.sup.y && p.z >= box.inf.z &&
           p.z <= box.sup.z;
}

// Copies the section mark of a clump's record to one of its atomics; atomics without a record are
// skipped. The clump's record must already be marked when this runs.
RpAtomic* MarkAtomic(RpAtomic* a, void* data) {
    auto* record = static_cast<EntityLinkData*>(data);
    if (EntityLinkData* ad = AtomicGameData(a)) {
        ad->SetSectionSlot(record->GetSectionSlot());
        ad->m_sectionId = record->m_sectionId;
    }
    return a;
}

}  // namespace

LevelSectionSettings& GetSectionSettings() { return g_info; }
WantedSections& GetWantedSections() { return g_wanted; }

// The override wins over the level's wanted list, and the list wins over the default. With neither
// set the result is 1, 2, 3, 4.
void WantedSectionNumbers(std::int32_t out[4]) {
    for (int i = 0; i < 4; ++i) {
        if (g_wanted.overrideSet)
            out[i] = g_wanted.overrideSections[i];
        else
            out[i] = g_wanted.present ? g_wanted.sections[i] : i + 1;
    }
}

// Stays in force until g_wanted is reset, which SectionsShutdown does.
void SetWantedSectionsOverride(const std::int32_t ids[4]) {
    g_wanted.overrideSet = true;
    for (int i = 0; i < 4; ++i) g_wanted.overrideSections[i] = ids[i];
}

// The mask wraps the index instead of rejecting it: 5 gives slot 1 and -1 gives slot 3. It relies
// on kSectionSlots being 4.
SectionSlot& GetSectionSlot(int index) { return g_slots[index & 3]; }
SectionSlot& GetLevelSlot() { return g_levelSlot; }

void SectionsInit() {
    SectionFilter = kSectionFilterAll;
    SectionsReady = 0;
    g_mapName = nullptr;
    g_sky[0] = g_sky[1] = g_sky[2] = nullptr;
    g_skyDictionary = g_levelDictionary = nullptr;
    for (int i = 0; i < kSectionSlots; ++i) {
        g_slots[i] = SectionSlot{};
        g_slots[i].slotIndex = static_cast<std::int16_t>(i);
    }
    g_levelSlot = SectionSlot{};
    g_levelSlot.sectionId = kLevelSlotId;
    // RwBBox lists the upper corner before the lower one, so the positive values come first.
    RwBBox whole{{500000.0f, 500000.0f, 500000.0f}, {-500000.0f, -500000.0f, -500000.0f}};
    g_levelSlot.opaque = RpWorldCreate(&whole);
    g_levelSlot.alpha = RpWorldCreate(&whole);
    g_levelSlot.collision = RpWorldCreate(&whole);
    ClearLevelPlayers();
    LocalPlayerIndex = 0;
    g_levelBlock = g_areaBase = nullptr;
    g_levelBlockHostSize = g_areaConsole = g_dictConsole = 0;
    g_defaultWorld = RpWorldCreate(&whole);
    LevelLightsReset();
    for (int i = 0; i < 4; ++i) {
        RpLight* light = RpLightCreate(rpLIGHTDIRECTIONAL);
        // A light that could not be made leaves its entry null, which RendererLight then hands to
        // its caller.
        if (!light) continue;
        const RwRGBAReal colour{0, 0, 0, i == 0 ? 1.0f : 0.0f};
        RpLightSetColor(light, &colour);
        RpLightSetFrame(light, RwFrameCreate());
        g_rendererLights[i] = light;
    }
    if (RtDictSchema* schema = RpUVAnimGetDictSchema()) {
        g_uvAnimDictionary = RtDictSchemaCreateDict(schema);
        // Made current so that UV animation lookups through the schema use the level's dictionary;
        // MergeUvAnimDictionary sets it again after each read.
        RtDictSchemaSetCurrentDict(schema, g_uvAnimDictionary);
    }
    InstallSectionLoaderServices();
    // The level's camera is the framework's main camera.
    SetLevelCamera(GetMainCamera());
    g_initialised = true;
}

void SectionsRestart() {
    ClearLevelPlayers();
    SectionFilter = kSectionFilterAll;
}

// Takes down everything SectionsInit and the readers made, and does nothing when start-up has not
// run or a shutdown already has. The order matters: releasing a slot moves its remaining objects
// into other worlds, so the level slot's worlds and the default world must outlive the slots, and
// the dictionaries go after the worlds whose materials use their textures. The level memory block
// is not freed here; that is ReleaseLevelMemory's work.
void SectionsShutdown() {
    if (!g_initialised) return;
    for (RpLight*& light : g_rendererLights) {
        if (!light) continue;
        if (RpWorld* w = RpLightGetWorld(light)) RpWorldRemoveLight(w, light);
        RwFrame* frame = RpLightGetFrame(light);
        // The frame is detached before it is destroyed, so the light never points at a dead frame.
        RpLightSetFrame(light, nullptr);
        if (frame) RwFrameDestroy(frame);
        RpLightDestroy(light);
        light = nullptr;
    }
    ClearLevelPlayers();
    if (RwCamera* camera = GetLevelCamera()) {
        // The camera belongs to the framework and lives on; it only has to leave its world before
        // that world is destroyed.
        if (RpWorld* w = RwCameraGetWorld(camera)) RpWorldRemoveCamera(w, camera);
    }
    SetLevelCamera(nullptr);
    // Objects move on with each release, perhaps into a slot still loaded, and after the last one
    // they sit in the level slot's worlds or the default world.
    for (SectionSlot& s : g_slots) SectionRelease(s, false);
    for (RpWorld** w : {&g_levelSlot.opaque, &g_levelSlot.alpha, &g_levelSlot.collision, &g_levelSlot.extra}) {
        if (*w) RpWorldDestroy(*w);
        *w = nullptr;
    }
    g_levelSlot.loaded = 0;
    SectionFilter = kSectionFilterAll;
    for (RpWorld*& w : g_sky) {
        if (w) RpWorldDestroy(w);
        w = nullptr;
    }
    g_skyDictionary = nullptr;  // the level-wide dictionary, owned by its list
    if (g_defaultWorld) RpWorldDestroy(g_defaultWorld);
    g_defaultWorld = nullptr;
    if (g_levelDictionary) RwTexDictionaryDestroy(g_levelDictionary);
    g_levelDictionary = nullptr;
    DestroyKeptDictionaries();
    if (g_uvAnimDictionary) RtDictDestroy(g_uvAnimDictionary);
    g_uvAnimDictionary = nullptr;
    LevelLightsReset();
    LocalPlayerIndex = -1;
    if (g_mapName) RwFree(g_mapName);
    g_mapName = nullptr;
    g_wanted = WantedSections{};
    g_info = LevelSectionSettings{};
    SectionsReady = 0;
    g_initialised = false;
}

// Re-places moving objects after they have moved. The default and level worlds are walked as well,
// so an object that fell back there joins a section once a loaded one contains it. Alpha and extra
// worlds are not walked here.
void SectionsUpdate() {
    for (SectionSlot& s : g_slots) {
        if (!s.loaded) continue;
        if (s.opaque) SectionsUpdateWorld(s.opaque);
        if (s.collision) SectionsUpdateWorld(s.collision);
    }
    if (g_defaultWorld) SectionsUpdateWorld(g_defaultWorld);
    if (g_levelSlot.opaque) SectionsUpdateWorld(g_levelSlot.opaque);
    if (g_levelSlot.collision) SectionsUpdateWorld(g_levelSlot.collision);
}

// This is not a plain lookup: when no slot holds the id, the first free slot is claimed by setting
// loading. The caller must then store the id in sectionId, or the next call for the same id claims
// another slot. Returns null when all slots are taken. Use SectionSlotIndexOfId to ask without
// claiming.
SectionSlot* SectionSlotForId(int id) {
    for (SectionSlot& s : g_slots)
        if ((s.loaded || s.loading) && s.sectionId == id) return &s;
    for (SectionSlot& s : g_slots) {
        if (!s.loaded && !s.loading) {
            s.loading = 1;
            return &s;
        }
    }
    return nullptr;
}

int SectionSlotIndexOfId(int id) {
    for (int i = 0; i < kSectionSlots; ++i)
        if ((g_slots[i].loaded || g_slots[i].loading) && g_slots[i].sectionId == id) return i;
    return -1;
}

// Slots that are still loading do not count here, unlike in SectionSlotIndexOfId.
bool IsSectionLoaded(int id) {
    for (const SectionSlot& s : g_slots)
        if (s.loaded && s.sectionId == id) return true;
    return false;
}

RwTexDictionary* SectionTexDictionary(int id) {
    int i = SectionSlotIndexOfId(id);
    return i < 0 ? nullptr : g_slots[i].texDictionary;
}

// Registers a world with its slot and returns the slot index, kLevelSlotIndex for the level slot,
// or -1 when no slot is free. On -1 the world is not stored, so it remains the caller's to
// destroy.
int SectionSetWorld(RpWorld* world, int kind, int id) {
    SectionSlot* slot = id == kLevelSlotId ? &g_levelSlot : SectionSlotForId(id);
    if (!slot) return -1;
    SlotWorld(*slot, kind) = world;
    slot->worldFlags[KindIndex(kind)] = RpWorldGetFlags(world);
    // The lock covers only the hook call, which tells the collision side about the new world.
    if (kind == eWorldCollision && GetFrameworkHooks().collisionWorldAdded) {
        LevelDataLock lock;
        GetFrameworkHooks().collisionWorldAdded(world);
    }
    slot->sectionId = static_cast<std::int16_t>(id);
    // Each material is registered for texture animation under this world; SectionRelease undoes it
    // with the same world pointer before destroying the world.
    RpWorldForAllMaterials(world, AddMaterial, world);
    if (WorldLinkData* wd = WorldGameData(world)) {
        wd->m_sectionId = static_cast<std::int16_t>(id);
        wd->SetSectionSlot(id == kLevelSlotId ? 0x7FFF : static_cast<std::uint16_t>(slot->slotIndex));
        wd->m_worldFlag = 0;  // the stand-in's worlds carry no visibility data
    }
    RaiseHighWater(*slot);
    return id == kLevelSlotId ? kLevelSlotIndex : slot->slotIndex;
}

// Prefers the slot that already carries the id, else takes the first one not loaded. Unlike
// SectionSlotForId it does not set loading, so a slot picked this way is not reserved. After
// SectionReadTexDictionary the first case applies, since the slot was claimed and numbered there.
int SectionSetTexDictionary(RwTexDictionary* dict, int id) {
    SectionSlot* slot = nullptr;
    int i = SectionSlotIndexOfId(id);
    if (i >= 0) slot = &g_slots[i];
    for (int k = 0; !slot && k < kSectionSlots; ++k)
        if (!g_slots[k].loaded) slot = &g_slots[k];
    if (!slot) return -1;
    slot->texDictionary = dict;
    slot->sectionId = static_cast<std::int16_t>(id);
    RaiseHighWater(*slot);
    return slot->slotIndex;
}

void SectionRelease(SectionSlot& slot, bool /*quick*/) {
    // The stand-in draws synchronously: no DMA or texture cache to drain.
    LevelDataLock lock;
    // Cleared before the worlds are walked: ChooseWorld skips slots that are not loaded, so the
    // objects inside are sent elsewhere instead of being placed back into the world about to be
    // destroyed.
    slot.loaded = 0;
    slot.loading = 0;
    slot.loadPending = 0;
    for (int kind : {eWorldOpaque, eWorldAlpha, eWorldCollision, eWorldExtra}) {
        RpWorld*& w = SlotWorld(slot, kind);
        if (!w) continue;
        // The hook hears of the collision world while it is still intact, under the same lock used
        // when it was added.
        if (kind == eWorldCollision && GetFrameworkHooks().collisionWorldRemoved)
            GetFrameworkHooks().collisionWorldRemoved(w);
        RpWorldForAllMaterials(w, RemoveMaterial, w);
        RwFrameSyncDirty();
        // Moves the objects out, since they may outlive the section. The frames are synchronised
        // first because placement reads world positions, and again before the world goes.
        SectionsUpdateWorld(w);
        RwFrameSyncDirty();
        RpWorldDestroy(w);
        w = nullptr;
    }
    bool keepUsed = false;
    if (slot.texDictionary) {
        if (TextureShared(slot.texDictionary)) {
            // Destroying it would leave textures in use inside memory the next
            // section overwrites: keep it, and keep its memory out of reuse.
            HostLog("sections: section %d's texture dictionary is still in use; kept until the level ends\n",
                    slot.sectionId);
            bool stored = false;
            for (RwTexDictionary*& d : g_kept)
                if (!d && !stored) d = slot.texDictionary, stored = true;
            keepUsed = true;
        } else {
            RwTexDictionaryDestroy(slot.texDictionary);
        }
        slot.texDictionary = nullptr;
    }
    // With used left as it is, the next read into this slot starts behind the kept dictionary, in
    // whatever room remains. Otherwise the whole block is free again.
    if (!keepUsed) slot.block.used = 0;
    slot.sectionId = -1;
}

void SectionReleaseByIndex(int index, bool quick) {
    // Indices outside the slots are ignored, so the result of a failed lookup, -1, can be passed
    // in, and so can kLevelSlotIndex.
    if (index >= 0 && index < kSectionSlots) SectionRelease(g_slots[index], quick);
}

void ReleaseAllSections() {
    for (SectionSlot& s : g_slots) SectionRelease(s, false);
}

namespace {

// Finds a section record's chunk and the slot that takes it, or none (with a
// log line when the record is faulty or no slot is free).
SectionSlot* SlotForSectionChunk(RwStream* stream, int sectionId, RwUInt32 chunkId, const char* what, RwUInt32* length) {
    RwUInt32 version = 0;
    if (!RwStreamFindChunk(stream, chunkId, length, &version)) {
        HostLog("sections: section %d: no %s chunk in its record\n", sectionId, what);
        return nullptr;
    }
    // Tested before a slot is asked for, because SectionSlotForId would reserve one for a section
    // that is not going to be read.
    if (SectionFilter != kSectionFilterAll && SectionFilter != sectionId) return nullptr;
    SectionSlot* slot = SectionSlotForId(sectionId);
    if (!slot) {
        HostLog("sections: section %d: no free section slot\n", sectionId);
        return nullptr;
    }
    // Written at once so that the registering step after the read finds this same slot by its id.
    slot->sectionId = static_cast<std::int16_t>(sectionId);
    return slot;
}

}  // namespace

// Returns the slot index, or -1 when the record is faulty, filtered out, without a slot or
// unreadable. On success loaded is still 0, so placement ignores the new world until that flag is
// set.
int SectionReadWorld(RwStream* stream, int sectionId, int kind) {
    RwUInt32 length = 0;
    SectionSlot* slot = SlotForSectionChunk(stream, sectionId, rwID_WORLD, "world", &length);
    if (!slot) return -1;
    // No dictionary is current during the read; names are resolved by SectionFindTexture alone.
    RwTexDictionarySetCurrent(nullptr);
    g_findSlot = slot;
    g_previousFind = RwTextureGetFindCallBack();
    RwTextureSetFindCallBack(SectionFindTexture);
    // The reader works on a copy of the block's state, starting at the bytes already in use, so a
    // dictionary read earlier into the slot is not overwritten. The new fill level is copied back
    // afterwards.
    RwMemoryBlock block{slot->block.base, slot->block.used, slot->block.size};
    RpWorld* world = RpWorldStreamRead(stream, &block, length);
    slot->block.used = block.used;
    RwTextureSetFindCallBack(g_previousFind);
    g_findSlot = nullptr;
    if (!world) {
        HostLog("sections: section %d: its world could not be read into its slot (%u of %u bytes in use)\n",
                sectionId, static_cast<unsigned>(slot->block.used), static_cast<unsigned>(slot->block.size));
        // Releases the whole slot, including a dictionary read for it earlier. The log line comes
        // first because the release resets the fill level it prints.
        SectionRelease(*slot, true);
        return -1;
    }
    return SectionSetWorld(world, kind, sectionId);
}

// Returns 1 on success, not the slot index that SectionReadWorld gives, and -1 on failure.
int SectionReadTexDictionary(RwStream* stream, int sectionId) {
    RwUInt32 length = 0;
    SectionSlot* slot = SlotForSectionChunk(stream, sectionId, rwID_TEXDICTIONARY, "texture dictionary", &length);
    if (!slot) return -1;
    RwMemoryBlock block{slot->block.base, slot->block.used, slot->block.size};
    RwTexDictionary* dict = RwTexDictionaryStreamRead(stream, &block);
    slot->block.used = block.used;
    if (!dict) {
        HostLog("sections: section %d: its texture dictionary could not be read\n", sectionId);
        SectionRelease(*slot, true);
        return -1;
    }
    SectionSetTexDictionary(dict, sectionId);
    return 1;
}

// Reads the dictionary into the start of the section area when the slots have no sizes of their
// own. This has to happen after SetupLevelMemory, or there is no area and the heap is used, and
// before SplitSectionMemory, which places the slots behind it.
bool ReadLevelTexDictionary(RwStream* stream) {
    RwUInt32 length = 0, version = 0;
    if (!RwStreamFindChunk(stream, rwID_TEXDICTIONARY, &length, &version)) return false;
    RwTexDictionary* dict = nullptr;
    // A second one cannot take the start of the section area, where the
    // first still lies: it comes from the heap.
    if (g_info.HasPerSectionSizes() || !g_areaBase || g_levelDictionary) {
        dict = RwTexDictionaryStreamRead(stream);
    } else {
        RwMemoryBlock block{g_areaBase, 0, g_areaConsole * kLevelMemoryHostScale};
        dict = RwTexDictionaryStreamRead(stream, &block);
        if (dict) {
            // What the dictionary takes, in console bytes, decides the split.
            std::uint32_t console = (block.used + kLevelMemoryHostScale - 1) / kLevelMemoryHostScale;
            // Host bytes are turned into console bytes, rounding up. For 4001 host bytes, (4001 +
            // 3) / 4 = 1001, which Round takes to 1024. A dictionary from the heap leaves the
            // value alone.
            g_dictConsole = Round(console, 128);
        }
    }
    if (!dict) {
        HostLog("sections: the level texture dictionary could not be read\n");
        return false;
    }
    // The old dictionary goes only once the new one has been read, so a failed read leaves the
    // level's textures in place.
    if (g_levelDictionary) RwTexDictionaryDestroy(g_levelDictionary);
    g_levelDictionary = dict;
    if (GetFrameworkHooks().levelTextureLoaded) {
        RwTexDictionaryForAllTextures(
            dict,
            [](RwTexture* texture, void*) {
                GetFrameworkHooks().levelTextureLoaded(texture);
                return texture;
            },
            nullptr);
    }
    return true;
}

// Sky worlds come from the heap, not from the level block. The sky dictionary has to be read
// before them, as it is made current here for their texture lookups. A failed read keeps the
// previous world.
bool ReadSkyWorld(RwStream* stream, int which) {
    RwUInt32 length = 0, version = 0;
    if (which < 0 || which > 2 || !RwStreamFindChunk(stream, rwID_WORLD, &length, &version)) return false;
    if (g_skyDictionary) RwTexDictionarySetCurrent(g_skyDictionary);
    RpWorld* world = RpWorldStreamRead(stream, nullptr, length);
    if (!world) {
        HostLog("sections: a sky world could not be read\n");
        return false;
    }
    if (g_sky[which]) RpWorldDestroy(g_sky[which]);
    g_sky[which] = world;
    return true;
}

bool ReadSkyTexDictionary(RwStream* stream) {
    RwUInt32 length = 0, version = 0;
    if (!RwStreamFindChunk(stream, rwID_TEXDICTIONARY, &length, &version)) return false;
    RwTexDictionary* dict = TexDictionaryStreamRead(stream, true);
    if (!dict) return false;
    g_skyDictionary = dict;
    return true;
}

// Allocates the block and sets its layout: banks first, then the section area. A second call
// returns true without changing anything, so new sizes take effect only after ReleaseLevelMemory.
bool SetupLevelMemory() {
    if (g_levelBlock) return true;
    g_levelMemoryRefusedBytes = 0;
    std::uint32_t area = 0;
    if (g_info.HasPerSectionSizes()) {
        for (std::uint32_t s : g_info.sectionSizes) area += s;
    } else {
        // The sources are tried in order: sizes per section, then the megabyte setting, then the
        // default. A setting of 6 gives 6 * 0x100000 = 0x600000 console bytes.
        area = g_info.sizeSettingMb ? g_info.sizeSettingMb * 0x100000u : kDefaultSectionAreaSize;
    }
    // The clump bank window and the weapon bank windows come first.
    const FrameworkHooks& hooks = GetFrameworkHooks();
    const std::uint32_t banks = hooks.bankMemoryBytes ? hooks.bankMemoryBytes() : 0;
    // Computed in 64 bits so that the scaling cannot wrap before the range test. With no banks and
    // the default area, 0x800000 * 4 = 0x2000000 host bytes. The limit of 0x40000000 also keeps
    // the later cast to 32 bits exact.
    const std::uint64_t host = (static_cast<std::uint64_t>(banks) + area) * kLevelMemoryHostScale;
    if (host == 0 || host > 0x40000000u) {
        HostLog("sections: level memory of %llu bytes is out of range\n",
                static_cast<unsigned long long>(static_cast<std::uint64_t>(banks) + area));
        return false;
    }
    g_levelBlock = static_cast<std::uint8_t*>(RwMalloc(static_cast<std::size_t>(host), rwMEMHINTDUR_GLOBAL));
    if (!g_levelBlock) {
        HostLog("sections: the level memory block (%u bytes) could not be allocated: the heap is too small for "
                "this level\n",
                static_cast<unsigned>(host));
        // Recorded only when the heap refuses; a size out of range leaves it at 0.
        g_levelMemoryRefusedBytes = host;
        return false;
    }
    g_levelBlockHostSize = static_cast<std::uint32_t>(host);
    g_areaBase = g_levelBlock + static_cast<std::size_t>(banks) * kLevelMemoryHostScale;
    if (hooks.setBankMemory) hooks.setBankMemory(g_levelBlock);
    g_areaConsole = area;
    g_dictConsole = 0;
    RwEngineSetIgnoredFreeRange(g_levelBlock, g_levelBlockHostSize);
    // Sizes given per section fix the slot blocks right here, in slot order. Otherwise the slots
    // stay without memory until SplitSectionMemory runs.
    if (g_info.HasPerSectionSizes()) {
        std::uint8_t* p = g_areaBase;
        for (int i = 0; i < kSectionSlots; ++i) {
            const std::uint32_t c = g_info.sectionSizes[i];
            g_slots[i].block = SectionBlock{p, 0, c * kLevelMemoryHostScale, c};
            p += static_cast<std::size_t>(c) * kLevelMemoryHostScale;
        }
    }
    return true;
}

void SplitSectionBlocks(std::uint8_t* areaBase, std::uint32_t areaConsole, std::uint32_t dictConsole,
                        SectionBlock out[4]) {
    // A dictionary larger than the area leaves the slots empty blocks: their reads then fail.
    const std::uint32_t remaining = areaConsole > dictConsole ? areaConsole - dictConsole : 0;
    std::uint32_t per = remaining / 4;
    // Larger shares are rounded down to a multiple of 128 console bytes. With an area of 5000 and
    // a dictionary of 1024, 3976 remain; 3976 / 512 = 7, so each slot gets 896 and they start at
    // 1024, 1920, 2816 and 3712, leaving 392 unused at the end. Shares up to 127 are kept as they
    // are, since rounding would make them 0.
    if (per > 127) per = (remaining / 512) * 128;
    for (int i = 0; i < kSectionSlots; ++i) {
        const std::uint32_t at = dictConsole + static_cast<std::uint32_t>(i) * per;
        std::uint8_t* base = areaBase + static_cast<std::size_t>(at) * kLevelMemoryHostScale;
        // The split is decided in console bytes and only the base and size are scaled. A share of
        // 0 gets a null base.
        out[i] = SectionBlock{per ? base : nullptr, 0, per * kLevelMemoryHostScale, per};
    }
}

// Call it before any section is read: it replaces each slot's block with an empty one, so later
// reads start at the beginning. It is meant for levels without sizes per section, whose blocks
// SetupLevelMemory has already set.
void SplitSectionMemory() {
    if (!g_areaBase) {
        HostLog("sections: no level memory to split between the slots\n");
        return;
    }
    SectionBlock blocks[kSectionSlots];
    SplitSectionBlocks(g_areaBase, g_areaConsole, g_dictConsole, blocks);
    for (int i = 0; i < kSectionSlots; ++i) g_slots[i].block = blocks[i];
}

// Frees the memory without destroying what was read into it, so the sections and a level
// dictionary inside the block must be gone before this call. The bank hook and the engine's range
// are cleared first, so neither refers to the block once it is freed.
void ReleaseLevelMemory() {
    if (!g_levelBlock) return;
    if (auto setBankMemory = GetFrameworkHooks().setBankMemory) setBankMemory(nullptr);
    RwEngineSetIgnoredFreeRange(nullptr, 0);
    RwFree(g_levelBlock);
    g_levelBlock = g_areaBase = nullptr;
    g_levelBlockHostSize = g_areaConsole = g_dictConsole = 0;
    for (SectionSlot& s : g_slots) s.block = SectionBlock{};
}

bool LevelMemoryReady() { return g_levelBlock != nullptr; }
bool LevelMemoryBlock(std::uint8_t** base, std::uint64_t* size) {
    if (base) *base = g_levelBlock;
    if (size) *size = g_levelBlock ? g_levelBlockHostSize : 0;
    return g_levelBlock != nullptr;
}
bool LevelSectionSlotMemory(std::uint8_t** base, std::uint64_t* size) {
    std::uint8_t* first = g_slots[0].block.base;
    // Before the split the first slot has a null base, and so it has after a split that left no
    // room; both fail this test and report no memory.
    const bool there = g_levelBlock && first >= g_levelBlock && first < g_levelBlock + g_levelBlockHostSize;
    if (base) *base = there ? first : nullptr;
    if (size) *size = there ? g_levelBlockHostSize - static_cast<std::uint64_t>(first - g_levelBlock) : 0;
    return there;
}
std::uint64_t LevelMemoryRefusedBytes() { return g_levelMemoryRefusedBytes; }
std::uint32_t SectionAreaConsoleSize() { return g_areaConsole; }
std::uint32_t LevelDictionaryConsoleSize() { return g_dictConsole; }

namespace {

// The world a moving object belongs in, by its position and its record's
// flags; chosen is the slot index, or -1 for the level slot.
RpWorld* ChooseWorld(RwFrame* frame, int flags, int* chosen) {
    // Flag value 2 asks for an alpha world and 4 for a collision world; everything else goes to an
    // opaque one. The extra world is never chosen.
    const int kind = flags == 2 ? eWorldAlpha : flags == 4 ? eWorldCollision : eWorldOpaque;
    *chosen = -1;
    if (frame) {
        const RwV3d p = RwFrameGetLTM(frame)->pos;
        float best = 0;
        for (int i = 0; i < kSectionSlots; ++i) {
            RpWorld* w = SlotWorld(g_slots[i], kind);
            if (!g_slots[i].loaded || !w) continue;
            const RwBBox& b = *RpWorldGetBBox(w);
            if (!Contains(b, p)) continue;
            // Ties go to the world whose upper corner lies nearest.
            const float dx = b.sup.x - p.x, dy = b.sup.y - p.y, dz = b.sup.z - p.z;
            // The squared distance is enough for comparing. For a point at (10, 0, 0), a box with
            // upper corner (20, 5, 5) gives 100 + 25 + 25 = 150 and one with (14, 5, 5) gives 16 +
            // 25 + 25 = 66, so the second wins. On equal distances the lower slot stays.
            const float d = dx * dx + dy * dy + dz * dz;
            if (*chosen < 0 || d < best) {
                *chosen = i;
                best = d;
            }
        }
    }
    if (*chosen >= 0) return SlotWorld(g_slots[*chosen], kind);
    RpWorld* level = SlotWorld(g_levelSlot, kind);
    return level ? level : g_defaultWorld;
}

// The level slot and the default world are both marked 0x7FFF, in the slot number as well as in
// the section id.
void MarkRecord(EntityLinkData* record, int chosen) {
    if (!record) return;
    record->SetSectionSlot(chosen >= 0 ? static_cast<std::uint16_t>(chosen) : 0x7FFF);
    record->m_sectionId = chosen >= 0 ? g_slots[chosen].sectionId : kLevelSlotId;
}

}  // namespace

RpWorld* SectionsPlaceClump(RpClump* clump) {
    RpWorld* current = RpClumpGetWorld(clump);
    EntityLinkData* record = ClumpGameData(clump);
    int chosen = -1;
    // A clump without a record is treated as having flag value 1, which means an opaque world.
    RpWorld* target = ChooseWorld(RpClumpGetFrame(clump), record ? record->m_flags : 1, &chosen);
    // Nothing is touched when the world stays the same, so the marks are rewritten only on a move.
    if (!target || current == target) return current;
    // The clump leaves its old world before joining the new one, so it is never linked into two at
    // once.
    if (current) RpWorldRemoveClump(current, clump);
    RpWorldAddClump(target, clump);
    MarkRecord(record, chosen);
    // The atomics repeat their clump's mark; this runs after MarkRecord, from which they copy.
    if (record) RpClumpForAllAtomics(clump, MarkAtomic, record);
    return target;
}

namespace {

// Moves a free atomic or light into the section world that contains it.
template <typename T, typename Record>
RpWorld* PlaceInSection(T* object, RpWorld* current, RwFrame* frame, Record* record, RpWorld* (*removeFrom)(RpWorld*, T*),
                        RpWorld* (*addTo)(RpWorld*, T*)) {
    int chosen = -1;
    RpWorld* target = ChooseWorld(frame, record ? record->m_flags : 1, &chosen);
    if (!target || current == target) return current;
    if (current) removeFrom(current, object);
    addTo(target, object);
    MarkRecord(record, chosen);
    return target;
}

}  // namespace

RpWorld* SectionsPlaceAtomic(RpAtomic* atomic) {
    return PlaceInSection(atomic, RpAtomicGetWorld(atomic), RpAtomicGetFrame(atomic), AtomicGameData(atomic),
                          RpWorldRemoveAtomic, RpWorldAddAtomic);
}

RpWorld* SectionsPlaceLight(RpLight* light) {
    return PlaceInSection(light, RpLightGetWorld(light), RpLightGetFrame(light), LightGameData(light), RpWorldRemoveLight,
                          RpWorldAddLight);
}

// Returns the world the atomic was in, or null if it was in none, in which case its record is left
// untouched.
RpWorld* SectionsRemoveAtomic(RpAtomic* atomic) {
    RpWorld* w = RpAtomicGetWorld(atomic);
    if (!w) return nullptr;
    RpWorldRemoveAtomic(w, atomic);
    if (EntityLinkData* record = AtomicGameData(atomic)) {
        record->m_sectionSlot = EntityLinkData::kNoSection;
        record->m_sectionId = -1;
    }
    return w;
}

RpWorld* SectionsRemoveClump(RpClump* clump) {
    RpWorld* w = RpClumpGetWorld(clump);
    if (!w) return nullptr;
    RpWorldRemoveClump(w, clump);
    if (EntityLinkData* record = ClumpGameData(clump)) {
        record->m_sectionSlot = EntityLinkData::kNoSection;
        record->m_sectionId = -1;
    }
    return w;
}

// Places every object of one world anew. SectionsUpdate uses it to follow movement, and
// SectionRelease to empty a world whose slot has just been marked as not loaded.
void SectionsUpdateWorld(RpWorld* world) {
    RpWorldForAllClumps(
        world,
        [](RpClump* c, void*) -> RpClump* {
            SectionsPlaceClump(c);
            return c;
        },
        nullptr);
    RpWorldForAllLights(
        world,
        [](RpLight* l, void*) -> RpLight* {
            SectionsPlaceLight(l);
            return l;
        },
        nullptr);
    // Atomics of their own; a clump's atomics move with their clump.
    for (RpAtomic* a = world->atomicFirst; a;) {
        // Fetched before placing, because a move unlinks the atomic from this list and its link
        // would then lead into another world's list.
        RpAtomic* next = a->worldNext;
        if (!a->clump) SectionsPlaceAtomic(a);
        a = next;
    }
}

// Reads a dictionary from the stream and adds its entries to the level's. Returns false when there
// is no schema, no level dictionary or no such chunk, or when the read fails.
bool MergeUvAnimDictionary(RwStream* stream) {
    RwUInt32 length = 0, version = 0;
    RtDictSchema* schema = RpUVAnimGetDictSchema();
    if (!schema || !g_uvAnimDictionary || !RwStreamFindChunk(stream, rwID_UVANIMDICT, &length, &version)) return false;
    RtDict* read = RtDictSchemaStreamReadDict(schema, stream, length);
    // Set back straight after the read, so that the level's dictionary is the current one on the
    // failure path too.
    RtDictSchemaSetCurrentDict(schema, g_uvAnimDictionary);
    if (!read) {
        HostLog("sections: a UV animation dictionary could not be read\n");
        return false;
    }
    RtDictForAllEntries(
        read,
        [](void* entry, void*) -> void* {
            RtDictAddEntry(g_uvAnimDictionary, entry);
            return entry;
        },
        nullptr);
    // The temporary dictionary goes only after its entries have been added to the level's one.
    RtDictDestroy(read);
    RtDictSchemaSetCurrentDict(schema, g_uvAnimDictionary);
    return true;
}

RtDict* LevelUvAnimDictionary() { return g_uvAnimDictionary; }

RpLight* RendererLight(int index) { return index >= 0 && index < 4 ? g_rendererLights[index] : nullptr; }

// The reference is to one shared object that the next call overwrites, so a caller that needs the
// values longer must copy them.
const LevelLightInfo& GetLevelLightInfo() {
    // The answer returned by reference, rebuilt on each call.
    static LevelLightInfo info;
    info = LevelLightInfo{};
    info.boxMin[0] = info.boxMin[1] = info.boxMin[2] = -500000.0f;
    info.boxMax[0] = info.boxMax[1] = info.boxMax[2] = 500000.0f;
    info.boxMin[3] = info.boxMax[3] = 1.0f;
    RpLight* lights[2] = {LevelAmbientLight(), LevelDirectionalLight()};
    for (int i = 0; i < 2; ++i) {
        RpLight* l = lights[i];
        if (!l) continue;
        // A light without a frame still gives its colour, but its at vector stays zero with w 0. A
        // missing light leaves its whole entry zero.
        if (RwFrame* f = RpLightGetFrame(l)) {
            const RwV3d at = RwFrameGetLTM(f)->at;
            info.lights[i].at[0] = at.x;
            info.lights[i].at[1] = at.y;
            info.lights[i].at[2] = at.z;
            info.lights[i].at[3] = 1.0f;
        }
        const RwRGBAReal& c = l->color;
        info.lights[i].colour[0] = c.red;
        info.lights[i].colour[1] = c.green;
        info.lights[i].colour[2] = c.blue;
        info.lights[i].colour[3] = c.alpha;
    }
    return info;
}

RwTexDictionary* GetLevelTexDictionary() { return g_levelDictionary; }
// Only swaps the pointer: the previous dictionary is not destroyed, and SectionsShutdown will
// destroy whichever one is set then.
void SetLevelTexDictionary(RwTexDictionary* dict) { g_levelDictionary = dict; }
RpWorld* GetSkyWorld(int which) { return which >= 0 && which < 3 ? g_sky[which] : nullptr; }
RpWorld* GetDefaultWorld() { return g_defaultWorld; }
const char* LevelMapName() { return g_mapName; }
// Takes ownership and frees the name held before, so never pass in the pointer LevelMapName
// returned. Null just clears the name.
void SetLevelMapName(char* name) {
    if (g_mapName) RwFree(g_mapName);
    g_mapName = name;
}
