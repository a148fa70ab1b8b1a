/*
 * Keeps, for each cell of a 50 by 50 grid over x and z, the sorted slots of the triggers whose
 * footprints touch it. Build measures the extent, uses m_cells as counters to size the node pool
 * and the list array, then resets m_cells to hold indices into m_lists, -1 for a cell without a
 * list. Insert and Remove then edit the lists, and the queries go from a point to its cell's first
 * node. A slot's position in its list doubles as its bit in an entity's mask, so insertion, which
 * may reorder a list, marks it dirty, while removal leaves the other positions alone.
 */
#include "world/proximity/trigger_grid.h"

#include "core/heap_layer.h"
#include "core/host_log.h"
#include "platform/rw/rw_matrix.h"
#include "world/proximity/proximity.h"
#include "world/proximity/proximity_trigger_services.h"
#include "world/proximity/trigger_volume.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace {

// Large enough to start a min/max search, yet kFar minus -kFar is 2e37, still within float range,
// so the widths stay finite.
constexpr float kFar = 1e37f;

int SlotOf(const Trigger* trigger) { return ProximityTriggerSlot(trigger); }

}  // namespace

TriggerGrid::TriggerGrid() { std::fill(std::begin(m_cells), std::end(m_cells), std::int16_t{-1}); }

TriggerGrid::~TriggerGrid() { Free(); }

// With min -100 and size 4, v = -90 gives 2.5 and so cell 2, while v = 200 gives 75 and is clamped
// to 49. The range tests come before the cast because converting a NaN or an oversized float to
// int is undefined.
int TriggerGrid::CellOf(float v, float min, float size) {
    const float d = (v - min) / size;
    if (std::isnan(d) || d < 0.0f) return 0;
    if (d >= static_cast<float>(kCells - 1)) return kCells - 1;
    return static_cast<int>(d);
}

