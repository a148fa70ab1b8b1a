#pragma once
// Seeds of the matchmaking harnesses (fuzz/mm_transport.cpp,
// fuzz/mm_service.cpp, fuzz/net_config.cpp), made with the kit's own
// writers; each harness describes its input layout.

#include "netseeds/net_seeds.h"

#include <vector>

std::vector<NetSeed> MmTransportSeeds();
std::vector<NetSeed> MmServiceSeeds();
std::vector<NetSeed> NetConfigSeeds();
