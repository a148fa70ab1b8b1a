// The world objects as the running game wires them, on the demo level: the
// dog's trigger creates the dog, which takes its creation messages from the
// trigger through the entity services and keeps its firing in its AI
// controller's fire word; the crate's trigger creates the crate, which a
// bullet breaks into its wreck; the level's lights and render settings are
// in place, and the particle trigger's effects run.

#include "running_demo.h"

#include "actors/player_entity.h"
#include "ai/ai_data.h"
#include "disctool/demo_world_objects.h"
#include "framework/instance_registry.h"
#include "framework/level_lights.h"
#include "framework/loader_thread.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "levelobjects/dog_trigger.h"
#include "levelobjects/fog_trigger.h"
#include "levelobjects/mesh_swap_destructable_object_trigger.h"
#include "levelobjects/particle_trigger.h"
#include "platform/rw/rp_light.h"
#include "render/render_settings.h"
#include "world/classes/dog_entity.h"
#include "world/classes/mesh_swap_destructable_entity.h"
#include "world/collision/hit_record.h"
#include "world/entity/entity_list.h"
#include "world/entity/entity_services.h"
#include "world/entity/level_globals.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

class WorldObjectWiringTest : public RunningDemo {
protected:
    template <class T>
    static T* Object(std::uint32_t id) {
        return dynamic_cast<T*>(InstanceRegistryFind(InstanceId{{id, 0, 0, 1}}));
    }
    template <class T>
    static T* EntityOf(const Trigger* trigger) {
        for (int list = 0; list < kEntityListCount; ++list)
            for (GameEntity* e = GetEntityList(list).head; e; e = e->m_next)
                if (auto* t = dynamic_cast<T*>(e); t && e->m_triggerRef.Get() == trigger) return t;
        return nullptr;
    }
    bool Logged(const std::string& text) const { return m_session->Log().Contains(text); }
};

TEST_F(WorldObjectWiringTest, TheDemosDogAndCrateComeFromTheirTriggersAndActAsTheGameWiresThem) {
    auto* dogTrigger = Object<DogTrigger>(0x1C5);
    auto* crateTrigger = Object<MeshSwapDestructableObjectTrigger>(0x1C4);
    ASSERT_NE(dogTrigger, nullptr);
    ASSERT_NE(crateTrigger, nullptr);
    DogEntity* dog = nullptr;
    MeshSwapDestructableEntity* crate = nullptr;
    for (int frame = 0; frame < 120 && !(dog && crate); ++frame) {
        Frame();
        dog = EntityOf<DogEntity>(dogTrigger);
        crate = EntityOf<MeshSwapDestructableEntity>(crateTrigger);
    }
    ASSERT_NE(dog, nullptr) << m_session->Log().Text();
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(dog->KindWord() & 7u, 1u) << "the player's side";
    EXPECT_EQ(dog->GetHitPoints(), 100);

    // The dog's trigger posted its creation message to the dog's AI object.
    for (int frame = 0; frame < 10 && !Logged(": prints 82\n"); ++frame) Frame();
    EXPECT_TRUE(Logged(": prints 82\n")) << m_session->Log().Text();
    // Its firing reaches its AI controller.
    ASSERT_NE(dog->GetAIController(), nullptr);
    dog->SetFiring(1);
    EXPECT_EQ(dog->GetAIController()->m_fireWord, 1);
    dog->SetFiring(0);
    EXPECT_EQ(dog->GetAIController()->m_fireWord, 0);

    // A bullet from the player reaches the crate's script, which breaks it.
    GameEntity* player = LevelGlobalGet(0);
    ASSERT_NE(player, nullptr);
    HitRecord hit;
    hit.shooter = player;
    hit.shooterTeam = player->KindWord();
    hit.damage = 10.0f;
    crate->OnHitByBullet(&hit);
    EXPECT_EQ(crate->GetHitPoints(), 20);
    for (int frame = 0; frame < 10 && !Logged(": prints 81\n"); ++frame) Frame();
    EXPECT_TRUE(Logged(": prints 81\n"));
    EXPECT_FALSE(crate->HasState(eEntityCollision)) << "the wreck stops colliding";

    // The level's two lights and its fog are in place; the particle trigger
    // started its effects when its script asked for its entity.
    ASSERT_NE(LevelAmbientLight(), nullptr);
    ASSERT_NE(LevelDirectionalLight(), nullptr);
    EXPECT_EQ(GetRenderSettings().fogType, 1);
    auto* particles = Object<ParticleTrigger>(0x66);
    ASSERT_NE(particles, nullptr);
    EXPECT_NE(particles->Emitter(0), nullptr);
}

// The demo's fog trigger holds no message list: its class reaction alone
// puts it into the proximity grid, and the player standing in its volume
// brings the fog in to 900 over two seconds and the far clip to 4000.
TEST_F(WorldObjectWiringTest, TheFogTriggerWithoutAMessageListBringsTheFogInWhenThePlayerStandsInIt) {
    auto* fog = Object<FogTrigger>(0x1C3);
    ASSERT_NE(fog, nullptr);
    PlayerEntity* p = nullptr;
    for (int frame = 0; frame < 400 && !(p && p->m_state == PlayerEntity::eOnFoot); ++frame) {
        Frame();
        p = Player();
    }
    ASSERT_NE(p, nullptr) << m_session->Log().Text();
    ASSERT_EQ(p->m_state, PlayerEntity::eOnFoot);
    Frames(5);
    EXPECT_FALSE(Logged("fog trigger:")) << "away from it, nothing";
    const float before = GetRenderSettings().fogDistance;
    const RwV3d at{fog->Position().x, fog->Position().y + p->m_eyeHeight, fog->Position().z};
    p->SetPosition(&at);
    Frames(3);
    EXPECT_TRUE(Logged("fog trigger: fog to 900 over 60 frames, far clip to 4000 over 0\n")) << m_session->Log().Text();
    EXPECT_FLOAT_EQ(GetRenderSettings().farClip, 4000.0f) << "at once";
    EXPECT_LT(GetRenderSettings().fogDistance, before);
    Frames(62);
    EXPECT_NEAR(GetRenderSettings().fogDistance, 900.0f, 0.5f);
}

}  // namespace
