#include "cmdstream/particle_object_writer.h"

namespace {

void Put16(CmdBytes& out, std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    out.push_back(static_cast<std::uint8_t>(u & 0xFF));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
}

void PutI32(CmdBytes& out, std::int32_t v) { CmdPut32(out, static_cast<std::uint32_t>(v)); }

}  // namespace

CmdBytes ParticleSlotPayload(const CmdParticleSlot& s) {
    CmdBytes b;
    Put16(b, s.enabled);
    Put16(b, s.useTriggerRotation);
    CmdPut32(b, s.definition);
    CmdPutFloat(b, s.delay);
    for (float v : s.offset) CmdPutFloat(b, v);
    CmdPut32(b, s.soundAlias[0]);
    CmdPut32(b, s.soundAlias[1]);
    Put16(b, s.soundAtPlayer);
    Put16(b, s.offsetIsAbsolute);
    PutI32(b, s.explosion);
    CmdPutFloat(b, s.explosionRadius);
    CmdPutFloat(b, s.explosionValue);
    for (float v : s.explosionValues) CmdPutFloat(b, v);
    for (float v : s.slotParams) CmdPutFloat(b, v);
    PutI32(b, s.repeating);
    PutI32(b, s.repeatLimit);
    CmdPutFloat(b, s.intervalRange[0]);
    CmdPutFloat(b, s.intervalRange[1]);
    PutI32(b, s.count);
    PutI32(b, s.countRange[0]);
    PutI32(b, s.countRange[1]);
    CmdPutFloat(b, s.firingDelayRange[0]);
    CmdPutFloat(b, s.firingDelayRange[1]);
    PutI32(b, s.tintOption);
    b.resize(kCmdParticleSlotBytes, 0);
    return b;
}
