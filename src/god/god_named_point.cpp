/*
 * Starts a named point's matrix as the identity and overwrites it row by row from the record body.
 * The constructor allocates, Read fills and Release frees; without memory the matrix stays null,
 * and Read and both getters then do without it.
 */
#include "god/god_named_point.h"

#include "core/heap_layer.h"

#include <cstring>

namespace {

constexpr std::uint32_t kIdentityFlags = rwMATRIXINTERNALIDENTITY | rwMATRIXTYPEORTHONORMAL;

}  // namespace

GodNamedPoint::GodNamedPoint(GodID assetId) : GodPlace(assetId) {
    // Engine matrices come from the engine's raw allocations.
    matrix = static_cast<RwMatrix*>(MemAllocRaw(sizeof(RwMatrix)));
    if (!matrix) return;
    *matrix = RwMatrix{};
    matrix->right = {1.0f, 0.0f, 0.0f};
    matrix->up = {0.0f, 1.0f, 0.0f};
    matrix->at = {0.0f, 0.0f, 1.0f};
    matrix->pos = {0.0f, 0.0f, 0.0f};
    matrix->flags = kIdentityFlags;
}

int GodNamedPoint::Read(GodStream& stream, const GodRecordHeader& header) {
    if (!matrix) return 1;
    // Four rows of four words; the fourth word of each row is not used.
    RwV3d* rows[4] = {&matrix->right, &matrix->up, &matrix->at, &matrix->pos};
    std::size_t length = header.BodyLength4();
    for (RwV3d* row : rows) {
        // Rows not wholly present keep their identity values: a body length of 40 replaces right
        // and up, then stops with 8 left, so at and pos stay as they were.
        if (length < 16) break;
        unsigned char b[16];
        if (!stream.ReadExact(b, sizeof b)) break;
        float* xyz[3] = {&row->x, &row->y, &row->z};
        for (int i = 0; i < 3; ++i) {
            std::uint32_t bits = GodLoadU32(b + 4 * i);
            std::memcpy(xyz[i], &bits, sizeof bits);
        }
        length -= 16;
    }
    return 1;
}

void GodNamedPoint::Release() {
    MemFreeRaw(matrix);
    // Clearing the pointer makes the position and direction getters answer none from here on.
    matrix = nullptr;
}
