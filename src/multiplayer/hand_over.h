#pragma once
// The multiplayer program's two ways out: the console maker's network
// configuration program, or the boot program again. Neither returns.

constexpr const char* kBootProgramPath = "cdrom0:\\SLUS_999.01;1";
constexpr const char* kNetConfigProgramPath = "cdrom0:\\NETGUI\\NTGUI.ELF;1";

[[noreturn]] void LaunchNetConfigGui();
[[noreturn]] void RelaunchGame();
