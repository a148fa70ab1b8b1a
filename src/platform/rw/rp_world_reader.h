#pragma once
// Reading worlds from their chunk (type 11); declared with the world in
// rp_world.h as RpWorldStreamRead. Limits of the reader:

#include "platform/rw/rw_types.h"

constexpr RwInt32 rpWORLDMAXTREEDEPTH = 60;
constexpr RwInt32 rpWORLDMAXSECTORS = 0x10000;
