#pragma once
// The display names and short codes of the game types (bit values 1 to 32);
// any other value, combined bits too, has an empty text.

const char* GetGameTypeName(int bit);
const char* GetGameTypeCode(int bit);
