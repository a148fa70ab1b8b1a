/*
 * Catches the triangles that reach the software fill, with their draw states, and replays them
 * through Mesa's off-screen GL and through our own fill so that speed and image can be compared.
 * The order is capture begin, the scene's drawing, capture end, prepare, then any number of
 * replays and measurements, then shutdown. Everything passes through one static Reference, so
 * there is one capture at a time and no locking. Rasters are held by pointer and have to outlive
 * the replays.
 */
#include "mesa_reference.h"

#include <GL/osmesa.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_software_renderer.h"
#include "platform/rw/rw_texture.h"
#include "platform/rw/rw_texture_sampler.h"

namespace {

// The size of Mesa's buffer and viewport, and the size a raster must have to be compared with it.
constexpr int kWidth = 512;
constexpr int kHeight = 448;

// The draw states of one triangle, as our fill reads them.
struct DrawState {
    RwSoftwareTexture texture{nullptr, 0, 0, 0};  // raster null: untextured
    bool zTest = false;
    bool zWrite = false;
    bool vertexAlpha = false;
    RwInt32 srcBlend = 0;
    RwInt32 dstBlend = 0;
    RwUInt32 alphaFunction = 0;
    RwUInt32 alphaRef = 0;
    // Linear fog by camera depth, between the camera's fog and far planes.
    bool fog = false;
    RwUInt32 fogColour = 0;  // 0xAARRGGBB
    RwReal fogStart = 0;
    RwReal fogEnd = 0;
    // A textured triangle blends even with vertex alpha off, since the texture may carry alpha of
    // its own.
    bool blend() const { return vertexAlpha || texture.raster != nullptr; }
    // Decides whether a triangle joins the current batch. A field added to DrawState has to be
    // compared here too, or triangles that differ in it are replayed with the first one's value.
    bool operator==(const DrawState& o) const {
        return texture.raster == o.texture.raster && texture.filter == o.texture.filter &&
               texture.addressU == o.texture.addressU && texture.addressV == o.texture.addressV &&
               zTest == o.zTest && zWrite == o.zWrite && vertexAlpha == o.vertexAlpha && srcBlend == o.srcBlend &&
               dstBlend == o.dstBlend && alphaFunction == o.alphaFunction && alphaRef == o.alphaRef && fog == o.fog &&
               fogColour == o.fogColour && fogStart == o.fogStart && fogEnd == o.fogEnd;
    }
};

// A run of neighbouring vertices drawn with one state: first is an index into Reference::vertices,
// and count is a multiple of three.
struct Batch {
    DrawState state;
    int first = 0;
    int count = 0;
};

struct Reference {
    std::vector<RwSoftwareVertex> vertices;  // as caught, three a triangle
    std::vector<Batch> batches;
    // The replays' own arrays at the current scale: clip-space positions,
    // colours, coordinates and fog depths for Mesa, screen corners for ours.
    float scale = 0.0f;
    // GL is given the addresses of these four arrays and reads them at draw time, so any change to
    // their size must be followed by setting the pointers again, as Scale does.
    std::vector<float> positions;
    std::vector<std::uint8_t> colours;
    std::vector<float> coords;
    std::vector<float> fogDepths;
    std::vector<RwSoftwareVertex> scaled;
    float nearZ = 1.0f;
    float farZ = 2.0f;
    // Keyed by raster address and filled by MesaReferencePrepare. A raster already listed is not
    // uploaded again, so later changes to its pixels do not reach Mesa.
    std::map<const RwRaster*, GLuint> textures;
    // Mesa renders straight into this memory, so it must not be resized while the context is in
    // use.
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(kWidth * kHeight * 4);
    OSMesaContext context = nullptr;
    PFNGLFOGCOORDPOINTERPROC fogCoordPointer = nullptr;
};

Reference& Ref() {
    static Reference r;
    return r;
}

// Adding 0.5 after the clamp rounds to nearest without overflow: 127.6 becomes 128, and 300
// becomes 255.5 and is cut to 255.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

// Runs once for each triangle the fill reports and reads the render states as they stand at that
// moment. Corners are copied, so the caller's vertices may be reused at once.
void Observe(const RwSoftwareVertex* const corners[3], const RwSoftwareTexture& texture) {
    Reference& r = Ref();
    DrawState s;
    // An unusable texture leaves the raster null, and the triangle is replayed untextured.
    if (RwSoftwareTextureUsable(texture)) s.texture = texture;
    s.zTest = RwRenderStateValue(rwRENDERSTATEZTESTENABLE) != 0;
    s.zWrite = RwRenderStateValue(rwRENDERSTATEZWRITEENABLE) != 0;
    s.vertexAlpha = RwRenderStateValue(rwRENDERSTATEVERTEXALPHAENABLE) != 0;
    s.srcBlend = static_cast<RwInt32>(RwRenderStateValue(rwRENDERSTATESRCBLEND));
    s.dstBlend = static_cast<RwInt32>(RwRenderStateValue(rwRENDERSTATEDESTBLEND));
    s.alphaFunction = static_cast<RwUInt32>(RwRenderStateValue(rwRENDERSTATEALPHATESTFUNCTION));
    s.alphaRef = static_cast<RwUInt32>(RwRenderStateValue(rwRENDERSTATEALPHATESTFUNCTIONREF) & 0xFFu);
    const RwCamera* camera = RwCameraGetCurrentCamera();
    // Fog counts when it is on, linear, under a non-parallel camera and with the far plane beyond
    // the fog plane. Otherwise the fog fields keep their defaults, so leftover fog settings do not
    // split batches.
    if (camera != nullptr && camera->projection != rwPARALLEL && RwRenderStateValue(rwRENDERSTATEFOGENABLE) != 0 &&
        RwRenderStateValue(rwRENDERSTATEFOGTYPE) == rwFOGTYPELINEAR && camera->farPlane > camera->fogPlane) {
        s.fog = true;
        s.fogColour = static_cast<RwUInt32>(RwRenderStateValue(rwRENDERSTATEFOGCOLOR));
        s.fogStart = camera->fogPlane;
        s.fogEnd = camera->farPlane;
    }
    // Just the last batch is compared, which keeps the draw order that blending depends on: states
    // A, A, B, A make three batches, not two.
    if (r.batches.empty() || !(r.batches.back().state == s)) {
        r.batches.push_back(Batch{s, static_cast<int>(r.vertices.size()), 0});
    }
    for (int k = 0; k < 3; ++k) r.vertices.push_back(*corners[k]);
    r.batches.back().count += 3;
}

// The replays' arrays for a scale of the screen positions.
void Scale(float scale) {
    Reference& r = Ref();
    // Repeated frames at one scale reuse the arrays; the first replay at a new scale pays for the
    // rebuild.
    if (r.scale == scale) return;
    r.scale = scale;
    r.positions.clear();
    r.colours.clear();
    r.coords.clear();
    r.fogDepths.clear();
    r.scaled.clear();
    // Depth as ours compares it (z / q over the screen, smaller nearer),
    // mapped onto the caught range: clip z = A w + B w / z puts z / q in
    // window depth, so both tests order pixels alike.
    const float a = (r.farZ + r.nearZ) / (r.farZ - r.nearZ);
    // With near 1 and far 2, a is 3 and b is -4: once the projection has flipped the sign, z = 1
    // lands at -1 and z = 2 at +1, the two ends of the depth range.
    const float b = -2.0f * r.farZ * r.nearZ / (r.farZ - r.nearZ);
    for (const RwSoftwareVertex& v : r.vertices) {
        // A q of 0 or less has no usable reciprocal and is taken as 1, which means no perspective.
        // A depth of 0 or less is likewise moved to the near end of the range.
        const float q = v.q > 0.0f ? v.q : 1.0f;
        const float w = 1.0f / q;
        const float z = v.z > 0.0f ? v.z : r.nearZ;
        const float clipZ = -(a * w + b * w / z);
        const float x = v.x * scale;
        const float y = v.y * scale;
        // glOrtho's matrix is applied to x and y; z goes through untouched
        // by giving it in clip space (ortho maps z by -1).
        r.positions.insert(r.positions.end(), {x * w, y * w, clipZ, w});
        r.colours.insert(r.colours.end(), {Byte(v.r), Byte(v.g), Byte(v.b), Byte(v.a)});
        r.coords.insert(r.coords.end(), {v.u, v.v});
        // Our fog's depth is 1 / q, interpolated as q is.
        r.fogDepths.push_back(w);
        // Our own replay changes x and y alone; depth, q, colour and texture coordinates stay as
        // caught.
        RwSoftwareVertex s = v;
        s.x = x;
        s.y = y;
        r.scaled.push_back(s);
    }
    // Set after the loop because growing the vectors may move them. These are GL calls, so
    // MesaReferencePrepare must have made a context current before either replay gets here.
    glVertexPointer(4, GL_FLOAT, 0, r.positions.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, r.colours.data());
    glTexCoordPointer(2, GL_FLOAT, 0, r.coords.data());
    if (r.fogCoordPointer != nullptr) r.fogCoordPointer(GL_FLOAT, 0, r.fogDepths.data());
}

// Where a triangle's part inside the screen rectangle lies: its corners
// cut by the four sides.
double ClippedArea(const RwSoftwareVertex* v, float scale) {
    // A triangle cut by four sides has at most seven corners, so sixteen leaves room. The limit of
    // 14 in the loop below keeps its two possible writes per edge inside the arrays.
    float xs[16];
    float ys[16];
    int n = 3;
    for (int k = 0; k < 3; ++k) {
        xs[k] = v[k].x * scale;
        ys[k] = v[k].y * scale;
    }
    for (int side = 0; side < 4 && n >= 3; ++side) {
        float ox[16];
        float oy[16];
        int m = 0;
        auto inside = [side](float x, float y) {
            switch (side) {
                case 0: return x >= 0.0f;
                case 1: return x <= static_cast<float>(kWidth);
                case 2: return y >= 0.0f;
                default: return y <= static_cast<float>(kHeight);
            }
        };
        auto cut = [side](float x0, float y0, float x1, float y1, float* x, float* y) {
            const float edge = side == 0 || side == 2 ? 0.0f : side == 1 ? static_cast<float>(kWidth)
                                                                          : static_cast<float>(kHeight);
            // Reached when one end is inside and the other is not, so the divisor is not zero.
            // From x -10 to 30 against the left side, t is 0.25.
            const float t = side < 2 ? (edge - x0) / (x1 - x0) : (edge - y0) / (y1 - y0);
            *x = x0 + (x1 - x0) * t;
            *y = y0 + (y1 - y0) * t;
        };
        // Walks the outline edge by edge: a start corner that is inside is kept, and an edge whose
        // ends lie on different sides adds its crossing point. The result is the input for the
        // next side.
        for (int i = 0; i < n && m < 14; ++i) {
            const int j = (i + 1) % n;
            const bool a = inside(xs[i], ys[i]);
            const bool b = inside(xs[j], ys[j]);
            if (a) {
                ox[m] = xs[i];
                oy[m++] = ys[i];
            }
            if (a != b) {
                cut(xs[i], ys[i], xs[j], ys[j], &ox[m], &oy[m]);
                ++m;
            }
        }
        n = m;
        std::copy_n(ox, m, xs);
        std::copy_n(oy, m, ys);
    }
    // The shoelace sum, whose sign depends on the winding, hence the absolute value. Corners
    // (0,0), (4,0), (0,3) sum to 12 and give 6. Fewer than three corners left give 0.
    double area = 0.0;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        area += static_cast<double>(xs[i]) * ys[j] - static_cast<double>(xs[j]) * ys[i];
    }
    return std::fabs(area) * 0.5;
}

