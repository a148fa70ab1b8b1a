#pragma once
// The addresses a DMA chain may name. Host pointers do not fit a tag's
// 31-bit address field, so a chain names 32-bit addresses inside a few
// mapped windows: window i starts at i << 28 and covers the host block mapped
// there. Every transfer is checked against its window before it is read.

#include <cstddef>
#include <cstdint>

class DmaSpace {
public:
    static constexpr int kWindows = 4;
    static constexpr std::uint32_t kWindowShift = 28;
    static constexpr std::size_t kWindowBytes = std::size_t{1} << kWindowShift;

    // Maps a host block into window i; returns the window's first address.
    // A block larger than a window is cut to the window.
    std::uint32_t Map(int window, const void* base, std::size_t bytes);
    void Unmap(int window);
    void UnmapAll();
    static std::uint32_t WindowBase(int window) { return static_cast<std::uint32_t>(window) << kWindowShift; }

    // The host bytes of qwc quadwords at addr, or null when addr is not
    // quadword-aligned or the run leaves its window.
    const std::uint8_t* Resolve(std::uint32_t addr, std::uint32_t qwc) const;

private:
    struct Window {
        const std::uint8_t* base = nullptr;
        std::size_t bytes = 0;
    };
    Window m_windows[kWindows];
};
