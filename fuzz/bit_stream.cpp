// A received game message: every read of the bit stream over bytes from a
// peer stays inside them, and ranged reads stay in their range.

#include "core/bit_stream.h"
#include "input_balance.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const InputBalance balance;
    // The first byte chooses the reads, the rest is the message.
    const std::uint8_t plan = data[0];
    std::vector<std::uint8_t> message(data + 1, data + size);
    cBitStream in(message.data(), static_cast<std::uint32_t>(message.size()));
    std::uint8_t bytes[64];
    for (int step = 0; step < 64 && !in.Overflowed(); ++step) {
        switch ((plan + step * 7) % 9) {
            case 0: in.ReadBits(static_cast<std::uint32_t>(step % 33)); break;
            case 1: in.ReadBool(); break;
            case 2: in.ReadFloat(); break;
            case 3: in.ReadQuantised(static_cast<std::uint32_t>(step % 24) + 1, -100.0f, 100.0f); break;
            case 4: in.ReadSigned(static_cast<std::uint32_t>(step % 31) + 1); break;
            case 5: {
                const std::int32_t low = -(step * 13), high = step * 29 + 1;
                const std::int32_t v = in.ReadRanged(low, high);
                if (v < low || v > high) std::abort();
                break;
            }
            case 6: in.ReadVarUInt(); break;
            case 7: in.ReadVarInt(); break;
            default: in.ReadBytes(bytes, static_cast<std::uint32_t>(step * 8 % (sizeof bytes * 8 + 1))); break;
        }
    }
    return 0;
}
