#pragma once
// Stand-in for the 2D toolkit's string objects: a text and the name of the
// font it is drawn in, as a 2D scene holds them. What a scene draws is not
// kept; callers read and relabel the texts.

#include "platform/rw/rw_types.h"

struct Rt2dObject;

// A string object showing text (copied) in the named font; none without a text.
Rt2dObject* Rt2dObjectStringCreate(const char* text, const char* font);
bool Rt2dObjectDestroy(Rt2dObject* object);
// The text shown, none for no object.
const char* Rt2dObjectStringGetString(const Rt2dObject* object);
// Shows a copy of text instead; none when either is missing.
Rt2dObject* Rt2dObjectStringSetString(Rt2dObject* object, const char* text);
const char* Rt2dObjectStringGetFont(const Rt2dObject* object);
