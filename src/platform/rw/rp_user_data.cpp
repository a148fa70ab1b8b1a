/*
 * Attaches named arrays of integers, reals or strings to geometries through plugin data.
 * RpUserDataPluginAttach must run first: it registers the per-geometry table and the stream
 * reader, and until then the geometry functions report no arrays and refuse to add any. The reader
 * adds arrays through the same public function as other callers, then fills their elements. The
 * geometry owns the table, names, element blocks and strings, and the destructor callback releases
 * them all.
 */
#include "platform/rw/rp_user_data.h"

#include <cstring>
#include <new>

#include "platform/rw/rp_geometry.h"
#include "platform/rw/rw_debug.h"
#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_stream.h"

namespace {

// The part of each geometry that belongs to this plugin: a table of exactly count entries, null
// while there are none.
struct GeometryData {
    RwInt32 count;
    RpUserDataArray* arrays;
};

RwInt32 g_offset = -1;

constexpr RwUInt32 kMaxArrays = 256;
constexpr RwUInt32 kMaxText = 1024;

// The stored offset counts only while the geometry registry still reports the same one for this
// plugin; otherwise attaching registers again.
bool Attached() {
    return g_offset >= 0 && RpGeometryGetPluginOffset(rpUSERDATAPLUGINID) == g_offset;
}

// Call only when Attached() holds, as the offset is otherwise meaningless. The const is cast away
// so that readers and writers can share this lookup.
GeometryData* Data(const RpGeometry* geometry) {
    return RwPluginData<GeometryData>(const_cast<RpGeometry*>(geometry), g_offset);
}

// The length excludes the terminator, and the source needs none of its own. Null means that the
// allocation failed; an empty text still gives a valid string.
char* CopyText(const char* text, std::size_t length) {
    auto* copy = static_cast<char*>(RwMalloc(length + 1, rwMEMHINTDUR_EVENT));
    if (copy != nullptr) {
        std::memcpy(copy, text, length);
        copy[length] = '\0';
    }
    return copy;
}

// String elements are separate allocations and must go before the block that points to them. Slots
// not yet filled are null. Clearing the entry afterwards leaves no stale pointers behind.
void FreeArray(RpUserDataArray& array) {
    if (array.format == rpSTRINGUSERDATA && array.data != nullptr) {
        auto** strings = static_cast<char**>(array.data);
        for (RwInt32 i = 0; i < array.numElements; ++i) {
            RwFree(strings[i]);
        }
    }
    RwFree(array.data);
    RwFree(array.name);
    array = RpUserDataArray{};
}

void* Construct(void* object, RwInt32 offset, RwInt32) {
    *RwPluginData<GeometryData>(object, offset) = GeometryData{0, nullptr};
    return object;
}

void* Destruct(void* object, RwInt32 offset, RwInt32) {
    GeometryData* data = RwPluginData<GeometryData>(object, offset);
    for (RwInt32 i = 0; i < data->count; ++i) {
        FreeArray(data->arrays[i]);
    }
    RwFree(data->arrays);
    *data = GeometryData{0, nullptr};
    return object;
}

// Reads a length-prefixed text of at most kMaxText bytes within budget.
char* ReadText(RwStream* stream, RwInt32& budget) {
    // The budget is the number of payload bytes left, lowered by each read: a text of 3 bytes
    // takes it from 20 to 13, 4 for the length and 3 for the characters.
    RwUInt32 length = 0;
    if (budget < 4 || RwStreamReadUInt32(stream, &length, 4) == nullptr) {
        return nullptr;
    }
    budget -= 4;
    // The limit is tested first, which keeps the text within the buffer and makes the cast to a
    // signed value harmless.
    if (length > kMaxText || static_cast<RwInt32>(length) > budget) {
        RwLogError("user data: text of %u bytes does not fit", length);
        return nullptr;
    }
    char buffer[kMaxText];
    if (length != 0 && RwStreamRead(stream, buffer, length) != length) {
        return nullptr;
    }
    budget -= static_cast<RwInt32>(length);
    // Text stops at its first NUL, if any.
    return CopyText(buffer, strnlen(buffer, length));
}

RwStream* Read(RwStream* stream, RwInt32 length, void* object, RwInt32, RwInt32) {
    // A failure part way returns null but leaves the arrays added so far on the geometry, where
    // the destructor callback frees them, including string arrays filled only in part.
    auto* geometry = static_cast<RpGeometry*>(object);
    RwInt32 budget = length;
    RwUInt32 count = 0;
    if (budget < 4 || RwStreamReadUInt32(stream, &count, 4) == nullptr) {
        return nullptr;
    }
    budget -= 4;
    // Each array takes at least 12 bytes: a name length, a format and an element count, 4 bytes
    // each.
    if (count > kMaxArrays || static_cast<RwInt64>(count) * 12 > budget) {
        RwLogError("user data: %u arrays do not fit", count);
        return nullptr;
    }
    for (RwUInt32 a = 0; a < count; ++a) {
        char* name = ReadText(stream, budget);
        RwUInt32 fields[2];
        if (name == nullptr || budget < 8 || RwStreamReadUInt32(stream, fields, 8) == nullptr) {
            RwFree(name);
            return nullptr;
        }
        budget -= 8;
        const RwUInt32 format = fields[0];
        const RwUInt32 elements = fields[1];
        // Each element takes at least 4 bytes, as a number or as a text length. The product is
        // formed in 64 bits because 0x40000000 elements times 4 would wrap to 0 in 32 bits and
        // pass the test.
        if (format < rpINTUSERDATA || format > rpSTRINGUSERDATA || static_cast<RwInt64>(elements) * 4 > budget) {
            RwLogError("user data: array %u of format %u with %u elements does not fit", a, format, elements);
            RwFree(name);
            return nullptr;
        }
        const RwInt32 index =
            RpGeometryAddUserDataArray(geometry, name, static_cast<RpUserDataFormat>(format), static_cast<RwInt32>(elements));
        // The add function made its own copy of the name.
        RwFree(name);
        if (index < 0) {
            return nullptr;
        }
        // The pointer is fetched after adding, since adding an array moves the table.
        RpUserDataArray* array = RpGeometryGetUserDataArray(geometry, index);
        if (format == rpSTRINGUSERDATA) {
            auto** strings = static_cast<char**>(array->data);
            for (RwUInt32 i = 0; i < elements; ++i) {
                strings[i] = ReadText(stream, budget);
                if (strings[i] == nullptr) {
                    return nullptr;
                }
            }
        } else if (elements != 0) {
            if (RwStreamRead(stream, array->data, 4 * elements) != 4 * elements) {
                return nullptr;
            }
            budget -= static_cast<RwInt32>(4 * elements);
        }
    }
    return stream;
}

}  // namespace

