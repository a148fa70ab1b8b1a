/*
 * Keeps a ring of impact marks in main memory and copies them into a particle tank that draws them
 * in one go. DecalsInit builds the tank and arrays, and DecalsUpdate finds the texture, whose size
 * AddDecal needs before it accepts a mark. AddDecal then fills a ring slot, later updates copy it
 * to the tank, and DecalsRender draws the tank. DecalsLevelEnd frees everything, so DecalsInit
 * must run again before new marks can appear.
 */
#include "render/decals.h"

#include "core/heap_layer.h"
#include "core/math_routines.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_material.h"
#include "platform/rw/rp_ptank.h"
#include "platform/rw/rp_random.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "platform/rw/rw_texture.h"
#include "render/particle_definitions.h"
#include "render/saved_render_states.h"
#include "render/particles.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

// Applied when a mark is copied to the tank; the matrices in the ring stay unscaled.
constexpr float kDecalScale = 10.0f;
constexpr int kCellPixels = 32;

struct Decals {
    RpAtomic* tank = nullptr;
    RwFrame* frame = nullptr;
    RwMatrix* matrices = nullptr;
    float* origins = nullptr;  // u, v pairs
    std::uint8_t* states = nullptr;
    // The slot the next mark takes. Once the ring is full, this is also the oldest mark.
    int head = 0;
    int count = 0;
    // Size of the bound texture in pixels. Zero means it is not known yet, which makes
    // DecalsUpdate look for it and AddDecal refuse marks.
    int width = 0;
    int height = 0;
};

// File scope: the level's one decal tank, reached through the decal functions and the engine's callbacks.
Decals g;

void SetState(RwRenderState state, std::uintptr_t value) { RwRenderStateSet(state, reinterpret_cast<void*>(value)); }


}  // namespace

// Clears the record without freeing anything, so an existing tank must go through DecalsLevelEnd
// first.
void DecalsInit() {
    g = Decals{};
    g.tank = RpPTankAtomicCreate(kDecals, rpPTANKDFLAGMATRIX | rpPTANKDFLAGVTX2TEXCOORDS, 0);
    if (!g.tank) return;
    g.frame = RwFrameCreate();
    RwFrameSetIdentity(g.frame);
    RpAtomicSetFrame(g.tank, g.frame);
    g.matrices = static_cast<RwMatrix*>(MemAllocArray(sizeof(RwMatrix) * kDecals));
    g.origins = static_cast<float*>(MemAllocArray(sizeof(float) * 2 * kDecals));
    g.states = static_cast<std::uint8_t*>(MemAllocArray(kDecals));
    // If one array is missing, everything is torn down. That leaves the tank null, which the other
    // functions test before they work.
    if (!g.matrices || !g.origins || !g.states) {
        DecalsLevelEnd();
        return;
    }
    for (int i = 0; i < kDecals; ++i) {
        RwMatrixSetIdentity(&g.matrices[i]);
        g.origins[2 * i] = g.origins[2 * i + 1] = 0.0f;
        g.states[i] = 0;
    }
    // One constant colour for the whole tank, so the marks carry none of their own.
    const RwRGBA colour{255, 255, 255, 254};
    RpPTankAtomicSetConstantColor(g.tank, &colour);
    if (RpMaterial* m = RpPTankAtomicGetMaterial(g.tank)) m->color = colour;
    RpPTankAtomicSetVertexAlpha(g.tank, true);
    RpPTankAtomicSetBlendModes(g.tank, rwBLENDSRCALPHA, rwBLENDINVSRCALPHA);
}

// The arrays are not cleared, because AddDecal fills a slot completely before the count covers it.
// The zero width makes DecalsUpdate look up the texture again.
void DecalsLevelStart() {
    g.head = g.count = g.width = g.height = 0;
    if (!g.tank) return;
    RpPTankAtomicSetActiveParticlesCount(g.tank, 0);
    RpMaterialSetTexture(RpPTankAtomicGetMaterial(g.tank), nullptr);
}

