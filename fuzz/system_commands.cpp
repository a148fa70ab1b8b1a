// A level command file (GLOBAL.DFF, LEVEL.DFF): dispatching it with the
// framework started runs every command the framework handles (instances,
// attributes, events, resources, modes) and never reads past the stream or
// a command's payload, whatever its sizes say.

#include "framework/behavior.h"
#include "framework/behavior_registry.h"
#include "framework/cevent.h"
#include "framework/framework_start.h"
#include "framework/instance_registry.h"
#include "framework/level_load.h"
#include "framework/resource_registry.h"
#include "framework/system_commands.h"
#include "fuzz_disc.h"
#include "god/god_database.h"
#include "input_balance.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_stream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// A level object the streams can create, reading its own attributes.
class FuzzObject : public CBehavior, public CEventHandler {
public:
    void HandleAttributes(const AttributePacket& packet) override {
        for (AttributeIterator it(packet, "FuzzObject"); !it.AtEnd(); it.Next()) m_sum += it.ReadU32();
    }
    void HandleEvents(const CEventMessage&) override {}

private:
    std::uint32_t m_sum = 0;
};

const bool kRegistered = RegisterBehaviorClassOf<FuzzObject>("FuzzObject", 64);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!kRegistered || size > 0xFFFFFFFFu) return 0;
    const InputBalance balance;
    FuzzDiscRoot();  // resources named by the stream are looked for on an empty disc
    const RwEngineOpenParams params{0};
    if (!RwEngineInit(nullptr, 0, 0x10000) || !RwEngineOpen(&params) || !RwEngineStart()) std::abort();
    FrameworkStart(512, 448, 32);
    PendingLoadSteps = 0;
    ClearLoadSequenceFlags();

    std::vector<std::uint8_t> bytes(data, data + size);
    RwMemory memory{bytes.data(), static_cast<RwUInt32>(bytes.size())};
    if (RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory)) {
        DispatchSystemCommands(stream);
        if (RwStreamGetPosition(stream) > bytes.size()) std::abort();
        RwStreamClose(stream, nullptr);
    }

    // What the end of a level does: every object and resource goes.
    InstanceRegistryClear();
    ReleaseAllResources();
    FrameworkStop();
    PendingLoadSteps = 0;
    ClearLoadSequenceFlags();
    RwEngineStop();
    RwEngineClose();
    RwEngineTerm();
    return 0;
}
