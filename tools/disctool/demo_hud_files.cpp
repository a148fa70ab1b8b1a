#include "disctool/demo_hud_files.h"
#include "disctool/demo_mission.h"

#include "cmdstream/level_object_writer.h"
#include "disctool/demo_pickups.h"
#include "fonttool/font_writer.h"
#include "godwriter/god_writer.h"
#include "rwwriter/tex_dictionary_writer.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct HudTexture {
    const char* name;
    std::uint16_t w, h;
    std::uint8_t r, g, b, a;
};

// A texture for every textured element of the HUD tree; the ones the
// demo's layout shows get sizes and colours of their own.
const HudTexture kHudTextures[] = {
    {"hud_health_frame", 64, 12, 30, 30, 30, 200},
    {"hud_inventory_medpack", 12, 12, 200, 40, 40, 255},
    {"hud_posture_stand", 12, 24, 220, 220, 200, 230},
    {"hud_posture_crouch", 12, 18, 220, 220, 200, 230},
    {"hud_posture_prone", 24, 8, 220, 220, 200, 230},
    {"hud_ammo_grenicon", 10, 10, 120, 140, 90, 255},
    {"hud_ammo", 28, 12, 200, 170, 60, 230},
    {"hud_inventory_grenadeG", 12, 12, 90, 120, 60, 255},
    {"hud_inventory_grenadeR", 12, 12, 120, 60, 60, 255},
    {"hud_inventory_grenadeA", 12, 12, 60, 60, 120, 255},
    {"hud_inventory_radio", 12, 12, 90, 90, 90, 255},
    {"hud_inventory_tellermine", 12, 12, 90, 90, 60, 255},
    {"hud_inventory_stickymine", 12, 12, 60, 90, 90, 255},
    {"hud_inventory", 40, 16, 40, 40, 40, 200},
    {"hud_compass_glass", 48, 48, 180, 200, 220, 60},
    {"hud_compass_bg", 48, 48, 60, 70, 60, 190},
    {"hud_compass_star", 8, 8, 250, 220, 80, 255},
    {"hud_compass_star_pulse", 8, 8, 250, 220, 80, 120},
    {"hud_allied_objective", 8, 8, 80, 160, 250, 255},
    {"hud_german_objective", 8, 8, 250, 80, 80, 255},
    {"hud_bomb_placed", 8, 8, 250, 120, 0, 255},
    {"hud_bomb_location", 8, 8, 250, 160, 0, 255},
    {"hud_bomb_location_dest", 8, 8, 250, 200, 0, 255},
    {"Objective_british_flag", 8, 8, 200, 30, 30, 255},
    {"Objective_american_flag", 8, 8, 30, 30, 200, 255},
    {"Objective_soviet_flag", 8, 8, 220, 0, 0, 255},
    {"Objective_german_flag", 8, 8, 40, 40, 40, 255},
    {"hud_ctf_border", 40, 16, 60, 60, 60, 200},
    {"hud_ctf_british", 24, 16, 150, 140, 90, 200},  // khaki, so no frame reads as brick
    {"hud_ctf_american", 24, 16, 40, 40, 200, 200},
    {"hud_ctf_soviet", 24, 16, 200, 0, 0, 200},
    {"hud_ctf_german", 24, 16, 50, 50, 50, 200},
    {"hud_ctf_flag_icon_british", 10, 10, 200, 40, 40, 255},
    {"hud_ctf_flag_icon_american", 10, 10, 40, 40, 200, 255},
    {"hud_ctf_flag_icon_soviet", 10, 10, 200, 0, 0, 255},
    {"hud_ctf_flag_icon_german", 10, 10, 50, 50, 50, 255},
    {"hud_ctf_flag_captured", 10, 10, 250, 250, 250, 255},
    {"hud_crosshair", 2, 10, 255, 255, 255, 255},
    {"hud_crosshair_overbuddy", 12, 12, 80, 250, 80, 255},
    {"hud_enemy_hit_indicator", 12, 12, 250, 60, 60, 255},
    {"hud_t34_reticle", 64, 64, 250, 250, 250, 120},
    {"hud_tank_arrow", 16, 16, 200, 200, 200, 255},
    {"hud_t34_turret", 12, 20, 150, 170, 120, 255},
    {"hud_t34_body", 16, 24, 120, 140, 100, 255},
    {"hud_vehicle_lifeframe", 64, 12, 30, 30, 30, 200},
    {"hud_action_radio", 16, 16, 120, 200, 120, 255},
    {"hud_action_get", 16, 16, 200, 200, 120, 255},
    {"hud_action_gogogo", 16, 16, 120, 120, 200, 255},
    {"hud_action_openbox", 16, 16, 200, 150, 90, 255},
    {"hud_action_opendoor", 16, 16, 150, 110, 70, 255},
    {"hud_action_healfriendly", 16, 16, 220, 60, 60, 255},
    {"hud_action_drivevehicle", 16, 16, 90, 150, 90, 255},
    {"hud_action_dismount", 16, 16, 90, 90, 150, 255},
    {"hud_action_rollbarrel", 16, 16, 150, 90, 50, 255},
    {"hud_action_bomb", 16, 16, 250, 120, 0, 255},
    {"hud_action_mountMG", 16, 16, 150, 150, 150, 255},
    {"hud_action_disarmmine", 16, 16, 200, 200, 60, 255},
    {"hud_hit_indicator5", 12, 24, 250, 40, 40, 255},
    {"hud_t34_buddy_health", 16, 16, 120, 140, 100, 255},
    {"hud_person_buddy_health", 16, 16, 200, 200, 200, 255},
    {"hud_m12_buddy_health", 16, 16, 120, 120, 140, 255},
    {"hud_bomb_frame", 64, 12, 30, 30, 30, 200},
};

