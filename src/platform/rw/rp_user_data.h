#pragma once
// User data on geometries: named arrays of integers, reals or strings that
// model files carry (a render part's name is the first string of its
// geometry's first string array).

#include "platform/rw/rw_types.h"

struct RpGeometry;

constexpr RwUInt32 rpUSERDATAPLUGINID = 0x11F;

enum RpUserDataFormat : RwInt32 {
    rpNAUSERDATAFORMAT = 0,
    rpINTUSERDATA = 1,
    rpREALUSERDATA = 2,
    rpSTRINGUSERDATA = 3,
};

struct RpUserDataArray {
    char* name;
    RpUserDataFormat format;
    RwInt32 numElements;
    void* data;  // RwInt32, RwReal or char* elements
};

bool RpUserDataPluginAttach();

RwInt32 RpGeometryGetUserDataArrayCount(const RpGeometry* geometry);
RpUserDataArray* RpGeometryGetUserDataArray(const RpGeometry* geometry, RwInt32 index);
// Adds an array of empty elements; returns its index or -1.
RwInt32 RpGeometryAddUserDataArray(RpGeometry* geometry, const char* name, RpUserDataFormat format,
                                   RwInt32 numElements);

const char* RpUserDataArrayGetName(const RpUserDataArray* array);
// Null / 0 when the index is out of range or the format differs.
const char* RpUserDataArrayGetString(const RpUserDataArray* array, RwInt32 index);
RwInt32 RpUserDataArrayGetInt(const RpUserDataArray* array, RwInt32 index);
RwReal RpUserDataArrayGetReal(const RpUserDataArray* array, RwInt32 index);
bool RpUserDataArraySetString(RpUserDataArray* array, RwInt32 index, const char* text);
bool RpUserDataArraySetInt(RpUserDataArray* array, RwInt32 index, RwInt32 value);
bool RpUserDataArraySetReal(RpUserDataArray* array, RwInt32 index, RwReal value);
