/*
 * Keeps a heap-allocated text and font name behind plain functions, which answer a null object
 * with null or false.
 */
#include "platform/rw/rt2d_object_string.h"

#include <string>

struct Rt2dObject {
    std::string text;
    std::string font;
};

Rt2dObject* Rt2dObjectStringCreate(const char* text, const char* font) {
    if (!text) return nullptr;
    // A null font becomes an empty name, since std::string cannot be built from a null pointer.
    return new Rt2dObject{text, font ? font : ""};
}

bool Rt2dObjectDestroy(Rt2dObject* object) {
    if (!object) return false;
    delete object;
    return true;
}

const char* Rt2dObjectStringGetString(const Rt2dObject* object) { return object ? object->text.c_str() : nullptr; }

Rt2dObject* Rt2dObjectStringSetString(Rt2dObject* object, const char* text) {
    if (!object || !text) return nullptr;
    object->text = text;
    return object;
}

const char* Rt2dObjectStringGetFont(const Rt2dObject* object) { return object ? object->font.c_str() : nullptr; }
