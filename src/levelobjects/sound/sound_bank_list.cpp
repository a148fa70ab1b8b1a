/*
 * Decodes the bank list from raw payload bytes and advances the loading bar by a bank. The count
 * is cut to the whole entries that the payload holds before any is read, so that neither the
 * entries nor the offset of the loops runs past its end.
 */
#include "levelobjects/sound/sound_bank_list.h"

#include "core/host_log.h"
#include "framework/framework_hooks.h"
#include "framework/level_load.h"
#include "levelobjects/trigger/payload_words.h"

#include <cstring>

namespace {

constexpr std::uint32_t kEntryBytes = 32;
constexpr int kBankLoadingStep = 5;

}  // namespace

SoundBankListRead ReadSoundBankList(const std::uint8_t* p, std::uint32_t size, bool shortCount,
                                    SoundBankRef regular[kRegularBankRefs], SoundBankRef ambient[kAmbientBankRefs]) {
    SoundBankListRead read;
    for (int i = 0; i < kRegularBankRefs; ++i) regular[i].Clear();
    for (int i = 0; i < kAmbientBankRefs; ++i) ambient[i].Clear();
    if (size < 4) return read;
    // A low half of 0xFFFF reads as -1 and, in the short form, ends the read with both tables
    // empty.
    const std::int64_t count16 = static_cast<std::int16_t>(U32At(p) & 0xFFFF);
    std::int64_t count = shortCount ? count16 : static_cast<std::int64_t>(U32At(p));
    if (count <= 0) return read;
    // A payload of 100 bytes leaves 96 after the count, hence 3 entries.
    const std::uint32_t held = (size - 4) / kEntryBytes;
    if (count > held) {
        HostLog("sound banks: a bank list claims %lld entries but holds %u\n", static_cast<long long>(count), held);
        count = held;
    }
    for (std::int64_t k = 0; k < count; ++k) {
        const std::uint8_t* e = p + 4 + kEntryBytes * k;
        SoundBankRef ref;
        // An entry has its id at byte 0, the slot at 24 and the bank at 28; its other bytes are
        // not read.
        ref.id = GodID{U32At(e), U32At(e + 4)};
        ref.slot = static_cast<std::int32_t>(U32At(e + 24));
        std::uint16_t bank;
        std::memcpy(&bank, e + 28, 2);
        ref.bank = static_cast<std::int16_t>(bank);
        if (ref.slot == kAmbientEntrySlot) {
            ref.slot = 5;
            if (read.ambient < kAmbientBankRefs) ambient[read.ambient++] = ref;
        } else if (ref.slot < -1 || ref.slot > 5) {
            HostLog("sound banks: bank slot %d does not exist; entry skipped\n", ref.slot);
        } else if (read.regular < kRegularBankRefs) {
            regular[read.regular++] = ref;
        }
    }
    const std::uint32_t loopsAt = 4 + kEntryBytes * static_cast<std::uint32_t>(count);
    // With 2 entries the loops start at byte 68 and need a payload of at least 92 bytes.
    if (!shortCount && size >= loopsAt + 24) {
        read.hasLoops = true;
        for (int i = 0; i < 3; ++i) read.loops[i] = GodID{U32At(p + loopsAt + 8 * i), U32At(p + loopsAt + 8 * i + 4)};
    }
    return read;
}

void SoundBankLoadingStep() {
    if (auto step = GetFrameworkHooks().loadingStep) step(kBankLoadingStep);
    AdvanceLoadingProgress();
}
