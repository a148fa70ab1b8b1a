// One frame of the particle effects on the demo level at 512x448: 300
// sprite systems of 1200 particles each (a continuous emitter, rate 2 for
// a 10 s lifetime), in a grid ahead of the level camera.
// - ours: UpdateParticles and both drawing passes (the sorted effects pass
//   and the view-model pass), the particles evaluated in closed form by the
//   sprite program and drawn through the GS path;
// - the baseline: every particle kept in a state record on the main
//   processor and stepped each frame (aged, accelerated, moved, reborn at
//   the emitter when its life is over), then made into the same quads
//   (colour and size by age, the guard-band test, projection) and drawn
//   through the same GS path in the same 34-quad transfers.
// The counters give the quads each frame sent.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "demo_level_scene.h"
#include "framework/level_camera.h"
#include "platform/rw/rp_random.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_gs_kick.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_software_renderer.h"
#include "render/particle_definitions.h"
#include "render/particle_projection.h"
#include "render/particle_systems.h"
#include "render/particles.h"
#include "render/sprite_particles.h"

namespace {

// Times two ways of producing the same particle frame from one shared scene, so both see the same
// camera, emitters and definition. The first benchmark starts the particle systems once, then
// updates and renders them in each iteration between the camera's begin and end. The second steps
// a flat array of records, builds quads by hand into one reused packet and kicks it whenever it
// fills. Both flush the renderer inside the timed loop, so drawing counts towards the time. The
// scene's ready flag gates both: when setup fails they report an error instead of a time.
constexpr int kSystems = 300;
constexpr int kQuadsPerTransfer = 34;
constexpr float kFrameSeconds = 16.666666f / 1000.0f;

// The level member is constructed before the constructor body runs, so Started() can be asked at
// once. An early return leaves ready false, and the benchmarks must test it before they use the
// camera or the emitters.
struct ParticlesScene {
    DemoLevelScene level{"bench-particles", 120, nullptr};
    RwCamera* camera = nullptr;
    ParticleDefinition definition;
    RwMatrix emitters[kSystems];
    bool ready = false;

    ParticlesScene() {
        if (!level.Started()) return;
        camera = GetLevelCamera();
        if (!camera || !RwCameraGetRaster(camera)) {
            std::fprintf(stderr, "bench: the demo level has no camera\n");
            return;
        }
        // Small untextured puffs that rise and spread, for ever.
        definition.rate = 2.0f;
        definition.duration = 0.0f;
        definition.lifetime = 10.0f;
        definition.speedScale = 2.0f;
        definition.acceleration[1] = 0.05f;
        definition.startHalfWidth = definition.startHalfHeight = 1.0f;
        definition.endHalfWidth = definition.endHalfHeight = 2.5f;
        definition.rotation = 0;
        // A grid of 20 x 15 emitters on the ground before the camera.
        const RwMatrix* view = RwFrameGetLTM(RwCameraGetFrame(camera));
        // The index splits into a column (i % 20) and a row (i / 20). For i = 47 that is column 7,
        // row 2: across = 210 - 285 = -75 and ahead = 150 + 80 = 230. The offset of 285 centres
        // the 20 columns on the view axis. The matrices keep an identity rotation, which the
        // baseline relies on when it only adds the emitter position.
        for (int i = 0; i < kSystems; ++i) {
            RwMatrixSetIdentity(&emitters[i]);
            const float across = static_cast<float>(i % 20) * 30.0f - 285.0f;
            const float ahead = 150.0f + static_cast<float>(i / 20) * 40.0f;
            emitters[i].pos = {view->pos.x + view->at.x * ahead + view->right.x * across, 0.0f,
                               view->pos.z + view->at.z * ahead + view->right.z * across};
        }
        // The baseline hard-codes 1200 records for each system, so any other count would give the
        // two benchmarks different workloads. At 60 frames a second, 2 particles a frame over 10 s
        // make 2 * 600 = 1200.
        ready = ParticleSpriteCount(definition) == 1200;
    }

