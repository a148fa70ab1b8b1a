/*
 * Looks up a game type's display name or short code in one table by exact bit value. Zero or
 * combined bits, such as 3 for 1 and 2, match no row and give an empty string, never null.
 */
#include "multiplayer/game_type_names.h"

namespace {

struct sGameTypeText {
    int bit;
    const char* name;
    const char* code;
};

constexpr sGameTypeText kGameTypes[] = {
    {1, "Deathmatch", "DM"},          {2, "Team Deathmatch", "TDM"}, {4, "Capture The Flag", "CTF"},
    {8, "Search And Destroy", "SD"},  {16, "Supremacy", "SUP"},      {32, "Any", "ANY"},
};

const sGameTypeText* Find(int bit) {
    for (const sGameTypeText& t : kGameTypes)
        if (t.bit == bit) return &t;
    return nullptr;
}

}  // namespace

const char* GetGameTypeName(int bit) {
    const sGameTypeText* t = Find(bit);
    return t ? t->name : "";
}

const char* GetGameTypeCode(int bit) {
    const sGameTypeText* t = Find(bit);
    return t ? t->code : "";
}
