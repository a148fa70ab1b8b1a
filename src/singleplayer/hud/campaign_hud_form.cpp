// The campaign's HUD tree: 101 elements, none of the match's displays,
// tags over ten squad mates.

#include "singleplayer/hud/campaign_hud_form.h"

#include "shell/hud.h"

namespace {

// name, textured, group, text, fades, the two stored flags.
const HudElementDef kDefs[SinglePlayer::kCampaignHudElements] = {
    {"hud_root", false, true, false, false, 0, 0},  // 0
    {"hud_subtitle", false, true, false, false, 0, 0},  // 1
    {"hud_subtitle_text", false, false, true, false, 1, 0},  // 2
    {"hud_soldier_root", false, true, false, false, 0, 0},  // 3
    {"hud_health", false, true, false, true, 1, 0},  // 4
    {"hud_health_frame", true, false, false, false, 1, 1},  // 5
    {"hud_health_bar", false, false, false, false, 1, 1},  // 6
    {"hud_healthpack", false, true, false, true, 1, 0},  // 7
    {"hud_inventory_medpack", true, false, false, false, 1, 1},  // 8
    {"hud_healthpack_txt", false, false, true, true, 1, 0},  // 9
    {"hud_posture", false, true, false, false, 1, 0},  // 10
    {"hud_posture_stand", true, false, false, false, 1, 0},  // 11
    {"hud_posture_crouch", true, false, false, false, 1, 0},  // 12
    {"hud_posture_prone", true, false, false, false, 1, 0},  // 13
    {"hud_ammo_root", false, true, false, true, 1, 0},  // 14
    {"hud_ammo_txtammo", false, false, true, false, 1, 0},  // 15
    {"hud_ammo_txtclips", false, false, true, false, 1, 0},  // 16
    {"hud_ammo_txtgrens", false, false, true, false, 1, 0},  // 17
    {"hud_ammo_grenicon", true, false, false, false, 1, 0},  // 18
    {"hud_ammo", true, false, false, false, 0, 1},  // 19
    {"hud_inventory_root", false, true, false, true, 1, 0},  // 20
    {"hud_inventory_grenadeG", true, false, false, false, 1, 1},  // 21
    {"hud_inventory_grenadeR", true, false, false, false, 1, 1},  // 22
    {"hud_inventory_radio", true, false, false, false, 1, 1},  // 23
    {"hud_inventory_grenadeA", true, false, false, false, 1, 1},  // 24
    {"hud_inventory_tellermine", true, false, false, false, 1, 1},  // 25
    {"hud_inventory_stickymine", true, false, false, false, 1, 1},  // 26
    {"hud_inventory_txt", false, false, true, false, 1, 0},  // 27
    {"hud_inventory", true, false, false, false, 1, 1},  // 28
    {"hud_compass", false, true, false, false, 1, 0},  // 29
    {"hud_compass_glass", true, false, false, false, 0, 1},  // 30
    {"hud_compass_bg", true, false, false, false, 0, 1},  // 31
    {"hud_compass_star", true, false, false, false, 0, 0},  // 32
    {"hud_compass_star_pulse", true, false, false, false, 0, 0},  // 33
    {"hud_compass_star", true, false, false, false, 0, 0},  // 34
    {"hud_compass_star", true, false, false, false, 0, 0},  // 35
    {"hud_compass_star", true, false, false, false, 0, 0},  // 36
    {"hud_compass_star", true, false, false, false, 0, 0},  // 37
    {"hud_compass_star", true, false, false, false, 0, 0},  // 38
    {"hud_compass_star", true, false, false, false, 0, 0},  // 39
    {"hud_compass_star", true, false, false, false, 0, 0},  // 40
    {"hud_compass_star", true, false, false, false, 0, 0},  // 41
    {"hud_compass_star", true, false, false, false, 0, 0},  // 42
    {"hud_compass_star", true, false, false, false, 0, 0},  // 43
    {"hud_compass_star", true, false, false, false, 0, 0},  // 44
    {"hud_compass_star", true, false, false, false, 0, 0},  // 45
    {"hud_compass_star", true, false, false, false, 0, 0},  // 46
    {"hud_compass_star", true, false, false, false, 0, 0},  // 47
    {"hud_compass_star", true, false, false, false, 0, 0},  // 48
    {"hud_crosshair", false, true, false, false, 1, 0},  // 49
    {"hud_crosshair", true, false, false, false, 0, 1},  // 50
    {"hud_crosshair", true, false, false, false, 0, 1},  // 51
    {"hud_crosshair", true, false, false, false, 0, 1},  // 52
    {"hud_crosshair", true, false, false, false, 0, 1},  // 53
    {"hud_crosshair_overbuddy", true, false, false, false, 0, 1},  // 54
    {"hud_enemy_hit_indicator", true, false, false, false, 0, 1},  // 55
    {"hud_t34_root", false, true, false, false, 1, 0},  // 56
    {"hud_t34_reticle", true, false, false, false, 1, 1},  // 57
    {"hud_tank_arrow", true, false, false, false, 1, 0},  // 58
    {"hud_t34_turret", true, false, false, false, 1, 0},  // 59
    {"hud_t34_body", true, false, false, false, 1, 1},  // 60
    {"hud_vehicle_life", false, true, false, false, 1, 0},  // 61
    {"hud_vehicle_lifeframe", true, true, false, false, 1, 0},  // 62
    {"hud_vehicle_healthbar", false, false, false, false, 1, 1},  // 63
    {"hud vehicle_armorbar", false, false, false, false, 1, 1},  // 64
    {"hud_buddy_status", false, false, true, false, 1, 0},  // 65
    {"hud_buddy_status_1", false, false, true, false, 1, 0},  // 66
    {"hud_buddy_status_2", false, false, true, false, 1, 0},  // 67
    {"hud_buddy_status_3", false, false, true, false, 1, 0},  // 68
    {"hud_buddy_status_4", false, false, true, false, 1, 0},  // 69
    {"hud_buddy_status_5", false, false, true, false, 1, 0},  // 70
    {"hud_buddy_status_6", false, false, true, false, 1, 0},  // 71
    {"hud_buddy_status_7", false, false, true, false, 1, 0},  // 72
    {"hud_buddy_status_8", false, false, true, false, 1, 0},  // 73
    {"hud_buddy_status_9", false, false, true, false, 1, 0},  // 74
    {"hud_actions", false, true, false, false, 1, 0},  // 75
    {"hud_action_radio", true, false, false, false, 0, 1},  // 76
    {"hud_action_get", true, false, false, false, 0, 1},  // 77
    {"hud_action_gogogo", true, false, false, false, 0, 1},  // 78
    {"hud_action_openbox", true, false, false, false, 0, 1},  // 79
    {"hud_action_opendoor", true, false, false, false, 0, 1},  // 80
    {"hud_action_healfriendly", true, false, false, false, 0, 1},  // 81
    {"hud_action_text_dump", false, false, true, false, 1, 0},  // 82
    {"hud_action_drivevehicle", true, false, false, false, 0, 1},  // 83
    {"hud_action_dismount", true, false, false, false, 0, 1},  // 84
    {"hud_action_rollbarrel", true, false, false, false, 0, 1},  // 85
    {"hud_action_plantbomb", true, false, false, false, 0, 1},  // 86
    {"hud_action_mountMG", true, false, false, false, 0, 1},  // 87
    {"hud_action_disarmmine", true, false, false, false, 0, 1},  // 88
    {"hud_pause_root", false, true, false, false, 0, 0},  // 89
    {"hud_logo", true, false, false, false, 1, 0},  // 90
    {"hid_hit_root", false, true, false, false, 0, 1},  // 91
    {"hud_hit_indicator5", true, false, false, false, 1, 0},  // 92
    {"hud_hit_indicator5", true, false, false, false, 1, 0},  // 93
    {"hud_hit_indicator5", true, false, false, false, 1, 0},  // 94
    {"hud_hit_indicator5", true, false, false, false, 1, 0},  // 95
    {"hud_hit_indicator5", true, false, false, false, 1, 0},  // 96
    {"hud_buddy_health root", false, true, false, true, 1, 0},  // 97
    {"hud_t34_buddy_health", true, false, false, false, 1, 0},  // 98
    {"hud_health_frame", true, false, false, false, 1, 0},  // 99
    {"hud_buddy_health_bar", false, false, false, false, 1, 1},  // 100
};

// Each list holds the element numbers directly under one element, as indices into kDefs, and ends
// with -1. The order is the list's own and not numeric: here 97 comes before 29, and under 75 the
// text 82 comes between 87 and 88.
const int kChildren0[] = {1, 3, 49, 97, 29, 75, 56, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 89, 91, -1};
const int kChildren1[] = {2, -1};
const int kChildren3[] = {4, 7, 10, 14, 20, -1};
const int kChildren4[] = {5, 6, -1};
const int kChildren7[] = {8, 9, -1};
const int kChildren10[] = {11, 12, 13, -1};
const int kChildren14[] = {15, 16, 19, 18, -1};
const int kChildren20[] = {21, 22, 23, 25, 26, 24, 27, 28, -1};
// Besides the glass and the background, this takes in the whole run of 17 stars, 32 to 48, which
// the depth and visibility loops below also treat as one range.
const int kChildren29[] = {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, -1};
const int kChildren49[] = {50, 51, 52, 53, 54, 55, -1};
const int kChildren56[] = {57, 58, 61, -1};
// Element 58 is a textured element without the group flag, yet it has children: parentage comes
// from these lists, not from the flag in kDefs. It also makes the tank's tree three levels deep,
// 56 to 58 to 59.
const int kChildren58[] = {59, 60, -1};
const int kChildren61[] = {62, 63, 64, -1};
const int kChildren75[] = {76, 77, 78, 79, 80, 81, 83, 84, 85, 86, 87, 82, 88, -1};
const int kChildren89[] = {90, -1};
const int kChildren91[] = {92, 93, 94, 95, 96, -1};
const int kChildren97[] = {99, 98, 100, -1};

// Ties each parent to its list. An element without children has no entry, and a new list has no
// effect on the form until it is entered here.
const HudLink kLinks[] = {
    {0, kChildren0},
    {1, kChildren1},
    {3, kChildren3},
    {4, kChildren4},
    {7, kChildren7},
    {10, kChildren10},
    {14, kChildren14},
    {20, kChildren20},
    {29, kChildren29},
    {49, kChildren49},
    {56, kChildren56},
    {58, kChildren58},
    {61, kChildren61},
    {75, kChildren75},
    {89, kChildren89},
    {91, kChildren91},
    {97, kChildren97},
};

// Sets the starting depth, rotation and visibility by element number, through the form's
// afterTextures pointer. Elements not named here keep what they had, and the numbers must follow
// any renumbering of kDefs.
void AfterTextures(Hud& hud) {
    for (int i : {4, 8, 9, 21, 22, 23, 24, 25, 26, 27, 29, 63, 64}) hud.SetElementDepth(i, 0.0f);
    // The bar and the frame of the health display get different depths, 0.01 and 0.02, so that the
    // two do not share one.
    hud.SetElementDepth(6, 0.01f);
    hud.SetElementDepth(5, 0.02f);
    // In the compass the stars are at 0.1, the glass at 0.2 and the background at 0.3. The tank
    // display is layered the same way, with the turret at 0.1, the body at 0.2 and the arrow
    // element at 0.3.
    for (int i = 32; i <= 48; ++i) hud.SetElementDepth(i, 0.1f);
    for (int i : {59, 62}) hud.SetElementDepth(i, 0.1f);
    for (int i : {28, 30, 60}) hud.SetElementDepth(i, 0.2f);
    for (int i : {19, 31, 58}) hud.SetElementDepth(i, 0.3f);
    // The crosshair's four arms.
    hud.SetElementRotation(53, 90.0f);
    // The arms share one texture name and differ by their turn, which does not follow their
    // numbers: 50 is left unturned, 53 has 90 degrees, 51 has 180 and 52 has 270.
    hud.SetElementRotation(51, 180.0f);
    hud.SetElementRotation(52, 270.0f);
    // The range starts at 20, so the inventory's root is hidden along with its eight children.
    for (int i = 20; i <= 28; ++i) hud.SetElementVisible(i, false);
    // Starts at 34, which leaves the first star, 32, and the pulse, 33, out of the hiding.
    for (int i = 34; i <= 48; ++i) hud.SetElementVisible(i, false);
    // For the tank and the pause display only the roots, 56 and 89, are marked hidden here; their
    // children's own flags are not touched.
    for (int i : {54, 55, 56, 89}) hud.SetElementVisible(i, false);
    // The action icons are hidden in two runs because 82, between them, is the action text, whose
    // visibility is left alone. Their root, 75, is not hidden either.
    for (int i = 76; i <= 81; ++i) hud.SetElementVisible(i, false);
    for (int i = 83; i <= 88; ++i) hud.SetElementVisible(i, false);
    // Hides the five hit indicators one by one, while their root, 91, keeps its state.
    for (int i = 92; i <= 96; ++i) hud.SetElementVisible(i, false);
    // The buddy-health group, as a level start leaves it.
    hud.SetElementVisible(97, false);
    hud.SetElementDepth(97, 0.0f);
    hud.SetElementDepth(99, 0.01f);
    hud.SetElementDepth(100, 0.01f);
}

// The campaign's element where the match's tree has each of its 151: the
// soldier's part and the compass's stars keep their numbers, the
// crosshair, tank, tags, actions, pause, hits and buddy health move up,
// the match's own displays have none.
struct FromMatch {
    std::int16_t at[kHudElements];
    // The array is given a value before the loops run, as a constexpr constructor needed before
    // C++20, and lets the whole table be built at compile time.
    constexpr FromMatch() : at{} {
        // Everything starts as -1, and the loops below overwrite only the ranges that have a
        // counterpart. Match elements 49 to 89, 116 to 121, 137 and 148 upwards therefore stay at
        // -1, which must be tested for before the value is used as an index.
        for (int i = 0; i < kHudElements; ++i) at[i] = -1;
        for (int i = 0; i <= 48; ++i) at[i] = static_cast<std::int16_t>(i);
        // The crosshair, tank and tag elements: 90 becomes 49, the crosshair's root, and 115
        // becomes 74, the last tag.
        for (int i = 90; i <= 115; ++i) at[i] = static_cast<std::int16_t>(i - 41);
        // The actions and the pause root: 122 becomes 75 and 136 becomes 89.
        for (int i = 122; i <= 136; ++i) at[i] = static_cast<std::int16_t>(i - 47);
        // The offset is the same as in the loop before, but 137 is left out, so no match element
        // leads to the campaign's 90. The hits and the buddy health follow, from 138 as 91 to 147
        // as 100.
        for (int i = 138; i <= 147; ++i) at[i] = static_cast<std::int16_t>(i - 47);
    }
};
// Lives as long as the program, which the form relies on because it keeps a pointer to the array
// and not a copy.
constexpr FromMatch kFromMatch;

// Gathers the tables and the element numbers that have a special role into one record. The numbers
// repeat positions in kDefs by hand, so inserting an element there means changing them here, in
// the child lists, in AfterTextures and in FromMatch.
HudForm MakeForm() {
    HudForm f;
    f.elements = SinglePlayer::kCampaignHudElements;
    f.defs = kDefs;
    f.links = kLinks;
    // Counted from the array, so an added link needs no change here.
    f.linkCount = static_cast<int>(sizeof kLinks / sizeof kLinks[0]);
    f.afterTextures = AfterTextures;
    f.crosshair = 49;
    // The first of the four arms, 50 to 53, which lie next to each other in kDefs.
    f.crosshairArm = 50;
    f.overBuddy = 54;
    f.enemyHit = 55;
    f.tankRoot = 56;
    f.tankReticle = 57;
    f.vehicleHealthBar = 63;
    f.vehicleArmorBar = 64;
    f.actions = 75;
    f.actionFirst = 76;
    // The range 76 to 88 is inclusive and holds 13 numbers but 12 icons, since the text 82 lies
    // inside it and is also named on its own.
    f.actionLast = 88;
    f.actionText = 82;
    // Indexed by action number, with -1 for no icon at 0. Several actions may share an icon: 2, 5
    // and 6 all give 77, while 8 gives 83.
    const int icons[13] = {-1, 78, 77, 81, 80, 77, 77, 76, 83, 84, 86, 87, 88};
    for (int i = 0; i < 13; ++i) f.actionIcons[i] = icons[i];
    f.pauseRoot = 89;
    // The start of the run of five hit indicators, 92 to 96, so they must stay next to each other
    // in kDefs.
    f.hitFirst = 92;
    f.buddyHealth = 97;
    f.buddyIcon = 98;
    f.buddyFrame = 99;
    f.buddyBar = 100;
    f.tagFirst = 65;
    // With the first tag at 65, ten tags take up 65 to 74, right before the actions' root at 75.
    f.tags = 10;
    f.match = false;
    f.fromMatch = kFromMatch.at;
    return f;
}

}  // namespace

namespace SinglePlayer {

// The first call builds the form, and later calls return the same one. The reference stays valid
// until the program ends, as do the static tables the form points to.
const HudForm& CampaignHudForm() {
    // File scope: built once from the tables above.
    static const HudForm form = MakeForm();
    return form;
}

}  // namespace SinglePlayer