    // Existing systems are stopped first, so a repeated run of the benchmark function does not
    // stack another 300 on top. One failed creation clears ready for good, which also makes the
    // baseline skip.
    void StartOurs() {
        StopAllParticleSystems();
        for (const RwMatrix& m : emitters)
            if (!CreateParticleSystem(&definition, &m, 0, 0, 0, 0)) ready = false;
    }
};

// The function-local static is built on first use and then shared, so the level is set up once,
// however often the library calls the benchmark functions.
ParticlesScene& Scene() {
    static ParticlesScene scene;
    return scene;
}

void Counters(benchmark::State& state, long quads) {
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["quads"] = static_cast<double>(quads);
}

void BM_ParticlesFrame(benchmark::State& state) {
    ParticlesScene& scene = Scene();
    if (scene.ready) scene.StartOurs();
    // Tested after StartOurs, which may itself have cleared the flag.
    if (!scene.ready) {
        state.SkipWithError("the demo level or its particle systems are not up");
        return;
    }
    long quads = 0;
    for (auto _ : state) {
        // Resetting in each iteration makes the quads counter the figure of the last frame rather
        // than a sum over the run.
        ResetSpriteProgramStats();
        UpdateParticles(1.0f);
        if (RwCameraBeginUpdate(scene.camera)) {
            RenderParticles(1, 0);
            RenderParticles(0, kParticleViewModelPass);
            RwCameraEndUpdate(scene.camera);
        }
        RwSoftwareFlush();
        quads = GetSpriteProgramStats().quads;
        benchmark::ClobberMemory();
    }
    StopAllParticleSystems();
    Counters(state, quads);
}

// The baseline's particle: a state record stepped each frame.
struct ParticleState {
    float position[3];  // emitter space
    float velocity[3];
    float age;
};

// The mask keeps 31 bits, which the factor 1 / 2^31 scales to 0..1. The upper end can be reached:
// 0x7FFFFFFF rounds up to 2^31 as a float and gives exactly 1.
float Random01() { return static_cast<float>(RpRandom() & 0x7FFFFFFFu) * (1.0f / 2147483648.0f); }

// Multiplies a row vector by the matrix, so the translation sits in m[3]. The result is written
// while p is still being read, so out must not be the same array as p.
void Transform(const ParticleMatrix4& m, const float p[4], float out[4]) {
    for (int j = 0; j < 4; ++j) out[j] = p[0] * m.m[0][j] + p[1] * m.m[1][j] + p[2] * m.m[2][j] + p[3] * m.m[3][j];
}

// Scales, truncates towards zero and clamps to 0..limit. The negated comparison sends NaN to 0
// along with the negatives, which keeps the cast defined. With scale 16, 100.5 becomes 1608. The
// double holds the limit 0xFFFFFFFF exactly, which a float could not.
std::uint32_t Fixed(float v, float scale, std::uint32_t limit) {
    const double f = static_cast<double>(v) * scale;
    if (!(f > 0.0)) return 0;
    return f >= limit ? limit : static_cast<std::uint32_t>(f);
}

// Records lie in blocks of 1200, one block for each emitter, and hold positions relative to it.
// One set of parameters, built from the first emitter, therefore serves all the systems, and the
// emitter's own position is added only at drawing.
struct Baseline {
    std::vector<ParticleState> particles;
    SpriteSystemParams params{};  // the same definition's terms
    std::vector<GsQword> packet;

