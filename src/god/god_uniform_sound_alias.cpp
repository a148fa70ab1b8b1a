/*
 * Holds the ids of several sub-aliases and plays a random one among those loaded at that moment.
 * The ids come either straight from a set body through ReadSet, or in steps: Read requests a list
 * record, whose callback allocates the ids and requests one reference record per slot. Those later
 * callbacks write directly into the id array, so it must stay in place until Release has dropped
 * them.
 */
#include "god/god_uniform_sound_alias.h"

#include "core/heap_layer.h"
#include "core/host_log.h"
#include "god/god_alias_list.h"
#include "god/god_alias_ref.h"
#include "god/god_body_stream.h"
#include "god/god_database.h"
#include "platform/rw/rp_random.h"

#include <algorithm>

int GodUniformSoundAlias::Read(GodStream& stream, const GodRecordHeader& header) {
    GodRefEntry list;
    GodReadRefEntries(stream, header.BodyLength(), &list, 1);
    GodAssetRequest(list.id, kListType, GodUniformListArrived, this, nullptr);
    return 1;
}

int GodUniformSoundAlias::ReadSet(GodStream& stream, const GodRecordHeader& header) {
    GodBodyStream body(stream, header.BodyLength());
    std::uint32_t n = 0;
    if (!body.ReadU32(&n)) return 1;
    // An id takes 8 bytes, so 20 bytes left hold 2 ids, and a larger announced count is cut to
    // that.
    std::uint32_t fits = static_cast<std::uint32_t>(body.Remaining() / 8);
    if (n > fits) {
        HostLog("god: sound alias set (%x,%x) announces %u sub-aliases, its body holds %u\n", id.first, id.second, n,
                fits);
        n = fits;
    }
    if (!AllocateIds(static_cast<int>(n))) return 1;
    for (int i = 0; i < count; ++i) {
        // Slots not reached keep the empty id that AllocateIds gave them.
        if (!body.ReadId(&ids[i])) break;
    }
    return 1;
}

void GodUniformSoundAlias::Release() {
    // The entries still to come would fill the ids.
    GodAssetDropRequestsInto(ids, sizeof(GodID) * static_cast<std::size_t>(count));
    MemFreeRaw(ids);
    MemFreeRaw(rawList);
    ids = nullptr;
    rawList = nullptr;
    count = 0;
}

GodSoundAlias* GodUniformSoundAlias::LoadedSubAlias(int i) const {
    // Looked up anew on each call, so the answer follows what the database holds now.
    return ids && i >= 0 && i < count ? GodAsSoundAlias(GodAssetFind(ids[i])) : nullptr;
}

bool GodUniformSoundAlias::AllocateIds(int n) {
    MemFreeRaw(ids);
    ids = nullptr;
    // The count stays 0 until the new array exists, so a failed allocation leaves no slots to
    // walk.
    count = 0;
    if (n <= 0) return false;
    ids = static_cast<GodID*>(MemAllocRaw(sizeof(GodID) * static_cast<std::size_t>(n)));
    if (!ids) {
        HostLog("god: no memory for the %d sub-aliases of (%x,%x)\n", n, id.first, id.second);
        return false;
    }
    std::fill(ids, ids + n, GodID{});
    count = n;
    return true;
}

SoundPlayResult GodUniformSoundAlias::Play(AUDIO::VoiceManager* manager, GameEntity* source, int noiseType,
                                           const RwV3d* position, int steal, int noFade) {
    int loaded = 0;
    for (int i = 0; i < count; ++i) {
        if (LoadedSubAlias(i)) ++loaded;
    }
    if (loaded == 0) return SoundPlayResult::None();
    // The pick is a position among the loaded sub-aliases, not a slot number. With 3 loaded, a
    // draw of 50000 gives 2, the third loaded one. The return above keeps the divisor from being
    // 0.
    int n = static_cast<int>((RpRandom() % 100001u) % static_cast<std::uint32_t>(loaded));
    for (int i = 0; i < count; ++i) {
        GodSoundAlias* sub = LoadedSubAlias(i);
        // The counter drops only at loaded slots: with slot 1 not loaded and n at 1, slot 0 lowers
        // it to 0 and slot 2 plays.
        if (sub && n-- == 0) return GodPlaySubAlias(sub, manager, source, noiseType, position, steal, noFade);
    }
    return SoundPlayResult::None();
}

int GodUniformListArrived(GodAsset* record, void* user1, void*) {
    GodAliasList* list = GodAsAliasList(record);
    auto* alias = static_cast<GodUniformSoundAlias*>(user1);
    // An alias that already has a list or ids ignores a further list.
    if (!list || !alias || alias->rawList || alias->ids) return 0;
    int n = 0;
    GodRefEntry* entries = list->TakeEntries(&n);
    // Stored before the allocation that may fail, so Release frees the entries in either case.
    alias->rawList = entries;
    if (!alias->AllocateIds(n)) return 0;
    for (int i = 0; i < n; ++i) {
        GodAssetRequest(entries[i].id, GodAliasRef::kType, GodAliasRefCopyId, nullptr, &alias->ids[i]);
    }
    return 0;
}