// The texture and frame are detached before the tank is destroyed, and the frame is destroyed
// after it. Each pointer is tested because DecalsInit can call this with some arrays missing.
void DecalsLevelEnd() {
    if (g.tank) {
        RpMaterialSetTexture(RpPTankAtomicGetMaterial(g.tank), nullptr);
        RpAtomicSetFrame(g.tank, nullptr);
        RpPTankAtomicDestroy(g.tank);
    }
    if (g.frame) RwFrameDestroy(g.frame);
    if (g.matrices) MemFreeArray(g.matrices);
    if (g.origins) MemFreeArray(g.origins);
    if (g.states) MemFreeArray(g.states);
    g = Decals{};
}

void AddDecal(const RwMatrix* matrix, int cell, int) {
    if (cell < 0 || !matrix) return;
    char text[96];
    std::snprintf(text, sizeof text, "decal %d at %.2f,%.2f,%.2f", cell, matrix->pos.x, matrix->pos.y, matrix->pos.z);
    // Logged before the checks below, so a request shows up even when no mark is made.
    EffectRequestLogAdd(text);
    // A texture of 128 by 128 pixels gives 4 columns and 4 rows.
    const int columns = g.width / kCellPixels, rows = g.height / kCellPixels;
    // No tank, no texture, or one too small for a cell.
    if (!g.tank || g.width == 0 || columns == 0 || rows == 0) return;
    const int i = g.head;
    RwMatrix& m = g.matrices[i];
    // The weapons' impact matrix looks out of the surface along its at-axis;
    // a mark lies in the surface with its up-axis out of it (else it would
    // stand out of the wall): up = at, at = -up, right kept.
    m = *matrix;
    m.up = matrix->at;
    m.at = RwV3d{-matrix->up.x, -matrix->up.y, -matrix->up.z};
    // State 0 makes the next updates write this slot again, even if the mark it replaces had
    // settled.
    g.states[i] = 0;
    // Moves the mark off the surface by the length of its up-axis, so the two don't lie at the
    // same depth.
    m.pos.x += m.up.x;
    m.pos.y += m.up.y;
    m.pos.z += m.up.z;
    // In a texture of 128 by 128, cell 6 is column 2, row 1: u is 64 / 128 = 0.5 and v is 32 / 128
    // = 0.25.
    g.origins[2 * i] = static_cast<float>(kCellPixels * (cell % columns)) / static_cast<float>(g.width);
    g.origins[2 * i + 1] = static_cast<float>(kCellPixels * (cell / columns)) / static_cast<float>(g.height);
    // Scales 31 random bits to the range 0 to 1, then to an angle from -3.14159 to 3.14159; 0.25
    // gives about -1.57, a quarter turn.
    const float r = static_cast<float>(RpRandom() & 0x7FFFFFFFu) * (1.0f / 2147483648.0f);
    // A copy, so the axis can't change while the matrix it came from is being turned.
    const RwV3d axis = m.up;
    RotateMatrixAboutAxis(&m, &axis, r * 6.28318f - 3.14159f);
    // After slot 63 the head returns to 0, while the count stays at 64.
    g.head = (g.head + 1) % kDecals;
    g.count = std::min(g.count + 1, kDecals);
}

