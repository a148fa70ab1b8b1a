#pragma once
// The soldiers the frame benchmarks stand over the demo level: of the
// side, falling, colliding with the world and moving, of the game's body
// size, their hit boxes counted as built and their root frame at the point.
// The caller attaches their AI and lists them as it needs.

#include "actors/soldier_entity.h"
#include "platform/rw/rw_frame.h"
#include "world/entity/game_entity.h"

#include <cstdint>
#include <new>

// None when the soldiers' pool is full.
inline SoldierEntity* MakeBenchSoldier(int side, const RwV3d& at) {
    void* memory = GameEntity::Allocate(SoldierEntity::kConsoleSize, 0, 0);
    if (!memory) return nullptr;
    auto* s = new (memory) SoldierEntity();
    s->SetKindWord(0x20u | static_cast<std::uint32_t>(side));
    s->SetState(eEntityGravity | eEntityWorldCollision | eEntityMoving);
    s->m_centreOffset = RwV3d{0.0f, 90.0f, 0.0f};
    s->m_halfHeight = 90.0f;
    s->m_radius = 50.0f;
    s->SetFlag2(eFlag2HitBoxesBuilt, true);
    RwFrame* frame = RwFrameCreate();
    RwFrameTranslate(frame, &at, rwCOMBINEREPLACE);
    s->m_rootFrameRef.Set(frame);
    return s;
}
