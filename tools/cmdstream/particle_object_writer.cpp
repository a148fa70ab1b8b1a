/*
 * Maps particle descriptions onto numbered attributes. The first three functions add to the
 * caller's writer and return it for chaining, so the class name, volume and placement are the
 * caller's to give; the last one builds a whole object itself. A particle trigger's numbers are
 * shared out between them: slot switches at the bottom, the schedule at 5 to 13 and the slots'
 * fields from 14 up.
 */
#include "cmdstream/particle_object_writer.h"

LevelObjectWriter& ParticleTriggerSlot(LevelObjectWriter& w, int slot, const CmdParticleSlot& s) {
    // Slot 1 starts at 14 + 22 * 1 = 36 and may use numbers up to 57, just before slot 2 at 58.
    const std::uint32_t b = kCmdParticleFirstSlotField + kCmdParticleSlotFields * static_cast<std::uint32_t>(slot);
    auto word = [&w, b](std::uint32_t field, std::uint32_t v) {
        if (v) w.OwnU32(b + field, v);
    };
    // The switch's number is the slot itself, so slots 0 to 4 stay below the schedule's first
    // number, 5. It is written even when 0, so a slot can be described and still be off.
    w.OwnU32(static_cast<std::uint32_t>(slot), s.enabled);
    if (s.definition[0] || s.definition[1]) w.OwnId(b + 0, s.definition);
    // Delay and offset are written even at zero, unlike the fields that go through word.
    w.OwnFloat(b + 1, s.delay);
    w.OwnVec3(b + 2, s.offset[0], s.offset[1], s.offset[2]);
    if (s.soundAlias[0] || s.soundAlias[1]) w.OwnId(b + 3, s.soundAlias);
    word(4, static_cast<std::uint32_t>(s.tintOption));
    word(5, static_cast<std::uint32_t>(s.soundAtPlayer));
    word(6, static_cast<std::uint32_t>(s.offsetIsAbsolute));
    word(7, static_cast<std::uint32_t>(s.explosion));
    if (s.explosionRadius != 0.0f) w.OwnFloat(b + 8, s.explosionRadius);
    word(9, s.explosionValue);
    // Five words take 10 to 14 and six more take 16 to 21, around the rotation flag at 15. A zero
    // word is skipped without shifting the numbers of the others.
    for (std::uint32_t i = 0; i < 5; ++i) word(10 + i, s.explosionWords[i]);
    word(15, static_cast<std::uint32_t>(s.useTriggerRotation));
    for (std::uint32_t i = 0; i < 6; ++i) word(16 + i, s.explosionParams[i]);
    return w;
}

LevelObjectWriter& ParticleTriggerSchedule(LevelObjectWriter& w, const CmdParticleSchedule& s) {
    if (s.repeat == 0.0f) return w;
    // The casts keep the bits of negative values, so the default repeatCount of -1 goes out as
    // 0xFFFFFFFF.
    w.OwnFloat(5, s.repeat)
        .OwnFloat(6, s.interval[0])
        .OwnFloat(7, s.interval[1])
        .OwnU32(8, static_cast<std::uint32_t>(s.repeatCount))
        .OwnU32(9, static_cast<std::uint32_t>(s.firstBurst))
        .OwnU32(10, static_cast<std::uint32_t>(s.burst[0]))
        .OwnU32(11, static_cast<std::uint32_t>(s.burst[1]))
        .OwnFloat(12, s.spawnDelay[0])
        .OwnFloat(13, s.spawnDelay[1]);
    return w;
}

LevelObjectWriter& ParticleEditorDefinition(LevelObjectWriter& w, const particlewriter::DefinitionDesc& d) {
    // Relies on the enum numbering a vector's components in a row: the extent starts at 6, so its
    // three values land on 6, 7 and 8.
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
    // Width and height are neighbours, so two values fill 40 and 41 here and 44 and 45 below; the
    // numbers between are not written.
    floats(kEditorStartWidth, d.startHalfSize, 2);
    floats(kEditorEndWidth, d.endHalfSize, 2);
    return w;
}

LevelObjectWriter DravoParticleObject(const CmdId16& id, float x, float y, float z, const std::vector<std::string>& names) {
    LevelObjectWriter w("DravoParticle", id);
    // The placement goes first, so the first name switches back to the class section and opens it
    // again. The names then repeat attribute 0 in the order given; an empty list leaves just the
    // placement.
    w.At(x, y, z);
    for (const std::string& n : names) w.OwnString(0, n);
    return w;
}
