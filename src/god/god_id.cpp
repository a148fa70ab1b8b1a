#include "god/god_id.h"

#include "core/name_hash.h"

namespace {

constexpr int kQuotedSize = 1024;

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

void GodNameToId(const char* key, GodID* out) {
    if (!out) return;
    // Every '+'-separated part is wrapped in double quotes, the text is
    // upper-cased, then the characters at even and at odd positions are
    // hashed apart.
    char quoted[kQuotedSize];
    int n = 0;
    auto put = [&](char c) {
        if (n < kQuotedSize - 1) quoted[n++] = c;
    };
    put('"');
    for (const char* p = key ? key : ""; *p; ++p) {
        if (*p == '+') {
            put('"');
            put('+');
            put('"');
        } else {
            put(Upper(*p));
        }
    }
    put('"');
    quoted[n] = '\0';

    char even[kQuotedSize];
    char odd[kQuotedSize];
    int e = 0;
    int o = 0;
    for (int i = 0; i < n; ++i) {
        if (i % 2 == 0) {
            even[e++] = quoted[i];
        } else {
            odd[o++] = quoted[i];
        }
    }
    even[e] = '\0';
    odd[o] = '\0';
    out->first = Fnv1Hash32(even, kFnv1Basis32);
    out->second = Fnv1Hash32(odd, kFnv1Basis32);
}

GodID GodNameToId(const char* key) {
    GodID id;
    GodNameToId(key, &id);
    return id;
}
