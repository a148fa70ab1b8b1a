/*
 * Builds the matrices that take a world point to the camera, on to GS window coordinates and
 * depth, and into clip cubes for several screen ranges. SetupParticleProjection reads planes, view
 * offset and frame from the camera, takes the angle from ParticleFieldOfView and chains the small
 * matrix builders. The results sit in one global that CurrentParticleProjection hands out by
 * reference, so readers see the last setup until the next overwrites it.
 */
#include "render/particle_projection.h"

#include "framework/camera_setup.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_frame.h"
#include "render/renderer_hooks.h"
#include "world/entity/level_globals.h"

#include <cmath>
#include <utility>

namespace {

// File scope: the projection of the camera being drawn, shared by every particle pass of the frame.
ParticleProjection g_projection = {};
// The camera's view before the view offset; SetupParticleViewMatrix writes it and
// SetupParticleProjection multiplies the shift in.
ParticleMatrix4 g_cameraView = {};

// Gauss-Jordan on [source | identity], eight columns a row.
using Rows = float[4][8];

void SwapMatrixRows(Rows& r, int a, int b) {
    for (int c = 0; c < 8; ++c) std::swap(r[a][c], r[b][c]);
}

void ScaleMatrixRow(Rows& r, int row, float scale) {
    for (int c = 0; c < 8; ++c) r[row][c] *= scale;
}

void AddScaledMatrixRow(Rows& r, int to, int from, float scale) {
    for (int c = 0; c < 8; ++c) r[to][c] += r[from][c] * scale;
}

// One column a level: the pivot of row `row` is sought from column `column`
// on; a zero column of the first two moves the pivot right.
void GaussJordanPivot(Rows& r, int row, int column, int pivots[4], float* determinant) {
    if (row > 3) return;
    if (column > 3) {
        for (int k = row; k < 4; ++k) pivots[k] = -1;
        *determinant = 0.0f;
        return;
    }
    int best = row;
    for (int k = row + 1; k < 4; ++k)
        if (std::fabs(r[k][column]) > std::fabs(r[best][column])) best = k;
    if (r[best][column] == 0.0f) {
        // The skip keeps the same row, so rows fall behind columns and the recursion must end in a
        // branch that sets the determinant to 0.
        if (column <= 1) {
            GaussJordanPivot(r, row, column + 1, pivots, determinant);
            return;
        }
        for (int k = row; k < 4; ++k) pivots[k] = -1;
        *determinant = 0.0f;
        return;
    }
    if (best != row) {
        SwapMatrixRows(r, best, row);
        *determinant = -*determinant;
    }
    const float pivot = r[row][column];
    *determinant *= pivot;
    ScaleMatrixRow(r, row, 1.0f / pivot);
    r[row][column] = 1.0f;
    for (int k = row + 1; k < 4; ++k) {
        AddScaledMatrixRow(r, k, row, -r[k][column]);
        r[k][column] = 0.0f;
    }
    pivots[row] = column;
    GaussJordanPivot(r, row + 1, column + 1, pivots, determinant);
}

// Clears the entries above the pivots from the bottom row up: a finished row's column is zero in
// the rows above it, so adding those further up can't bring it back. Rows marked -1 have no pivot
// and are passed over.
void BackSubstituteMatrix(Rows& r, const int pivots[4]) {
    for (int row = 3; row >= 1; --row) {
        const int column = pivots[row];
        if (column < 0) continue;
        for (int k = row - 1; k >= 0; --k) {
            AddScaledMatrixRow(r, k, row, -r[k][column]);
            r[k][column] = 0.0f;
        }
    }
}

float Dot(const RwV3d& a, const RwV3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

RwV3d Cross(const RwV3d& a, const RwV3d& b) {
    return RwV3d{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

RwV3d Normalised(const RwV3d& v) {
    const float length = std::sqrt(Dot(v, v));
    return length > 0.0f ? RwV3d{v.x / length, v.y / length, v.z / length} : v;
}

}  // namespace

const ParticleProjection& CurrentParticleProjection() { return g_projection; }

ParticleMatrix4 IdentityMatrix4() {
    ParticleMatrix4 m{};
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    return m;
}

ParticleMatrix4 MultiplyMatrix4(const ParticleMatrix4& a, const ParticleMatrix4& b) {
    ParticleMatrix4 out{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return out;
}

ParticleMatrix4 MultiplyMatrixChain(const ParticleMatrix4& a, const ParticleMatrix4& b, const ParticleMatrix4& c,
                                    const ParticleMatrix4& d) {
    return MultiplyMatrix4(MultiplyMatrix4(MultiplyMatrix4(a, b), c), d);
}

void TransformPoint4(const ParticleMatrix4& m, const float in[4], float out[4]) {
    for (int j = 0; j < 4; ++j)
        out[j] = in[0] * m.m[0][j] + in[1] * m.m[1][j] + in[2] * m.m[2][j] + in[3] * m.m[3][j];
}

// The source is copied out first and the destination written last, so both may be the same matrix.
// Test the returned determinant against 0 before using the result.
float InvertMatrix4(const ParticleMatrix4& source, ParticleMatrix4* destination) {
    Rows r{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) r[i][j] = source.m[i][j];
        r[i][4 + i] = 1.0f;
    }
    int pivots[4] = {-1, -1, -1, -1};
    float determinant = 1.0f;
    GaussJordanPivot(r, 0, 0, pivots, &determinant);
    BackSubstituteMatrix(r, pivots);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) destination->m[i][j] = r[i][4 + j];
    return determinant;
}

// From [-1, 1] onto [1792, 2303] the scale is 511 / 2 = 255.5 and the offset 1792 + 255.5 =
// 2047.5. a and b must differ, as their difference is the divisor.
void LinearMapCoefficients(float a, float b, float c, float d, float* scale, float* offset) {
    *scale = (d - c) / (b - a);
    *offset = c - *scale * a;
}

ParticleMatrix4 ViewportMatrix(float x0, float x1, float y0, float y1) {
    ParticleMatrix4 m = IdentityMatrix4();
    LinearMapCoefficients(-1.0f, 1.0f, x0, x1, &m.m[0][0], &m.m[3][0]);
    LinearMapCoefficients(-1.0f, 1.0f, y0, y1, &m.m[1][1], &m.m[3][1]);
    return m;
}

ParticleMatrix4 DepthMapMatrix(float a, float b, float c, float d) {
    ParticleMatrix4 m = IdentityMatrix4();
    LinearMapCoefficients(a, b, c, d, &m.m[2][2], &m.m[3][2]);
    return m;
}

// (x, y, z, 1) becomes (x, y, 1, z), so the divide by w turns (4, 2, 2) into (2, 1, 0.5).
ParticleMatrix4 PerspectiveTemplateMatrix() {
    ParticleMatrix4 m = IdentityMatrix4();
    m.m[2][2] = 0.0f;
    m.m[3][3] = 0.0f;
    m.m[2][3] = 1.0f;
    m.m[3][2] = 1.0f;
    return m;
}

// c is the cotangent of half the angle: 90 degrees gives 1 and 70 about 1.43, which the aspect of
// 0.7 makes about 2.04 for y. An angle of 0 or less falls back to 1. Wide screen changes x alone.
ParticleMatrix4 ProjectionScaleMatrix(float fieldOfView, float aspect, bool wideScreen) {
    const float c = fieldOfView > 0.0f ? 1.0f / std::tan(fieldOfView * 3.14159265f / 360.0f) : 1.0f;
    ParticleMatrix4 m = IdentityMatrix4();
    m.m[0][0] = wideScreen ? c * kParticleWideScreen : c;
    m.m[1][1] = c / aspect;
    return m;
}

ParticleMatrix4 RangeToUnitCubeMatrix(const ParticleMatrix4& m, float x0, float x1, float y0, float y1, float z0,
                                      float z1) {
    ParticleMatrix4 range = IdentityMatrix4();
    LinearMapCoefficients(x0, x1, -1.0f, 1.0f, &range.m[0][0], &range.m[3][0]);
    LinearMapCoefficients(y0, y1, -1.0f, 1.0f, &range.m[1][1], &range.m[3][1]);
    LinearMapCoefficients(z0, z1, -1.0f, 1.0f, &range.m[2][2], &range.m[3][2]);
    return MultiplyMatrix4(m, range);
}

// The up vector may lean towards at, since y is rebuilt from z and x, but must not be parallel to
// it, or x and y come out zero. At (0, 0, 1) with up (0, 1, 0) gives x (-1, 0, 0) and y (0, -1,
// 0).
void SetupParticleViewMatrix(const RwV3d& position, const RwV3d& at, const RwV3d& up) {
    const RwV3d z = Normalised(at);
    const RwV3d down{-up.x, -up.y, -up.z};
    const RwV3d x = Normalised(Cross(down, z));
    const RwV3d y = Cross(z, x);
    ParticleMatrix4 v = IdentityMatrix4();
    const RwV3d axes[3] = {x, y, z};
    for (int k = 0; k < 3; ++k) {
        v.m[0][k] = axes[k].x;
        v.m[1][k] = axes[k].y;
        v.m[2][k] = axes[k].z;
        v.m[3][k] = -Dot(position, axes[k]);
    }
    g_cameraView = v;
    g_projection.view = v;
    InvertMatrix4(v, &g_projection.inverseView);
}

// The hook's value is taken as the tangent of half the angle: 1 gives 90 degrees, and a zoom
// factor of 0.5 narrows that to about 53. Without a player or hook the constant is returned
// unzoomed.
float ParticleFieldOfView() {
    GameEntity* player = LevelGlobalGet(0);
    const RendererHooks& hooks = GetRendererHooks();
    if (!player || !hooks.playerFieldOfView) return kParticleFieldOfView;
    float t = hooks.playerFieldOfView(player);
    // The zoom narrows the view window as the camera's own.
    if (float factor = 1.0f; CameraZoom(&factor)) t *= factor;
    return 2.0f * std::atan(t) * 180.0f / 3.14159265f;
}

void SetupParticleProjection(RwCamera* camera) {
    ParticleProjection& p = g_projection;
    p.fieldOfView = ParticleFieldOfView();
    p.nearPlane = RwCameraGetNearClipPlane(camera);
    p.farPlane = RwCameraGetFarClipPlane(camera);
    const RwV2d offset = *RwCameraGetViewOffset(camera);
    const ParticleMatrix4 viewport = ViewportMatrix(kParticleScreenX0, kParticleScreenX1, kParticleScreenY0,
                                                    kParticleScreenY1);
    const ParticleMatrix4 scale =
        offset.x != 0.0f ? ProjectionScaleMatrix(kParticleOffsetFieldOfView, kParticleAspect, CameraWideScreen())
                         : ProjectionScaleMatrix(p.fieldOfView, kParticleAspect, CameraWideScreen());
    // Moves x by offset.x * (1 - z), and y likewise, so points at z = 1 stay put: an offset of 0.1
    // moves a point at z = 3 by -0.2.
    ParticleMatrix4 shift = IdentityMatrix4();
    shift.m[2][0] = -offset.x;
    shift.m[2][1] = -offset.y;
    shift.m[3][0] = offset.x;
    shift.m[3][1] = offset.y;
    const ParticleMatrix4 depth =
        DepthMapMatrix(1.0f / p.nearPlane, 1.0f / p.farPlane, kParticleNearDepth, kParticleFarDepth);
    // The order matters: the scale works on camera x and y, the template brings in 1 / z, and
    // depth and viewport map what the divide will yield. Depth is linear in 1 / z, with the near
    // plane at 1048575 and the far one at about 105.
    p.projection = MultiplyMatrixChain(scale, PerspectiveTemplateMatrix(), depth, viewport);
    // The far depth is passed as the lower bound, so in the clip cubes the far plane lies at -1
    // and the near plane at 1.
    p.clip = RangeToUnitCubeMatrix(p.projection, kParticleGuardBand0, kParticleGuardBand1, kParticleGuardBand0,
                                   kParticleGuardBand1, kParticleFarDepth, kParticleNearDepth);
    p.screenClip = RangeToUnitCubeMatrix(p.projection, kParticleScreenX0, kParticleScreenX1, kParticleScreenY0,
                                         kParticleScreenY1, kParticleFarDepth, kParticleNearDepth);
    p.fullClip = RangeToUnitCubeMatrix(p.projection, 0.0f, 4095.0f, 0.0f, 4095.0f, kParticleFarDepth,
                                       kParticleNearDepth);
    if (RwFrame* frame = RwCameraGetFrame(camera)) {
        const RwMatrix* m = RwFrameGetLTM(frame);
        SetupParticleViewMatrix(m->pos, m->at, m->up);
    } else {
        SetupParticleViewMatrix(RwV3d{0, 0, 0}, RwV3d{0, 0, 1}, RwV3d{0, 1, 0});
    }
    // The view offset is applied in camera space.
    p.view = MultiplyMatrix4(g_cameraView, shift);
    InvertMatrix4(p.view, &p.inverseView);
}