bool RpUserDataPluginAttach() {
    // Attaching again is harmless: a plugin that is already in place is not registered twice.
    if (Attached()) {
        return true;
    }
    g_offset = RpGeometryRegisterPlugin(sizeof(GeometryData), rpUSERDATAPLUGINID, Construct, Destruct, nullptr);
    return g_offset >= 0 && RpGeometryRegisterPluginStream(rpUSERDATAPLUGINID, Read, nullptr, nullptr) >= 0;
}

RwInt32 RpGeometryGetUserDataArrayCount(const RpGeometry* geometry) {
    return Attached() && geometry != nullptr ? Data(geometry)->count : 0;
}

// The pointer leads into the geometry's table and is valid only until the next array is added,
// which replaces that table.
RpUserDataArray* RpGeometryGetUserDataArray(const RpGeometry* geometry, RwInt32 index) {
    if (!Attached() || geometry == nullptr || index < 0 || index >= Data(geometry)->count) {
        return nullptr;
    }
    return &Data(geometry)->arrays[index];
}

RwInt32 RpGeometryAddUserDataArray(RpGeometry* geometry, const char* name, RpUserDataFormat format,
                                   RwInt32 numElements) {
    if (!Attached() || numElements < 0 || format < rpINTUSERDATA || format > rpSTRINGUSERDATA) {
        return -1;
    }
    GeometryData* data = Data(geometry);
    if (static_cast<RwUInt32>(data->count) >= kMaxArrays) {
        return -1;
    }
    RpUserDataArray array{};
    array.name = CopyText(name != nullptr ? name : "", name != nullptr ? std::strlen(name) : 0);
    array.format = format;
    array.numElements = numElements;
    const std::size_t element = format == rpSTRINGUSERDATA ? sizeof(char*) : 4;
    // One element is allocated even for an empty array, so null data here can only mean failure.
    // Zeroed memory makes new numbers 0 and new strings null.
    array.data = RwCalloc(numElements > 0 ? static_cast<std::size_t>(numElements) : 1, element, rwMEMHINTDUR_EVENT);
    auto* grown = static_cast<RpUserDataArray*>(
        RwMalloc(sizeof(RpUserDataArray) * static_cast<std::size_t>(data->count + 1), rwMEMHINTDUR_EVENT));
    // All memory is obtained before the geometry is touched, so a failure leaves its arrays as
    // they were.
    if (array.name == nullptr || array.data == nullptr || grown == nullptr) {
        FreeArray(array);
        RwFree(grown);
        return -1;
    }
    if (data->count > 0) {
        // The entries are copied as they are, so names and data pass to the new table; only the
        // old table itself is freed, not what it points to.
        std::memcpy(grown, data->arrays, sizeof(RpUserDataArray) * static_cast<std::size_t>(data->count));
    }
    RwFree(data->arrays);
    grown[data->count] = array;
    data->arrays = grown;
    return data->count++;
}

