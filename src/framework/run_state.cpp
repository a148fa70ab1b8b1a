#include "framework/run_state.h"

std::uint32_t RunState = 0;