// Render state values travel in a pointer argument, so plain numbers are cast on the way.
void SetState(RwRenderState state, std::uintptr_t value) {
    RwRenderStateSet(state, reinterpret_cast<void*>(value));
}

// Values not listed, rwBLENDONE among them, become GL_ONE.
GLenum BlendFactor(RwInt32 blend) {
    switch (blend) {
        case rwBLENDZERO: return GL_ZERO;
        case rwBLENDSRCCOLOR: return GL_SRC_COLOR;
        case rwBLENDINVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
        case rwBLENDSRCALPHA: return GL_SRC_ALPHA;
        case rwBLENDINVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
        case rwBLENDDESTALPHA: return GL_DST_ALPHA;
        case rwBLENDINVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
        case rwBLENDDESTCOLOR: return GL_DST_COLOR;
        case rwBLENDINVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
        case rwBLENDSRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
        default: return GL_ONE;
    }
}

// Values not listed become GL_ALWAYS, which Apply treats as the alpha test being off.
GLenum AlphaFunction(RwUInt32 f) {
    switch (f) {
        case rwALPHATESTFUNCTIONNEVER: return GL_NEVER;
        case rwALPHATESTFUNCTIONLESS: return GL_LESS;
        case rwALPHATESTFUNCTIONEQUAL: return GL_EQUAL;
        case rwALPHATESTFUNCTIONLESSEQUAL: return GL_LEQUAL;
        case rwALPHATESTFUNCTIONGREATER: return GL_GREATER;
        case rwALPHATESTFUNCTIONNOTEQUAL: return GL_NOTEQUAL;
        case rwALPHATESTFUNCTIONGREATEREQUAL: return GL_GEQUAL;
        default: return GL_ALWAYS;
    }
}

