/*
 * Starts particle systems at a matrix it owns. HandleAttributes walks the packet twice so that the
 * placement is in the matrix before a name attribute spawns a system with it.
 */
#include "levelobjects/dravo_particle.h"

#include "render/particle_systems.h"

DravoParticle::DravoParticle() {
    m_matrix = RwMatrixCreate();
    if (m_matrix) RwMatrixSetIdentity(m_matrix);
}

DravoParticle::~DravoParticle() {
    if (m_matrix) RwMatrixDestroy(m_matrix);
}

void DravoParticle::HandleAttributes(const AttributePacket& packet) {
    for (AttributeIterator it(packet, kSystemCommandsSection); !it.AtEnd(); it.Next())
        if (it.Id() == kAttrPlacementMatrix && m_matrix && ReadMatrixAttribute(it, m_matrix))
            RwMatrixOrthoNormalize(m_matrix, m_matrix);
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        // If the matrix could not be created, nothing is spawned.
        if (it.Id() != 0 || !m_matrix) continue;
        if (const char* name = it.ReadString()) SpawnParticleSystemByName(name, m_matrix, 0, 1, 0, 0);
    }
}
