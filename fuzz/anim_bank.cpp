// An animation bank from a file: parsed on the heap and into a small slot
// buffer, then every clip found is played through an interpolator and an
// animation object, its pose written into local matrices and its events
// walked; parsed again from a stream that does not know its length. Nothing
// may read outside the bank or the input.

#include "framework/game_data_command.h"
#include "god/god_memory_stream.h"
#include "input_balance.h"
#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_stream.h"
#include "world/animation/anim_bank.h"
#include "world/animation/anim_interpolator.h"
#include "world/animation/anim_object.h"
#include "world/animation/anim_scheme.h"
#include "world/animation/anim_system.h"
#include "world/animation/game_anim_scheme.h"

#include <cstddef>
#include <cstdint>

namespace {

struct Walk {
    const AnimBank* bank;
};

void Play(const AnimBankEntry& entry, void* data) {
    const AnimBank* bank = static_cast<Walk*>(data)->bank;
    const AnimClip* clip = nullptr;
    const AnimEventList* events = nullptr;
    if (!AnimBankFind(bank, entry.hash, &clip, &events)) return;
    for (const AnimEvent* e = AnimEventFind(events, -1, 0.0f); e; e = AnimEventFindNext(events, e)) (void)e->data[3];

    AnimInterpolator* ip = AnimInterpolatorCreatePooled(kAnimScratchSlotPose);
    if (ip && ip->Bind(clip)) {
        static RwMatrix locals[kAnimMaxNodes];
        for (int step = 0; step < 6; ++step) {
            ip->Advance(step & 1, clip->duration * 0.3f);
            for (RwMatrix& m : locals) RwMatrixSetIdentity(&m);
            AnimSchemeApply(ip, locals, kAnimMaxNodes, step % 2);
        }
    }
    AnimInterpolatorFree(ip);

    const AnimObjectHandle handle = AnimObjectCreate(1);
    if (AnimObject* object = AnimObjectFromHandle(handle)) {
        object->PushLayer(0.1f);
        const PlayHandle play = object->Play(clip, entry.hash, 0, events, 0.0f, 1.0f, 1.0f);
        object->SetRootMotion(play, 1);
        for (int frame = 0; frame < 4; ++frame) object->Update(nullptr, frame & 1, 1.0f / 30.0f);
    }
    AnimObjectRelease(handle);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = [] {
        AnimSchemesReset();
        AnimSystemStart();
        return true;
    }();
    (void)started;
    const InputBalance balance;
    GodMemoryStream heapIn(data, size);
    if (AnimBank* bank = AnimBankParse(heapIn, nullptr, 0)) {
        Walk walk{bank};
        AnimBankForAllEntries(bank, Play, &walk);
        AnimBankFree(bank);
    }
    // The game reads banks through engine streams, bounded by what they hold.
    RwMemory memory{const_cast<std::uint8_t*>(data), static_cast<RwUInt32>(size)};
    if (RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory)) {
        RwGodStream fileIn(stream, "animation bank");
        if (AnimBank* bank = AnimBankParse(fileIn, nullptr, 0)) AnimBankFree(bank);
        RwStreamClose(stream, nullptr);
    }
    // A slot buffer keeps what was complete even when the parse fails.
    alignas(16) static std::uint8_t slot[6000];
    GodMemoryStream slotIn(data, size);
    AnimBankParse(slotIn, slot, sizeof slot);
    Walk walk{reinterpret_cast<AnimBank*>(slot)};
    AnimBankForAllEntries(walk.bank, Play, &walk);
    return 0;
}
