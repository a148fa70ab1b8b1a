#pragma once
// Request callbacks that copy a delivered value or text into the
// requester's own field (user2) and answer 0, so the record is discarded
// unless someone else keeps it. Records of another type copy nothing.

#include "god/god_asset.h"

// user2: a 32-bit word.
int GodValueCopy(GodAsset* record, void* user1, void* user2);
// user2: a 16-bit field (the low 16 bits).
int GodValueCopy16(GodAsset* record, void* user1, void* user2);
// user2: an 8-bit field (the low 8 bits).
int GodValueCopy8(GodAsset* record, void* user1, void* user2);
// user2: a database string (256 bytes); the text is cut to fit.
int GodStringCopy(GodAsset* record, void* user1, void* user2);
// user2: a char* slot; receives a heap copy (MemFree), none for an empty
// text. A slot that already holds a text keeps it.
int GodStringDup(GodAsset* record, void* user1, void* user2);
// As GodStringDup, keeping the first 31 characters of a longer text.
int GodStringDup31(GodAsset* record, void* user1, void* user2);
// user2: a 32-bit word; upper-cases the text in place and stores its name hash.
int GodStringHash(GodAsset* record, void* user1, void* user2);
