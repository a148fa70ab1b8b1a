#pragma once
// Clone scenery and the visibility table. A level carries one clump of
// clone models (record 15), each atomic naming its clone id in a "CloneID"
// user-data array, and a visibility table (record 7) that lists per streamed
// section which clones to draw and where. The table is kept whole as read
// and reached by offsets; every offset, count and length in it is checked
// against the record. Clones are drawn through mesh batches.

#include <cstdint>

struct RpAtomic;
struct RpClump;
struct RwStream;

constexpr int kCloneSlots = 500;  // clone ids 1 to 499
constexpr std::uint32_t kVisibilityLongFormFirst = 65537;

// Start list: no table, no clones, no clump, clones enabled; the batch
// pipelines are made. Restart list: nothing. Shutdown list: the table and
// the clump are freed, the batch pipelines destroyed. Frame tick: nothing.
void WorldRenderInit();
void WorldRenderLevelStart();
void WorldRenderLevelEnd();
void WorldRenderUpdate();

// Record 7: the payload of size bytes, kept as read. False (and no table)
// when the stream does not hold it.
bool ReadVisibilityTable(RwStream* stream, std::uint32_t size);
void ReadVisibilityEnd();
// Record 15: the clone clump, or none when the record holds no clump. A
// second clone clump turns clone drawing off until the next start.
RpClump* ReadCloneClump(RwStream* stream);

// 0 for the short form (or no table), else the table's version.
std::uint32_t VisibilityVersion();
// The number of lists N; 0 without a table.
int VisibilityListCount();
// The byte offset of list index in the table: -1 is list N; indices outside
// 1..N, and lists whose offset lies past the record, give -1.
std::int64_t VisibilityLookup(int index);

RpAtomic* CloneSlot(int id);
int CloneCount();
bool ClonesDisabled();

// Draws the clone lists of the level (list -1) and of the loaded sections
// through mesh batches, inside the main world pass, fog on when fogType
// (the render settings' by default) is not 0; -1 leaves the fog state.
void RenderClones(int fogType);
void RenderClones();

// What the last RenderClones drew, for tests and the frame record.
struct CloneDrawStats {
    int entries = 0;        // entries drawn
    int skipped = 0;        // entries passed over (id out of range, empty slot)
    int itemsDrawn = 0;     // long-form items sent
    int itemsCulled = 0;    // items outside the level camera
    int itemsSkipped = 0;   // console DMA programs and items too long for the data memory
    int listsCut = 0;       // lists ended early by a field past the record or a backward link
};
const CloneDrawStats& LastCloneDrawStats();
