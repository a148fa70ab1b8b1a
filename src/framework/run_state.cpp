#include "framework/run_state.h"

std::uint32_t RunState = 0;
std::uint32_t RestartCount = 0;