CmdBytes Floats(std::initializer_list<float> values) {
    CmdBytes out;
    for (float f : values) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        CmdPut32(out, u);
    }
    return out;
}

}  // namespace

void AddDemoHudFiles(std::vector<DemoLevelFile>& files) {
    for (const fonttool::FontFile& f : fonttool::DesignFontFiles()) files.push_back({f.path, f.bytes});
    rwwriter::TexDictionaryDesc pad;
    auto picture = [&pad](int number) {
        char name[16];
        std::snprintf(name, sizeof name, "%.4d", number);
        // A button's colour from its number, so pictures tell apart in shots.
        pad.textures.push_back(rwwriter::SolidTexture(name, 8, 8, static_cast<std::uint8_t>(80 + 8 * (number % 20)),
                                                      static_cast<std::uint8_t>(200 - 6 * (number % 20)), 60));
    };
    for (int n = 0; n <= 19; ++n) picture(n);
    for (int n = 1001; n <= 1003; ++n) picture(n);
    files.push_back({"SHELL/PAD/PAD.TXD", rwwriter::WriteTexDictionary(pad)});
    rwwriter::TexDictionaryDesc hud;
    for (const HudTexture& t : kHudTextures) hud.textures.push_back(rwwriter::SolidTexture(t.name, t.w, t.h, t.r, t.g, t.b, t.a));
    files.push_back({"SHELL/HUD/INSTANCE/SKY/HUD_MP.TXD", rwwriter::WriteTexDictionary(hud)});
    rwwriter::TexDictionaryDesc banner;
    banner.textures.push_back(rwwriter::SolidTexture("ldbanner_eng", 16, 16, 40, 60, 110));
    files.push_back({"SHELL/FEND/INSTANCE/SKY/LDBAN_MP.TXD", rwwriter::WriteTexDictionary(banner)});
    rwwriter::TexDictionaryDesc load;
    load.textures.push_back(rwwriter::SolidTexture("mp_1_dm", 16, 16, 70, 50, 30));
    files.push_back({"SHELL/LOAD/MP_1_DM.txd", rwwriter::WriteTexDictionary(load)});
}