// Any mode other than clamp and mirror repeats.
GLint Wrap(RwUInt32 mode) {
    if (mode == rwTEXTUREADDRESSCLAMP) return GL_CLAMP_TO_EDGE;
    if (mode == rwTEXTUREADDRESSMIRROR) return GL_MIRRORED_REPEAT;
    return GL_REPEAT;
}

// GL keeps its state from one batch and frame to the next, so every branch that turns something on
// has one that turns it off.
void Apply(const DrawState& s) {
    Reference& r = Ref();
    if (s.texture.raster != nullptr) {
        glEnable(GL_TEXTURE_2D);
        // Relies on MesaReferencePrepare having uploaded the raster; for an unknown one the lookup
        // would insert name 0, GL's default texture.
        glBindTexture(GL_TEXTURE_2D, r.textures[s.texture.raster]);
        // GL stores filter and wrap with the texture, and one raster may be drawn with different
        // settings, so they are set for each batch. Neither filter uses mipmaps, of which the
        // upload makes none.
        const GLint filter = RwSoftwareFilterIsLinear(s.texture.filter) ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, Wrap(s.texture.addressU));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, Wrap(s.texture.addressV));
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    // GL writes depth only while the depth test is enabled, so a batch that writes without testing
    // keeps the test on and lets everything pass.
    if (s.zTest || s.zWrite) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(s.zTest ? GL_LEQUAL : GL_ALWAYS);
        glDepthMask(s.zWrite ? GL_TRUE : GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    if (s.blend()) {
        glEnable(GL_BLEND);
        glBlendFunc(BlendFactor(s.srcBlend), BlendFactor(s.dstBlend));
    } else {
        glDisable(GL_BLEND);
    }
    const GLenum alpha = AlphaFunction(s.alphaFunction);
    if (alpha != GL_ALWAYS) {
        glEnable(GL_ALPHA_TEST);
        // GL wants the reference as a fraction: 128 becomes about 0.502.
        glAlphaFunc(alpha, static_cast<float>(s.alphaRef) / 255.0f);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
    if (s.fog && r.fogCoordPointer != nullptr) {
        glEnable(GL_FOG);
        // Takes the bytes out of 0xAARRGGBB: 0x00FF8000 gives red 1, green about 0.502 and blue 0.
        // The alpha byte is not used.
        const GLfloat colour[4] = {static_cast<float>((s.fogColour >> 16) & 0xFFu) / 255.0f,
                                   static_cast<float>((s.fogColour >> 8) & 0xFFu) / 255.0f,
                                   static_cast<float>(s.fogColour & 0xFFu) / 255.0f, 1.0f};
        glFogfv(GL_FOG_COLOR, colour);
        glFogf(GL_FOG_START, s.fogStart);
        glFogf(GL_FOG_END, s.fogEnd);
    } else {
        glDisable(GL_FOG);
    }
}

// Our fill's states for a batch (culling was done before the catch).
void ApplyOurs(const DrawState& s) {
    SetState(rwRENDERSTATEZTESTENABLE, s.zTest);
    SetState(rwRENDERSTATEZWRITEENABLE, s.zWrite);
    SetState(rwRENDERSTATEVERTEXALPHAENABLE, s.vertexAlpha);
    SetState(rwRENDERSTATESRCBLEND, static_cast<std::uintptr_t>(s.srcBlend));
    SetState(rwRENDERSTATEDESTBLEND, static_cast<std::uintptr_t>(s.dstBlend));
    SetState(rwRENDERSTATEALPHATESTFUNCTION, s.alphaFunction);
    SetState(rwRENDERSTATEALPHATESTFUNCTIONREF, s.alphaRef);
    SetState(rwRENDERSTATECULLMODE, rwCULLMODECULLNONE);
    SetState(rwRENDERSTATEFOGENABLE, s.fog);
    // Observe records no fog type but linear. The caught fog start and end are not passed on here;
    // they serve Mesa's replay.
    SetState(rwRENDERSTATEFOGTYPE, rwFOGTYPELINEAR);
    SetState(rwRENDERSTATEFOGCOLOR, s.fogColour);
}

}  // namespace

