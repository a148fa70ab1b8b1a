// Datagrams reaching the matchmaking service from four addresses.
// Records {source, length, that many bytes}: the source byte's bits 0-1
// pick the address; bit 2 appends the proof tag of the right key, so a
// well-formed signed request gets past the proof to the list, the filter,
// the registration and the negotiation pairing; bit 3 puts in a
// well-formed request the token the service wants from that address (as
// a console that heard its answer would), so it gets past the token too.

#include "input_balance.h"
#include "mmservice/mm_service.h"
#include "platform/kernel/clock_source.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const InputBalance balance;
    ClockSourceSetMode(ClockMode::Virtual);
    cMmService service;
    sMmServiceOptions options;
    options.local.address[0] = 127;
    options.local.address[3] = 1;
    MmCopyText(options.identity.gameName, sizeof options.identity.gameName, "fuzzgame");
    MmCopyText(options.identity.secretKey, sizeof options.identity.secretKey, "fuzzkey");
    options.identity.valid = true;
    if (!service.open(options)) return 0;
    const sMmProofKey key = MmMakeProofKey("fuzzgame", "fuzzkey");
    sUdpAddress from[4];
    for (int i = 0; i < 4; ++i) {
        from[i].address[0] = 127;
        from[i].address[3] = 1;
        from[i].port = static_cast<std::uint16_t>(9 + i);
    }
    std::size_t next = 0;
    std::uint8_t record[kMmMaxDatagram];
    std::uint8_t written[kMmMaxDatagram];
    while (next + 2 <= size) {
        const std::uint8_t flags = data[next];
        std::size_t length = std::min<std::size_t>(data[next + 1], size - next - 2);
        std::memcpy(record, data + next + 2, length);
        next += 2 + length;
        if (flags & 4) {
            std::uint64_t tag = MmProofTag(key, record, static_cast<std::uint32_t>(length));
            for (int i = 0; i < 8; ++i) record[length + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(tag >> (56 - 8 * i));
            length += 8;
        }
        sMmMessage m;
        if ((flags & 8) && MmRead(record, static_cast<std::uint32_t>(length), m)) {
            m.token = cMmService::tokenFor(from[flags & 3], m);
            if (std::uint32_t n = MmWrite(m, &key, written, sizeof written)) {
                std::memcpy(record, written, n);
                length = n;
            }
        }
        service.receive(from[flags & 3], record, static_cast<std::uint32_t>(length));
        ClockSourceAdvance(kBusClockHz);
        service.pump();
    }
    service.close();
    return 0;
}
