/*
 * Sends sprite particle systems to VU1 as DMA packets and runs the sprite program on the host when
 * a packet starts it. InitParticleTables must fill the random and corner tables first. In each
 * pass BeginSpriteParticleFrame uploads the program, camera matrices and shared tables, and
 * DrawSpriteSystem then sends just one system's data and relies on the rest still being in VU1
 * memory. Both kick through KickWithProgram, whose runner leads an MSCAL at 0 to
 * RunSpriteParticleProgram. That function takes its input from VU1 memory, not from the caller's
 * structures, and hands finished quads to the GS.
 */
#include "render/sprite_particles.h"

#include "platform/gs/dma_vif1_walker.h"
#include "platform/gs/vif1.h"
#include "platform/gs/vu1_memory.h"
#include "platform/gs/vu1_packet.h"
#include "platform/rw/rp_random.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_gs_kick.h"
#include "platform/rw/rw_matrix.h"
#include "render/particle_definitions.h"
#include "render/particle_projection.h"
#include "render/particle_systems.h"
#include "render/render_settings.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// Each matrix 4 x 4: rows right, up, at, position.
float g_rotations[4][8][4][4];
// Running angles in radians. Set 0 stays at 0 because RotateParticleRotationSets starts at set 1.
float g_rotationAngles[4][8];
float g_random[512];
float g_corners[8][4];
SpriteProgramStats g_stats{};

// Radians, divided into steps by RotateParticleRotationSets: entries 0-7 feed sets 1 and 2,
// entries 8-15 feed set 3. Even entries are positive and odd ones negative, so neighbouring
// matrices turn opposite ways.
constexpr float kTurns[16] = {3.14159f, -3.14159f, 1.5708f,   -1.0472f, 0.785398f, -0.628318f, 0.523598f, -0.448799f,
                              3.14159f, -3.14159f, 1.5708f,   -1.5708f, 1.0472f,   -1.0472f,   0.785398f, -0.785398f};

// Built for row vectors, as Transform multiplies them: (1, 0, 0) goes to (cos, sin, 0).
void SetZRotation(float m[4][4], float angle) {
    std::memset(m, 0, sizeof(float) * 16);
    const float c = std::cos(angle), s = std::sin(angle);
    m[0][0] = c;
    m[0][1] = s;
    m[1][0] = -s;
    m[1][1] = c;
    m[2][2] = 1.0f;
    m[3][3] = 1.0f;
}

// Reorders packed ARGB into R, G, B, A: 0x80FF4020 gives 255, 64, 32, 128.
void Colour(std::int32_t out[4], std::uint32_t argb) {
    out[0] = static_cast<std::int32_t>((argb >> 16) & 0xFF);
    out[1] = static_cast<std::int32_t>((argb >> 8) & 0xFF);
    out[2] = static_cast<std::int32_t>(argb & 0xFF);
    out[3] = static_cast<std::int32_t>(argb >> 24);
}

