/*
 * Fills a stream sound alias from one of two layouts and plays it through the installed player.
 * Read requests each value by reference, to be copied into its field, while ReadSet takes the
 * values straight from the body and then steps over the nested records. Only ReadSet sets the
 * stream number. Without a player, Play answers none and Release does nothing.
 */
#include "god/god_stream_sound_alias.h"

#include "core/host_log.h"
#include "god/god_body_stream.h"
#include "god/god_copy_callbacks.h"
#include "god/god_database.h"
#include "god/god_ref_entry.h"
#include "god/god_value.h"
#include "god/sound_alias_player.h"

namespace {

constexpr int kLevelEntries = 23;
constexpr int kSetWords = 9;

}  // namespace

int GodStreamSoundAlias::Read(GodStream& stream, const GodRecordHeader& header) {
    GodRefEntry entries[kLevelEntries];
    GodReadRefEntries(stream, header.BodyLength(), entries, kLevelEntries);
    for (const GodRefEntry& e : entries) {
        void* field = nullptr;
        switch (e.Kind()) {
            case 4: field = &duck; break;
            case 3: field = &loop; break;
            case 2: field = &volume; break;
            case 5: field = &duckPercent; break;
            case 25: field = &streamSlot; break;
            case 26: field = &further[0]; break;
            case 27: field = &further[1]; break;
            default: break;
        }
        // Cleared entries and other kinds leave the field null and request nothing, so a value
        // that is not listed keeps its default, such as 100 for the volume.
        if (field) GodAssetRequest(e.id, GodValue::kType, GodValueCopy, nullptr, field);
    }
    return 1;
}

void GodStreamSoundAlias::Release() {
    if (SoundAliasPlayer* player = GetSoundAliasPlayer()) player->StreamAliasReleased(*this);
}

int GodStreamSoundAlias::ReadSet(GodStream& stream, const GodRecordHeader& header) {
    std::uint32_t w[kSetWords];
    {
        // The inner scope ends this body stream before the nested headers are read from the outer
        // one.
        GodBodyStream body(stream, header.BodyLength());
        // All nine words are read before a field is set, so a refused body changes nothing.
        for (std::uint32_t& word : w) {
            if (!body.ReadU32(&word)) {
                HostLog("god: stream sound alias (%x,%x) has a body of %u bytes, below its nine words; it is refused\n",
                        id.first, id.second, header.BodyLength());
                return 1;
            }
        }
    }
    // The words do not follow the field order: word 0 is the loop and word 2 the duck. Word 5 is
    // no field but the variant count used below.
    duck = w[2];
    loop = w[0];
    volume = w[4];
    duckPercent = w[1];
    streamSlot = w[3];
    streamNumber = static_cast<std::int32_t>(w[6]);
    further[0] = w[7];
    further[1] = w[8];
    // One nested record and the variants after it: passed over.
    std::uint64_t nested = static_cast<std::uint64_t>(w[5]) + 1;
    // A count word of 2 passes over three records. The 64-bit sum keeps 0xFFFFFFFF plus 1 from
    // wrapping to 0, and a failed header read ends the loop long before such a count is reached.
    for (std::uint64_t i = 0; i < nested; ++i) {
        GodRecordHeader h;
        if (!GodReadRecordHeader(stream, &h)) break;
        // A length below the header size gives a body length of 0, so the start of the next record
        // could not be known.
        if (!h.HasValidLength()) {
            HostLog("god: stream sound alias (%x,%x): variant record with a length of %u; the rest is dropped\n",
                    id.first, id.second, h.length);
            break;
        }
        GodBodyStream skip(stream, h.BodyLength());
        if (!skip.Finish()) break;
    }
    return 1;
}

SoundPlayResult GodStreamSoundAlias::Play(AUDIO::VoiceManager*, GameEntity*, int, const RwV3d*, int, int) {
    SoundAliasPlayer* player = GetSoundAliasPlayer();
    return player ? player->PlayStream(*this) : SoundPlayResult::None();
}