void DecalsUpdate() {
    if (!g.tank) return;
    // Tried at every update until a raster gives a width, since the dictionary or the texture may
    // not be there yet.
    if (g.width == 0) {
        if (RwTexDictionary* dictionary = ParticleTexDictionary()) {
            if (RwTexture* texture = RwTexDictionaryFindNamedTexture(dictionary, "decals")) {
                RwTextureSetFilterMode(texture, rwFILTERLINEAR);
                RpMaterialSetTexture(RpPTankAtomicGetMaterial(g.tank), texture);
                if (const RwRaster* raster = RwTextureGetRaster(texture)) {
                    g.width = raster->width;
                    g.height = raster->height;
                }
            }
        }
    }
    if (g.count == 0) return;
    RpPTankAtomicSetActiveParticlesCount(g.tank, g.count);
    RpPTankLockStruct lock{};
    if (RpPTankAtomicLock(g.tank, &lock, rpPTANKDFLAGVTX2TEXCOORDS, rpPTANKLOCKWRITE)) {
        // This loop must not advance the states: the matrix loop below tests them too, and would
        // skip a mark that had just reached 2.
        for (int i = 0; i < g.count; ++i) {
            if (g.states[i] == 2) continue;
            auto* uv = reinterpret_cast<RpPTankTexCoords*>(lock.data + static_cast<std::ptrdiff_t>(i) * lock.stride);
            // A quarter is one cell of a four by four atlas, so u 0.5 ends at 0.75.
            const float u = g.origins[2 * i], v = g.origins[2 * i + 1];
            *uv = RpPTankTexCoords{{u, v}, {u + 0.25f, v + 0.25f}};
        }
        RpPTankAtomicUnlock(g.tank);
    }
    if (RpPTankAtomicLock(g.tank, &lock, rpPTANKDFLAGMATRIX, rpPTANKLOCKWRITE)) {
        for (int i = 0; i < g.count; ++i) {
            if (g.states[i] == 2) continue;
            auto* out = reinterpret_cast<RwMatrix*>(lock.data + static_cast<std::ptrdiff_t>(i) * lock.stride);
            const RwMatrix& d = g.matrices[i];
            // The tank's quad spans right and up, while the ring matrix has its up-axis out of the
            // surface. The ring's at-axis therefore becomes the quad's up, which lays the quad
            // flat on the surface.
            out->right = RwV3d{d.right.x * kDecalScale, d.right.y * kDecalScale, d.right.z * kDecalScale};
            out->up = RwV3d{d.at.x * kDecalScale, d.at.y * kDecalScale, d.at.z * kDecalScale};
            out->pos = d.pos;
            // Counted only under the matrix lock; if that lock fails, the marks are tried again at
            // the next update.
            ++g.states[i];
        }
        RpPTankAtomicUnlock(g.tank);
    }
}

void DecalsRender() {
    const SavedRenderStates saved;
    if (!g.tank) return;
    SetState(rwRENDERSTATEVERTEXALPHAENABLE, 1);
    SetState(rwRENDERSTATEFOGENABLE, 1);
    SetState(rwRENDERSTATECULLMODE, rwCULLMODECULLNONE);
    SetState(rwRENDERSTATESRCBLEND, rwBLENDONE);
    SetState(rwRENDERSTATEDESTBLEND, rwBLENDONE);
    SetState(rwRENDERSTATEZTESTENABLE, 1);
    // Marks are hidden by nearer geometry through the depth test, but leave no depth themselves,
    // so overlapping marks blend instead of cutting each other off.
    SetState(rwRENDERSTATEZWRITEENABLE, 0);
    RpPTankAtomicSetBlendModes(g.tank, rwBLENDSRCALPHA, rwBLENDINVSRCALPHA);
    RpAtomicRender(g.tank);
}

RpAtomic* DecalTank() { return g.tank; }
int DecalCount() { return g.count; }
int DecalHead() { return g.head; }

// The mask wraps the index as the ring does, so 64 reads slot 0. It relies on kDecals being 64.
void DecalAtlasOrigin(int i, float* u, float* v) {
    *u = g.origins ? g.origins[2 * (i & 63)] : 0.0f;
    *v = g.origins ? g.origins[2 * (i & 63) + 1] : 0.0f;
}

// Also 0 when there are no arrays, so a 0 alone does not prove that a new mark is there.
int DecalState(int i) { return g.states ? g.states[i & 63] : 0; }
// Points into the ring: the content changes when the slot is reused, and the pointer is dead after
// DecalsLevelEnd.
const RwMatrix* DecalMatrix(int i) { return g.matrices ? &g.matrices[i & 63] : nullptr; }