// Truncation that saturates (NaN gives 0).
std::int32_t Truncate(double v) {
    if (!(v == v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<std::int32_t>(v);
}

GsQword Floats(const float f[4]) {
    GsQword q;
    std::memcpy(&q, f, sizeof q);
    return q;
}

GsQword Words(const std::int32_t w[4]) {
    GsQword q;
    std::memcpy(&q, w, sizeof q);
    return q;
}

GsQword Codes(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return GsQword{a | (std::uint64_t{b} << 32), c | (std::uint64_t{d} << 32)};
}

// Fills the upper half of a DMA tag: STCYCL 4, 4 makes the unpack write consecutive quadwords, and
// the UNPACK in the last word takes the quadwords right after the tag as its data.
std::uint64_t UnpackCodes(std::uint32_t count, std::uint32_t address) {
    return VifStcycl(4, 4) | (std::uint64_t{VifUnpack(VIF_UNPACK_V4_32, count, address)} << 32);
}

void WriteMatrix4(GsQword* out, const ParticleMatrix4& m) {
    for (int r = 0; r < 4; ++r) out[r] = Floats(m.m[r]);
}

// The upload chain that a sprite pass calls: two MPGs of the program's
// words (the first 256 at 0, the other 34 at 256), then a return.
constexpr std::uint32_t kProgramFirstPart = 256;
// Split in two because one MPG loads at most 256 instructions. Two 64-bit instructions fill a
// quadword, so the chain takes 1 + 128 + 1 + 17 + 1 = 148 quadwords.
constexpr std::uint32_t kProgramSecondPart = kSpriteProgramInstructions - kProgramFirstPart;
constexpr std::uint32_t kProgramChainQwords = 1 + kProgramFirstPart / 2 + 1 + kProgramSecondPart / 2 + 1;
alignas(16) GsQword g_programChain[kProgramChainQwords];
std::uint64_t g_programImage[kSpriteProgramInstructions];

void BuildProgramChain() {
    // The first tag is nonzero once written, so it doubles as the built flag.
    if (g_programChain[0].lo != 0) return;  // built
    for (int i = 0; i < kSpriteProgramInstructions; ++i) g_programImage[i] = SpriteProgramInstruction(i);
    std::uint32_t n = 0;
    const std::uint32_t parts[2][2] = {{0, kProgramFirstPart}, {kProgramFirstPart, kProgramSecondPart}};
    for (const auto& part : parts) {
        // The MPG in the tag's last word, so that its words start 64-bit aligned.
        g_programChain[n++] = GsQword{DmaTag(DMA_CNT, part[1] / 2), std::uint64_t{VifMpg(part[1], part[0])} << 32};
        std::memcpy(&g_programChain[n], &g_programImage[part[0]], part[1] * sizeof(std::uint64_t));
        n += part[1] / 2;
    }
    g_programChain[n] = GsQword{DmaTag(DMA_RET, 0), 0};
}

// Compares the whole image, so a program that another pass has overwritten even in part counts as
// absent. The image is filled by BuildProgramChain, which therefore has to run before the first
// start.
bool ProgramResident() {
    return std::memcmp(Vu1MicroMemory(), g_programImage, sizeof g_programImage) == 0;
}

void SpriteProgramRunner(std::uint32_t programAddress, void*) {
    if (programAddress != 0) return;
    if (!ProgramResident()) {
        ++g_stats.absent;
        return;
    }
    RunSpriteParticleProgram();
}

// Kicks the packet written so far with the sprite program behind MSCAL.
bool KickWithProgram() {
    // The runner is installed for this one kick and removed after it, so an MSCAL in another
    // packet does not reach the sprite program.
    Vif1& vif = Vu1Vif();
    vif.SetProgramRunner(SpriteProgramRunner, nullptr);
    const DmaWalkResult result = Vu1PacketKick();
    vif.SetProgramRunner(nullptr, nullptr);
    return result.status == DmaWalkStatus::ended;
}

// What the program reads of VU1 memory.
const float* Qw(const std::uint32_t* mem, std::uint32_t address) {
    // Four words make a quadword. The mask wraps the start address into VU1 data memory; it does
    // not limit how far the caller reads from there.
    return reinterpret_cast<const float*>(mem + 4 * (address & kVu1AddressMask));
}

// Row vector times a row-major 4 x 4 matrix, so the translation sits in rows[12..14] and takes
// effect through p[3]. out must not overlap p, which is read again for each component.
void Transform(const float* rows, const float p[4], float out[4]) {
    for (int j = 0; j < 4; ++j)
        out[j] = p[0] * rows[j] + p[1] * rows[4 + j] + p[2] * rows[8 + j] + p[3] * rows[12 + j];
}

// Tests against w before any divide. A negative w or a NaN fails the comparisons and counts as
// outside.
bool InsideCube(const float c[4]) {
    return std::fabs(c[0]) <= c[3] && std::fabs(c[1]) <= c[3] && std::fabs(c[2]) <= c[3];
}

std::uint32_t FixedPoint(float v, float scale, std::uint32_t limit) {
    const double f = static_cast<double>(v) * scale;
    // Written as a negated test so that NaN gives 0 too. With scale 16, 100.5 becomes 1608, while
    // 5000 would be 80000 and is held to the 0xFFFF limit. The arithmetic is in double because a
    // float cannot hold 0xFFFFFFFF exactly.
    if (!(f > 0.0)) return 0;
    return f >= limit ? limit : static_cast<std::uint32_t>(f);
}

}  // namespace

// The index makes each word different, so ProgramResident also notices a program loaded at the
// wrong offset.
std::uint64_t SpriteProgramInstruction(int i) {
    // Ours: the program's tag and the word's index.
    return (std::uint64_t{0x53505254u} << 32) | static_cast<std::uint32_t>(i);
}

void InitParticleTables() {
    for (int s = 0; s < 4; ++s)
        for (int k = 0; k < 8; ++k) {
            g_rotationAngles[s][k] = 0.0f;
            SetZRotation(g_rotations[s][k], 0.0f);
        }
    for (float& r : g_random) r = static_cast<float>(RpRandom() & 0x7FFFFFFFu) * (1.0f / 2147483648.0f) - 0.5f;
    // The first four rows are texture coordinates, copied straight into the vertices. The last
    // four are the signs that scale the half extents, in the same corner order, so the two halves
    // must be reordered together.
    const float corners[8][4] = {{0, 0, 1, 0},  {0, 1, 1, 0},  {1, 0, 1, 0},  {1, 1, 1, 0},
                                 {-1, -1, 0, 0}, {-1, 1, 0, 0}, {1, -1, 0, 0}, {1, 1, 0, 0}};
    std::memcpy(g_corners, corners, sizeof g_corners);
}

void RotateParticleRotationSets() {
    for (int k = 0; k < 8; ++k) {
        // Entry 0 shows the rates: 3.14159 / 120 is 1.5 degrees a call, a full turn in 240 calls.
        // Set 2 takes 120 calls, and set 3, at 9 degrees a call, takes 40.
        const float steps[3] = {kTurns[k] / 120.0f, kTurns[k] / 60.0f, kTurns[k + 8] / 20.0f};
        for (int s = 1; s < 4; ++s) {
            g_rotationAngles[s][k] += steps[s - 1];
            // Rebuilt from the summed angle instead of multiplied onto the old matrix, so rounding
            // cannot skew or scale the sprites.
            SetZRotation(g_rotations[s][k], g_rotationAngles[s][k]);
        }
    }
}

const float (*ParticleRotationMatrix(int set, int k))[4] { return g_rotations[set & 3][k & 7]; }

const float* ParticleRandomTable() { return g_random; }

void BuildSpriteSystemParams(SpriteSystemParams* p, const RwMatrix* matrix, const ParticleDefinition* d, int tint) {
    std::memset(p, 0, sizeof *p);
    p->count = ParticleSpriteCount(*d);
    float ve[3], g = 0;
    ParticleEmitterMotion(*d, ve, &g);
    for (int i = 0; i < 3; ++i) p->emitterVelocity[i] = 8.33f * ve[i];
    p->emitterGravity[1] = -8.33f * g;
    for (int i = 0; i < 3; ++i) {
        p->baseVelocity[i] = d->baseVelocity[i] * d->speedScale * 10.0f;
        p->velocityRange[i] = d->velocityRange[i] * d->speedScale * 10.0f;
        p->extents[i] = d->spawnExtent[i];
    }
    // A definition without a positive duration loops: EvaluateSpriteParticle reads this 1 as the
    // order to wrap ages.
    p->baseVelocity[3] = d->duration > 0.0f ? 0.0f : 1.0f;
    // World acceleration into emitter space: the transposed rotation.
    const float a[3] = {20.0f * d->acceleration[0], 20.0f * d->acceleration[1], 20.0f * d->acceleration[2]};
    // Each component is a dot product with one matrix row. This inverts the rotation only while
    // the rows are orthonormal; a scaled spawn matrix would scale the acceleration as well.
    const RwV3d* rows[3] = {&matrix->right, &matrix->up, &matrix->at};
    for (int i = 0; i < 3; ++i) p->acceleration[i] = a[0] * rows[i]->x + a[1] * rows[i]->y + a[2] * rows[i]->z;
    p->extents[3] = static_cast<float>(tint);
    p->drawTime = 0.0f;
    p->spacing = ParticleSpriteSpacing(*d);
    p->lifetime = d->lifetime;
    p->randomStart = static_cast<std::int32_t>(RpRandom() % 128);
    p->startHalfExtents[0] = d->startHalfWidth;
    p->startHalfExtents[1] = d->startHalfHeight;
    p->endHalfExtents[0] = d->endHalfWidth;
    p->endHalfExtents[1] = d->endHalfHeight;
    Colour(p->startColour, d->startColour);
    Colour(p->middleColour, ParticleMiddleColour(*d));
    Colour(p->endColour, d->endColour);
    // Four vertices a sprite, cut to the 15 bits of NLOOP. The program puts each buffer's own
    // vertex count here before a kick, so what it keeps is the rest: end of packet, the primitive
    // and three registers a vertex.
    const std::uint64_t nloop = static_cast<std::uint64_t>(p->count < 0 ? 0 : p->count) * 4;
    p->gifTag[0] = (nloop & 0x7FFF) | (std::uint64_t{1} << 15) | (std::uint64_t{1} << 46) |
                   (std::uint64_t{0x54} << 47) | (std::uint64_t{3} << 60);
    p->gifTag[1] = 0x512;
}

void SetSystemEmitterVelocity(SpriteSystemParams* p, const float v[3]) {
    for (int i = 0; i < 3; ++i) p->emitterVelocity[i] = v[i];
}

void SetSystemEmitterGravity(SpriteSystemParams* p, const float g[3]) {
    for (int i = 0; i < 3; ++i) p->emitterGravity[i] = g[i];
}

// Thins a system out with distance: 100 sprites with a far clip of 100 give 75 at z = 50 and 50 at
// z = 100, then the full 100 again past the far clip. A NaN z passes the range test but ends as 0
// sprites.
std::int32_t SpriteDrawCount(std::int32_t count, float z, float farClip) {
    float s = 1.0f;
    if (farClip > 0.0f && !(farClip < z)) s = 1.0f - z / (2.0f * farClip);
    // A negative z would draw past the count.
    if (!(s >= 0.0f)) s = 0.0f;
    if (s > 1.0f) s = 1.0f;
    return Truncate(static_cast<double>(count) * s);
}

void TintSpriteColours(const SpriteSystemParams& p, const std::uint8_t tint[3], std::int32_t out[3][4]) {
    const std::int32_t* colours[3] = {p.startColour, p.middleColour, p.endColour};
    for (int c = 0; c < 3; ++c) {
        for (int k = 0; k < 4; ++k) out[c][k] = colours[c][k];
        // The tint option travels in extents[3]. Alpha keeps its value, and dividing by 256 means
        // that even a tint of 255 darkens slightly: 200 becomes 199.
        if (p.extents[3] != 0.0f)
            for (int k = 0; k < 3; ++k) out[c][k] = colours[c][k] * tint[k] / 256;
    }
}

bool BeginSpriteParticleFrame(RwCamera* camera) {
    SetupParticleProjection(camera);
    const ParticleProjection& p = CurrentParticleProjection();
    float scale = 0, offset = 0;
    // Depth is mapped linearly in 1/z, which is what stays linear across the screen after the
    // perspective divide. This is set before the packet is reserved, so it has changed even when
    // the function returns false.
    LinearMapCoefficients(1.0f / p.nearPlane, 1.0f / p.farPlane, kParticleNearDepth, kParticleFarDepth, &scale,
                          &offset);
    RwGsSetDepthMapping(RwGsDepthMapping{scale, offset});
    constexpr std::uint32_t kQwords = 156;
    GsQword* q = Vu1PacketReserve(kQwords);
    if (!q) return false;
    std::uint32_t n = 0;
    // FLUSH waits for a running microprogram and its GS transfers to end, so the uploads below do
    // not overwrite memory still in use.
    q[n++] = GsQword{DmaTag(DMA_CNT, 0), std::uint64_t{VifCode(VIF_FLUSH, 0, 0)}};
    // The program, by a call of its upload chain.
    BuildProgramChain();
    std::uint32_t program = 0;
    // Without a mapped chain the call is left out and the tables still go up. Sprites then draw
    // only if the program is already in micro memory; otherwise each start is counted as absent.
    if (Vu1PacketMapBlock(g_programChain, sizeof g_programChain, &program))
        q[n++] = GsQword{DmaTag(DMA_CALL, 0, program), 0};
    // One unpack covers view, projection and clip because their addresses, 0, 4 and 8, are
    // contiguous.
    q[n++] = GsQword{DmaTag(DMA_CNT, 12), UnpackCodes(12, kVu1SpriteView)};
    WriteMatrix4(&q[n], p.view);
    WriteMatrix4(&q[n + 4], p.projection);
    WriteMatrix4(&q[n + 8], p.clip);
    n += 12;
    q[n++] = GsQword{DmaTag(DMA_CNT, 8), UnpackCodes(8, kVu1SpriteCorners)};
    for (int i = 0; i < 8; ++i) q[n++] = Floats(g_corners[i]);
    q[n++] = GsQword{DmaTag(DMA_CNT, 128), UnpackCodes(128, kVu1SpriteRandom)};
    for (int i = 0; i < 128; ++i) q[n++] = Floats(&g_random[4 * i]);
    // Pad to the packet's size with an end.
    while (n < kQwords) q[n++] = GsQword{DmaTag(DMA_END, 0), 0};
    return KickWithProgram();
}

bool DrawSpriteSystem(const SpriteSystemParams* params, const ParticleSystem* system, const ParticleDefinition* d) {
    constexpr std::uint32_t kQwords = 54;
    GsQword* q = Vu1PacketReserve(kQwords);
    if (!q) return false;
    std::uint32_t n = 0;
    // The tag spans 53 quadwords, but the unpack takes 50: 4 for the emitter, 32 for the rotations
    // and 14 for the parameters, filling addresses 12 to 61 in one run. The other three hold the
    // start codes and padding.
    q[n++] = GsQword{DmaTag(DMA_CNT, 53), UnpackCodes(50, kVu1SpriteEmitter)};
    const RwMatrix& e = system->emitter;
    const float emitter[4][4] = {{e.right.x, e.right.y, e.right.z, 0},
                                 {e.up.x, e.up.y, e.up.z, 0},
                                 {e.at.x, e.at.y, e.at.z, 0},
                                 {e.pos.x, e.pos.y, e.pos.z, 1}};
    for (const auto& row : emitter) q[n++] = Floats(row);
    // Indexes g_rotations directly, so it has to be 0 to 3.
    const int set = ParticleSpriteRotationSet(*d);
    for (int k = 0; k < 8; ++k)
        for (int r = 0; r < 4; ++r) q[n++] = Floats(g_rotations[set][k][r]);
    // The reduced draw count replaces the stored count in the copy sent; params itself keeps the
    // full count.
    const std::int32_t head[4] = {SpriteDrawCount(params->count, e.pos.z, GetRenderSettings().farClip), 0, 0, 0};
    q[n++] = Words(head);
    // Copies emitterVelocity through endHalfExtents as one block, so the order and size of those
    // fields in SpriteSystemParams must match what the program reads back.
    std::memcpy(&q[n], &params->emitterVelocity, 9 * sizeof(GsQword));
    n += 9;
    std::int32_t colours[3][4];
    TintSpriteColours(*params, GetRenderSettings().particleTint, colours);
    for (const auto& c : colours) q[n++] = Words(c);
    q[n++] = GsQword{params->gifTag[0], params->gifTag[1]};
    // Start the program once the previous GS transfer is done.
    q[n++] = Codes(VifCode(VIF_FLUSHA, 0, 0), VifCode(VIF_MSCAL, 0, 0), VifCode(VIF_FLUSH, 0, 0), 0);
    q[n++] = GsQword{0, 0};
    q[n++] = GsQword{0, 0};
    return KickWithProgram();
}

// When this returns false, position and halfExtents have not been written, and for a particle past
// its life nothing has.
bool EvaluateSpriteParticle(const SpriteSystemParams& p, const float* random, int i, float a, SpriteParticle* out) {
    const float L = p.lifetime;
    if (!(L > 0.0f)) return false;
    float tau = a;
    // Wraps the age into the current life: age 2.5 with lifetime 1 gives tau 0.5.
    if (p.baseVelocity[3] != 0.0f) tau = a - std::floor(a / L) * L;
    else if (a > L) return false;
    // The system age at which this life began. Terms in tb place the birth point, terms in tau
    // move the particle on from there.
    const float tb = p.drawTime - tau;
    const float u = tau / L;
    out->tau = tau;
    out->u = u;
    for (int k = 0; k < 4; ++k) {
        const float S = static_cast<float>(p.startColour[k]), M = static_cast<float>(p.middleColour[k]),
                    E = static_cast<float>(p.endColour[k]);
        // A quadratic Bezier curve with the middle colour as control point, so it is approached
        // but not reached: from 0 through 255 to 0 the value at u = 0.5 is 127.5.
        const float P = S + (M - S) * u, Q = M + (E - M) * u;
        out->colour[k] = P + (Q - P) * u;
    }
    if (out->colour[3] <= 4.0f) return false;
    // The row depends only on the index, so a particle keeps its random values from frame to frame
    // without being stored. Indices 128 apart share a row. The same three values scatter both
    // birth point and velocity.
    const float* r = random + 4 * ((p.randomStart + i) & 127);
    for (int k = 0; k < 3; ++k)
        out->position[k] = p.emitterVelocity[k] * tb + 0.5f * p.emitterGravity[k] * tb * tb + p.extents[k] * r[k] +
                           (p.baseVelocity[k] + p.velocityRange[k] * r[k]) * tau +
                           0.5f * p.acceleration[k] * tau * tau;
    for (int k = 0; k < 2; ++k)
        out->halfExtents[k] = p.startHalfExtents[k] + (p.endHalfExtents[k] - p.startHalfExtents[k]) * u;
    return true;
}

// Follows the stepping of the program's loop: with draw time 1, spacing 0.25 and count 10 the ages
// are 1, 0.75, 0.5 and 0.25, and the age of 0 stops it at 4. Change the two loops together.
int SpriteParticlesEvaluated(const SpriteSystemParams& p) {
    int n = 0;
    float a = p.drawTime;
    for (std::int32_t i = 0; i < p.count; ++i, a -= p.spacing) {
        if (i > 0 && a <= 0.0f) break;
        ++n;
    }
    return n;
}

void RunSpriteParticleProgram() {
    ++g_stats.runs;
    std::uint32_t* mem = Vu1DataWords();
    const float* view = Qw(mem, kVu1SpriteView);
    const float* projection = Qw(mem, kVu1SpriteProjection);
    const float* clip = Qw(mem, kVu1SpriteClip);
    const float* emitter = Qw(mem, kVu1SpriteEmitter);
    const float* rotations = Qw(mem, kVu1SpriteRotations);
    SpriteSystemParams p;
    std::memcpy(&p, Qw(mem, kVu1SpriteParams), sizeof p);
    const float* corners = Qw(mem, kVu1SpriteCorners);
    const float* random = Qw(mem, kVu1SpriteRandom);

    // What the parameter block can hold, whatever its memory says.
    const std::int32_t drawCount = std::min(p.count, kMaxSpriteParticles);
    // No lifetime: nothing to draw (no age / 0).
    if (drawCount <= 0 || !(p.lifetime > 0.0f)) return;

    // A full buffer is one tag plus 34 x 12 = 408 quadwords, so the first ends at 607, below the
    // second at 612, which ends at 1020 of VU1's 1024.
    std::uint32_t buffer = kVu1SpriteBufferA;
    int inBuffer = 0;
    auto kick = [&](int particles) {
        GsQword* tag = reinterpret_cast<GsQword*>(mem + 4 * buffer);
        // NLOOP becomes the vertices really written, since culling makes the count from the
        // parameters too high.
        tag->lo = (p.gifTag[0] & ~std::uint64_t{0x7FFF}) | static_cast<std::uint64_t>(particles * 4) |
                  (std::uint64_t{1} << 15);
        tag->hi = p.gifTag[1];
        RwGsKick(tag, 1 + static_cast<std::size_t>(particles) * 12);
        ++g_stats.kicks;
        buffer = buffer == kVu1SpriteBufferA ? kVu1SpriteBufferB : kVu1SpriteBufferA;
    };

    float a = p.drawTime;
    for (std::int32_t i = 0; i < drawCount; ++i, a -= p.spacing) {
        if (i > 0 && a <= 0.0f) break;
        ++g_stats.particles;
        SpriteParticle particle;
        if (!EvaluateSpriteParticle(p, random, i, a, &particle)) continue;
        const float* colour = particle.colour;
        const float* pos3 = particle.position;
        float pos[4] = {pos3[0], pos3[1], pos3[2], 1.0f};
        const float hx = particle.halfExtents[0], hy = particle.halfExtents[1];
        float world[4], c[4];
        Transform(emitter, pos, world);
        world[3] = 1.0f;
        Transform(view, world, c);
        // Counted back from the draw count: with 10 drawn, particle 0 takes matrix 2 and particle
        // 9 matrix 1.
        const float* R = rotations + 16 * (((drawCount - i) % 8 + 8) % 8);
        float corner[4][4];
        bool inside = true;
        for (int v = 0; v < 4 && inside; ++v) {
            // Corners are offset after the view transform, so each quad faces the camera whatever
            // the emitter's rotation.
            const float ox = corners[16 + 4 * v] * hx, oy = corners[16 + 4 * v + 1] * hy;
            for (int k = 0; k < 3; ++k) corner[v][k] = c[k] + ox * R[k] + oy * R[4 + k];
            corner[v][3] = 1.0f;
            float cc[4];
            Transform(clip, corner[v], cc);
            // One corner outside drops the whole quad; nothing is clipped.
            inside = InsideCube(cc);
        }
        if (!inside) continue;
        const std::uint32_t rgba[4] = {static_cast<std::uint32_t>(colour[0]), static_cast<std::uint32_t>(colour[1]),
                                       static_cast<std::uint32_t>(colour[2]), static_cast<std::uint32_t>(colour[3])};
        // Skips the buffer's tag and the quads already in it, so a culled particle leaves no gap.
        std::uint32_t* out = mem + 4 * (buffer + 1 + static_cast<std::uint32_t>(inBuffer) * 12);
        for (int v = 0; v < 4; ++v) {
            float s[4];
            Transform(projection, corner[v], s);
            const float w = s[3] != 0.0f ? 1.0f / s[3] : 0.0f;
            std::uint32_t* vertex = out + 12 * v;
            std::memcpy(vertex, corners + 4 * v, 16);
            std::memcpy(vertex + 4, rgba, 16);
            vertex[8] = FixedPoint(s[0] * w, 16.0f, 0xFFFF);
            vertex[9] = FixedPoint(s[1] * w, 16.0f, 0xFFFF);
            vertex[10] = FixedPoint(s[2] * w, 1.0f, 0xFFFFFFFFu);
            // Bit 15 of the last word tells the GS not to draw on this vertex. Vertices 2 and 3
            // each complete a triangle, and the strip does not join up with the quad before it.
            vertex[11] = v < 2 ? 0x8000u : 0u;
        }
        ++g_stats.quads;
        if (++inBuffer == kSpriteBufferParticles) {
            kick(inBuffer);
            inBuffer = 0;
        }
    }
    // Sends the partly filled last buffer; an empty one is not kicked.
    if (inBuffer > 0) kick(inBuffer);
}

const SpriteProgramStats& GetSpriteProgramStats() { return g_stats; }
void ResetSpriteProgramStats() { g_stats = SpriteProgramStats{}; }