void AddDemoHudObjects(CommandStreamWriter& w) {
    w.Preallocate({{"CShellBehaviorClass", 1}, {"CShellLevelBehaviorClass", 1}});
    // Positions are fractions of the 512 by 448 screen; the HUD's y runs in
    // a space 392 high, so 0.78 of 448 lands near the bottom.
    LevelObjectWriter shell("CShellBehaviorClass", {0x90, 0, 0, 1});
    AddDemoMissionShellAttributes(shell);
    shell.OwnString(0, "t10")
        .OwnVec3(1, 0.14f, 0.80f, 0.0f)   // health group, on foot
        .OwnVec3(2, 0.14f, 0.80f, 0.0f)   // and in a vehicle
        .Own(4, Floats({60.0f, 8.0f}))    // health bar
        .OwnU32(6, 0xFFC83020u)           // its colour
        .OwnVec3(46, 0.04f, 0.74f, 0.0f)  // posture icons
        .OwnVec3(31, 0.86f, 0.80f, 0.0f)  // ammo root, on foot
        .OwnVec3(32, 0.86f, 0.80f, 0.0f)
        .OwnVec3(34, 0.93f, 0.05f, 0.0f)  // ammo count (texts: screen fractions from the bottom)
        .OwnVec3(35, 0.93f, 0.05f, 0.0f)
        .OwnVec3(37, 0.93f, 0.022f, 0.0f)  // the clips under it, clear of the bottom edge
        .OwnVec3(38, 0.93f, 0.022f, 0.0f)
        .OwnVec3(17, 0.90f, 0.12f, 0.0f)  // compass
        .Own(18, Floats({48.0f}))          // compass card and glass
        .Own(19, Floats({8.0f}))           // its star
        .OwnVec3(23, 0.5f, 0.4375f, 0.0f)  // crosshair centre
        .OwnVec3(53, 0.5f, 0.62f, 0.0f)    // action icons
        .OwnVec3(55, 0.46f, 0.23f, 0.0f)   // and their text ("RIFLE") under them
        .OwnVec3(84, 24.0f, 390.0f, 0.0f)  // console, in 640 by 480 units: below the top counters
        .OwnU32(85, 0xFFF0E8C0u)           // console colours by level 0, 2, 1
        .OwnU32(86, 0xFFB0B0B0u)
        .OwnU32(87, 0xFFFFD040u)
        .OwnFloat(88, 0.03f)               // typing delay, seconds a step
        .Own(114, Floats({0.9f, 0.08f}))   // subtitle box
        .OwnU32(116, 0xFFFFD040u)          // speaker and text colours
        .OwnU32(117, 0xFFFFFFFFu)
        .OwnFloat(118, 2.0f)
        .OwnId(kDemoGrenadePickupTextAttribute,
               CmdGodId{GodKey(kDemoGrenadePickupTextKey).first, GodKey(kDemoGrenadePickupTextKey).second})
        .OwnFloat(97, 0.3f)                // hit flash
        .OwnU32(96, 0x80C00000u)
        .OwnFloat(98, 96.0f)               // a hit's blur: alpha, then frames held and faded
        .OwnFloat(99, 20.0f)
        // Bullet damage by hit zone: the head twice, body and arms in full,
        // the legs less.
        .OwnFloat(184, 2.0f)
        .OwnFloat(185, 1.0f)
        .OwnFloat(186, 1.0f)
        .OwnFloat(187, 1.0f)
        .OwnFloat(188, 1.0f)
        .OwnFloat(189, 0.75f)
        .OwnFloat(190, 0.75f)
        .OwnFloat(191, 0.5f)
        .OwnFloat(192, 0.5f)
        // The match's top bar: the player's score in its border on the
        // left, the two team frames in the middle (texts: wide positions,
        // screen pixels from the top).
        .OwnVec3(219, 0.07f, 0.05f, 0.0f)
        .OwnVec3(220, 0.056f, 0.06f, 0.0f)
        .OwnVec3(221, 0.5f, 0.05f, 0.0f)
        .OwnVec3(222, -0.04f, 0.0f, 0.0f)
        .OwnVec3(225, 0.04f, 0.0f, 0.0f)
        .OwnVec3(223, 0.37f, 0.11f, 0.0f)
        .OwnVec3(226, 0.43f, 0.11f, 0.0f)
        .OwnVec3(224, -1.0f, -1.0f, 0.0f)  // flag icons: flag games only
        .OwnVec3(227, -1.0f, -1.0f, 0.0f)  // the enemy flag blinks only in a flag game
        .OwnVec3(207, -1.0f, -1.0f, 0.0f)  // a deathmatch has no bomb
        .OwnVec3(215, 0.4f, 0.95f, 0.0f)   // round timer, bottom middle
        .OwnVec3(216, 0.39f, 0.95f, 0.0f)
        .OwnVec3(217, 0.41f, 0.95f, 0.0f)
        // The sites' state colours: open and secure, planting, planted,
        // defusing, then complete and destroyed.
        .OwnU32(231, 0xFFFFFFFFu)
        .OwnU32(232, 0xFFFFD040u)
        .OwnU32(233, 0xFFFF6040u)
        .OwnU32(234, 0xFF80C0FFu)
        .OwnU32(235, 0xFFC0C0C0u);
    w.CreateInstance(false, shell.Bytes());
    LevelObjectWriter level("CShellLevelBehaviorClass", {0x90, 0, 0, 2});
    level.OwnFloat(2, 1.5f)        // flash hold, seconds
        .OwnFloat(3, 0.6f)         // resting alpha
        .OwnU32(4, 255)            // bright alpha (a byte)
        .OwnU32(5, 0xFFFFFFFFu);   // crosshair colour
    w.CreateInstance(false, level.Bytes());
}
