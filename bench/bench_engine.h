#pragma once
// The engine as the benchmarks of the level's moving things start it, with
// the plug-ins of what they measure (beside the collision engine of
// demo_section_worlds.h).

#include "framework/atomic_flag_plugin.h"
#include "framework/rw_object_plugins.h"
#include "platform/rw/rp_collision.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rp_mat_fx.h"
#include "platform/rw/rp_skin.h"
#include "platform/rw/rp_user_data.h"
#include "platform/rw/rp_uv_anim.h"
#include "platform/rw/rw_engine.h"
#include "world/banks/model_ext_plugin.h"

// Collision with the atomics' spare words and flags and the objects'
// tracking links, as the shots and blasts need them.
inline void StartProjectileEngine() {
    RwEngineInit(nullptr, 0, 0);
    RpCollisionPluginAttach();
    RegisterAtomicSpareWordPlugin();
    RegisterAtomicFlagPlugin();
    AtomicLinkPluginAttach();
    ClumpLinkPluginAttach();
    WorldLinkPluginAttach();
    FrameLinkPluginAttach();
    MaterialSurfacePluginAttach();
    const RwEngineOpenParams open{0};
    RwEngineOpen(&open);
    RwEngineStart();
}

// Every plug-in the game's models use, on a heap of the level's size, as
// for the characters and weapons the level reads from its banks.
inline void StartModelEngine() {
    RwEngineInit(nullptr, 0, 0x10000);
    RpCollisionPluginAttach();
    RpHAnimPluginAttach();
    RpSkinPluginAttach();
    RpUserDataPluginAttach();
    RpMatFXPluginAttach();
    RegisterAtomicSpareWordPlugin();
    RegisterAtomicFlagPlugin();
    AtomicLinkPluginAttach();
    ClumpLinkPluginAttach();
    WorldLinkPluginAttach();
    LightLinkPluginAttach();
    FrameLinkPluginAttach();
    MaterialSurfacePluginAttach();
    ModelExtPluginAttach();
    RpUVAnimPluginAttach();
    const RwEngineOpenParams open{0};
    RwEngineOpen(&open);
    RwEngineStart();
}
