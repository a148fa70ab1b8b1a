#pragma once
// The level's sections: four streamed section slots and the level slot, the
// level memory block their worlds and dictionaries are read into, the sky,
// and the placement of moving models in the section world that contains them.

#include <cstdint>

struct RpWorld;
struct RpAtomic;
struct RpClump;
struct RpLight;
struct RwTexDictionary;
struct RwStream;

// Host engine objects are larger than the console's: every block sized in
// console bytes by level data is allocated this many times larger, while each
// decision taken on those sizes (split points, what fits) uses console bytes.
constexpr std::uint32_t kLevelMemoryHostScale = 4;
constexpr std::uint32_t kDefaultSectionAreaSize = 0x800000;
constexpr int kSectionSlots = 4;
constexpr std::int16_t kLevelSlotId = 0x7FFF;
constexpr int kLevelSlotIndex = 0x7FFF;
constexpr std::uint16_t kSectionFilterAll = 0xFFFF;

enum SectionWorldKind : int { eWorldOpaque = 0, eWorldAlpha = 1, eWorldCollision = 2, eWorldExtra = 4 };

struct SectionBlock {
    std::uint8_t* base = nullptr;  // host memory
    std::uint32_t used = 0;        // host bytes
    std::uint32_t size = 0;        // host bytes
    std::uint32_t consoleSize = 0;
};

struct SectionSlot {
    std::int32_t loaded = 0;
    std::int32_t loading = 0;
    std::int16_t sectionId = -1;
    std::int16_t slotIndex = -1;
    SectionBlock block;
    std::int32_t highWater = 0;
    RpWorld* opaque = nullptr;
    RpWorld* alpha = nullptr;
    RpWorld* collision = nullptr;
    RpWorld* extra = nullptr;
    RwTexDictionary* texDictionary = nullptr;
    std::uint32_t worldFlags[4] = {};
    // Set when the slot was chosen for a section that is on its way.
    std::int32_t loadPending = 0;
};

// What the level's section level object gives (per-section sizes in console
// bytes, or a size setting in megabytes) and its wanted list.
struct LevelSectionSettings {
    std::uint32_t sectionSizes[4] = {};
    std::uint32_t sizeSettingMb = 0;
    bool HasPerSectionSizes() const { return sectionSizes[0] | sectionSizes[1] | sectionSizes[2] | sectionSizes[3]; }
};
struct WantedSections {
    bool present = false;     // the level has a wanted list
    bool perSlotMode = false;  // the level's section flag
    std::int32_t sections[4] = {};
    std::int32_t targetSlots[4] = {};  // 1 to 4 in per-slot mode
    bool overrideSet = false;
    std::int32_t overrideSections[4] = {};
};
LevelSectionSettings& GetSectionSettings();
WantedSections& GetWantedSections();
// The four wanted numbers as UpdateWantedSections uses them (the override first).
void WantedSectionNumbers(std::int32_t out[4]);
void SetWantedSectionsOverride(const std::int32_t ids[4]);

// Hooks.
void SectionsInit();
void SectionsRestart();
void SectionsShutdown();
void SectionsUpdate();

SectionSlot& GetSectionSlot(int index);
SectionSlot& GetLevelSlot();
// Set after a section slot first holds a section (the word after the slots).
extern std::int32_t SectionsReady;
// The local player's index: 0 from the sections' start hook to their
// shutdown hook, else -1 (the index into the world's player table).
extern std::int32_t LocalPlayerIndex;
extern std::uint16_t SectionFilter;

SectionSlot* SectionSlotForId(int id);
int SectionSlotIndexOfId(int id);
bool IsSectionLoaded(int id);
RwTexDictionary* SectionTexDictionary(int id);
int SectionSetWorld(RpWorld* world, int kind, int id);
int SectionSetTexDictionary(RwTexDictionary* dict, int id);
void SectionRelease(SectionSlot& slot, bool quick);
void SectionReleaseByIndex(int index, bool quick);
void ReleaseAllSections();

// Record readers: the stream stands at the record's payload.
int SectionReadWorld(RwStream* stream, int sectionId, int kind);
int SectionReadTexDictionary(RwStream* stream, int sectionId);
bool ReadLevelTexDictionary(RwStream* stream);
bool ReadSkyWorld(RwStream* stream, int which);  // 0 sky, 1 alpha, 2 extra
bool ReadSkyTexDictionary(RwStream* stream);

// Level memory.
bool SetupLevelMemory();
void SplitSectionMemory();
// The four slot blocks of a section area (console sizes decide; host blocks
// are the scale times larger), after a level dictionary of dictConsole bytes.
void SplitSectionBlocks(std::uint8_t* areaBase, std::uint32_t areaConsole, std::uint32_t dictConsole,
                        SectionBlock out[4]);
void ReleaseLevelMemory();
bool LevelMemoryReady();
// The level memory block's host start and size; false before its set-up.
bool LevelMemoryBlock(std::uint8_t** base, std::uint64_t* size);
// The section slots' memory, from the first slot's block to the level
// block's end (past the bank areas and the level dictionary): what the
// sections' release frees while the banks and the level's textures stay.
bool LevelSectionSlotMemory(std::uint8_t** base, std::uint64_t* size);
// The bytes of the level memory block that the heap refused at the last
// set-up; 0 when it was given.
std::uint64_t LevelMemoryRefusedBytes();
// Console sizes of the section area and of the level dictionary inside it.
std::uint32_t SectionAreaConsoleSize();
std::uint32_t LevelDictionaryConsoleSize();

// Moving models: into the world of the loaded section that contains them,
// else the level slot's; the world they are in afterwards.
RpWorld* SectionsPlaceClump(RpClump* clump);
RpWorld* SectionsPlaceAtomic(RpAtomic* atomic);
RpWorld* SectionsPlaceLight(RpLight* light);
RpWorld* SectionsRemoveClump(RpClump* clump);
RpWorld* SectionsRemoveAtomic(RpAtomic* atomic);
void SectionsUpdateWorld(RpWorld* world);

// Every entry of a UV animation dictionary chunk (0x2B) joins the level's.
bool MergeUvAnimDictionary(RwStream* stream);
struct RtDict* LevelUvAnimDictionary();
// The level's bounding box and its ambient and directional light (the at
// vector of its frame with w 1, and its colour); the third entry stays zero.
struct LevelLightInfo {
    float boxMin[4] = {};
    float boxMax[4] = {};
    struct Entry {
        float at[4] = {};
        float colour[4] = {};
    } lights[3];
};
const LevelLightInfo& GetLevelLightInfo();
// One of the four directional lights made for the renderer at start.
RpLight* RendererLight(int index);
RwTexDictionary* GetLevelTexDictionary();
void SetLevelTexDictionary(RwTexDictionary* dict);
RpWorld* GetSkyWorld(int which);
RpWorld* GetDefaultWorld();
const char* LevelMapName();
void SetLevelMapName(char* name);  // takes an RwMalloc block
