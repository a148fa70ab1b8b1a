#pragma once
// The 16-byte id of a level object, read as four unsigned 32-bit words and
// ordered word by word.

#include <cstdint>

struct InstanceId {
    std::uint32_t words[4] = {0, 0, 0, 0};

    friend bool operator==(const InstanceId&, const InstanceId&) = default;
    friend bool operator<(const InstanceId& a, const InstanceId& b) {
        for (int i = 0; i < 4; ++i)
            if (a.words[i] != b.words[i]) return a.words[i] < b.words[i];
        return false;
    }
};
