#pragma once
// A local player standing still, as the session's state replication reads
// it: for the benchmarks of a host's frame.

#include "multiplayer/net_game_session.h"

namespace bench {

class StillAvatar final : public cNetLocalAvatar {
public:
    void sample(std::int32_t) override {}
    const RwV3d& getPosition() override { return position; }
    const RwV3d& getVelocity() override { return velocity; }
    float getHeading() override { return 10; }
    float getPitch() override { return 0; }
    int getStanceCode() override { return 0; }
    int getWeapon() override { return 2; }
    bool isFiring() override { return false; }
    bool getWeaponPosture() override { return false; }
    bool isWeaponEmpty() override { return false; }
    bool isGrenadeInHand() override { return false; }
    bool isInState1() override { return false; }
    bool isOnLadder() override { return false; }
    bool isReloading() override { return false; }
    bool isOnFoot() override { return true; }
    void onBulletHit(const void*) override {}
    void setPlayerIndex(int) override {}
    RwV3d position{1, 2, 3};
    RwV3d velocity{};
};

}  // namespace bench
