#pragma once
// What joins a player-state record to the entities that own the state: the
// local player's avatar is its source, a remote player's puppet and the
// spectator avatar are its sinks.

#include "platform/rw/rw_types.h"

#include <cstdint>

class cNetMessenger;

class cNetStateSource {
public:
    virtual ~cNetStateSource() = default;
    virtual void sample(std::int32_t now) = 0;
    virtual const RwV3d& getPosition() = 0;
    virtual const RwV3d& getVelocity() = 0;
    virtual float getHeading() = 0;
    virtual float getPitch() = 0;
    virtual int getStanceCode() = 0;
    virtual int getWeapon() = 0;
    virtual bool isFiring() = 0;
    virtual bool getWeaponPosture() = 0;
    virtual bool isWeaponEmpty() = 0;
    virtual bool isGrenadeInHand() = 0;
    virtual bool isInState1() = 0;
    virtual bool isOnLadder() = 0;
    virtual bool isReloading() = 0;
    virtual bool isOnFoot() = 0;
    virtual void onBulletHit(const void* hit) = 0;
    virtual void setPlayerIndex(int index) = 0;
};

class cNetStateSink {
public:
    virtual ~cNetStateSink() = default;
    virtual void applyState(const RwV3d& position, float heading, const RwV3d& velocity, float pitch, int stanceCode,
                            int weapon, int flags, const std::uint16_t sections[4]) = 0;
    virtual void showPuppet() {}
    virtual void hidePuppet() {}
    virtual void setPlayerIndex(int) {}
    virtual void setMessenger(cNetMessenger*) {}
    virtual void onBulletHit(const void*) {}
    virtual void onBulletDeath(const void*) {}
    virtual void onExplosionHit(const void*) {}
    virtual void onExplosionDeath(const void*) {}
    virtual void startGrenadeThrow() {}
    virtual void onBulletHitFrom(const void*, const RwV3d&) {}
    virtual void clearTarget() {}
    // The spectator's weapon-ready word (the spectator avatar only).
    virtual void setWeaponReady(int) {}
};
