#pragma once
// The entry's platform steps of both programs: the CPU exception handlers,
// the device prefix "cdrom0:" and the video settings (512 x 448, depth 32,
// flags 0x203).

void EntryPlatformSetup();
