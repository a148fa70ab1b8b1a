/*
 * Describes the match HUD as data and hands it out as one HudForm. An element is known by its row
 * number in kDefs, and the child lists, the setup functions and the form's fields all use that
 * number, as does the compass code. Inserting or moving a row therefore means renumbering all of
 * them. Names cannot serve as keys, since several rows share one. The lists and kLinks arrange the
 * rows into a tree under element 0, and the two setup functions give the elements their starting
 * text, depth, rotation and visibility. MakeMatchForm ties these together, and MatchHudForm
 * returns the single finished form.
 */
#include "shell/hud_element.h"

#include "shell/hud.h"
#include "shell/hud_form.h"

namespace {

// name, textured, group, text, fades, the two stored flags.
const HudElementDef kDefs[kHudElements] = {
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
    {"hud_allied_objective", true, false, false, false, 0, 0},  // 49
    {"hud_allied_objective", true, false, false, false, 0, 0},  // 50
    {"hud_german_objective", true, false, false, false, 0, 0},  // 51
    {"hud_german_objective", true, false, false, false, 0, 0},  // 52
    {"hud_bomb_placed", true, false, false, false, 0, 0},  // 53
    {"hud_bomb_placed", true, false, false, false, 0, 0},  // 54
    {"hud_bomb_location", true, false, false, false, 0, 0},  // 55
    {"hud_bomb_location", true, false, false, false, 0, 0},  // 56
    {"hud_bomb_location_dest", true, false, false, false, 0, 0},  // 57
    {"hud_bomb_location_dest", true, false, false, false, 0, 0},  // 58
    {"Objective_british_flag", true, false, false, false, 0, 0},  // 59
    {"Objective_american_flag", true, false, false, false, 0, 0},  // 60
    {"Objective_soviet_flag", true, false, false, false, 0, 0},  // 61
    {"Objective_german_flag", true, false, false, false, 0, 0},  // 62
    {"hud_compass_star_pulse", true, false, false, false, 0, 0},  // 63
    {"hud_compass_star_pulse", true, false, false, false, 0, 0},  // 64
    {"hud_multiplayer_root", false, true, false, true, 1, 0},  // 65
    {"hud_timer_colon", false, false, true, false, 1, 0},  // 66
    {"hud_timer_minutes", false, false, true, false, 1, 0},  // 67
    {"hud_timer_seconds", false, false, true, false, 1, 0},  // 68
    {"hud_ctf_border", true, true, false, false, 1, 1},  // 69
    {"hud_player_score_value", false, false, true, false, 1, 0},  // 70
    {"hud_score_root", false, true, false, false, 1, 1},  // 71
    {"hud_player_team_frame", false, true, false, false, 1, 1},  // 72
    {"hud_ctf_british", true, true, false, false, 1, 1},  // 73
    {"hud_player_team_score", false, false, true, false, 1, 1},  // 74
    {"hud_ctf_flag_icon_british", true, false, false, false, 1, 1},  // 75
    {"hud_ctf_flag_captured", true, false, false, false, 1, 1},  // 76
    {"hud_enemy_team_frame", false, true, false, false, 1, 1},  // 77
    {"hud_ctf_british", true, true, false, false, 1, 1},  // 78
    {"hud_enemy_team_score", false, false, true, false, 1, 1},  // 79
    {"hud_ctf_flag_icon_british", true, false, false, false, 1, 1},  // 80
    {"hud_ctf_flag_captured", true, false, false, false, 1, 1},  // 81
    {"hud_objective_text", false, false, false, false, 1, 1},  // 82
    {"hud_objective_text", false, false, false, false, 1, 1},  // 83
    {"hud_top_players", false, false, false, false, 1, 1},  // 84
    {"hud_spectator", false, true, false, false, 1, 1},  // 85
    {"hud_top_shade", false, false, false, false, 1, 1},  // 86
    {"hud_bottom_shade", false, false, false, false, 1, 1},  // 87
    {"hud_stop_spectating", false, false, true, false, 1, 1},  // 88
    {"hud_following", false, false, true, false, 1, 1},  // 89
    {"hud_crosshair", false, true, false, false, 1, 0},  // 90
    {"hud_crosshair", true, false, false, false, 0, 1},  // 91
    {"hud_crosshair", true, false, false, false, 0, 1},  // 92
    {"hud_crosshair", true, false, false, false, 0, 1},  // 93
    {"hud_crosshair", true, false, false, false, 0, 1},  // 94
    {"hud_crosshair_overbuddy", true, false, false, false, 0, 1},  // 95
    {"hud_enemy_hit_indicator", true, false, false, false, 0, 1},  // 96
    {"hud_t34_root", false, true, false, false, 1, 0},  // 97
    {"hud_t34_reticle", true, false, false, false, 1, 1},  // 98
    {"hud_tank_arrow", true, false, false, false, 1, 0},  // 99
    {"hud_t34_turret", true, false, false, false, 1, 0},  // 100
    {"hud_t34_body", true, false, false, false, 1, 1},  // 101
    {"hud_vehicle_life", false, true, false, false, 1, 0},  // 102
    {"hud_vehicle_lifeframe", true, true, false, false, 1, 0},  // 103
    {"hud_vehicle_healthbar", false, false, false, false, 1, 1},  // 104
    {"hud vehicle_armorbar", false, false, false, false, 1, 1},  // 105
    {"hud_buddy_status", false, false, true, false, 1, 0},  // 106
    {"hud_buddy_status_1", false, false, true, false, 1, 0},  // 107
    {"hud_buddy_status_2", false, false, true, false, 1, 0},  // 108
    {"hud_buddy_status_3", false, false, true, false, 1, 0},  // 109
    {"hud_buddy_status_4", false, false, true, false, 1, 0},  // 110
    {"hud_buddy_status_5", false, false, true, false, 1, 0},  // 111
    {"hud_buddy_status_6", false, false, true, false, 1, 0},  // 112
    {"hud_buddy_status_7", false, false, true, false, 1, 0},  // 113
    {"hud_buddy_status_8", false, false, true, false, 1, 0},  // 114
    {"hud_buddy_status_9", false, false, true, false, 1, 0},  // 115
    {nullptr, false, false, false, false, 0, 0},  // 116
    {nullptr, false, false, false, false, 0, 0},  // 117
    {nullptr, false, false, false, false, 0, 0},  // 118
    {nullptr, false, false, false, false, 0, 0},  // 119
    {nullptr, false, false, false, false, 0, 0},  // 120
    {nullptr, false, false, false, false, 0, 0},  // 121
    {"hud_actions", false, true, false, false, 1, 0},  // 122
    {"hud_action_radio", true, false, false, false, 0, 1},  // 123
    {"hud_action_get", true, false, false, false, 0, 1},  // 124
    {"hud_action_gogogo", true, false, false, false, 0, 1},  // 125
    {"hud_action_openbox", true, false, false, false, 0, 1},  // 126
    {"hud_action_opendoor", true, false, false, false, 0, 1},  // 127
    {"hud_action_healfriendly", true, false, false, false, 0, 1},  // 128
    {"hud_action_text_dump", false, false, true, false, 1, 0},  // 129
    {"hud_action_drivevehicle", true, false, false, false, 0, 1},  // 130
    {"hud_action_dismount", true, false, false, false, 0, 1},  // 131
    {"hud_action_rollbarrel", true, false, false, false, 0, 1},  // 132
    {"hud_action_bomb", true, false, false, false, 0, 1},  // 133
    {"hud_action_mountMG", true, false, false, false, 0, 1},  // 134
    {"hud_action_disarmmine", true, false, false, false, 0, 1},  // 135
    {"hud_pause_root", false, true, false, false, 0, 0},  // 136
    {nullptr, false, false, false, false, 0, 0},  // 137
    {"hid_hit_root", false, true, false, false, 0, 1},  // 138
    {"hud_hit_indicator5", true, false, false, false, 1, 0},  // 139
    {"hud_hit_indicator5", true, false, false, false, 1, 0},  // 140
    {"hud_hit_indicator5", true, false, false, false, 1, 0},  // 141
    {"hud_hit_indicator5", true, false, false, false, 1, 0},  // 142
    {"hud_hit_indicator5", true, false, false, false, 1, 0},  // 143
    {"hud_buddy_health root", false, true, false, true, 1, 0},  // 144
    {"hud_t34_buddy_health", true, false, false, false, 1, 0},  // 145
    {"hud_health_frame", true, false, false, false, 1, 0},  // 146
    {"hud_buddy_health_bar", false, false, false, false, 1, 1},  // 147
    {"hud_bomb", false, true, false, true, 1, 0},  // 148
    {"hud_bomb_frame", true, false, false, false, 1, 1},  // 149
    {"hud_health_bar", false, false, false, false, 1, 1},  // 150
};

// Children of element 0. A list is passed on without its length, so the closing -1 is what marks
// its end and must stay last. The rows with a null name, 116 to 121 and 137, appear in no list.
const int kRoot[] = {1, 3, 90, 144, 29, 122, 97, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 136, 138, -1};
const int kSubtitle[] = {2, -1};
// The match elements hang under 65, which is itself a child of the soldier group 3 and not of the
// root.
const int kSoldier[] = {4, 7, 65, 10, 14, 20, -1};
const int kHealth[] = {5, 6, -1};
const int kHealthPack[] = {8, 9, -1};
const int kPosture[] = {11, 12, 13, -1};
const int kAmmo[] = {15, 16, 19, 18, -1};
const int kInventory[] = {21, 22, 23, 25, 26, 24, 27, 28, -1};
// Takes in the whole run from 30 to 64. The compass code addresses these by fixed number: 31 is
// the turning card, 34 onwards the sub-target stars, 49 to 62 the match markers, and 63 and 64 the
// pulses.
const int kCompass[] = {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48,
                        49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, -1};
// Element 80 is listed here, directly under 65, whereas its counterpart 75 belongs to the team
// frame 72. The bomb group 148 also hangs here.
const int kMultiplayer[] = {66, 69, 71, 80, 148, 82, 83, 84, 85, -1};
// The parent of this list is the colon, 66, a text element whose group flag is false. A row can
// have children without that flag, as the tank arrow 99 also shows.
const int kTimer[] = {67, 68, -1};
const int kBorder[] = {70, -1};
const int kScore[] = {72, 77, -1};
const int kTeamFrame[] = {73, 74, 75, 76, -1};
const int kEnemyFrame[] = {78, 79, 81, -1};
const int kSpectator[] = {86, 87, 88, 89, -1};
const int kCrosshair[] = {91, 92, 93, 94, 95, 96, -1};
// Both 99 and 102 have lists of their own, so the tank part of the tree is three levels deep: 97,
// then 99, then 100 and 101.
const int kTank[] = {98, 99, 102, -1};
const int kArrow[] = {100, 101, -1};
const int kVehicleLife[] = {103, 104, 105, -1};
// The order differs from the row numbers: the text element 129 comes near the end, between 134 and
// 135.
const int kActions[] = {123, 124, 125, 126, 127, 128, 130, 131, 132, 133, 134, 129, 135, -1};
const int kHits[] = {139, 140, 141, 142, 143, -1};
const int kBuddy[] = {146, 145, 147, -1};
const int kBomb[] = {149, 150, -1};

// Pairs a parent with its child list. Apart from 0, a parent is named as a child in an earlier
// row, so a single pass from top to bottom meets it before its own children. The score text 74,
// for example, is reached through 0, 3, 65, 71 and 72. Keep that order when adding a row.
const HudLink kLinks[] = {
    {0, kRoot},         {1, kSubtitle},  {3, kSoldier},     {4, kHealth},       {7, kHealthPack},
    {10, kPosture},     {14, kAmmo},     {20, kInventory},  {29, kCompass},     {65, kMultiplayer},
    {66, kTimer},       {69, kBorder},   {71, kScore},      {72, kTeamFrame},   {77, kEnemyFrame},
    {85, kSpectator},   {90, kCrosshair}, {97, kTank},      {99, kArrow},       {102, kVehicleLife},
    {122, kActions},    {138, kHits},    {144, kBuddy},     {148, kBomb},
};

// Gives the match texts their starting contents and text settings. Minutes, seconds and the three
// scores begin as 00, so they hold a value before real ones are set.
void MatchBeforeTextures(Hud& hud) {
    for (int i : {67, 68, 70, 74, 79}) hud.SetElementText(i, "00");
    hud.SetElementText(66, ":");
    hud.SetElementText(89, "You are following XXX");
    // Spelled out character by character so that the byte with value 20 can sit between the two
    // spaces. A brace list of characters adds no terminator, hence the explicit one at the end.
    const char skip[] = {'P', 'r', 'e', 's', 's', ' ', 20, ' ', 't', 'o', ' ', 's', 'k', 'i', 'p', '\0'};
    hud.SetElementText(88, skip);
    for (int i : {66, 67, 68, 70, 74, 79, 88, 89}) hud.SetElementToolkit(i, true);
    for (int i : {66, 70, 74, 79, 88, 89}) hud.SetElementAlignment(i, 1);
    // The minutes, 67, get a different alignment from the other texts. The seconds, 68, are given
    // none here and keep the one they already had.
    hud.SetElementAlignment(67, 2);
    hud.SetElementLargeFont(88, false);
    hud.SetElementLargeFont(89, false);
}

// Sets the starting depth, rotation and visibility of the match elements. The three depth passes
// touch separate elements, so their order does not matter; an element added to two of them would
// take the later value.
void MatchAfterTextures(Hud& hud) {
    // Depths the tree's layers need.
    const struct {
        int index;
        float depth;
    } kDepths[] = {{5, 0.02f},  {6, 0.01f},  {149, 0.01f}, {150, 0.02f}, {73, 0.01f}, {75, 0.01f}, {78, 0.01f},
                   {80, 0.01f}, {86, 1.0f},  {87, 1.0f},   {32, 0.1f},   {33, 0.1f},  {30, 0.2f},  {31, 0.3f},
                   {63, 0.05f}, {64, 0.05f}, {19, 0.3f},   {28, 0.2f},   {99, 0.3f},  {100, 0.1f}, {101, 0.2f},
                   {103, 0.1f}, {144, 0.0f}, {146, 0.01f}, {147, 0.01f}};
    for (const auto& d : kDepths) hud.SetElementDepth(d.index, d.depth);
    // Covers the 29 sub-target and match markers, giving them the same 0.1 as the stars 32 and 33.
    // In the table above, the pulses 63 and 64 have 0.05, the glass 0.2 and the card 0.3, so the
    // compass parts stay on distinct layers.
    for (int i = 34; i <= 62; ++i) hud.SetElementDepth(i, 0.1f);
    for (int i : {4, 8, 9, 148, 65, 66, 67, 68, 69, 70, 71, 72, 74, 76, 77, 79, 81, 84, 85, 88, 89, 29, 21, 22, 23, 24,
                  25, 26, 27, 104, 105})
        hud.SetElementDepth(i, 0.0f);
    // The four crosshair arms, 91 to 94, share one texture name and differ by quarter turns. Arm
    // 91 is not turned here, and the angles do not follow the numbering: 92 gets the half turn, 94
    // gets 90 degrees and 93 gets 270.
    hud.SetElementRotation(94, 90.0f);
    hud.SetElementRotation(92, 180.0f);
    hud.SetElementRotation(93, 270.0f);
    for (int i : {82, 83, 84, 85, 89, 95, 96, 97, 136, 144, 8, 9}) hud.SetElementVisible(i, false);
    // Only the sub-target stars need this, as UpdateSubTargetMarkers shows them once a position
    // exists. The match markers from 49 to 64 are left out because UpdateCompass hides them itself
    // before choosing which to show.
    for (int i = 34; i <= 48; ++i) hud.SetElementVisible(i, false);
    // The range includes 129, the action text, along with the icons around it.
    for (int i = 123; i <= 135; ++i) hud.SetElementVisible(i, false);
    for (int i = 139; i <= 143; ++i) hud.SetElementVisible(i, false);
    // Starts at 20 so that the inventory group is hidden together with its items, 21 to 28.
    for (int i = 20; i <= 28; ++i) hud.SetElementVisible(i, false);
}

// Gathers the tables, the setup functions and the numbers of elements that have a special role.
// The tables have static storage, so pointers to them stay valid for the life of the program. The
// numbers are plain literals that the compiler cannot check against kDefs.
HudForm MakeMatchForm() {
    HudForm f;
    // This constant also sizes kDefs. Too many rows would fail to compile, but too few would pass
    // silently, leaving the rest zeroed with null names.
    f.elements = kHudElements;
    f.defs = kDefs;
    f.links = kLinks;
    // Counted from the array itself, so a new row in kLinks is picked up without another change.
    // That is why kLinks, unlike the child lists, needs no end marker.
    f.linkCount = static_cast<int>(sizeof kLinks / sizeof kLinks[0]);
    f.beforeTextures = MatchBeforeTextures;
    f.afterTextures = MatchAfterTextures;
    f.crosshair = 90;
    // First of the four arms, 91 to 94, which are consecutive rows in the table.
    f.crosshairArm = 91;
    f.overBuddy = 95;
    f.enemyHit = 96;
    f.tankRoot = 97;
    f.tankReticle = 98;
    f.vehicleHealthBar = 104;
    f.vehicleArmorBar = 105;
    f.actions = 122;
    // First and last are both inclusive. The span of 13 elements contains the text 129, so not
    // every number in it is an icon.
    f.actionFirst = 123;
    f.actionLast = 135;
    f.actionText = 129;
    // Maps an action number to its icon element. Action 0 has none, marked by -1, and several
    // actions may share an icon: 2, 5 and 6 all give 124, while 4 gives 127.
    const int icons[13] = {-1, 125, 124, 128, 127, 124, 124, 123, 130, 131, 133, 134, 135};
    // The count 13 appears both in the array and in this loop, so a new action means changing both
    // and making sure actionIcons has room for it.
    for (int i = 0; i < 13; ++i) f.actionIcons[i] = icons[i];
    f.pauseRoot = 136;
    // First of the five hit indicator rows, 139 to 143.
    f.hitFirst = 139;
    f.buddyHealth = 144;
    f.buddyIcon = 145;
    f.buddyFrame = 146;
    f.buddyBar = 147;
    // The tags are consecutive rows, so ten of them from 106 end at 115. The unnamed rows start
    // right after, at 116.
    f.tagFirst = 106;
    f.tags = 10;
    // UpdateCompass reads this flag: when true it goes on to the match markers and sub-targets,
    // and when false it updates the campaign objective and returns early.
    f.match = true;
    return f;
}

}  // namespace

// The first call builds the form and later calls return the same object, so the reference stays
// valid and callers can keep it. The form is const because all of them share it.
const HudForm& MatchHudForm() {
    // File scope: built once from the tables above.
    static const HudForm form = MakeMatchForm();
    return form;
}