const char* RpUserDataArrayGetName(const RpUserDataArray* array) {
    return array->name;
}

// Null also comes back for a valid index whose string was not set yet. The text stays owned by the
// array and is freed when that slot is set again.
const char* RpUserDataArrayGetString(const RpUserDataArray* array, RwInt32 index) {
    if (array == nullptr || array->format != rpSTRINGUSERDATA || index < 0 || index >= array->numElements) {
        return nullptr;
    }
    return static_cast<char**>(array->data)[index];
}

// A 0 may be a stored value as well as a refusal; check format and numElements where the
// difference matters.
RwInt32 RpUserDataArrayGetInt(const RpUserDataArray* array, RwInt32 index) {
    if (array == nullptr || array->format != rpINTUSERDATA || index < 0 || index >= array->numElements) {
        return 0;
    }
    return static_cast<RwInt32*>(array->data)[index];
}

RwReal RpUserDataArrayGetReal(const RpUserDataArray* array, RwInt32 index) {
    if (array == nullptr || array->format != rpREALUSERDATA || index < 0 || index >= array->numElements) {
        return 0.0f;
    }
    return static_cast<RwReal*>(array->data)[index];
}

bool RpUserDataArraySetString(RpUserDataArray* array, RwInt32 index, const char* text) {
    if (array == nullptr || array->format != rpSTRINGUSERDATA || index < 0 || index >= array->numElements) {
        return false;
    }
    // The copy is made before the old string is freed, so text may be the slot's own string, and a
    // failed allocation keeps the old value. Null is stored as an empty string.
    char* copy = CopyText(text != nullptr ? text : "", text != nullptr ? std::strlen(text) : 0);
    if (copy == nullptr) {
        return false;
    }
    char*& slot = static_cast<char**>(array->data)[index];
    RwFree(slot);
    slot = copy;
    return true;
}

bool RpUserDataArraySetInt(RpUserDataArray* array, RwInt32 index, RwInt32 value) {
    if (array == nullptr || array->format != rpINTUSERDATA || index < 0 || index >= array->numElements) {
        return false;
    }
    static_cast<RwInt32*>(array->data)[index] = value;
    return true;
}

bool RpUserDataArraySetReal(RpUserDataArray* array, RwInt32 index, RwReal value) {
    if (array == nullptr || array->format != rpREALUSERDATA || index < 0 || index >= array->numElements) {
        return false;
    }
    static_cast<RwReal*>(array->data)[index] = value;
    return true;
}
