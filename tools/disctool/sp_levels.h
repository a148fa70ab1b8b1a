#pragma once
// The single-player disc's levels and movies (disctool sp): the demo level
// as the campaign's last two levels, L_3_5_B (37) and L_3_5_C (38), with
// the outro movie in the English folder and the credits movie.

#include <string>

constexpr const char* kSpLevelFolders[] = {"L_3_5_B", "L_3_5_C"};
constexpr const char* kSpOutroMovie = "SHELL/MOVIES/ENGLISH/OUTRO.BIK";
constexpr const char* kSpCreditsMovie = "SHELL/MOVIES/CREDITS.BIK";

bool WriteSinglePlayerLevels(const std::string& root, std::string& error);
