#pragma once
// The projectile suites' fixture: collision worlds in the section slots, the
// projectile pools, a surface table, and target entities that record the
// hits and near misses they get.

#include "actors/projectile.h"
#include "actors/projectile_params.h"
#include "actors/weapon_holder.h"
#include "collision_fixture.h"
#include "effect_particles.h"
#include "world/collision/explosion_record.h"
#include "world/collision/hit_record.h"

#include <optional>
#include <string>
#include <vector>

// The hits a target kept, in fixed room (entities may end without their
// destructor, so they hold nothing on the heap).
struct HitList {
    HitRecord items[16];
    std::size_t count = 0;
    void push_back(const HitRecord& h) {
        if (count < 16) items[count++] = h;
    }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const HitRecord& at(std::size_t i) const { return items[i < 16 ? i : 15]; }
    const HitRecord& operator[](std::size_t i) const { return at(i); }
};

class NPCWeapon;

class ShotTarget : public TestEntity, public WeaponHolder {
public:
    static constexpr int kConsoleSize = 1040;
    // A collidable entity on the clump (its root frame the clump's),
    // answering by its own intersection (mode 2).
    static ShotTarget* Create(RpClump* clump, std::uint32_t kind);
    ~ShotTarget() override;

    int OnHitByBullet(const HitRecord* hit) override {
        hits.push_back(*hit);
        if (hit->surfaceNormal) hitNormal = *hit->surfaceNormal;
        damage += hit->damage;
        return 1;
    }
    int OnHitByExplosion(const ExplosionRecord* x) override {
        lastBlast = *x;
        ++blasts;
        return 1;
    }
    int IsInTurretView() override { return turretView; }
    SoldierEntity* AsSoldierEntity() override { return soldier ? reinterpret_cast<SoldierEntity*>(this) : nullptr; }
    float GetSpreadYaw() override { return spreadYaw; }
    float GetSpreadPitch() override { return spreadPitch; }
    std::int32_t GetShotUserValue() override { return 77; }
    void SetFiring(int on) override { firingSwitch = on; }
    int TraceRay(int, const RwLine*, float* t, float) override {
        if (t) *t = answerT;
        return answer;
    }
    int TestHitBoxes(int, const void*, float* t, void*) override {
        if (t) *t = answerT;
        return answer ? answerBox : -1;
    }
    void Suppress(GameEntity* shooter) override {
        ++suppressed;
        lastSuppressor = shooter;
    }
    NPCWeapon* HeldWeapon(int hand) override { return hand == 0 ? held : nullptr; }
    bool ShotPoint(RwV3d* out) override {
        if (out) *out = *GetPosition();
        return true;
    }

    HitList hits;
    RwV3d hitNormal{0.0f, 0.0f, 0.0f};  // the last hit's surface normal (its record's points die with it)
    ExplosionRecord lastBlast;
    int blasts = 0;
    float damage = 0.0f;
    int suppressed = 0;
    GameEntity* lastSuppressor = nullptr;
    int turretView = 0;
    bool soldier = false;
    float spreadYaw = 0.0f, spreadPitch = 0.0f;
    int firingSwitch = -1;
    NPCWeapon* held = nullptr;
    int answer = 1;
    float answerT = 0.5f;
    int answerBox = 3;
};

class ProjectileTest : public CollisionTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A world in slot 0 with walls across z at the given depths (surfaces by
    // wall), each 1000 across around the z axis.
    RpWorld* AddWalls(const std::vector<std::pair<float, std::uint32_t>>& walls);
    // A target box of the half size at the position in slot 0's world, its
    // atomic carrying the bullet flag.
    ShotTarget* Target(const RwV3d& position, float half, std::uint32_t kind);
    // Runs the projectile update n frames of one frame each, the clock moving
    // on after each.
    void Fly(int frames);
    // A bullet along +z from the point at the speed per frame (side 1's by default).
    Projectile* Fire(const RwV3d& from, float speed, std::uint32_t flags = 0x201, GameEntity* shooter = nullptr,
                     int kind = 0);
    // The impacts and decals asked for, and those of them whose line starts
    // with the prefix.
    static std::vector<std::string> Effects();
    static int CountEffects(const std::string& prefix);

    ProjectileParams m_params;
    // The definitions of the projectiles' own effects.
    std::optional<EffectParticles> m_particles;
};
