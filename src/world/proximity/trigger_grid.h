#pragma once
// The spatial index of the proximity triggers: the horizontal extent of the
// level's triggers in 50 by 50 cells, each cell that a trigger's footprint
// covers holding the sorted slot indices of its triggers, two to a node. A
// point finds its cell in constant time; an entity's inside mask numbers the
// positions of one cell list. The height of a volume plays no part.
//
// Everything is sized once when the grid is built: the nodes the triggers
// of the moment need plus 100, the list heads of the cells in use plus 50.
// Triggers added or moved later draw on those spares; the grid never grows.

#include "core/fixed_pool.h"
#include "platform/rw/rw_v3d.h"

#include <cstdint>

class Trigger;

struct TriggerCellNode {
    std::int16_t first;
    std::int16_t second;  // -1 marks an empty position
    TriggerCellNode* next;
};

struct TriggerCellList {
    TriggerCellNode* first;
    std::uint8_t dirty;  // set by an insertion since the last ClearDirty
    std::uint8_t inUse;  // while a cell owns the entry
};

struct TriggerRect {
    float minX, maxX, minZ, maxZ;
};

class TriggerGrid {
public:
    static constexpr int kCells = 50;
    static constexpr int kCellCount = kCells * kCells;
    // A cell's list is bounded by the 32-bit inside mask of an entity.
    static constexpr int kMaxPerCell = 32;
    static constexpr int kSpareNodes = 100;
    static constexpr int kSpareLists = 50;

    // Told the first node of every list that goes back to the pools, so that
    // no one keeps walking it.
    using ListReleasedHook = void (*)(const TriggerCellNode* first);

    TriggerGrid();
    ~TriggerGrid();
    TriggerGrid(const TriggerGrid&) = delete;
    TriggerGrid& operator=(const TriggerGrid&) = delete;

    // Sizes the grid for the triggers of the slots (empty slots skipped)
    // that take part, leaving every cell empty; the caller then inserts
    // them. A grid built before is freed first.
    void Build(int count, Trigger* const* slots);
    void Free();
    // Adds the trigger's slot to every cell of its footprint; a cell that is
    // full, or finds no list head or node left, refuses it (logged). A
    // trigger without a footprint (no volume, unknown kind) is not entered.
    void Insert(const Trigger* trigger);
    // Takes the trigger's slot out of every cell.
    void Remove(const Trigger* trigger);

    const TriggerCellNode* CellListAt(const RwV3d* point) const;
    int IsCellDirty(const RwV3d* point) const;
    void ClearDirty();
    int ContainsTrigger(const Trigger* trigger) const;
    // The next used slot index of a cell list above previous (-1 to start,
    // with bit 1 and the list's first node), -1 at the end. Afterwards the
    // bit is 1 << the returned index's position (2k, 2k + 1 in node k).
    static int NextInCell(const TriggerCellNode** walk, std::uint32_t* bit, int previous);
    // The trigger's (x, z) rectangle; false, and the rectangle untouched,
    // when it has none.
    static bool TriggerFootprint(const Trigger* trigger, TriggerRect* out);

    // Column and row of a coordinate, clamped to the border cells (a NaN
    // counts as 0).
    int CellX(float x) const { return CellOf(x, m_minX, m_cellWidth); }
    int CellZ(float z) const { return CellOf(z, m_minZ, m_cellDepth); }
    // The list of cell (i, j), none when it has none.
    const TriggerCellNode* CellList(int i, int j) const;
    bool IsBuilt() const { return m_lists != nullptr; }
    int TriggerCount() const { return m_triggerCount; }
    int BuildTriggerCount() const { return m_buildTriggerCount; }
    int ListCount() const { return m_listCount; }
    int NodeCount() const { return m_nodeCount; }
    int FreeNodes() const { return m_nodes.FreeCount(); }
    float MinX() const { return m_minX; }
    float MaxX() const { return m_maxX; }
    float MinZ() const { return m_minZ; }
    float MaxZ() const { return m_maxZ; }
    float CellWidth() const { return m_cellWidth; }
    float CellDepth() const { return m_cellDepth; }
    void SetListReleasedHook(ListReleasedHook hook) { m_listReleased = hook; }

private:
    static int CellOf(float v, float min, float size);
    static int CompareSlots(const void* a, const void* b);
    static void SphereFootprint(const struct TriggerVolume& v, TriggerRect* out);
    static void CylinderFootprint(const struct TriggerVolume& v, TriggerRect* out);
    static void BoxFootprint(const struct TriggerVolume& v, float a, float b, float c, TriggerRect* out);
    void ComputeBounds(int count, Trigger* const* slots);
    void ResetCounts();
    void CountTrigger(const TriggerRect& rect);
    void Allocate();
    void InsertIntoCell(int i, int j, int slot);
    void RemoveFromCell(int i, int j, int slot);
    int AllocCellList();
    void ReleaseList(int cell);

    std::int32_t m_triggerCount = 0;
    std::int16_t m_cells[kCellCount];
    float m_minX = 0.0f, m_maxX = 0.0f, m_minZ = 0.0f, m_maxZ = 0.0f;
    float m_cellWidth = 0.0f, m_cellDepth = 0.0f;
    std::int32_t m_buildTriggerCount = 0;
    std::int32_t m_listCount = 0;
    std::int32_t m_nodeCount = 0;
    TriggerCellList* m_lists = nullptr;
    FixedPool m_nodes;
    ListReleasedHook m_listReleased = nullptr;
};
