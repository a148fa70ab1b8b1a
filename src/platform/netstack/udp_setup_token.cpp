/*
 * Makes and checks set-up tokens with SipHash-2-4 under one key for the whole process. Both paths
 * go through ProcessKey, whose static is filled on first use while other threads wait for it. A
 * failed draw of the key is kept as well and not tried again.
 */
#include "platform/netstack/udp_setup_token.h"

#include "platform/netstack/net_secret.h"
#include "platform/netstack/sip_hash.h"

namespace {

struct Key {
    std::uint8_t bytes[kSipHashKeyBytes] = {};
    bool ok = false;
};

const Key& ProcessKey() {
    static const Key key = [] {
        Key k;
        k.ok = FillNetSecret(k.bytes, sizeof k.bytes);
        return k;
    }();
    return key;
}

}  // namespace

bool HasUdpSetupTokenKey() { return ProcessKey().ok; }

std::uint64_t MakeUdpSetupToken(const sUdpAddress& from, std::uint64_t secret, std::uint32_t period) {
    const Key& key = ProcessKey();
    if (!key.ok) return 0;
    // Address 4, port 2, period 4 and secret 8 bytes make 18; with fixed widths, different inputs
    // cannot form the same message.
    std::uint8_t m[18];
    for (int i = 0; i < 4; ++i) m[i] = from.address[i];
    m[4] = static_cast<std::uint8_t>(from.port >> 8);
    m[5] = static_cast<std::uint8_t>(from.port);
    for (int i = 0; i < 4; ++i) m[6 + i] = static_cast<std::uint8_t>(period >> (24 - 8 * i));
    for (int i = 0; i < 8; ++i) m[10 + i] = static_cast<std::uint8_t>(secret >> (56 - 8 * i));
    std::uint64_t token = SipHash24(key.bytes, m, sizeof m);
    // 0 stands for no key, so a hash that happens to be 0 becomes 1.
    return token ? token : 1;
}

bool IsUdpSetupTokenValid(const sUdpAddress& from, std::uint64_t secret, std::uint64_t token, std::uint32_t period) {
    if (token == 0 || !HasUdpSetupTokenKey()) return false;
    // Compared whole, both periods always, so the time taken tells nothing.
    std::uint64_t now = MakeUdpSetupToken(from, secret, period) ^ token;
    // In period 0 the subtraction wraps to 4294967295, which is well defined for unsigned numbers.
    std::uint64_t before = MakeUdpSetupToken(from, secret, period - 1) ^ token;
    return (now == 0) | (before == 0);
}
