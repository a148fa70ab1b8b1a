/*
 * Writes the demo's player in three parts: the database records his trigger asks for, the trigger
 * object itself with the ride it starts on, and the pad script that plays him. The records and the
 * objects meet through keys: the ride's name is a record, the path object's id and an attribute of
 * the player. Both ways of placing a player share one builder and differ in place, loadout and
 * ride. The pad script is timed in frames against the demo's geometry, so moving the start, the
 * ride or a target means timing its steps again.
 */
#include "disctool/demo_player.h"

#include "disctool/demo_ingame_choice_pages.h"
#include "disctool/demo_page_pad.h"
#include "disctool/demo_records.h"
#include "disctool/demo_weapons.h"

#include "bankwriter/view_weapon_models.h"
#include "cmdstream/level_object_writer.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "pad_script/pad_script_writer.h"
#include "rwwriter/object_writers.h"

#include <cstdio>
#include <cstring>

namespace {

// Each word goes out as its 32-bit pattern, copied rather than converted by value, so a negative
// word keeps its bits. The nine words of the demo's own loadout make 36 bytes.
CmdBytes Words(const std::vector<std::int32_t>& words) {
    CmdBytes out;
    for (std::int32_t w : words) {
        std::uint32_t u;
        std::memcpy(&u, &w, 4);
        CmdPut32(out, u);
    }
    return out;
}

// The demo's player trigger with a loadout, before its place.
LevelObjectWriter PlayerTrigger(const CmdBytes& loadout) {
    // The instance id is fixed, so the demo's player and one placed by AddDemoPlayerTriggerAt are
    // alternatives: both in one command stream would carry the same id.
    LevelObjectWriter player("PlayerTrigger", {0x62, 0, 0, 1});
    const GodID arms = bankwriter::ModelId(bankwriter::ViewArmsModel());
    // The arms are named by the id of the same model whose records AddDemoPlayerRecords writes, so
    // the two have to go on using one ViewArmsModel.
    player.OwnId(1, {arms.first, arms.second})  // the first-person body
        .OwnU32(2, 0)                          // the local player
        .Own(5, loadout)
        .OwnFloat(13, kDemoPlayerEye)  // eye heights
        .OwnFloat(14, 50.0f)
        .OwnFloat(15, 15.0f)
        .OwnFloat(30, 90.0f)  // collision height
        .OwnFloat(31, 20.0f)  // step height
        .OwnFloat(32, 20.0f)  // radius
        .OwnFloat(54, 2.0f)   // looking up and down, as fast as turning
        .OwnFloat(62, 8.0f)   // jump speed
        .OwnFloat(66, kDemoSafeFall / 100.0f)
        .OwnFloat(67, kDemoLethalFall / 100.0f);
    return player;
}

}  // namespace

// Has to name each record the trigger will ask for, since the level waits for those it does not
// find. The trees are gathered first and then written in one loop, so all get the same kind and
// chunk form.
void AddDemoPlayerRecords(CommandStreamWriter& w) {
    // The shared death and freeze animations and the death model that the
    // player trigger asks for as the level starts: empty records, so that
    // the level does not wait for them.
    static constexpr const char* kNames[] = {
        "GameWeapons+DeathAnims+PPSH_Hit",       "GameWeapons+DeathAnims+Stand_Death_A",
        "GameWeapons+DeathAnims+Stand_Death_B",  "GameWeapons+DeathAnims+Crouch_Death",
        "GameWeapons+DeathAnims+Prone_Death",    "GameWeapons+DeathAnims+Bipod_Death",
        "GameWeapons+DeathAnims+Stand_Freeze_A", "GameWeapons+DeathAnims+Stand_Freeze_B",
        "GameWeapons+DeathAnims+Crouch_Freeze",  "GameWeapons+DeathAnims+Prone_Freeze",
        "GameWeapons+DeathAnims+Bipod_Freeze",
    };
    std::vector<GodRecordTree> trees;
    for (const char* name : kNames) {
        GodRecordTree tree;
        tree.id = GodKey(name);
        trees.push_back(tree);
    }
    GodRecordTree model;
    // This id is given as its two words, not made from a key like the others.
    model.id = GodID{0x66970600u, 0x5621b158u};
    trees.push_back(model);
    // The name the ride's spline path goes by.
    trees.push_back(GodRecords::Ref(GodKey(kDemoRideName), GodKey("Demo+Splines+PlayerRide+Path")));
    for (GodRecordTree& tree : trees) {
        tree.kind = 8;
        GodBytes bytes;
        GodWriteRecord(tree, bytes);
        // The chunk's stated size covers the first record alone, 28 bytes and its body, while the
        // bytes passed hold the whole tree. One of the empty records above therefore states 28.
        const std::uint32_t first = 28 + static_cast<std::uint32_t>(tree.body.size());
        w.ChunkWithSize(1817, first, bytes);
    }
    // The first-person body, and the rifle's weapon asset, asked for with
    // the loadout: its view model comes in its weapon bank.
    demorecords::DatabaseRecord(w, bankwriter::ModelRecords(bankwriter::ViewArmsModel()));
    demorecords::DatabaseRecord(
        w, BankedWeaponAsset(kDemoPlayerRifleKey, bankwriter::ViewRifleModel(), bankwriter::kViewRifleBank));
}

