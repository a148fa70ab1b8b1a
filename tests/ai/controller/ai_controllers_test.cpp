/*
 * Fills the controller store to its limit, then takes one controller through activation, a
 * repeated activation and its return, checking the store's count and the AI entity table on the
 * way. The table entry exists only between activation and return, while the place in the store is
 * taken from creation on. All that was created is given back at the end, so the count finishes
 * where it began.
 */
#include "ai/ai_fixture.h"

#include "ai/controller/ai_controllers.h"
#include "ai/controller/ai_entity_table.h"
#include "world/entity/entity_services.h"

#include <vector>

namespace {

// The store of the world classes' controllers: a fixed number, handed out
// unattached, attached once by the activation step, and taken back (and
// detached) again; what it did not hand out it does not take.
TEST_F(AITest, TheControllerStoreIsFixedAndTakesBackOnlyItsOwn) {
    AIEntity* owner = NewEntity({0, 0, 0}, 1, false);
    owner->withController = false;
    EXPECT_EQ(AIControllers::Create(nullptr), nullptr) << "a controller needs its entity";

    // Other controllers may already be in use, so the loop fills only what is left instead of
    // assuming an empty store.
    const int room = AIControllers::kCapacity - AIControllers::InUseCount();
    std::vector<AIData*> made;
    for (int i = 0; i < room; ++i) {
        made.push_back(AIControllers::Create(owner));
        ASSERT_NE(made.back(), nullptr) << i;
    }
    EXPECT_EQ(AIControllers::Create(owner), nullptr) << "the store is used up";

    AIData* ai = made.front();
    EXPECT_EQ(ai->GetOwner(), nullptr) << "not attached before its activation";
    AIControllers::Step(ai, eAIActivate, 0.0f);
    EXPECT_EQ(ai->GetOwner(), owner);
    const int slot = ai->m_aiSlot;
    ASSERT_GE(slot, 0);
    EXPECT_EQ(AIEntityTable::Get(slot), owner);
    EXPECT_EQ(ai->m_enemySide, 2u);
    AIControllers::Step(ai, eAIActivate, 0.0f);
    EXPECT_EQ(ai->m_aiSlot, slot) << "a second activation changes nothing";

    // This controller is a member of the entity and never came from the store, so destroying it
    // must not lower the count, and neither must null.
    AIControllers::Destroy(&owner->ai);
    AIControllers::Destroy(nullptr);
    EXPECT_EQ(AIControllers::InUseCount(), AIControllers::kCapacity) << "not the store's: left alone";

    AIControllers::Destroy(ai);
    EXPECT_EQ(AIEntityTable::Get(slot), nullptr) << "detached on the way back";
    EXPECT_EQ(AIControllers::InUseCount(), AIControllers::kCapacity - 1);
    // The new controller replaces the destroyed one in the list; otherwise the loop below would
    // give back a stale pointer.
    made.front() = AIControllers::Create(owner);
    EXPECT_NE(made.front(), nullptr) << "its room is handed out again";
    for (AIData* c : made) AIControllers::Destroy(c);
    EXPECT_EQ(AIControllers::InUseCount(), AIControllers::kCapacity - room);
}

}  // namespace
