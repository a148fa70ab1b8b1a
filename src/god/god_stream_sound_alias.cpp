#include "god/god_stream_sound_alias.h"

#include "audio/audio_stream.h"
#include "audio/sound_layer.h"
#include "audio/voice_manager.h"
#include "core/host_log.h"
#include "god/god_body_stream.h"
#include "god/god_copy_callbacks.h"
#include "god/god_database.h"
#include "god/god_ref_entry.h"
#include "god/god_value.h"

#include <cstdio>

namespace {

constexpr int kLevelEntries = 23;
constexpr int kSetWords = 9;

constexpr const char* kContainerNames[] = {
    "InvalidStreamName", "1m1.rws", "1m2.rws", "1m3.rws", "1s1.rws", "1s2.rws", "1s3.rws",
    "2m1.rws",           "2m2.rws", "2m3.rws", "2s1.rws", "2s2.rws", "2s3.rws", "4m1.rws",
    "4m2.rws",           "4m3.rws", "4s1.rws", "4s2.rws", "4s3.rws",
};
constexpr int kContainerCount = static_cast<int>(sizeof kContainerNames / sizeof kContainerNames[0]);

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
        if (field) GodAssetRequest(e.id, GodValue::kType, GodValueCopy, nullptr, field);
    }
    return 1;
}

void GodStreamSoundAlias::Release() { AudioStream::ForgetAlias(this); }

int GodStreamSoundAlias::ReadSet(GodStream& stream, const GodRecordHeader& header) {
    std::uint32_t w[kSetWords];
    {
        GodBodyStream body(stream, header.BodyLength());
        for (std::uint32_t& word : w) {
            if (!body.ReadU32(&word)) {
                HostLog("god: stream sound alias (%x,%x) has a body of %u bytes, below its nine words; it is refused\n",
                        id.first, id.second, header.BodyLength());
                return 1;
            }
        }
    }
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
    for (std::uint64_t i = 0; i < nested; ++i) {
        GodRecordHeader h;
        if (!GodReadRecordHeader(stream, &h)) break;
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
    AudioStream* s = AudioStream::Get(static_cast<int>(streamSlot));
    if (!s || streamNumber < 0 || streamNumber >= kStreamLocateCount) return SoundPlayResult::None();
    std::int32_t container = StreamLocateTable()[streamNumber];
    if (container < 0 || container >= kContainerCount) return SoundPlayResult::None();
    std::int32_t last = s->lastStarted ? s->lastStarted->streamNumber : -1;

    char folder[kAudioPathSize];
    AudioBuildLocatePaths(nullptr, folder);
    if (std::snprintf(s->path, sizeof s->path, "%s%s%s", folder, "PS2_", kContainerNames[container]) >=
        static_cast<int>(sizeof s->path)) {
        return SoundPlayResult::None();
    }

    if (last == streamNumber) {
        bool primed = s->state == AudioStream::kStatePriming || s->state == AudioStream::kStatePrimed;
        if (s->prime != 0) {
            if (primed) {
                s->prime = 0;
                return SoundPlayResult::None();
            }
        } else if (primed) {
            s->state = AudioStream::kStatePlayPrimed;
            return SoundPlayResult::StreamStarted();
        } else if (s->state != AudioStream::kStateIdle) {
            return SoundPlayResult::None();
        }
    }
    s->Start();
    s->lastStarted = this;
    if (duck) AudioDuckForAlias();
    s->gain[0] = s->gain[1] = static_cast<float>(volume) / 100.0f;
    return SoundPlayResult::StreamStarted();
}