// Goes from the resource to its user: the spline is loaded first, then the path object that holds
// it, then the player who names that path.
void AddDemoPlayerObjects(CommandStreamWriter& w) {
    // The ride's path: a hop on the crate, from the start toward its far
    // edge.
    constexpr CmdId16 kRideResource{0x80, 0, 0, 1};
    // With the header's places the x stays at 530 and the height and depth run (160, 130), (180,
    // 132), (186, 135), (180, 138), (160, 140): steep at both ends and 26 units up in the middle.
    rwwriter::SplineDesc ride;
    ride.name = "player ride";
    const float* a = kDemoPlayerStart;
    const float* b = kDemoRideEnd;
    ride.points = {{a[0], a[1], a[2]},
                   {a[0], a[1] + 20.0f, a[2] + 2.0f},
                   {a[0], a[1] + 26.0f, (a[2] + b[2]) / 2.0f},
                   {b[0], b[1] + 20.0f, b[2] - 2.0f},
                   {b[0], b[1], b[2]}};
    ResourceHeaderSpec header;
    header.name = ride.name;
    header.id = kRideResource;
    header.type = rwwriter::kSplineResourceTypeName;
    w.LoadResourceStreamed(header, rwwriter::SplineResourceBytes(ride));
    // The same key has a record in AddDemoPlayerRecords, and its id is given both to the path
    // object and to the player's attribute 113; a change to one alone would part the player from
    // his ride.
    const GodID name = GodKey(kDemoRideName);
    w.Preallocate({{"SplinePath", 1}});
    w.CreateInstance(false, LevelObjectWriter("SplinePath", {0x80, 0, 0, 2})
                                .OwnId(0, {name.first, name.second})
                                .SplineResource(kRideResource)
                                .Bytes());

    LevelObjectWriter player = PlayerTrigger(Words({999, kDemoPlayerRifleType, 90, 999, 0, 0, 1, 19, 2}));  // rifle, 90 rounds; two grenades
    // The ride's end given in attribute 114 is also the spline's last point; both come from
    // kDemoRideEnd and so stay together.
    player.OwnId(113, {name.first, name.second})  // the ride at start
        .OwnVec3(114, kDemoRideEnd[0], kDemoRideEnd[1], kDemoRideEnd[2])
        .OwnU32(115, 1)
        .Volume(0, 50.0f, 50.0f, 50.0f)
        .At(kDemoPlayerStart[0], kDemoPlayerStart[1], kDemoPlayerStart[2]);
    w.Preallocate({{"PlayerTrigger", 1}});
    w.CreateInstance(false, player.Bytes());
}

// Leaves attributes 113 to 115 unset, which is what makes this player start without a ride. The
// array reference lets the compiler refuse a place that does not have three coordinates.
void AddDemoPlayerTriggerAt(CommandStreamWriter& w, const float (&at)[3], const std::vector<std::int32_t>& loadout) {
    LevelObjectWriter player = PlayerTrigger(Words(loadout));
    player.Volume(0, 50.0f, 50.0f, 50.0f).At(at[0], at[1], at[2]);
    w.Preallocate({{"PlayerTrigger", 1}});
    w.CreateInstance(false, player.Bytes());
}

