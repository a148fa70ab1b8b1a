#pragma once
// The level-wide texture dictionary: texture dictionaries of the level data
// (the sky's, the database's) are merged into it so that each texture name
// exists once.

struct RwStream;
struct RwTexDictionary;

// Start hook: creates the level-wide dictionary.
void TexDictListInit();
void TexDictListRestart();
// Shutdown hook: every texture loses one reference, then the dictionary goes.
void TexDictListShutdown();

// Reads a dictionary chunk body (the stream stands after the type-22 header)
// and merges its textures: a name already present keeps the first texture.
// With addReference each new texture gets one more reference. Answers the
// level-wide dictionary, or none when the read fails.
RwTexDictionary* TexDictionaryStreamRead(RwStream* stream, bool addReference);
RwTexDictionary* LevelWideTexDictionary();
