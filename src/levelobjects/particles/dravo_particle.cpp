/*
 * Starts particle systems by name at one matrix, and keeps each name so that the restart-end event
 * can start them all again. The constructor makes the matrix and links the event; without a
 * matrix, nothing is spawned.
 */
#include "levelobjects/particles/dravo_particle.h"

#include "framework/flow_events.h"
#include "render/particle_systems.h"

DravoParticle::DravoParticle() {
    m_matrix = RwMatrixCreate();
    if (m_matrix) RwMatrixSetIdentity(m_matrix);
    m_restartEnd.Register(kFlowEventNames[eFlowRestartSystemEnd], nullptr);
    Link(m_restartEnd);
}

DravoParticle::~DravoParticle() {
    if (m_restartEnd.IsBound()) UnlinkAll(m_restartEnd);
    m_restartEnd.Unregister();
    if (m_matrix) RwMatrixDestroy(m_matrix);
}

void DravoParticle::Start(const char* name) {
    if (m_matrix) SpawnParticleSystemByName(name, m_matrix, 0, 1, 0, 0);
}

// The placement is read in a first pass, because the second starts each system at once and needs
// the final matrix. A name that comes twice is stored and started twice.
void DravoParticle::HandleAttributes(const AttributePacket& packet) {
    for (AttributeIterator it(packet, kSystemCommandsSection); !it.AtEnd(); it.Next())
        if (it.Id() == kAttrPlacementMatrix && m_matrix && ReadMatrixAttribute(it, m_matrix))
            RwMatrixOrthoNormalize(m_matrix, m_matrix);
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        if (it.Id() != 0) continue;
        const char* name = it.ReadString();
        if (!name) continue;
        m_names.emplace_back(name);
        Start(name);
    }
}

void DravoParticle::HandleEvents(const CEventMessage& message) {
    if (!m_restartEnd.Is(message)) return;
    for (const std::string& name : m_names) Start(name.c_str());
}
