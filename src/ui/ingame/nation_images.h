#pragma once
// The image files of a side's nationality (0 GB, 1 US, 2 RU, 3 DE): its
// flags and its weapons' pictures; none for any other value.

const char* FlagImagesOf(int nationality);
const char* WeaponImagesOf(int nationality);
