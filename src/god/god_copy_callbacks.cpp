/*
 * Copies a delivered value or text out of a record before it is discarded. Each callback checks
 * the record's type and the target first and answers 0 in every case, so a failed copy shows just
 * as an unchanged target.
 */
#include "god/god_copy_callbacks.h"

#include "core/heap_layer.h"
#include "core/name_hash.h"
#include "god/god_string.h"
#include "god/god_string_pool.h"
#include "god/god_value.h"

#include <cstdint>
#include <cstring>

namespace {

int Dup(GodAsset* record, void* user2, std::size_t maxLength) {
    GodString* s = GodAsString(record);
    auto** slot = static_cast<char**>(user2);
    // The slot has to be null beforehand: any other content counts as a text already present and
    // is neither replaced nor freed.
    if (!s || !slot || !s->text || *slot) return 0;
    std::size_t length = std::strlen(s->text);
    if (length == 0) return 0;
    if (length > maxLength) length = maxLength;
    auto* copy = static_cast<char*>(MemAlloc(length + 1));
    // The slot stays null after a failed allocation, so a later delivery can still fill it.
    if (!copy) return 0;
    std::memcpy(copy, s->text, length);
    copy[length] = '\0';
    *slot = copy;
    return 0;
}

}  // namespace

int GodValueCopy(GodAsset* record, void*, void* user2) {
    if (GodValue* v = GodAsValue(record); v && user2) std::memcpy(user2, &v->value, sizeof v->value);
    return 0;
}

int GodValueCopy16(GodAsset* record, void*, void* user2) {
    // The upper bits are dropped: 0x12345 is stored as 0x2345.
    if (GodValue* v = GodAsValue(record); v && user2) *static_cast<std::uint16_t*>(user2) = static_cast<std::uint16_t>(v->value);
    return 0;
}

int GodValueCopy8(GodAsset* record, void*, void* user2) {
    if (GodValue* v = GodAsValue(record); v && user2) *static_cast<std::uint8_t*>(user2) = static_cast<std::uint8_t>(v->value);
    return 0;
}

int GodStringCopy(GodAsset* record, void*, void* user2) {
    GodString* s = GodAsString(record);
    auto* out = static_cast<char*>(user2);
    if (!s || !s->text || !out) return 0;
    std::size_t length = std::strlen(s->text);
    // One byte is kept for the terminator, so a text of 300 characters is cut to 255.
    if (length > kGodAssetStringSize - 1) length = kGodAssetStringSize - 1;
    std::memcpy(out, s->text, length);
    out[length] = '\0';
    return 0;
}

int GodStringDup(GodAsset* record, void*, void* user2) { return Dup(record, user2, SIZE_MAX); }

int GodStringDup31(GodAsset* record, void*, void* user2) { return Dup(record, user2, 31); }

int GodStringHash(GodAsset* record, void*, void* user2) {
    GodString* s = GodAsString(record);
    if (!s || !s->text || !user2) return 0;
    for (char* p = s->text; *p; ++p) {
        // This changes the record's own text, so callbacks that run later on the same record see
        // capitals. Characters outside a to z stay as they are.
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    }
    *static_cast<std::uint32_t*>(user2) = Fnv1Hash32(s->text, kFnv1Basis32);
    return 0;
}
