#include "disctool/demo_match.h"

#include "disctool/demo_net_avatars.h"
#include "disctool/demo_records.h"
#include "disctool/demo_weapons.h"

#include "bankwriter/model_writer.h"
#include "cmdstream/level_object_writer.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "scriptasm/script_assembler.h"

#include <array>
#include <vector>

namespace {

using demorecords::Id;

struct SpawnPoint {
    std::uint32_t gameTypeMask;
    std::uint32_t teamMask;
    float x, z;
    float facing;  // +1 along +x, -1 along -x
};

// Two deathmatch points facing each other across the middle section, and a
// point for each team (2 and 4) behind them.
constexpr SpawnPoint kSpawnPoints[] = {
    {1, 6, 470.0f, 120.0f, 1.0f},
    {1, 6, 730.0f, 120.0f, -1.0f},
    {2 | 4 | 8 | 16, 2, 430.0f, 300.0f, 1.0f},
    {2 | 4 | 16, 4, 770.0f, 300.0f, -1.0f},
    // Search and destroy's defenders: on a clear way to site A's bomb, south
    // of the officer and the rifleman who stand between the sites, west of
    // the puppet's path.
    {8, 4, 560.0f, 250.0f, -1.0f},
};

// The height a player is placed at over the floor, as the avatars' own
// points stand: a point on the floor itself would put him inside it.
constexpr float kSpawnHeight = 100.0f;

// Right, up, at and position rows of an upright placement looking along x.
std::array<float, 12> Facing(float x, float z, float along) {
    return {0.0f, 0.0f, -along, 0.0f, 1.0f, 0.0f, along, 0.0f, 0.0f, x, kSpawnHeight, z};
}

// A site's script declares it in its slot once it runs, at game start. The
// bomb's messages are the rules' to send; the site has nothing of its own to
// do with them.
std::string SiteClass(int slot) {
    return "blob class id=0x" + std::to_string(7140 + slot) + " name=MP_1_BombSite" + std::to_string(slot) +
           "\nstate 0\n  entry start\nstart:\n  push " + std::to_string(slot) + "\n  call " +
           std::to_string(kDemoDeclareBombSiteNative) + "\n  stop\n";
}

std::string SiteClassKey(int slot) { return "Scripts+ClassList+DemoBombSite" + std::to_string(slot) + "+Filename"; }

constexpr const char* kFlagModelKey = "MP_1+Flags+Model";

// A site's or base's sphere about its foot: a player's place is his eye,
// 100 above the floor, so this reaches about 110 round it.
constexpr float kReach = 150.0f;

// What a site or base says to the player walking into and out of it.
constexpr const char* kSiteNearKey = "MP_1+Messages+SiteNear";
constexpr const char* kSiteFarKey = "MP_1+Messages+SiteFar";
constexpr const char* kBaseNearKey = "MP_1+Messages+FlagBaseNear";
constexpr const char* kBaseFarKey = "MP_1+Messages+FlagBaseFar";

std::vector<std::uint8_t> Script(const std::string& source) {
    scriptasm::Output out;
    std::string error;
    return scriptasm::Assemble(source.c_str(), out, error) ? out.bytes : std::vector<std::uint8_t>{};
}

}  // namespace

std::string DemoMatchImageLines(bool matchSites) {
    std::string lines = "native DeclareBombSite index=" + std::to_string(kDemoDeclareBombSiteNative) + "\n";
    if (matchSites) lines += "native SetBombSiteInProximity index=80\nnative SetCaptureFlagBaseInProximity index=81\n";
    lines += "message CreateBombAtPos index=78\nmessage DestroyChildrenAndAllowRecreate index=79"
             "\nmessage ExplodeBomb index=80\n";
    if (matchSites)
        lines += "message SiteNear index=81 key=" + std::string(kSiteNearKey) + " args=1\nmessage SiteFar index=82 key=" +
                 kSiteFarKey + " args=1\nmessage FlagBaseNear index=83 key=" + kBaseNearKey +
                 " args=1\nmessage FlagBaseFar index=84 key=" + kBaseFarKey + " args=1\n";
    return lines;
}

void AddDemoMatchRecords(CommandStreamWriter& w) {
    static const char* const kNames[kDemoBombSites] = {"Bomb site A", "Bomb site B"};
    for (int i = 0; i < kDemoBombSites; ++i) {
        demorecords::DatabaseRecord(w, GodRecordTree(GodKey(SiteClassKey(i)), Script(SiteClass(i))));
        demorecords::DatabaseRecord(w, GodRecords::Text(GodKey(kDemoBombSiteKeys[i]), {{11, kNames[i]}}));
    }
    static const char* const kBases[2] = {"Blue flag base", "Red flag base"};
    for (int i = 0; i < 2; ++i)
        demorecords::DatabaseRecord(w, GodRecords::Text(GodKey(kDemoFlagBaseKeys[i]), {{11, kBases[i]}}));
    demorecords::DatabaseRecord(w, bankwriter::ModelRecords(bankwriter::BoxModel(kFlagModelKey, 8.0f, "crate")));
}