// Starts a new catch. Scale 0 marks the replay arrays as stale, so the next call to Scale rebuilds
// them from the new vertices. Textures already uploaded are kept.
void MesaReferenceCaptureBegin() {
    Reference& r = Ref();
    r.vertices.clear();
    r.batches.clear();
    r.scale = 0.0f;
    RwSoftwareSetFillObserver(&Observe);
}

// Has to come before MesaReferenceDrawOurs, whose fills could otherwise reach Observe and grow the
// batch list while it is being walked.
void MesaReferenceCaptureEnd() { RwSoftwareSetFillObserver(nullptr); }

// Needs a finished capture, because the depth range and the textures are taken from the caught
// triangles. Returns false without a context or when GL has reported an error; missing fog support
// alone is no failure.
bool MesaReferencePrepare() {
    Reference& r = Ref();
    // One thread unless the caller chose otherwise (LP_NUM_THREADS).
    setenv("LP_NUM_THREADS", "0", 0);
    // A depth buffer of 24 bits, with no stencil or accumulation buffer.
    r.context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (r.context == nullptr ||
        !OSMesaMakeCurrent(r.context, r.buffer.data(), GL_UNSIGNED_BYTE, kWidth, kHeight)) {
        std::fprintf(stderr, "bench: no OSMesa context\n");
        return false;
    }
    // Puts the top row first in memory, the row order in which MesaReferenceMeanDifference walks
    // our raster.
    OSMesaPixelStore(OSMESA_Y_UP, 0);
    r.fogCoordPointer = reinterpret_cast<PFNGLFOGCOORDPOINTERPROC>(OSMesaGetProcAddress("glFogCoordPointer"));
    if (r.fogCoordPointer == nullptr) std::fprintf(stderr, "bench: OSMesa has no fog coordinates; no fog\n");
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Lets x and y be given in pixels with y running downwards. It also flips the sign of z, which
    // Scale allows for.
    glOrtho(0, kWidth, kHeight, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_CULL_FACE);
    glShadeModel(GL_SMOOTH);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    // Fog follows the depth given with each vertex instead of the fragment's own.
    glFogi(GL_FOG_COORD_SRC, GL_FOG_COORD);
    // An inverted range, so the first positive depth sets both ends. If there is none, the range
    // falls back to 1 to 2.
    r.nearZ = 1.0e30f;
    r.farZ = 0.0f;
    for (const RwSoftwareVertex& v : r.vertices) {
        if (v.z > 0.0f) {
            r.nearZ = std::min(r.nearZ, v.z);
            r.farZ = std::max(r.farZ, v.z);
        }
    }
    if (!(r.farZ > r.nearZ)) {
        r.nearZ = 1.0f;
        r.farZ = 2.0f;
    }
    // Widened by one percent so that the nearest and farthest vertices do not sit on the clip
    // planes, where rounding could cut them: 10 to 100 becomes 9.9 to 101.
    r.nearZ *= 0.99f;
    r.farZ *= 1.01f;
    for (const Batch& batch : r.batches) {
        const RwRaster* raster = batch.state.texture.raster;
        if (raster == nullptr || r.textures.count(raster) != 0) continue;
        // A raster's rows may be further apart than width * 4 bytes, so they are copied into a
        // block without gaps, the layout glTexImage2D is told to expect.
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(raster->width) * raster->height * 4);
        for (int y = 0; y < raster->height; ++y) {
            std::copy_n(raster->pixels + static_cast<std::ptrdiff_t>(y) * raster->stride, raster->width * 4,
                        pixels.data() + static_cast<std::size_t>(y) * raster->width * 4);
        }
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, raster->width, raster->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.data());
        r.textures[raster] = name;
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    if (r.fogCoordPointer != nullptr) glEnableClientState(GL_FOG_COORD_ARRAY);
    // Comes last because it uses the depth range and the fog function found above. The capture
    // left the scale at 0, so the arrays are built here.
    Scale(1.0f);
    return glGetError() == GL_NO_ERROR;
}

