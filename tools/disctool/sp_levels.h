#pragma once
// The single-player disc's levels and movies (disctool sp): the campaign's
// last two levels, L_3_5_B (37) and L_3_5_C (38), each one section of the
// demo level's build with a level of its own: the player's start and
// loadout (38's is the table form with nothing in it, 999 alone, so that
// what he holds there is what he carried), an end-of-level trigger round
// the start that its script enables three seconds in (destination 22,
// level 38, in 37; 0, a plain quit, in 38), a soldier that comes in front
// of the player and takes him for its target, the damage triples 195 and
// 203, the outro movie in slot B in 37 and the credits in 38, the demo's
// 440 Hz loop and stream 0001; the outro movie in the English folder and
// the credits movie; and a pad script for each level (disctool sp-pad),
// and one that leans in level 37 (disctool sp-pad lean).

#include "movietool/movie_writer.h"

#include <cstdint>
#include <string>

constexpr const char* kSpLevelFolders[] = {"L_3_5_B", "L_3_5_C"};
constexpr int kSpFirstLevel = 37;
constexpr const char* kSpOutroMovie = "SHELL/MOVIES/ENGLISH/OUTRO.BIK";
constexpr const char* kSpCreditsMovie = "SHELL/MOVIES/CREDITS.BIK";
// The end-of-level triggers' destinations: 22 goes on to level 38.
constexpr std::uint32_t kSpEndDestinations[] = {22, 0};
// The difficulty triples: the player's bullet damage (195) and the
// soldiers' weapon damage (203), factors for difficulties 0, 1 and 2.
constexpr float kSpPlayerDamageTriple[3] = {0.5f, 1.0f, 2.0f};
constexpr float kSpSoldierDamageTriple[3] = {0.75f, 1.0f, 1.5f};
// The player's eye at the start, and where the soldier comes in.
constexpr float kSpPlayerStart[3] = {80.0f, 100.0f, 40.0f};
constexpr float kSpSoldierAt[3] = {80.0f, 0.0f, 320.0f};
constexpr const char* kSpSoldierName = "Guard";
// The soldier's script prints these: 120 as it appears and has the player
// for its target, 121 as it sees him and fires, 123 as its second shot
// finds the clip of its rifle (one round) empty and it reloads, 122 as it
// holds its fire 0.3 seconds after it began.
constexpr int kSpSoldierPrint = 120;
// Level 37's objectives (its own script, on natives the match's image
// leaves out): the crates, a counter from 3 ("3 crates left to count") down
// to 2 and then complete ("All the crates are counted"), the compass's
// first objective; the guard post, which the star turns to, pulsing, once
// the crates are done. Their places for the compass.
constexpr const char* kSpCratesObjectiveKey = "Sp+Objectives+Crates";
constexpr const char* kSpPostObjectiveKey = "Sp+Objectives+GuardPost";
constexpr const char* kSpCratesObjectiveText = "Count the crates{All the crates are counted}# crates left to count";
constexpr const char* kSpPostObjectiveText = "Find the guard post";
constexpr const char* kSpCratesPlaceKey = "Sp+Objectives+Crates+Place";
constexpr const char* kSpPostPlaceKey = "Sp+Objectives+GuardPost+Place";
constexpr float kSpCratesAt[3] = {300.0f, 0.0f, 300.0f};
constexpr float kSpPostAt[3] = {-100.0f, 0.0f, 350.0f};
// Level 37's squad, vehicle and gun: two named riflemen of the player's side
// (no weapons, no orders) far to his left by the level's edge, out of his
// first view and of the guard's line of fire, where a turn left shows them;
// the match's truck on the right behind the gun, by the far wall; the match's mounted
// gun ahead on the right, out of reach of the start (where the end-of-level
// trigger's cross is pressed) and in reach a walk ahead.
constexpr const char* kSpMateNames[2] = {"Hale", "Reed"};
constexpr float kSpMatesAt[2][3] = {{360.0f, 0.0f, 20.0f}, {380.0f, 0.0f, 170.0f}};
constexpr float kSpTruckAt[3] = {30.0f, 0.0f, 340.0f};
constexpr float kSpTruckYaw = 0.0f;
constexpr float kSpGunAt[3] = {20.0f, 0.0f, 230.0f};
// The guard's rifle: the soldiers' one as definition 1, with a clip of one.
constexpr int kSpGuardRifle = 1;
constexpr const char* kSpGuardRifleDataKey = "Sp+Weapons+GuardRifle+Data";

// The outro: 256 x 224, 60 frames, with a 660 Hz tone; the credits: 320 x
// 240 (the screen shows them centred), 90 frames, 330 Hz, every third
// frame a repeat.
MovieSpec SpOutroMovieSpec();
MovieSpec SpCreditsMovieSpec();

bool WriteSinglePlayerLevels(const std::string& root, std::string& error);

// The pad script of level 37 or 38; empty for another level.
std::string SpPadScript(int level);
// Writes it to path; false with a message on standard error.
bool WriteSpPadScript(int level, const std::string& path);
// Writes a pad script's text to path, saying what it wrote; false with a
// message on standard error.
bool WriteSpPadText(const std::string& text, const std::string& path, const std::string& what);

// Level 37's lean, on these frames (entries 0 to 6): L2 takes the grenade
// out at 0 (a rifle zooms while aim is held, and a zoomed view does not
// lean), L1 (aim) is held from 1, left with it from 2 to 3 and right from
// 4 to 5, and L1 is let go at 6. Without leaning the script holds aim
// alone at the same frames.
constexpr std::uint32_t kSpLeanFrames[7] = {60, 120, 150, 210, 240, 300, 330};
std::string SpLeanPadScript(bool leaning);
// Writes the leaning one to path; false with a message on standard error.
bool WriteSpLeanPadScript(const std::string& path);
