#pragma once
// The level object that names, for a multiplayer level, each team's
// nationality, models and the NPC weapon definitions its soldiers carry.
// The newest one is the level's.

#include "framework/behavior.h"
#include "framework/cevent.h"
#include "god/god_id.h"

#include <cstdint>

class cNetLevelParams final : public CBehavior, public CEventHandler {
public:
    static constexpr const char* kClassName = "cNetLevelParams";
    static constexpr std::uint32_t kConsoleSize = 0xC0;
    static constexpr int kWeapons = 10;
    static constexpr int kTeamWeapons = 5;

    cNetLevelParams();
    ~cNetLevelParams() override;

    void HandleAttributes(const AttributePacket& packet) override;
    void HandleEvents(const CEventMessage& message) override;
    // The weapon definitions found for the ids (the start-system step).
    void bindWeapons();

    int getTeamNationality(int team) const { return team == 4 ? m_nationality4 : m_nationalityOther; }
    GodID getTeamAsset(int team) const { return team == 4 ? m_asset4 : m_assetOther; }
    GodID getTeamClump(int team) const { return team == 4 ? m_clump4 : m_clumpOther; }
    GodID getTeamWeaponId(int team, int index) const;
    // -1 for an index outside 0..4 and for an id that matched nothing.
    int getTeamWeaponDef(int team, int index) const;
    int sharedWeaponDef(int n) const { return n == 0 || n == 1 ? m_sharedWeaponDefs[n] : -1; }

    // The level's (none without one).
    static cNetLevelParams* Current();

private:
    int m_nationality4 = 0;
    int m_nationalityOther = 0;
    GodID m_asset4, m_assetOther, m_clump4, m_clumpOther;
    GodID m_weaponIds[kWeapons];
    GodID m_sharedWeaponIds[2];
    int m_weaponDefs[kWeapons];
    int m_sharedWeaponDefs[2];
    bool m_linked = false;
};