int TriggerGrid::CompareSlots(const void* a, const void* b) {
    const std::int16_t x = *static_cast<const std::int16_t*>(a);
    const std::int16_t y = *static_cast<const std::int16_t*>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// --- Footprints ---

void TriggerGrid::SphereFootprint(const TriggerVolume& v, TriggerRect* out) {
    out->minX = v.matrix.pos.x - v.a;
    out->maxX = v.matrix.pos.x + v.a;
    out->minZ = v.matrix.pos.z - v.a;
    out->maxZ = v.matrix.pos.z + v.a;
}

void TriggerGrid::CylinderFootprint(const TriggerVolume& v, TriggerRect* out) {
    // Generous on purpose: the box of twice the radius.
    BoxFootprint(v, 2.0f * v.a, v.b, 2.0f * v.a, out);
}

// Bits 0, 1 and 2 of k pick the signs of a, b and c, so k = 5 is the corner (a, -b, c). Taking the
// extremes after the transform covers a rotated box: one with a = c = 1 turned 45 degrees about y
// spans about -1.41 to 1.41.
void TriggerGrid::BoxFootprint(const TriggerVolume& v, float a, float b, float c, TriggerRect* out) {
    RwV3d corners[8];
    for (int k = 0; k < 8; ++k)
        corners[k] = RwV3d{(k & 1) ? a : -a, (k & 2) ? b : -b, (k & 4) ? c : -c};
    RwV3dTransformPoints(corners, corners, 8, &v.matrix);
    TriggerRect r{kFar, -kFar, kFar, -kFar};
    for (const RwV3d& p : corners) {
        r.minX = std::min(r.minX, p.x);
        r.maxX = std::max(r.maxX, p.x);
        r.minZ = std::min(r.minZ, p.z);
        r.maxZ = std::max(r.maxZ, p.z);
    }
    *out = r;
}

bool TriggerGrid::TriggerFootprint(const Trigger* trigger, TriggerRect* out) {
    const ProximityTriggerServices& s = GetProximityTriggerServices();
    const TriggerVolume* v = trigger && s.volume ? s.volume(trigger) : nullptr;
    if (!v) return false;
    switch (v->kind) {
        case eVolumeSphere: SphereFootprint(*v, out); return true;
        case eVolumeCylinder: CylinderFootprint(*v, out); return true;
        case eVolumeBox: BoxFootprint(*v, v->a, v->b, v->c, out); return true;
        default: return false;
    }
}

// --- Build and free ---

void TriggerGrid::Build(int count, Trigger* const* slots) {
    // The node count is tested as well because a build whose list allocation failed has no m_lists
    // but still holds a node pool.
    if (IsBuilt() || m_nodeCount > 0) Free();
    // The bounds come first, since counting turns footprints into cells through them.
    ComputeBounds(count, slots);
    ResetCounts();
    for (int k = 0; k < count; ++k) {
        TriggerRect rect;
        if (slots[k] && ProximityTriggerNeedsGrid(slots[k]) && TriggerFootprint(slots[k], &rect)) CountTrigger(rect);
    }
    Allocate();
    std::fill(std::begin(m_cells), std::end(m_cells), std::int16_t{-1});
    m_triggerCount = 0;
}

void TriggerGrid::ComputeBounds(int count, Trigger* const* slots) {
    if (count <= 0) {
        // No trigger at all: one huge row, so that later triggers still land.
        m_minX = -kFar;
        m_maxX = kFar;
        m_cellWidth = 4e35f;
        m_minZ = m_maxZ = kFar;
        // With no depth, an ordinary z divides to minus infinity, which CellOf turns into row 0.
        // Along x the cells still differ: x = 0 gives (0 + 1e37) / 4e35, column 25.
        m_cellDepth = 0.0f;
        return;
    }
    m_minX = m_minZ = kFar;
    m_maxX = m_maxZ = -kFar;
    for (int k = 0; k < count; ++k) {
        TriggerRect r;
        if (!slots[k] || !ProximityTriggerNeedsGrid(slots[k]) || !TriggerFootprint(slots[k], &r)) continue;
        m_minX = std::min(m_minX, r.minX);
        m_maxX = std::max(m_maxX, r.maxX);
        m_minZ = std::min(m_minZ, r.minZ);
        m_maxZ = std::max(m_maxZ, r.maxZ);
    }
    // An extent of 200 gives cells 4 wide. The far edge itself divides to 50 and is clamped into
    // cell 49.
    m_cellWidth = (m_maxX - m_minX) / kCells;
    m_cellDepth = (m_maxZ - m_minZ) / kCells;
}

// Drops m_lists without freeing it, so Build must have freed an earlier grid by now. From here
// until Allocate ends, m_cells holds trigger counts, not list indices.
void TriggerGrid::ResetCounts() {
    m_buildTriggerCount = 0;
    m_listCount = 0;
    m_nodeCount = 0;
    m_lists = nullptr;
    std::fill(std::begin(m_cells), std::end(m_cells), std::int16_t{0});
}

void TriggerGrid::CountTrigger(const TriggerRect& rect) {
    ++m_buildTriggerCount;
    for (int j = CellZ(rect.minZ); j <= CellZ(rect.maxZ); ++j)
        for (int i = CellX(rect.minX); i <= CellX(rect.maxX); ++i) {
            std::int16_t& n = m_cells[i * kCells + j];
            // Stops at the 16-bit maximum, since a wrapped, negative count would make Allocate
            // skip the cell.
            if (n < 0x7FFF) ++n;
        }
}

void TriggerGrid::Allocate() {
    for (std::int16_t n : m_cells) {
        if (n <= 0) continue;
        ++m_listCount;
        // Two slots share a node, rounded up: 5 triggers need 3 nodes, and 40 are cut to 32 and
        // need 16.
        m_nodeCount += (std::min<int>(n, kMaxPerCell) + 1) / 2;
    }
    m_nodeCount += kSpareNodes;
    m_nodes.Create(m_nodeCount, sizeof(TriggerCellNode), "m_freeTriggerLists", 4, false);
    m_listCount += kSpareLists;
    m_lists = static_cast<TriggerCellList*>(MemAllocRaw(sizeof(TriggerCellList) * static_cast<std::size_t>(m_listCount)));
    if (!m_lists) {
        HostLog("trigger grid: no memory for %d cell lists\n", m_listCount);
        // With a count of zero AllocCellList finds nothing, so insertions are refused and logged
        // instead of reaching through the null array.
        m_listCount = 0;
    }
    for (int k = 0; k < m_listCount; ++k) m_lists[k] = TriggerCellList{nullptr, 0, 0};
    std::fill(std::begin(m_cells), std::end(m_cells), std::int16_t{-1});
}

void TriggerGrid::Free() {
    if (m_nodeCount > 0) m_nodes.Destroy(false);
    m_nodeCount = 0;
    if (m_lists) {
        MemFreeRaw(m_lists);
        m_lists = nullptr;
    }
    m_listCount = 0;
    m_triggerCount = 0;
    std::fill(std::begin(m_cells), std::end(m_cells), std::int16_t{-1});
}

// --- Insertion and removal ---

void TriggerGrid::Insert(const Trigger* trigger) {
    const int slot = SlotOf(trigger);
    TriggerRect rect;
    if (slot < 0 || !TriggerFootprint(trigger, &rect)) {
        HostLog("trigger grid: trigger of slot %d has no footprint, not entered\n", slot);
        return;
    }
    // Counts the trigger once, however many cells it covers and even if some of them refuse it.
    ++m_triggerCount;
    const int i0 = CellX(rect.minX), i1 = CellX(rect.maxX);
    const int j0 = CellZ(rect.minZ), j1 = CellZ(rect.maxZ);
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) InsertIntoCell(i, j, slot);
}

