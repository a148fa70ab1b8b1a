#pragma once
// A level object that carries a whole particle definition in its
// attributes, so an effect can be authored in the level itself. Its start
// event (re)starts the effect at the object's matrix from a copy of the
// definition as it stands; its fire event sends the start event, so every
// editor bound to it restarts; its unload event drops the level's particle
// data.

#include "framework/behavior.h"
#include "framework/cevent.h"
#include "platform/rw/rw_matrix.h"
#include "render/particle_definitions.h"

class ParticleEditor : public CBehavior, public CEventHandler {
public:
    static constexpr const char* kClassName = "ParticleEditor";
    static constexpr std::uint32_t kConsoleSize = 604;
    static constexpr std::uint32_t kLastAttribute = 47;

    ParticleEditor();
    ~ParticleEditor() override;

    void HandleAttributes(const AttributePacket& packet) override;
    void HandleEvents(const CEventMessage& message) override;

    const RwMatrix& Matrix() const { return *m_matrix; }
    const ParticleDefinition& Definition() const { return m_definition; }
    // The copy the running systems use.
    const ParticleDefinition& LiveDefinition() const { return m_live; }

private:
    void SetAttribute(std::uint32_t index, const AttributeIterator& it);
    void BindEvent(CEvent& slot, const char* name);
    void Start();

    RwMatrix* m_matrix = nullptr;
    ParticleDefinition m_definition;
    ParticleDefinition m_live;
    CEvent m_start;
    CEvent m_unload;
    CEvent m_fire;
    // A start and a fire event of one name would send themselves forever.
    bool m_firing = false;
};
