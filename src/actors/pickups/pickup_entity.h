#pragma once
// A collectable thing lying in the world: a weapon, ammunition, a medical
// kit or an inventory item, shown by its type's model. It rests where it
// was put or falls until it lands; the player reads its type and amount
// and takes it by destroying it. Made by a PickupTrigger, by a dead
// soldier dropping its weapon, or by the player swapping one out.

#include "god/god_id.h"
#include "platform/rw/rw_matrix.h"
#include "world/entity/game_entity.h"

#include <cstdint>

class PickupTrigger;
struct RpClump;

struct PickupInfo {
    std::uint32_t valid = 0;
    std::int32_t amount = 0;  // rounds, items or points, by type
    std::int32_t type = -1;

    // The clump of the type's model; none when the type or model is not there.
    RpClump* GetModelClump() const;
};

class PickupEntity : public GameEntity {
public:
    // 960 bytes on the console; the host's pickups take the 976-byte pool.
    static constexpr int kConsoleSize = 976;
    static constexpr int kTriggerType = 24;
    static constexpr std::uint32_t kPickupClass = 0x4000;
    static constexpr std::uint32_t kCollisionClassMask = 83;
    // The raise that leaves a pickup where it is put, 1 unit lower.
    static constexpr float kStayPut = -1.0f;

    // The pickup of a PickupTrigger; none when the pools are full or the
    // set-up failed (it is destroyed at once then).
    static PickupEntity* CreateFromTrigger(PickupTrigger* trigger);
    // A pickup with no trigger (dropped weapons); clump none: the type's
    // model. None when the pools are full or the set-up failed.
    static PickupEntity* Spawn(int type, int amount, const RwMatrix& matrix, int orientFromType, RpClump* clump,
                               float raise);

    PickupEntity();
    ~PickupEntity() override;

    void HandleWorldCollision(float dt) override;
    int Render(RwCamera*) override { return 0; }
    int UsesAsset(GodID asset) override;
    int IntersectGeometry(RpAtomic* atomic, RpIntersection* intersection, MoveContext* context) override;
    void OnHitGroundOrWall(int contact) override;
    void Shutdown() override;
    // The player takes it (it goes next): nothing of its own here; a
    // match's pickup tells the other consoles.
    virtual void OnTaken() {}
    // The player drops his weapon (type, ammunition) for it: true when the
    // pickup's place takes the dropped weapon itself, so that none is
    // spawned (a match's pickup hands it its slot).
    virtual bool OnSwapped(int, int) { return false; }

    // False, touching nothing, for a type outside 0..109 or a model that is
    // not loaded or has no atomics.
    bool SetUp(int type, int amount, const RwMatrix& matrix, int orientFromType, RpClump* clump, float raise);
    void InitFromTrigger(PickupTrigger* trigger);
    int GetType() const { return m_info.type; }
    PickupTrigger* CreatingTrigger() const;

    PickupInfo m_info;
    std::int32_t m_modelLive = 0;
};

// The rotation of a type that gives its pickups their orientation: about
// z, then y, then x, in degrees, each pre-concatenated.
void PickupTypeOrientation(const float degrees[3], RwMatrix* out);