// Takes the first unowned entry. There are at most 2500 + 50 lists, so the index fits the 16-bit
// m_cells.
int TriggerGrid::AllocCellList() {
    for (int k = 0; k < m_listCount; ++k)
        if (!m_lists[k].inUse) {
            m_lists[k].inUse = 1;
            return k;
        }
    return -1;
}

void TriggerGrid::ReleaseList(int cell) {
    TriggerCellList& list = m_lists[m_cells[cell]];
    // The hook must run before the node returns to the pool, so RemoveFromCell calls this before
    // freeing the node.
    if (m_listReleased && list.first) m_listReleased(list.first);
    list.first = nullptr;
    list.inUse = 0;
    m_cells[cell] = -1;
}

void TriggerGrid::InsertIntoCell(int i, int j, int slot) {
    // Columns are the outer index: cell (2, 3) is entry 103. The other cell lookups use the same
    // formula.
    const int cell = i * kCells + j;
    if (m_cells[cell] < 0) {
        const int list = AllocCellList();
        if (list < 0) {
            HostLog("trigger grid: no cell list left for cell (%d, %d), trigger of slot %d not entered there\n", i, j,
                    slot);
            return;
        }
        m_cells[cell] = static_cast<std::int16_t>(list);
    }
    TriggerCellList& list = m_lists[m_cells[cell]];

    std::int16_t sorted[kMaxPerCell];
    int count = 0;
    for (const TriggerCellNode* n = list.first; n; n = n->next) {
        if (n->first != -1) sorted[count++] = n->first;
        if (n->second != -1) sorted[count++] = n->second;
    }
    // Refusing at 32 keeps positions within the mask's bits and leaves room in sorted for the new
    // slot.
    if (count >= kMaxPerCell) {
        HostLog("trigger grid: cell (%d, %d) already lists %d triggers, trigger of slot %d not entered there\n", i, j,
                count, slot);
        return;
    }

    // The first free position takes it, else a new node at the end.
    bool placed = false;
    TriggerCellNode* last = nullptr;
    // This only makes sure that there are enough nodes; the repacking below decides where each
    // slot ends up.
    for (TriggerCellNode* n = list.first; n && !placed; n = n->next) {
        last = n;
        if (n->first == -1) {
            n->first = static_cast<std::int16_t>(slot);
            placed = true;
        } else if (n->second == -1) {
            n->second = static_cast<std::int16_t>(slot);
            placed = true;
        }
    }
    if (!placed) {
        auto* node = static_cast<TriggerCellNode*>(m_nodes.Alloc());
        if (!node) {
            HostLog("trigger grid: no cell node left for cell (%d, %d), trigger of slot %d not entered there\n", i, j,
                    slot);
            // A list head claimed just above goes back if it got no node, so that no cell keeps an
            // empty list.
            if (!list.first) ReleaseList(cell);
            return;
        }
        *node = TriggerCellNode{static_cast<std::int16_t>(slot), -1, nullptr};
        if (last)
            last->next = node;
        else
            list.first = node;
    }
    sorted[count++] = static_cast<std::int16_t>(slot);
    // NextInCell finds the next slot by comparing values, so it needs ascending order.
    if (count > 1) std::qsort(sorted, static_cast<std::size_t>(count), sizeof sorted[0], CompareSlots);

    // Packed again two to a node from the first on; left-over nodes go back.
    TriggerCellNode* n = list.first;
    TriggerCellNode* lastWritten = nullptr;
    // Inserting 5 into {3, -1}, {9, 12} gives {3, 5}, {9, 12}. Holes left by removals close up
    // here, which can leave nodes over at the end.
    for (int k = 0; k < count; k += 2) {
        n->first = sorted[k];
        n->second = k + 1 < count ? sorted[k + 1] : std::int16_t{-1};
        lastWritten = n;
        n = n->next;
    }
    lastWritten->next = nullptr;
    while (n) {
        TriggerCellNode* next = n->next;
        m_nodes.Free(n);
        n = next;
    }
    // Positions may have shifted: putting 5 between 3 and 9 moves 9 from bit value 2 to 4, so a
    // mask taken earlier no longer fits this list.
    list.dirty = 1;
}

