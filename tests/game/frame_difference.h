#pragma once
// Where something shows in a frame of the running game: the frame drawn
// again by the frame renderer with it and without it, and the box of the
// pixels that differ.

#include <functional>
#include <ostream>

struct PixelBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
    int pixels = 0;

    bool Empty() const { return pixels == 0; }
    bool Overlaps(const PixelBox& o) const {
        return !Empty() && !o.Empty() && left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
    }
};

inline std::ostream& operator<<(std::ostream& out, const PixelBox& b) {
    return out << "(" << b.left << "," << b.top << ")-(" << b.right << "," << b.bottom << "), " << b.pixels
               << " pixels";
}

// The current state drawn twice: as it stands, then after `hide`; `show`
// puts back what `hide` took away.
PixelBox FrameDifference(const std::function<void()>& hide, const std::function<void()>& show);
