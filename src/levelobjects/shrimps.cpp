/*
 * Holds one file-wide pool that LevelStart creates and LevelStop destroys; clearing and ticking do
 * nothing.
 */
#include "levelobjects/shrimps.h"

namespace {
FixedPool g_Shrimps;
}  // namespace

void Shrimps::LevelStart() { g_Shrimps.Create(500, 16, "Shrimps", 16, false); }

void Shrimps::LevelClear() {}
void Shrimps::LevelStop() { g_Shrimps.Destroy(false); }

void Shrimps::Tick(float frameTime) {}
const FixedPool& Shrimps::ShrimpPool() { return g_Shrimps; }
