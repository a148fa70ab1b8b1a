#include "mesa_reference.h"

#include <GL/osmesa.h>
#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_software_renderer.h"
#include "platform/rw/rw_texture.h"
#include "platform/rw/rw_texture_sampler.h"

namespace {

constexpr int kWidth = 512;
constexpr int kHeight = 448;

// The draw states of one triangle, as our fill reads them.
struct DrawState {
    const RwRaster* raster = nullptr;  // null: untextured
    RwUInt32 filter = 0;
    RwUInt32 addressU = 0;
    RwUInt32 addressV = 0;
    bool zTest = false;
    bool zWrite = false;
    bool blend = false;
    RwInt32 srcBlend = 0;
    RwInt32 dstBlend = 0;
    RwUInt32 alphaFunction = 0;
    RwUInt32 alphaRef = 0;
    bool operator==(const DrawState&) const = default;
};

struct CaughtVertex {
    float x, y, z, q, u, v;
    std::uint8_t rgba[4];
};

struct Batch {
    DrawState state;
    int first = 0;
    int count = 0;
};

struct Reference {
    bool capturing = false;
    std::vector<CaughtVertex> vertices;
    std::vector<Batch> batches;
    // The replay's own arrays: clip-space positions, colours, coordinates.
    std::vector<float> positions;
    std::vector<std::uint8_t> colours;
    std::vector<float> coords;
    std::map<const RwRaster*, GLuint> textures;
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(kWidth * kHeight * 4);
    OSMesaContext context = nullptr;
};

Reference& Ref() {
    static Reference r;
    return r;
}

std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

void Observe(const RwSoftwareVertex* const corners[3], const RwSoftwareTexture& texture) {
    Reference& r = Ref();
    DrawState s;
    if (RwSoftwareTextureUsable(texture)) {
        s.raster = texture.raster;
        s.filter = texture.filter;
        s.addressU = texture.addressU;
        s.addressV = texture.addressV;
    }
    s.zTest = RwRenderStateValue(rwRENDERSTATEZTESTENABLE) != 0;
    s.zWrite = RwRenderStateValue(rwRENDERSTATEZWRITEENABLE) != 0;
    s.blend = RwRenderStateValue(rwRENDERSTATEVERTEXALPHAENABLE) != 0 || s.raster != nullptr;
    s.srcBlend = static_cast<RwInt32>(RwRenderStateValue(rwRENDERSTATESRCBLEND));
    s.dstBlend = static_cast<RwInt32>(RwRenderStateValue(rwRENDERSTATEDESTBLEND));
    s.alphaFunction = static_cast<RwUInt32>(RwRenderStateValue(rwRENDERSTATEALPHATESTFUNCTION));
    s.alphaRef = static_cast<RwUInt32>(RwRenderStateValue(rwRENDERSTATEALPHATESTFUNCTIONREF) & 0xFFu);
    if (r.batches.empty() || !(r.batches.back().state == s)) {
        r.batches.push_back(Batch{s, static_cast<int>(r.vertices.size()), 0});
    }
    for (int k = 0; k < 3; ++k) {
        const RwSoftwareVertex& v = *corners[k];
        r.vertices.push_back(CaughtVertex{v.x, v.y, v.z, v.q > 0.0f ? v.q : 1.0f, v.u, v.v,
                                          {Byte(v.r), Byte(v.g), Byte(v.b), Byte(v.a)}});
    }
    r.batches.back().count += 3;
}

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

GLint Wrap(RwUInt32 mode) {
    if (mode == rwTEXTUREADDRESSCLAMP) return GL_CLAMP_TO_EDGE;
    if (mode == rwTEXTUREADDRESSMIRROR) return GL_MIRRORED_REPEAT;
    return GL_REPEAT;
}

void Apply(const DrawState& s) {
    Reference& r = Ref();
    if (s.raster != nullptr) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, r.textures[s.raster]);
        const GLint filter = RwSoftwareFilterIsLinear(s.filter) ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, Wrap(s.addressU));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, Wrap(s.addressV));
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    if (s.zTest || s.zWrite) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(s.zTest ? GL_LEQUAL : GL_ALWAYS);
        glDepthMask(s.zWrite ? GL_TRUE : GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    if (s.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(BlendFactor(s.srcBlend), BlendFactor(s.dstBlend));
    } else {
        glDisable(GL_BLEND);
    }
    const GLenum alpha = AlphaFunction(s.alphaFunction);
    if (alpha != GL_ALWAYS) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(alpha, static_cast<float>(s.alphaRef) / 255.0f);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
}

}  // namespace

