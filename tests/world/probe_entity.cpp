#include "probe_entity.h"

#include "world/entity/entity_class_sizes.h"
#include "world/entity/entity_services.h"

#include <new>

namespace {
const EntityClassSizeRegistrar kProbeEntitySize("ProbeEntity", ProbeEntity::kConsoleSize, sizeof(ProbeEntity));

const FakeController* FakeProbeEntity(const AIData* c) { return reinterpret_cast<const FakeController*>(c); }
}  // namespace

ProbeEntity* ProbeEntity::Create(const Options& o) {
    void* memory = GameEntity::Allocate(o.size, o.mayEvict, o.triggerType);
    if (!memory) return nullptr;
    auto* e = new (memory) ProbeEntity();
    e->BindToTrigger(o.trigger);
    e->SetKindWord(o.kind);
    if (o.withFrame) e->m_rootFrameRef.Set(TestFrameAt(o.position));
    GameEntity::AddToList(e, o.list);
    e->m_queryMask = 0xFFFFFFFF;
    return e;
}

void InstallFakeControllerServices() {
    // Starts from the services already installed and replaces four, so the fixture must install
    // its own first. Controllers passed to these must be FakeControllers.
    EntityServices s = GetEntityServices();
    s.aiTargetHandle = [](const AIData* c) { return FakeProbeEntity(c)->target; };
    s.aiWantsHitNotices = [](const AIData* c) { return FakeProbeEntity(c)->wantsHitNotices; };
    s.aiContactRangeWord = [](const AIData* c) { return FakeProbeEntity(c)->contactRange; };
    s.aiStateWord = [](const AIData* c) { return FakeProbeEntity(c)->state; };
    SetEntityServices(s);
}