    explicit Baseline(ParticlesScene& scene) {
        BuildSpriteSystemParams(&params, &scene.emitters[0], &scene.definition, 0);
        particles.resize(static_cast<std::size_t>(kSystems) * 1200);
        // Born one spacing apart: the steady state of a continuous emitter.
        for (std::size_t i = 0; i < particles.size(); ++i) {
            ParticleState& p = particles[i];
            Reborn(p);
            const float age = static_cast<float>(i % 1200) * params.spacing;
            // The starting age is reached by replaying whole frames through Step rather than by a
            // formula, so each record starts with the same integration error it would have in a
            // running simulation.
            for (int s = 0; s < static_cast<int>(age / kFrameSeconds); ++s) Step(p, kFrameSeconds);
        }
        // One quadword for the GIF tag, then 12 for each quad: four vertices of three quadwords
        // (texture coordinates, colour, position). A full packet is 1 + 34 * 12 = 409 quadwords.
        packet.resize(1 + kQuadsPerTransfer * 12);
    }
    // One random number per axis drives both offset and velocity, so a particle born towards one
    // side of the box also gets the matching end of the velocity range.
    void Reborn(ParticleState& p) const {
        p.age = 0.0f;
        for (int k = 0; k < 3; ++k) {
            const float r = Random01() - 0.5f;
            p.position[k] = params.extents[k] * r;
            p.velocity[k] = params.baseVelocity[k] + params.velocityRange[k] * r;
        }
    }
    // Velocity is advanced before position, so the move uses the new velocity. A particle that
    // reaches its lifetime restarts at age 0 and does not move in that frame; the time beyond the
    // lifetime is dropped.
    void Step(ParticleState& p, float dt) const {
        p.age += dt;
        if (p.age >= params.lifetime) {
            Reborn(p);
            return;
        }
        for (int k = 0; k < 3; ++k) {
            p.velocity[k] += params.acceleration[k] * dt;
            p.position[k] += p.velocity[k] * dt;
        }
    }
};

void BM_PlainParticleQuads(benchmark::State& state) {
    ParticlesScene& scene = Scene();
    if (!scene.ready) {
        state.SkipWithError("the demo level is not up");
        return;
    }
    // Built on the first call, before the timed loop, and kept afterwards, so later calls carry on
    // from the particles' current state.
    static Baseline baseline(scene);
    const SpriteSystemParams& p = baseline.params;
    long quads = 0;
    for (auto _ : state) {
        quads = 0;
        for (ParticleState& s : baseline.particles) baseline.Step(s, kFrameSeconds);
        if (RwCameraBeginUpdate(scene.camera)) {
            // The frame's projection and GS depth mapping, as the sprite pass sets them.
            BeginSpriteParticleFrame(scene.camera);
            RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
            RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, reinterpret_cast<void*>(std::uintptr_t{1}));
            // With depth writes off, a blended quad does not hide those drawn after it, and the
            // records are drawn in array order without sorting.
            RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, nullptr);
            RwRenderStateSet(rwRENDERSTATESRCBLEND, reinterpret_cast<void*>(std::uintptr_t{rwBLENDSRCALPHA}));
            RwRenderStateSet(rwRENDERSTATEDESTBLEND, reinterpret_cast<void*>(std::uintptr_t{rwBLENDINVSRCALPHA}));
            // Read only after BeginSpriteParticleFrame, which sets up this frame's projection.
            const ParticleProjection& proj = CurrentParticleProjection();
            int inPacket = 0;
            auto kick = [&] {
                // The low 15 bits of a GIF tag hold the loop count, here one loop per vertex, and
                // bit 15 marks the end of the packet. 34 quads give 136 loops; a last partial
                // packet of 5 gives 20. The remaining tag bits come from the parameters unchanged.
                baseline.packet[0] = GsQword{(p.gifTag[0] & ~std::uint64_t{0x7FFF}) |
                                                 static_cast<std::uint64_t>(inPacket * 4) | (std::uint64_t{1} << 15),
                                             p.gifTag[1]};
                RwGsKick(baseline.packet.data(), 1 + static_cast<std::size_t>(inPacket) * 12);
                inPacket = 0;
            };
            for (std::size_t i = 0; i < baseline.particles.size(); ++i) {
                const ParticleState& s = baseline.particles[i];
                const RwMatrix& e = scene.emitters[i / 1200];
                const float u = s.age / p.lifetime;
                float colour[4];
                for (int k = 0; k < 4; ++k) {
                    const float S = static_cast<float>(p.startColour[k]), M = static_cast<float>(p.middleColour[k]),
                                E = static_cast<float>(p.endColour[k]);
                    // Two blends that are blended again form a quadratic curve, so the middle
                    // colour pulls the result without being reached. With S = 0, M = 128, E = 0
                    // and u = 0.5, P and Q are both 64 and so is the colour.
                    const float P = S + (M - S) * u, Q = M + (E - M) * u;
                    colour[k] = P + (Q - P) * u;
                }
                // Nearly transparent particles are dropped before any matrix work, and they are
                // not counted as quads.
                if (colour[3] <= 4.0f) continue;
                const float hx = p.startHalfExtents[0] + (p.endHalfExtents[0] - p.startHalfExtents[0]) * u;
                const float hy = p.startHalfExtents[1] + (p.endHalfExtents[1] - p.startHalfExtents[1]) * u;
                const float world[4] = {e.pos.x + s.position[0], e.pos.y + s.position[1], e.pos.z + s.position[2], 1.0f};
                float c[4];
                Transform(proj.view, world, c);
                static constexpr float kCorner[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
                float corner[4][4];
                bool inside = true;
                // Corners are offset in view space, after the view transform, so the quad always
                // faces the camera and all four share one depth. The loop stops at the first
                // corner outside, leaving later ones unset; that is harmless because the whole
                // quad is then skipped, not clipped. A negative cc[3] fails the test as well.
                for (int v = 0; v < 4 && inside; ++v) {
                    corner[v][0] = c[0] + kCorner[v][0] * hx;
                    corner[v][1] = c[1] + kCorner[v][1] * hy;
                    corner[v][2] = c[2];
                    corner[v][3] = 1.0f;
                    float cc[4];
                    Transform(proj.clip, corner[v], cc);
                    inside = std::fabs(cc[0]) <= cc[3] && std::fabs(cc[1]) <= cc[3] && std::fabs(cc[2]) <= cc[3];
                }
                if (!inside) continue;
                auto* out = reinterpret_cast<std::uint32_t*>(&baseline.packet[1 + static_cast<std::size_t>(inPacket) * 12]);
                for (int v = 0; v < 4; ++v) {
                    float sc[4];
                    Transform(proj.projection, corner[v], sc);
                    const float w = sc[3] != 0.0f ? 1.0f / sc[3] : 0.0f;
                    std::uint32_t* vertex = out + 12 * v;
                    const float st[4] = {kCorner[v][0] > 0 ? 1.0f : 0.0f, kCorner[v][1] > 0 ? 1.0f : 0.0f, 1.0f, 0.0f};
                    std::memcpy(vertex, st, 16);
                    for (int k = 0; k < 4; ++k) vertex[4 + k] = static_cast<std::uint32_t>(colour[k]);
                    // Screen x and y carry four fractional bits, hence the scale of 16, while
                    // depth is stored as a whole number.
                    vertex[8] = Fixed(sc[0] * w, 16.0f, 0xFFFF);
                    vertex[9] = Fixed(sc[1] * w, 16.0f, 0xFFFF);
                    vertex[10] = Fixed(sc[2] * w, 1.0f, 0xFFFFFFFFu);
                    // Bit 15 of this word suppresses the drawing kick. Setting it on the first two
                    // vertices starts a new strip for each quad, so it is not joined to the
                    // previous one; vertices 2 and 3 then draw one triangle each.
                    vertex[11] = v < 2 ? 0x8000u : 0u;
                }
                ++quads;
                if (++inPacket == kQuadsPerTransfer) kick();
            }
            // Sends the remainder that did not fill a packet. It has to happen before the camera
            // update ends.
            if (inPacket > 0) kick();
            RwCameraEndUpdate(scene.camera);
        }
        RwSoftwareFlush();
        benchmark::ClobberMemory();
    }
    Counters(state, quads);
}

BENCHMARK(BM_ParticlesFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainParticleQuads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
