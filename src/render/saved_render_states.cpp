/*
 * Reads each state in kStates at construction and writes the same values back at destruction.
 */
#include "render/saved_render_states.h"

SavedRenderStates::SavedRenderStates() {
    for (int i = 0; i < kCount; ++i) m_values[i] = RwRenderStateValue(kStates[i]);
}

SavedRenderStates::~SavedRenderStates() {
    for (int i = 0; i < kCount; ++i) RwRenderStateSet(kStates[i], reinterpret_cast<void*>(m_values[i]));
}
