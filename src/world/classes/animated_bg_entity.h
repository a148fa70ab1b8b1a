#pragma once
// An animated background object: a scenery model that plays animations,
// can travel along a spline path and bank through its curves, takes damage
// from bullets and explosions and swaps to a destroyed model, and tells its
// script about collisions. Class bits 0x100.

#include "god/god_id.h"
#include "platform/rw/rw_matrix.h"
#include "world/entity/game_entity.h"

#include <cstdint>

struct ToppleRecord;

// What the animated background trigger gives its entity.
struct AnimatedBGTriggerData {
    GodID model;
    GodID destroyedModel;
    GodID stateMachine;
    GodID taskList;
    GodID namedObject;
    SplinePath* spline = nullptr;  // the path the spline object names, none for none
    float splineSpeeds[2] = {0.0f, 0.0f};
    bool secondSpeed = false;
    std::int16_t sceneValues[3] = {};
    std::int16_t actionMessages[5] = {-1, -1, -1, -1, -1};
    int side = 0;  // 1 gives side 2, 2 gives side 1
    float hitPoints = 0.0f;
    // The four damage-permission words, in their order (scripts set and
    // read them as allies, enemies, bullets and explosions).
    std::int32_t side1Hits = 1;
    std::int32_t side2Hits = 1;
    std::int32_t bulletDamage = 1;
    std::int32_t explosionDamage = 1;
    bool destroyedSwap = true;
    bool collisionMessages = false;  // the trigger has a collision message list
    bool mountedWeapon = false;      // the trigger asks for a mounted weapon
    int attachIndex = 0;             // its attach point is PGN and this digit (mod 10)
    std::uint32_t renderPartMask = 0xFFFFFFFFu;
};

class AnimatedBGEntity : public GameEntity {
public:
    static constexpr int kConsoleSize = 1152;
    // The list the trigger posts for another entity that collides with it.
    static constexpr int kCollisionMessageList = 5;
    // The player's state while it rides.
    static constexpr int kPlayerStateRiding = 12;

    static AnimatedBGEntity* Create(Trigger* trigger, const AnimatedBGTriggerData& data);
    ~AnimatedBGEntity() override;

    AnimatedBGEntity* AsAnimatedBGEntity() override { return this; }
    void Update(float dt) override;
    void PostUpdate(float dt) override;
    int UsesAsset(GodID asset) override;
    int OnEntityImpact(GameEntity* other) override { return OnCollisionByEntity(other); }
    int OnHitByBullet(const HitRecord* hit) override;
    int OnHitByExplosion(const ExplosionRecord* explosion) override;
    int OnCollisionByEntity(GameEntity* other) override;
    PObject* GetPObject() override;
    void SetPObjectHandle(std::uint32_t handle) override { m_pObjectHandle = handle; }
    AIObject* GetAIObject() override;
    std::uint32_t GetAIObjectHandle() override { return m_aiObjectHandle; }
    void SetAIObjectHandle(std::uint32_t handle) override { m_aiObjectHandle = handle; }
    const void* GetSceneMapData() override { return m_sceneValues; }
    int GetSceneActionMessage(int index) override;
    int GetSceneActionCount() override;
    void SetSceneValue(int index, int value) override;
    SplinePath* GetSplinePath() override { return m_splinePath; }
    void SetSplinePosition(float t) override;
    int SetSplineSpeed(float speed) override;
    float GetSplineSpeed() override { return m_splineSpeed; }
    int OnAnimationEvent(int event, const std::uint32_t data[4], std::uint32_t key) override;
    int GetHitPoints() override { return m_hitPoints; }
    void SetHitPoints(int points) override { m_hitPoints = points; }
    float GetHealthFraction() override;
    void AddHitPoints(int points) override;
    int SetUpdateHook(int mode, void* a, std::uint32_t b) override;
    void Shutdown() override;

    virtual GameEntity* GetMountedWeapon();
    virtual void AttachPlayerToMountedWeapon(GameEntity* player);
    virtual void DetachPlayerFromMountedWeapon();
    virtual void SetBanking(int on) { m_banking = on; }
    // The state byte of the running topple, 0 without one.
    virtual int GetToppleState();
    virtual void SetToppleRecord(ToppleRecord* record) { m_topple = record; }
    virtual ToppleRecord* GetToppleRecord() { return m_topple; }
    void SwapToDestroyed();
    // 1 while it moves (along its spline at a speed, or it moved over the
    // last frame) and is not dead: a character it strikes then is killed.
    int GetLethalState() const;
    // Carries the player at the attach point of the tag (0: the root),
    // rigidly as a child frame or by the player's own riding.
    void AttachPlayer(GameEntity* player, std::uint32_t tag, int value, int rigid);
    void DetachPlayer(GameEntity* player);
    int PlayAnim(std::uint32_t key, int mirrored, int newLayer, int lock, float blendSeconds, float weight,
                 float speed) override;
    // The five layers of a directional blend (centre, +x, -x, +y, -y) over
    // the base layer, steered toward the target direction.
    void SetFiveWayBlend(int on);
    void UpdateFiveWayBlend();

    std::int32_t m_type = -1;
    std::uint32_t m_aiObjectHandle = 0;
    std::uint32_t m_pObjectHandle = 0;
    float m_splinePosition = 0.0f;
    RwMatrix m_splineBase{};
    std::int32_t m_hitPoints = 0;
    std::int32_t m_maxHitPoints = 0;
    std::int32_t m_destroyed = 0;
    std::int32_t m_banking = 0;
    float m_splineSpeed = 0.0f;
    float m_splineEnd = 1.0f;
    SplinePath* m_splinePath = nullptr;
    std::int16_t m_sceneValues[3] = {};
    EntityHandle m_mountedWeapon = 0;
    ToppleRecord* m_topple = nullptr;
    std::int32_t m_fiveWayOn = 0;
    std::int16_t m_fiveWayBase = -1;
    std::int32_t m_fiveWayHandles[5] = {-1, -1, -1, -1, -1};
    float m_fiveWayTargetAngle = 0.0f;
    float m_fiveWayAngle = 0.0f;
    float m_fiveWayTargetLength = 0.0f;
    float m_fiveWayLength = 0.0f;
    std::int32_t m_initialised = 0;
    std::int32_t m_moved = 0;  // it moved over the last frame
    struct {
        RwV3d at;
        bool known;
    } m_lastPlace{{0.0f, 0.0f, 0.0f}, false};
    AnimatedBGTriggerData m_data;

private:
    int Setup(Trigger* trigger);
    void FollowSpline(float dt);
    void SweepWhileStill();
};