void AddDemoMatchObjects(CommandStreamWriter& w, bool ownDeathmatchPoints, float netPointsShiftZ) {
    // The match's avatars bring their own deathmatch points, and hear the
    // sites and bases.
    const bool deathmatchPoints = ownDeathmatchPoints;
    const bool speaks = !ownDeathmatchPoints;
    const std::uint32_t pickups = kDemoMatchPickups + (deathmatchPoints ? 0 : kDemoNetDeathmatchPickups);
    w.Preallocate({{"cNetLevelParams", 1}, {"cNetSpawnPoint", deathmatchPoints ? 5u : 3u}, {"cNetPickupTrigger", pickups},
                   {"Trigger", kDemoBombSites}, {"AnimatedBGTrigger", 2}});
    LevelObjectWriter params("cNetLevelParams", {0xB0, 0, 0, 1});
    params.OwnU32(0, 1).OwnU32(1, 0);
    // Both teams' five weapons are the demo's soldiers' rifle.
    for (std::uint32_t i = 6; i <= 15; ++i) params.OwnId(i, Id(kDemoNPCRifleDataKey));
    w.CreateInstance(false, params.Bytes());

    std::uint32_t instance = 0xB1;
    for (const SpawnPoint& p : kSpawnPoints) {
        if (!deathmatchPoints && p.gameTypeMask == 1) {
            ++instance;
            continue;
        }
        LevelObjectWriter point("cNetSpawnPoint", {instance++, 0, 0, 1});
        point.OwnU32(0, p.gameTypeMask).OwnU32(1, 7).OwnU32(2, p.teamMask).Volume(0, 20.0f, 0.0f, 0.0f)
            .Placement(Facing(p.x, p.z, p.facing));
        w.CreateInstance(false, point.Bytes());
    }
    for (int i = 0; i < kDemoBombSites; ++i) {
        LevelObjectWriter site("Trigger", {instance++, 0, 0, 1});
        site.TriggerId(0, Id(kDemoBombSiteKeys[i]))
            .TriggerId(13, Id(SiteClassKey(i)))
            .Volume(0, speaks ? kReach : 100.0f, 0.0f, 0.0f);
        if (speaks) site.TriggerU32(16, 1).MessageList(0, {{Id(kSiteNearKey), 0}}).MessageList(1, {{Id(kSiteFarKey), 0}});
        site.At(kDemoBombSiteAt[i][0], kDemoBombSiteAt[i][1], kDemoBombSiteAt[i][2]);
        w.CreateInstance(false, site.Bytes());
    }
    for (int flag = 0; flag < 2; ++flag) {
        LevelObjectWriter base("AnimatedBGTrigger", {instance++, 0, 0, 1});
        base.OwnId(0, Id(kFlagModelKey))
            .OwnU32(41 + static_cast<std::uint32_t>(flag), 1)
            .TriggerId(0, Id(kDemoFlagBaseKeys[flag]))
            .Volume(0, speaks ? kReach : 80.0f, 0.0f, 0.0f);
        if (speaks) base.TriggerU32(16, 1).MessageList(0, {{Id(kBaseNearKey), 0}}).MessageList(1, {{Id(kBaseFarKey), 0}});
        base.At(kDemoFlagBaseAt[flag][0], kDemoFlagBaseAt[flag][1], kDemoFlagBaseAt[flag][2]);
        w.CreateInstance(false, base.Bytes());
    }
    for (const DemoMatchPickup& p : kDemoMatchPickupList) {
        LevelObjectWriter pickup("cNetPickupTrigger", {instance++, 0, 0, 1});
        pickup.OwnU32(0, p.gameTypeMask)
            .OwnU32(1, p.sizeMask)
            .InU32("PickupTrigger", 0, p.type)
            .InU32("PickupTrigger", 1, p.amount)
            .InU32("PickupTrigger", 2, 0)  // where it is put, never falling
            .Volume(0, 10.0f, 0.0f, 0.0f)
            .At(p.at[0], p.at[1], p.at[2]);
        w.CreateInstance(false, pickup.Bytes());
    }
    if (deathmatchPoints) return;
    // The match's own deathmatch: a box of the rifle's rounds behind each
    // of the avatars' points (wherever this map has them), beside the
    // avatars' objects' ids.
    std::uint32_t own = 0x6E;
    for (const float* at : kDemoNetDeathmatchPickupAt) {
        LevelObjectWriter pickup("cNetPickupTrigger", {own++, 0, 0, 1});
        pickup.OwnU32(0, 1)
            .OwnU32(1, 7)
            .InU32("PickupTrigger", 0, kDemoNetDeathmatchPickupType)
            .InU32("PickupTrigger", 1, 100)
            .InU32("PickupTrigger", 2, 0)
            .Volume(0, 10.0f, 0.0f, 0.0f)
            .At(at[0], at[1], at[2] + netPointsShiftZ);
        w.CreateInstance(false, pickup.Bytes());
    }
}
