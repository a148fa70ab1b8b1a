/*
 * Turns one class's attributes into the settings that the sound layer holds, and has the global
 * voices set up on the start event and on each restart-end event. Nothing read here stays in the
 * object: Apply writes straight through the references and pointers that the layer hands out. The
 * start event is handled once and then unlinked, while the restart event stays linked until
 * destruction.
 */
#include "levelobjects/sound/cglobal_sounds.h"

#include "framework/flow_events.h"
#include "levelobjects/sound/level_sound.h"
#include "levelobjects/trigger/payload_words.h"

#include <cfloat>
#include <cstring>

namespace {

// Attributes 0-65 that carry alias ids (the others are settings).
bool IsAliasAttribute(std::uint32_t id) { return id < 66 && (id <= 4 || (id >= 26 && id != 39)); }

// The owner kind of voice-category sizes 66-129, in blocks of eight.
constexpr int kCategoryOwners[8] = {0, 2, 3, 4, 9, 5, 7, 8};

// A step of 1 / t; t of 0 or less reaches the target at once.
float StepOf(std::int32_t t) { return t > 0 ? 1.0f / static_cast<float>(t) : FLT_MAX; }

}  // namespace

CGlobalSounds::CGlobalSounds() {
    m_startSystem.Register(kFlowEventNames[eFlowStartSystem], nullptr);
    m_restartEnd.Register(kFlowEventNames[eFlowRestartSystemEnd], nullptr);
    // Only a result of 1 counts as linked; the flag then tells the destructor whether there is
    // still a start event to unlink.
    m_startLinked = Link(m_startSystem) == 1;
    Link(m_restartEnd);
}

CGlobalSounds::~CGlobalSounds() {
    if (m_startLinked) UnlinkAll(m_startSystem);
    UnlinkAll(m_restartEnd);
    m_restartEnd.Unregister();
    m_startSystem.Unregister();
}

void CGlobalSounds::HandleEvents(const CEventMessage& message) {
    if (m_startSystem.Is(message)) {
        GetLevelSound().SetupGlobalVoices();
        if (m_startLinked) UnlinkAll(m_startSystem);
        // Cleared so that the destructor does not unlink the start event a second time.
        m_startLinked = false;
    } else if (m_restartEnd.Is(message)) {
        GetLevelSound().SetupGlobalVoices();
    }
}

void CGlobalSounds::HandleAttributes(const AttributePacket& packet) {
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) Apply(it.Id(), it.Payload(), it.PayloadSize());
}

void CGlobalSounds::Apply(std::uint32_t id, const std::uint8_t* p, std::uint32_t size) {
    LevelSound& sound = GetLevelSound();
    GlobalSoundSetup& g = sound.Globals();
    if (IsAliasAttribute(id)) {
        // The id is the index itself, so attribute 30 fills aliases[30]. A payload under 8 bytes
        // keeps the earlier alias.
        if (size >= 8) g.aliases[id] = GodID{static_cast<std::uint32_t>(IntAt(p)), static_cast<std::uint32_t>(IntAt(p + 4))};
        return;
    }
    if (size < 4) return;
    const std::int32_t i = IntAt(p);
    const float f = FloatAt(p);
    if (id >= 66 && id <= 129) {
        const int owner = kCategoryOwners[(id - 66) / 8];
        // Attribute 75 is 9 past the start: block 1 gives owner 2, and the remainder picks word 1.
        const int word = static_cast<int>((id - 66) % 8);
        const std::int32_t count = i < 0 ? 0 : i;
        if (std::int32_t* entry = sound.VoiceCategoryEntry(owner)) entry[word] = count;
        // Owner 1 has no block of its own and takes the same counts as owner 0.
        if (owner == 0)
            if (std::int32_t* entry = sound.VoiceCategoryEntry(1)) entry[word] = count;
        return;
    }
    switch (id) {
        case 5: g.slowVoicePitch = f; break;
        case 6: g.slowVoiceAttenuation = f; break;
        case 7: g.slowStreamPitch = f; break;
        case 8: g.slowStreamDuck = f; break;
        case 9: g.fadeBackFrames = f; break;
        case 10: case 11: case 12: case 13: g.cinematicTarget[id - 10] = f; break;
        // These four numbers do not follow the array: 16, 14, 17 and 15 fill steps 0 to 3. A value
        // of 20 gives a step of 0.05.
        case 16: g.cinematicStep[0] = StepOf(i); break;
        case 14: g.cinematicStep[1] = StepOf(i); break;
        case 17: g.cinematicStep[2] = StepOf(i); break;
        case 15: g.cinematicStep[3] = StepOf(i); break;
        case 18: g.pauseVoiceAttenuation = f; break;
        case 19: g.pauseStreamDuck = f; break;
        case 39: g.generatorEndOfFire = i; break;
        case 130: g.duckTime = i; break;
        case 131: g.unduckTime = i; break;
        case 132: g.untaggedSurfaceWarning = i; break;
        case 133: g.missingEntryWarning = i; break;
        case 134: case 135: case 136: case 137: case 138: case 139: case 140: case 141:
            g.categoryOff[id - 134] = i;
            break;
        case 142: case 143: case 144: g.streamBlocked[id - 142] = i; break;
        case 145: case 146: case 147: case 148: case 149: case 150: g.diagnostics[id - 145] = i; break;
        case 155: case 156: case 157:
            // A zero first word leaves the current footstep alias in place.
            if (size >= 8 && i != 0) g.footstep[id - 155] = GodID{static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(IntAt(p + 4))};
            break;
        // The scale is 60 per 1000, so 500 is stored as 30.
        case 158: case 159: case 160: g.footstepSpacing[id - 158] = f * 60.0f / 1000.0f; break;
        case 161: case 162: case 163: g.footstepVolume[id - 161] = f / 100.0f; break;
        case 164:
            g.ambientPeriod = f * 60.0f;
            // The timer takes the new period too, or it would keep a value from the old one.
            sound.Ambient().timer = g.ambientPeriod;
            break;
        default: break;
    }
}
