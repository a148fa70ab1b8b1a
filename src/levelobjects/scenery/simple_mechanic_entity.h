#pragma once
// A scripted mechanism: a model that slides along a spline path at a set
// increment a frame, tells its script when it reaches an end, and takes
// bullet and explosion hits as hit points that its script reads. What an
// end or a hit means is the script's to decide; the path's end mode says
// whether the mechanism loops, turns back or stops and lets go of the path.

#include "platform/rw/rw_matrix.h"
#include "world/entity/game_entity.h"

#include <cstdint>

class SimpleMechanicTrigger;

class SimpleMechanicEntity : public GameEntity {
public:
    static constexpr int kConsoleSize = 1040;
    static constexpr std::uint32_t kNamedObjectKind = 0x202;

    // None when no memory can be had or the set-up fails.
    static SimpleMechanicEntity* CreateFromTrigger(SimpleMechanicTrigger* trigger);
    ~SimpleMechanicEntity() override;
    int InitFromTrigger(SimpleMechanicTrigger* trigger);

    SimpleMechanicEntity* AsSimpleMechanicEntity() override { return this; }
    void Update(float dt) override;
    int UsesAsset(GodID asset) override;
    int OnHitByBullet(const HitRecord* hit) override;
    int OnHitByExplosion(const ExplosionRecord* explosion) override;
    AIObject* GetAIObject() override;
    std::uint32_t GetAIObjectHandle() override { return m_aiObject; }
    void SetAIObjectHandle(std::uint32_t handle) override { m_aiObject = handle; }
    SplinePath* GetSplinePath() override { return m_spline; }
    void SetSplinePosition(float t) override;
    // A speed that is not a finite number is ignored.
    int SetSplineSpeed(float speed) override;
    float GetSplineSpeed() override { return m_splineSpeed; }
    int GetHitPoints() override { return m_hitPoints; }
    void SetHitPoints(int points) override { m_hitPoints = points; }
    float GetHealthFraction() override;
    void AddHitPoints(int points) override;
    void Shutdown() override;

    float SplinePosition() const { return m_splinePos; }

    std::uint32_t m_aiObject = 0;
    float m_splinePos = 0.0f;
    SplinePath* m_spline = nullptr;
    float m_splineSpeed = 0.0f;
    float m_splineEnd = 1.0f;
    RwMatrix m_splineMatrix{};
    std::int32_t m_hitPoints = 0;
    std::int32_t m_maxHitPoints = 0;
    std::int32_t m_alive = 0;

private:
    SimpleMechanicTrigger* OwnerTrigger() const;
    void TakeDamage(float damage);
};
