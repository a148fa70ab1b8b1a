/*
 * Keeps a table of host blocks, one per window, and turns a chain's address into a host pointer:
 * the bits from 28 up pick the window, the rest are the offset in it.
 */
#include "platform/gs/dma_space.h"

std::uint32_t DmaSpace::Map(int window, const void* base, std::size_t bytes) {
    if (window < 0 || window >= kWindows) return 0;
    m_windows[window].base = static_cast<const std::uint8_t*>(base);
    m_windows[window].bytes = base != nullptr ? (bytes < kWindowBytes ? bytes : kWindowBytes) : 0;
    return WindowBase(window);
}

void DmaSpace::Unmap(int window) {
    if (window >= 0 && window < kWindows) m_windows[window] = Window{};
}

void DmaSpace::UnmapAll() {
    for (Window& w : m_windows) w = Window{};
}

const std::uint8_t* DmaSpace::Resolve(std::uint32_t addr, std::uint32_t qwc) const {
    if ((addr & 15u) != 0) return nullptr;
    const std::uint32_t window = addr >> kWindowShift;
    if (window >= static_cast<std::uint32_t>(kWindows)) return nullptr;
    const Window& w = m_windows[window];
    if (w.base == nullptr) return nullptr;
    const std::size_t offset = addr & (kWindowBytes - 1);
    const std::size_t length = static_cast<std::size_t>(qwc) * 16;
    // Comparing with what is left avoids a sum that could wrap. With 64 bytes mapped and offset
    // 48, one quadword fits (16 of 16) and two do not.
    if (offset > w.bytes || length > w.bytes - offset) return nullptr;
    return w.base + offset;
}
