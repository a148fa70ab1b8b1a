/*
 * Builds a particle definition from numbered attributes and runs it on request. Attributes only
 * change m_definition; Start copies that into m_live, finds its texture and creates a system that
 * borrows the copy. An edit therefore shows at the next start event, not in a running effect. The
 * three bound events lead to a start, to sending the start event, or to a particle restart.
 */
#include "levelobjects/particles/particle_editor.h"

#include "platform/rw/rw_tex_dictionary.h"
#include "render/particles.h"
#include "render/particle_systems.h"

#include <cstring>

namespace {

// A name field takes at most 31 characters.
template <std::size_t N>
void CopyName(char (&out)[N], const char* text) {
    // Clearing the whole array first ends the text even when strncpy cuts it at N - 1 characters,
    // and leaves an empty name for null text.
    std::memset(out, 0, N);
    if (text) std::strncpy(out, text, N - 1);
}

}  // namespace

ParticleEditor::ParticleEditor() {
    m_matrix = RwMatrixCreate();
    if (m_matrix) RwMatrixSetIdentity(m_matrix);
    m_live = m_definition;
}

// Systems are stopped first, while m_live and the matrix they were created with still exist.
ParticleEditor::~ParticleEditor() {
    // The systems borrow the live definition.
    StopParticleSystemsOf(&m_live);
    if (m_matrix) RwMatrixDestroy(m_matrix);
    for (CEvent* e : {&m_start, &m_fire, &m_unload}) {
        if (e->IsBound()) UnlinkAll(*e);
        e->Unregister();
    }
}

void ParticleEditor::HandleAttributes(const AttributePacket& packet) {
    for (AttributeIterator it(packet, kSystemCommandsSection); !it.AtEnd(); it.Next())
        if (it.Id() == kAttrPlacementMatrix && m_matrix && ReadMatrixAttribute(it, m_matrix))
            RwMatrixOrthoNormalize(m_matrix, m_matrix);
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next())
        if (it.Id() <= kLastAttribute) SetAttribute(it.Id(), it);
}

// A null name keeps the present binding. Otherwise the old event is unlinked before the new name
// is registered, so the slot answers to one event at a time.
void ParticleEditor::BindEvent(CEvent& slot, const char* name) {
    if (!name) return;
    if (slot.IsBound()) UnlinkAll(slot);
    slot.Unregister();
    slot.Register(name, nullptr);
    if (slot.IsBound()) Link(slot, nullptr, kEventPriorityDefault);
}

void ParticleEditor::SetAttribute(std::uint32_t index, const AttributeIterator& it) {
    ParticleDefinition& d = m_definition;
    // The same four bytes are kept in three forms, and each case picks the one its field needs:
    // 0x3F800000 is 1.0 as f but 1065353216 as i32. Name cases read the string instead.
    const std::uint32_t word = it.ReadU32();
    float f;
    std::memcpy(&f, &word, sizeof f);
    const auto i32 = static_cast<std::int32_t>(word);
    switch (index) {
        case 0: BindEvent(m_start, it.ReadString()); break;
        case 1: BindEvent(m_fire, it.ReadString()); break;
        case 2: BindEvent(m_unload, it.ReadString()); break;
        case 4: d.meshScale = f; break;
        case 5: d.meshParticleCount = i32; break;
        // Consecutive attributes fill one vector, so index 7 writes spawnExtent[1].
        case 6: case 7: case 8: d.spawnExtent[index - 6] = f; break;
        case 9: d.rate = f; break;
        case 11: d.duration = f; break;
        case 12: d.lifetime = f; break;
        case 14: case 15: case 16: d.emitterVelocity[index - 14] = f; break;
        case 17: d.emitterGravity = f; break;
        case 18: d.additive = i32; break;
        case 19: CopyName(d.textureName, it.ReadString()); break;
        case 20: CopyName(d.meshName, it.ReadString()); break;
        case 21: d.meshFlag = i32; break;
        case 22: CopyName(d.childName, it.ReadString()); break;
        case 23: d.childFlag = i32; break;
        case 24: d.childRate = f; break;
        case 25: d.speedScale = f; break;
        case 27: case 28: case 29: d.acceleration[index - 27] = f; break;
        case 30: case 31: case 32: d.baseVelocity[index - 30] = f; break;
        case 33: case 34: case 35: d.velocityRange[index - 33] = f; break;
        case 36: d.rotation = i32; break;
        case 37: d.startColour = word; break;
        case 38: d.middleColour = word; break;
        case 39: d.endColour = word; break;
        case 40: d.startHalfWidth = f; break;
        case 41: d.startHalfHeight = f; break;
        case 44: d.endHalfWidth = f; break;
        case 45: d.endHalfHeight = f; break;
        // 3, 10, 13, 26, 42, 43, 46 and 47 fill fields nothing reads.
        default: break;
    }
}

void ParticleEditor::Start() {
    m_live = m_definition;
    StopParticleSystemsOf(&m_live);
    // The copied texture pointer is dropped, so a name that is empty or has no dictionary to
    // search leaves the effect without a texture.
    m_live.texture = nullptr;
    if (RwTexDictionary* dictionary = ParticleTexDictionary(); dictionary && m_live.textureName[0]) {
        char name[sizeof m_live.textureName];
        std::memcpy(name, m_live.textureName, sizeof name);
        // The lookup uses the name up to its first dot, so "smoke.tga" is sought as "smoke". The
        // cut is made in a local copy, and m_live keeps the full name.
        if (char* dot = std::strchr(name, '.')) *dot = '\0';
        m_live.texture = RwTexDictionaryFindNamedTexture(dictionary, name);
    }
    if (m_matrix) CreateParticleSystem(&m_live, m_matrix, 0, 1, 0, 0);
}

void ParticleEditor::HandleEvents(const CEventMessage& message) {
    if (m_start.Is(message)) Start();
    // The three tests are independent, so one message can match several. While Send runs, m_firing
    // stops a matching message from sending again, though it can still reach Start.
    if (m_fire.Is(message) && m_start.IsBound() && !m_firing) {
        m_firing = true;
        m_start.Send();
        m_firing = false;
    }
    if (m_unload.Is(message)) ParticlesRestart(1);
}