void MesaReferenceDrawFrame(float scale) {
    Reference& r = Ref();
    Scale(scale);
    // glClear obeys the depth mask, and the previous frame's last batch may have turned it off;
    // without this line the old depths would stay.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const Batch& batch : r.batches) {
        Apply(batch.state);
        glDrawArrays(GL_TRIANGLES, batch.first, batch.count);
    }
    // Waits until the drawing is done, so that a caller's timing covers it and the buffer holds
    // the whole frame.
    glFinish();
}

// Draws the same batches through our fill, starting from the same black as Mesa's. If the camera
// update cannot begin, the camera is left cleared. The last batch's render states remain set
// afterwards.
void MesaReferenceDrawOurs(RwCamera* camera, float scale) {
    Reference& r = Ref();
    Scale(scale);
    const RwRGBA black{0, 0, 0, 0};
    RwCameraClear(camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    if (!RwCameraBeginUpdate(camera)) return;
    for (const Batch& batch : r.batches) {
        ApplyOurs(batch.state);
        const RwSoftwareVertex* v = r.scaled.data() + batch.first;
        for (int i = 0; i < batch.count; i += 3) {
            RwSoftwareDrawTriangleTextured(camera, v[i], v[i + 1], v[i + 2], batch.state.texture);
        }
    }
    RwCameraEndUpdate(camera);
}

std::size_t MesaReferenceTriangles() { return Ref().vertices.size() / 3; }

// Sums each triangle's visible part, so overlapping triangles count again and the total may exceed
// the 229376 pixels of the screen.
double MesaReferenceScreenArea(float scale) {
    const Reference& r = Ref();
    double area = 0.0;
    for (std::size_t i = 0; i + 2 < r.vertices.size(); i += 3) area += ClippedArea(&r.vertices[i], scale);
    return area;
}

// Counts the pixels of Mesa's latest frame with any red, green or blue; alpha is ignored. A count
// of 0 means the replay left nothing visible.
std::size_t MesaReferenceLitPixels() {
    const Reference& r = Ref();
    std::size_t lit = 0;
    for (std::size_t i = 0; i < r.buffer.size(); i += 4) {
        lit += (r.buffer[i] | r.buffer[i + 1] | r.buffer[i + 2]) != 0;
    }
    return lit;
}

// The mean difference per colour channel, from 0 to 255: red off by 3 in every pixel and nothing
// else gives 1. A missing raster or one of another size gets 255, the worst value, instead of an
// error.
double MesaReferenceMeanDifference(const RwRaster* ours) {
    const Reference& r = Ref();
    if (ours == nullptr || ours->pixels == nullptr || ours->width != kWidth || ours->height != kHeight) return 255.0;
    double sum = 0.0;
    for (int y = 0; y < kHeight; ++y) {
        const RwUInt8* row = ours->pixels + static_cast<std::ptrdiff_t>(y) * ours->stride;
        const std::uint8_t* mesa = r.buffer.data() + static_cast<std::size_t>(y) * kWidth * 4;
        for (int x = 0; x < kWidth; ++x) {
            // Widened to int before subtracting so that the difference can be negative; k stops at
            // 3 to leave alpha out.
            for (int k = 0; k < 3; ++k) sum += std::abs(int{row[x * 4 + k]} - int{mesa[x * 4 + k]});
        }
    }
    return sum / (3.0 * kWidth * kHeight);
}

// Needs the context to be current; without a name from GL the result is "?".
const char* MesaReferenceRenderer() {
    const GLubyte* name = glGetString(GL_RENDERER);
    return name != nullptr ? reinterpret_cast<const char*>(name) : "?";
}

// The textures go first, while their context still exists. Clearing the map makes a later prepare
// upload them again, and a second call finds no context and does nothing.
void MesaReferenceShutdown() {
    Reference& r = Ref();
    if (r.context != nullptr) {
        for (auto& [raster, name] : r.textures) glDeleteTextures(1, &name);
        r.textures.clear();
        OSMesaDestroyContext(r.context);
        r.context = nullptr;
    }
}