void TriggerGrid::Remove(const Trigger* trigger) {
    const int slot = SlotOf(trigger);
    --m_triggerCount;
    if (slot < 0) return;
    // Searches all cells rather than the footprint, so the slot is found even if the volume has
    // moved since insertion.
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i) RemoveFromCell(i, j, slot);
}

// Blanks the slot without closing the gap, so the others keep their mask bits and the list is not
// marked dirty. Taking 5 out of {3, 5}, {9, -1} leaves 9 at position 2.
void TriggerGrid::RemoveFromCell(int i, int j, int slot) {
    const int cell = i * kCells + j;
    if (m_cells[cell] < 0) return;
    TriggerCellList& list = m_lists[m_cells[cell]];
    bool found = false;
    for (TriggerCellNode* n = list.first; n && !found; n = n->next) {
        if (n->first == slot) {
            n->first = -1;
            found = true;
        } else if (n->second == slot) {
            n->second = -1;
            found = true;
        }
    }
    if (!found) return;
    // Empty nodes at the end go back; holes before them stay.
    for (;;) {
        TriggerCellNode* prev = nullptr;
        TriggerCellNode* last = list.first;
        while (last && last->next) {
            prev = last;
            last = last->next;
        }
        if (!last || last->first != -1 || last->second != -1) return;
        if (!prev) {
            ReleaseList(cell);
            m_nodes.Free(last);
            return;
        }
        prev->next = nullptr;
        m_nodes.Free(last);
    }
}

// --- Queries ---

const TriggerCellNode* TriggerGrid::CellList(int i, int j) const {
    if (i < 0 || i >= kCells || j < 0 || j >= kCells) return nullptr;
    const int list = m_cells[i * kCells + j];
    return list < 0 ? nullptr : m_lists[list].first;
}

const TriggerCellNode* TriggerGrid::CellListAt(const RwV3d* point) const {
    return CellList(CellX(point->x), CellZ(point->z));
}

int TriggerGrid::IsCellDirty(const RwV3d* point) const {
    const int list = m_cells[CellX(point->x) * kCells + CellZ(point->z)];
    // A cell without a list counts as dirty, so a caller cannot take it for unchanged.
    return list < 0 ? 1 : m_lists[list].dirty;
}

void TriggerGrid::ClearDirty() {
    for (int k = 0; k < m_listCount; ++k) m_lists[k].dirty = 0;
}

int TriggerGrid::ContainsTrigger(const Trigger* trigger) const {
    const int slot = SlotOf(trigger);
    // Slot -1 would match every empty position.
    if (slot < 0) return 0;
    for (int k = 0; k < m_listCount; ++k)
        for (const TriggerCellNode* n = m_lists[k].first; n; n = n->next)
            if (n->first == slot || n->second == slot) return 1;
    return 0;
}

// The caller hands walk, bit and the returned slot back unchanged on each call. Over {3, 5}, {9,
// -1} it returns 3, 5 and 9 with bit 1, 2 and 4, then -1.
int TriggerGrid::NextInCell(const TriggerCellNode** walk, std::uint32_t* bit, int previous) {
    for (const TriggerCellNode* n = *walk; n; n = n->next) {
        if (previous < n->first) {
            *walk = n;
            return n->first;
        }
        // If previous is this node's second slot, bit already stands there and must not move
        // again. A previous of -1 equals an empty position only by value, so the bit still steps
        // over it.
        if (previous != n->second || previous == -1) *bit <<= 1;
        if (previous < n->second) {
            *walk = n;
            return n->second;
        }
        *bit <<= 1;
    }
    *walk = nullptr;
    return -1;
}
