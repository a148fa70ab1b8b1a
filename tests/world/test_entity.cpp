/*
 * Creates entities in storage from GameEntity::Allocate, sets them up and links them into a list
 * last, then counts the update steps each one gets while still passing them to GameEntity.
 */
#include "test_entity.h"

#include "platform/rw/rw_frame.h"
#include "world/entity/entity_class_sizes.h"

#include <new>
#include <utility>

namespace {
const EntityClassSizeRegistrar kTestEntitySize("TestEntity", TestEntity::kConsoleSize, sizeof(TestEntity));
}  // namespace

RwFrame* TestFrameAt(const RwV3d& position) {
    RwFrame* frame = RwFrameCreate();
    RwFrameTranslate(frame, &position, rwCOMBINEREPLACE);
    return frame;
}

TestEntity* TestEntity::Create(const Options& o) {
    void* memory = GameEntity::Allocate(o.size, o.mayEvict, o.triggerType);
    if (!memory) return nullptr;
    auto* e = new (memory) TestEntity();
    e->BindToTrigger(o.trigger);
    e->SetKindWord(o.kind);
    if (o.withFrame) e->m_rootFrameRef.Set(TestFrameAt(o.position));
    GameEntity::AddToList(e, o.list);
    return e;
}

TestEntity::~TestEntity() {
    // Moving the action into a local keeps its captures alive until it returns, independent of the
    // member.
    if (m_onDestroy) {
        auto action = std::move(m_onDestroy);
        action();
    }
}

void TestEntity::Update(float dt) {
    ++m_updates;
    GameEntity::Update(dt);
    // Runs after the base update, so the action sees the entity as that update left it.
    if (m_onUpdate) m_onUpdate(this);
}

void TestEntity::Move(float dt) {
    ++m_moves;
    GameEntity::Move(dt);
}

void TestEntity::HandleWorldCollision(float dt) {
    ++m_worldCollisions;
    GameEntity::HandleWorldCollision(dt);
}

void TestEntity::UpdateProximity(float dt) {
    ++m_proximityTests;
    GameEntity::UpdateProximity(dt);
}
