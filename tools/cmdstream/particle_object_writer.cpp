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

LevelObjectWriter& ParticleEditorDefinition(LevelObjectWriter& w, const particlewriter::DefinitionDesc& d) {
    auto floats = [&w](std::uint32_t first, const float* v, int n) {
        for (int i = 0; i < n; ++i) w.OwnFloat(first + static_cast<std::uint32_t>(i), v[i]);
    };
    auto word = [&w](std::uint32_t number, std::int32_t v) { w.OwnU32(number, static_cast<std::uint32_t>(v)); };
    auto name = [&w](std::uint32_t number, const std::string& text) {
        if (!text.empty()) w.OwnString(number, text);
    };
    w.OwnFloat(kEditorMeshScale, d.meshScale);
    word(kEditorMeshCount, d.meshParticleCount);
    floats(kEditorExtentX, d.spawnExtent, 3);
    w.OwnFloat(kEditorRate, d.rate);
    w.OwnFloat(kEditorDuration, d.duration);
    w.OwnFloat(kEditorLifetime, d.lifetime);
    floats(kEditorEmitterVelocityX, d.emitterVelocity, 3);
    w.OwnFloat(kEditorEmitterGravity, d.emitterGravity);
    word(kEditorAdditive, d.additive);
    name(kEditorTexture, d.texture);
    name(kEditorMeshModel, d.meshModel);
    word(kEditorMeshFlag, d.meshFlag);
    name(kEditorChildName, d.child);
    word(kEditorChildFlag, d.childFlag);
    w.OwnFloat(kEditorChildRate, d.childRate);
    w.OwnFloat(kEditorSpeed, d.speedScale);
    floats(kEditorAccelerationX, d.acceleration, 3);
    floats(kEditorVelocityX, d.baseVelocity, 3);
    floats(kEditorRangeX, d.velocityRange, 3);
    word(kEditorRotation, d.rotation);
    w.OwnU32(kEditorStartColour, d.startColour);
    w.OwnU32(kEditorMiddleColour, d.middleColour);
    w.OwnU32(kEditorEndColour, d.endColour);
    floats(kEditorStartWidth, d.startHalfSize, 2);
    floats(kEditorEndWidth, d.endHalfSize, 2);
    return w;
}

LevelObjectWriter DravoParticleObject(const CmdId16& id, float x, float y, float z, const std::vector<std::string>& names) {
    LevelObjectWriter w("DravoParticle", id);
    w.At(x, y, z);
    for (const std::string& n : names) w.OwnString(0, n);
    return w;
}