// Step frames are offsets from `start`: with the default 100 the first walk lasts from frame 140
// to 170. A step is a pair of states, the press or stick push and then "-", which lets go. The
// four numbers are the left and right sticks' axes, 128 being the centre: a second value of 0
// walks forward, a third of 255 turns right and of 0 left.
std::string DemoPadScript(std::uint32_t start) {
    PadScriptWriter pad;
    pad.Comment("the demo player: off the crate, crouch, prone, stand, aim, jump");
    pad.State(start + kDemoPadWalkFrom, 0, "-", 128, 0);
    pad.State(start + kDemoPadWalkTo, 0, "-");
    // The posture presses build on each other: circle twice goes down to prone, triangle twice
    // comes back up, and only then does a third triangle jump. Without one of the rising presses
    // the last would merely finish standing up.
    pad.State(start + kDemoPadCrouch, 0, "circle").State(start + kDemoPadCrouch + 1, 0, "-");
    pad.State(start + kDemoPadProne, 0, "circle").State(start + kDemoPadProne + 1, 0, "-");
    pad.State(start + kDemoPadRise, 0, "triangle").State(start + kDemoPadRise + 1, 0, "-");
    pad.State(start + kDemoPadStand, 0, "triangle").State(start + kDemoPadStand + 1, 0, "-");
    pad.State(start + kDemoPadZoom, 0, "l1").State(start + kDemoPadZoomEnd, 0, "-");
    pad.State(start + kDemoPadJump, 0, "triangle").State(start + kDemoPadJump + 1, 0, "-");
    pad.Comment("then: turn right toward the soldiers, fire a burst, reload");
    pad.State(start + kDemoPadTurn, 0, "-", 128, 128, 255, 128).State(start + kDemoPadTurnEnd, 0, "-");
    pad.State(start + kDemoPadFire, 0, "r1").State(start + kDemoPadFireEnd, 0, "-");
    pad.State(start + kDemoPadReload, 0, "square").State(start + kDemoPadReload + 1, 0, "-");
    pad.Comment("then: turn, walk up to the fallen soldier's gun, take it, turn along the wall, take out a grenade "
                "and throw it");
    pad.State(start + kDemoPadTurnOn, 0, "-", 128, 128, 255, 128).State(start + kDemoPadTurnOnEnd, 0, "-");
    pad.State(start + kDemoPadWalkOn, 0, "-", 128, 0).State(start + kDemoPadWalkOnEnd, 0, "-");
    pad.State(start + kDemoPadTake, 0, "cross").State(start + kDemoPadTake + 3, 0, "-");
    pad.State(start + kDemoPadTurnBack, 0, "-", 128, 128, 255, 128).State(start + kDemoPadTurnBackEnd, 0, "-");
    // The grenade comes out as the turn goes on.
    pad.State(start + kDemoPadGrenade, 0, "l2", 128, 128, 255, 128)
        .State(start + kDemoPadGrenade + 1, 0, "-", 128, 128, 255, 128);
    pad.State(start + kDemoPadThrow, 0, "r1").State(start + kDemoPadThrowEnd, 0, "-");
    pad.Comment("then: walk on to the mounted gun, take it, turn it, fire a burst and leave it");
    pad.State(start + kDemoPadGunWalk, 0, "-", 128, 0).State(start + kDemoPadGunWalkEnd, 0, "-");
    pad.State(start + kDemoPadGunTake, 0, "cross").State(start + kDemoPadGunTake + 3, 0, "-");
    pad.State(start + kDemoPadGunTurn, 0, "-", 128, 128, 255, 128).State(start + kDemoPadGunTurnEnd, 0, "-");
    pad.State(start + kDemoPadGunFire, 0, "r1").State(start + kDemoPadGunFireEnd, 0, "-");
    pad.State(start + kDemoPadGunLeave, 0, "cross").State(start + kDemoPadGunLeave + 3, 0, "-");
    pad.Comment("then, off the gun: turn left toward the wall and fire a short burst into it");
    pad.State(start + kDemoPadWallTurn, 0, "-", 128, 128, 0, 128).State(start + kDemoPadWallTurnEnd, 0, "-");
    pad.State(start + kDemoPadWallFire, 0, "r1").State(start + kDemoPadWallFireEnd, 0, "-");
    pad.Comment("then: turn round to the truck, walk up to it and get in, drive it forward, back it up and get out");
    pad.State(start + kDemoPadTruckTurn, 0, "-", 128, 128, 255, 128).State(start + kDemoPadTruckTurnEnd, 0, "-");
    pad.State(start + kDemoPadTruckWalk, 0, "-", 128, 0).State(start + kDemoPadTruckWalkEnd, 0, "-");
    pad.State(start + kDemoPadTruckTurnOn, 0, "-", 128, 128, 255, 128).State(start + kDemoPadTruckTurnOnEnd, 0, "-");
    pad.State(start + kDemoPadTruckWalkOn, 0, "-", 128, 0).State(start + kDemoPadTruckWalkOnEnd, 0, "-");
    pad.State(start + kDemoPadTruckBoard, 0, "cross").State(start + kDemoPadTruckBoard + 3, 0, "-");
    // The truck is driven fifteen frames forward and fifteen back, to end in its enter-exit volume
    // again, where the player can get out. Changing one length calls for changing the other.
    pad.State(start + kDemoPadTruckForward, 0, "-", 128, 0).State(start + kDemoPadTruckForwardEnd, 0, "-");
    pad.State(start + kDemoPadTruckBack, 0, "-", 128, 255).State(start + kDemoPadTruckBackEnd, 0, "-");
    pad.State(start + kDemoPadTruckLeave, 0, "cross").State(start + kDemoPadTruckLeave + 3, 0, "-");
    return pad.Text();
}

// Opening for writing empties an existing file at once. The result is true when fwrite reports the
// text's full length.
bool WriteDemoPadScript(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        std::fprintf(stderr, "disctool: cannot write %s\n", path.c_str());
        return false;
    }
    // The front end's demo page first, the weapon page as play starts; the
    // level's steps after the page's frames.
    const std::string text =
        DemoPagePadScript() + DemoSpawnChoicePad() + DemoPadScript(kDemoPadStart + kDemoPageFrames);
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    std::fclose(f);
    if (ok) std::printf("disctool: wrote the demo pad script %s\n", path.c_str());
    return ok;
}
