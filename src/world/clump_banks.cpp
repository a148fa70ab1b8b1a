/*
 * All four hooks are empty, so calling them changes nothing.
 */
#include "god/clump_banks.h"

void ClumpBanks::Init() {}
void ClumpBanks::Update() {}
void ClumpBanks::Shutdown() {}
void ClumpBanks::Reset() {}
