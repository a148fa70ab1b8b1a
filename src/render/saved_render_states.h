#pragma once
// The render states an effects pass sets, put back when it ends, so that
// the passes after it draw as they would without it.

#include "platform/rw/rw_render_state.h"

#include <cstdint>

class SavedRenderStates {
public:
    SavedRenderStates();
    ~SavedRenderStates();
    SavedRenderStates(const SavedRenderStates&) = delete;
    SavedRenderStates& operator=(const SavedRenderStates&) = delete;

private:
    static constexpr RwRenderState kStates[] = {
        rwRENDERSTATETEXTURERASTER, rwRENDERSTATEZTESTENABLE,  rwRENDERSTATEZWRITEENABLE,
        rwRENDERSTATETEXTUREFILTER, rwRENDERSTATESRCBLEND,     rwRENDERSTATEDESTBLEND,
        rwRENDERSTATEVERTEXALPHAENABLE, rwRENDERSTATEFOGENABLE, rwRENDERSTATECULLMODE,
    };
    static constexpr int kCount = static_cast<int>(sizeof kStates / sizeof kStates[0]);
    std::uintptr_t m_values[kCount];
};
