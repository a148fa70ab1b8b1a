/*
 * Reads one 32-bit word from a record and offers it raw or as a float.
 */
#include "god/god_value.h"

#include "core/host_log.h"

#include <cstring>

int GodValue::Read(GodStream& stream, const GodRecordHeader& header) {
    if (!stream.ReadU32(&value)) {
        value = 0;
        HostLog("god: value (%x,%x) has a body of %u bytes; it reads as 0\n", id.first, id.second, header.BodyLength());
    }
    return 1;
}

float GodValue::AsFloat() const {
    float f;
    // Copies the bits without converting them: 0x3F800000 becomes 1.0, not 1065353216.0.
    std::memcpy(&f, &value, sizeof f);
    return f;
}

GodValue* GodAsValue(GodAsset* record) {
    return record && record->GetType() == GodValue::kType ? static_cast<GodValue*>(record) : nullptr;
}
