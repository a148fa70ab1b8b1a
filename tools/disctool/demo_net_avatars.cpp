#include "disctool/demo_net_avatars.h"

#include "disctool/demo_player.h"
#include "disctool/demo_records.h"
#include "disctool/demo_soldiers.h"
#include "disctool/demo_weapons.h"

#include "bankwriter/view_weapon_models.h"
#include "cmdstream/level_object_writer.h"

#include <array>
#include <cstring>

namespace {

using demorecords::Id;

CmdBytes U32(std::uint32_t v) {
    CmdBytes out;
    CmdPut32(out, v);
    return out;
}

CmdBytes Float(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return U32(u);
}

CmdBytes Words(std::initializer_list<std::int32_t> words) {
    CmdBytes out;
    for (std::int32_t w : words) CmdPut32(out, static_cast<std::uint32_t>(w));
    return out;
}

CmdBytes IdBytes(const CmdGodId& id) {
    CmdBytes out;
    CmdPut32(out, id[0]);
    CmdPut32(out, id[1]);
    return out;
}

// Facing +x (east) or -x (west), upright, at the point.
std::array<float, 12> Facing(bool east, const float* at) {
    const float x = east ? 1.0f : -1.0f;
    return {0.0f, 0.0f, -x, 0.0f, 1.0f, 0.0f, x, 0.0f, 0.0f, at[0], at[1], at[2]};
}

}  // namespace

void AddDemoNetAvatarObjects(CommandStreamWriter& w, float pointsShiftZ) {
    w.Preallocate({{"cNetPlayerTrigger", 1}, {"cNetSoldierTrigger", 1}, {"cNetSpawnPoint", 2},
                   {"cNetStaticCamTrigger", 1}, {"CWeaponBehavior", 1}});
    // The local player's settings, as the demo's own player has them, in
    // its base's section; no ride at start: the host places him.
    const std::string p = "PlayerTrigger";
    const GodID arms = bankwriter::ModelId(bankwriter::ViewArmsModel());
    LevelObjectWriter player("cNetPlayerTrigger", {0x68, 0, 0, 1});
    player.In(p, 1, IdBytes({arms.first, arms.second}))
        .In(p, 2, U32(0))
        .In(p, 5, Words({999, kDemoPlayerRifleType, 90, 999, 0, 0, 1, 19, 2}))
        .In(p, 13, Float(kDemoPlayerEye))
        .In(p, 14, Float(50.0f))
        .In(p, 15, Float(15.0f))
        .In(p, 30, Float(90.0f))
        .In(p, 31, Float(20.0f))
        .In(p, 32, Float(20.0f))
        .In(p, 54, Float(2.0f))
        .In(p, 66, Float(kDemoSafeFall / 100.0f))
        .In(p, 67, Float(kDemoLethalFall / 100.0f))
        .Volume(0, 50.0f, 50.0f, 50.0f)
        .At(kDemoNetSpawnA[0], kDemoNetSpawnA[1], kDemoNetSpawnA[2]);
    w.CreateInstance(false, player.Bytes());

    // The other players' soldiers: the demo's rifleman, driven by nobody.
    const std::string s = "SoldierTrigger";
    LevelObjectWriter soldier("cNetSoldierTrigger", {0x69, 0, 0, 1});
    CmdBytes name(std::begin("NetSoldier"), std::end("NetSoldier"));
    soldier.In(s, 1, name)
        .In(s, 3, IdBytes(Id(kDemoRiflemanKey)))
        .In(s, 22, U32(100))
        .In(s, 38, IdBytes(Id(kDemoNPCRifleDataKey)))
        .In(s, 39, IdBytes(Id(kDemoNPCGrenadeDataKey)))
        .Volume(0, 20.0f, 0.0f, 0.0f)
        .At(600.0f, 0.0f, 260.0f);
    w.CreateInstance(false, soldier.Bytes());

    // Two deathmatch points of every session size, facing each other.
    const float* points[2] = {kDemoNetSpawnA, kDemoNetSpawnB};
    for (int i = 0; i < 2; ++i) {
        const float at[3] = {points[i][0], points[i][1], points[i][2] + pointsShiftZ};
        LevelObjectWriter point("cNetSpawnPoint", {static_cast<std::uint32_t>(0x6A + i), 0, 0, 1});
        point.OwnU32(0, 1).OwnU32(1, 7).OwnU32(2, 6).Volume(0, 50.0f, 0.0f, 0.0f).Placement(Facing(i == 0, at));
        w.CreateInstance(false, point.Bytes());
    }

    // The fixed view above the near edge, looking along +z over the middle.
    LevelObjectWriter camera("cNetStaticCamTrigger", {0x6C, 0, 0, 1});
    camera.Volume(0, 10.0f, 0.0f, 0.0f).At(kDemoNetCamera[0], kDemoNetCamera[1], kDemoNetCamera[2]);
    w.CreateInstance(false, camera.Bytes());

    // The teams' rifle in the player's hands, the weapon a respawn gives:
    // without its definition it holds no clip and never fires.
    w.CreateInstance(false, SoldiersRifleInHandsObject({0x6D, 0, 0, 1}, kDemoMatchRifleType, 50).Bytes());
}

MenuScriptWriter& MenuScriptWriter::Comment(const std::string& text) {
    m_text += "# " + text + "\n";
    return *this;
}

MenuScriptWriter& MenuScriptWriter::Call(std::uint32_t frame, const std::string& call) {
    m_text += std::to_string(frame) + " " + call + "\n";
    return *this;
}

MenuScriptWriter& MenuScriptWriter::Call(std::uint32_t frame, const std::string& call, int argument) {
    m_text += std::to_string(frame) + " " + call + " " + std::to_string(argument) + "\n";
    return *this;
}

MenuScriptWriter& MenuScriptWriter::Call(std::uint32_t frame, const std::string& call, int argument, int argument2) {
    return Call(frame, call + " " + std::to_string(argument), argument2);
}
