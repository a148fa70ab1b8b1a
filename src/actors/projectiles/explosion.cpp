// The explosion every exploding projectile makes: one sphere query that
// hands each entity in reach the explosion record, then the chain reaction
// over the explosive kinds.

#include "actors/projectiles/projectile.h"
#include "actors/projectiles/projectile_manager.h"
#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_v3d_ops.h"
#include "world/collision/explosion_record.h"
#include "world/collision/world_collision_query.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"

using namespace rwmath;

namespace {

// The kinds a blast sets off, in their order.
constexpr int kChainKinds[] = {2, 3, 4, 6, 5, 8};

// Makes the local player reachable while it looks out of a tank's turret
// (where its collision flag is normally clear), and gives the flag back as
// it was however the query ends.
class TurretViewReach {
public:
    TurretViewReach() {
        GameEntity* player = LevelGlobalGet(0);
        if (!player || !player->GetVehicle() || !player->IsInTurretView()) return;
        m_player = player->GetHandle();
        m_had = player->HasState(eEntityCollision);
        player->SetState(eEntityCollision);
    }
    ~TurretViewReach() {
        // A player gone during the blast has nothing to give back.
        if (GameEntity* player = m_player ? EntityFromHandleValue(m_player) : nullptr)
            player->SetStateBit(eEntityCollision, m_had ? 1 : 0);
    }
    TurretViewReach(const TurretViewReach&) = delete;
    TurretViewReach& operator=(const TurretViewReach&) = delete;

private:
    EntityHandle m_player = 0;
    bool m_had = false;
};

}  // namespace

void Projectile::Explode(const RwMatrix* matrix, GameEntity* source, const ProjectileParams* p) {
    if (!matrix) return;
    ExplosionRecord record;
    const int side = source ? source->Side() : 0;
    record.flags = kExplosionClassBit | static_cast<std::uint32_t>(side == 1 || side == 2 ? side : 4);
    record.shooterHandle = shooter;
    record.projectile = this;
    record.matrix = matrix;
    if (p) {
        record.radiusX = record.radiusY = record.radiusZ = p->blastRadius;
        record.damage = p->blastDamage;
        record.params = p;
    } else {
        record.radiusX = record.radiusY = record.radiusZ = GetBlastRadius();
        record.damage = GetDamage();
        record.params = nullptr;
    }
    {
        TurretViewReach reach;
        SphereQuerySections(&record);
    }
    const float r = GetBlastRadius();
    for (int k : kChainKinds) ProjectileManager::ChainNearbyProjectiles(this, k, r * r);
}

void ProjectileManager::ChainNearbyProjectiles(Projectile* projectile, int kind, float radiusSquared) {
    if (!projectile) return;
    for (Projectile* p = Head(kind); p; p = p->next) {
        const RwV3d d = p->position - projectile->position;
        if (Dot(d, d) > radiusSquared) continue;
        p->OnNearbyExplosion();
        p->ShortenFuse();
    }
}