void MesaReferenceCaptureBegin() {
    Reference& r = Ref();
    r.vertices.clear();
    r.batches.clear();
    r.positions.clear();
    r.colours.clear();
    r.coords.clear();
    RwSoftwareSetFillObserver(&Observe);
}

void MesaReferenceCaptureEnd() { RwSoftwareSetFillObserver(nullptr); }

bool MesaReferencePrepare() {
    Reference& r = Ref();
    // One thread unless the caller chose otherwise (LP_NUM_THREADS).
    setenv("LP_NUM_THREADS", "0", 0);
    r.context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (r.context == nullptr ||
        !OSMesaMakeCurrent(r.context, r.buffer.data(), GL_UNSIGNED_BYTE, kWidth, kHeight)) {
        std::fprintf(stderr, "bench: no OSMesa context\n");
        return false;
    }
    OSMesaPixelStore(OSMESA_Y_UP, 0);
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, kHeight, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_CULL_FACE);
    glShadeModel(GL_SMOOTH);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    // Depth as ours compares it (z / q over the screen, smaller nearer),
    // mapped onto the caught range: clip z = A w + B w / z puts z / q in
    // window depth, so both tests order pixels alike.
    float nearZ = 1.0e30f;
    float farZ = 0.0f;
    for (const CaughtVertex& v : r.vertices) {
        if (v.z > 0.0f) {
            nearZ = std::min(nearZ, v.z);
            farZ = std::max(farZ, v.z);
        }
    }
    if (!(farZ > nearZ)) {
        nearZ = 1.0f;
        farZ = 2.0f;
    }
    nearZ *= 0.99f;
    farZ *= 1.01f;
    const float a = (farZ + nearZ) / (farZ - nearZ);
    const float b = -2.0f * farZ * nearZ / (farZ - nearZ);
    // glOrtho's matrix is applied to x and y; z goes through untouched by
    // giving it in clip space with a third-row identity (ortho maps z by -1).
    for (const CaughtVertex& v : r.vertices) {
        const float w = 1.0f / v.q;
        const float z = v.z > 0.0f ? v.z : nearZ;
        const float clipZ = -(a * w + b * w / z);
        r.positions.insert(r.positions.end(), {v.x * w, v.y * w, clipZ, w});
        r.colours.insert(r.colours.end(), {v.rgba[0], v.rgba[1], v.rgba[2], v.rgba[3]});
        r.coords.insert(r.coords.end(), {v.u, v.v});
    }
    for (const Batch& batch : r.batches) {
        const RwRaster* raster = batch.state.raster;
        if (raster == nullptr || r.textures.count(raster) != 0) continue;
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
    glVertexPointer(4, GL_FLOAT, 0, r.positions.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, r.colours.data());
    glTexCoordPointer(2, GL_FLOAT, 0, r.coords.data());
    return glGetError() == GL_NO_ERROR;
}

void MesaReferenceDrawFrame() {
    Reference& r = Ref();
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const Batch& batch : r.batches) {
        Apply(batch.state);
        glDrawArrays(GL_TRIANGLES, batch.first, batch.count);
    }
    glFinish();
}

std::size_t MesaReferenceTriangles() { return Ref().vertices.size() / 3; }

std::size_t MesaReferenceLitPixels() {
    const Reference& r = Ref();
    std::size_t lit = 0;
    for (std::size_t i = 0; i < r.buffer.size(); i += 4) {
        lit += (r.buffer[i] | r.buffer[i + 1] | r.buffer[i + 2]) != 0;
    }
    return lit;
}

const char* MesaReferenceRenderer() {
    const GLubyte* name = glGetString(GL_RENDERER);
    return name != nullptr ? reinterpret_cast<const char*>(name) : "?";
}

void MesaReferenceShutdown() {
    Reference& r = Ref();
    if (r.context != nullptr) {
        for (auto& [raster, name] : r.textures) glDeleteTextures(1, &name);
        r.textures.clear();
        OSMesaDestroyContext(r.context);
        r.context = nullptr;
    }
}
