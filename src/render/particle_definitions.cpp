/*
 * Turns the level's definition block into host records and joins them to the textures of a
 * dictionary, whichever of the two arrives first. Both live in one module record, along with an id
 * map that points into the entry vector. Replacing either runs the hook while the old data still
 * exists, then drops the old data and binds again by texture name. Initialisation has to come
 * before the reads, because the map is filled only once it has been created. Pointers returned by
 * the lookups last until the definitions are next replaced or freed.
 */
#include "render/particle_definitions.h"

#include "core/host_log.h"
#include "core/tavihash.h"
#include "god/god_database.h"
#include "platform/rw/rw_stream.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "platform/rw/rw_texture.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Puts the value together byte by byte, so neither the host's byte order nor the alignment of p
// matters: bytes 01 02 00 00 give 513.
std::uint32_t U32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
std::int32_t I32(const std::uint8_t* p) { return static_cast<std::int32_t>(U32(p)); }
float F32(const std::uint8_t* p) {
    const std::uint32_t bits = U32(p);
    float f;
    // Copies the bits rather than converting the number; a pointer cast would break the aliasing
    // rules.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
void Floats(const std::uint8_t* p, float* out, int n) {
    for (int i = 0; i < n; ++i) out[i] = F32(p + 4 * i);
}
// A text field ends at its last byte whatever the file holds.
template <std::size_t N>
void Text(const std::uint8_t* p, char (&out)[N]) {
    // A 32-byte field keeps at most 31 characters, and a shorter text keeps its own terminator.
    std::memcpy(out, p, N - 1);
    out[N - 1] = '\0';
}

// NaN fails every comparison, so the finite test is what catches it; 0 is accepted.
bool Refusable(float value) { return !std::isfinite(value) || value < 0.0f; }

// Offsets of the 268-byte record.
ParticleDefinition DecodeDefinition(const std::uint8_t* p) {
    // The caller must have checked that all 268 bytes can be read. Bytes 28, 40, 48, 104, 108, 120
    // and 124 start words that are skipped, and the texture stays null until binding.
    ParticleDefinition d;
    d.version = I32(p + 0);
    // p + 4 is the console's texture slot: never read.
    d.meshParticleCount = I32(p + 8);
    Floats(p + 12, d.spawnExtent, 3);
    d.rate = F32(p + 24);
    d.duration = F32(p + 32);
    d.lifetime = F32(p + 36);
    d.speedScale = F32(p + 44);
    Floats(p + 52, d.acceleration, 3);
    Floats(p + 64, d.baseVelocity, 3);
    Floats(p + 76, d.velocityRange, 3);
    d.startColour = U32(p + 88);
    d.endColour = U32(p + 92);
    d.startHalfWidth = F32(p + 96);
    d.startHalfHeight = F32(p + 100);
    d.endHalfWidth = F32(p + 112);
    d.endHalfHeight = F32(p + 116);
    d.additive = I32(p + 128);
    Text(p + 132, d.textureName);
    d.rotation = I32(p + 164);
    d.meshFlag = I32(p + 168);
    Text(p + 172, d.meshName);
    d.meshScale = F32(p + 204);
    Text(p + 208, d.childName);
    d.childFlag = I32(p + 240);
    d.childRate = F32(p + 244);
    Floats(p + 248, d.emitterVelocity, 3);
    d.emitterGravity = F32(p + 260);
    d.middleColour = U32(p + 264);
    return d;
}

struct Module {
    // The id map holds the addresses of these elements, so the vector must not grow or shrink
    // while the map is filled.
    std::vector<ParticleDefinitionEntry> entries;
    // Kept apart from the vector being empty: a block with a count of 0 is present but has no
    // entries.
    bool blockPresent = false;
    tavihash idMap;
    RwTexDictionary* dictionary = nullptr;
    bool loadPartReported = false;
    void (*replaceHook)() = nullptr;
};
Module g_module;

// Reads only the key part, so a stored entry and a bare key made for a search hash and compare
// alike.
std::uint32_t HashId(const void* item) { return static_cast<const ParticleDefinitionKey*>(item)->id; }
bool EqualId(const void* a, const void* b) {
    return static_cast<const ParticleDefinitionKey*>(a)->id == static_cast<const ParticleDefinitionKey*>(b)->id;
}

int RemoveFromMap(void* item, void* context) {
    static_cast<tavihash*>(context)->Remove(item);
    return 1;
}

void EmptyIdMap() {
    if (g_module.idMap.IsCreated()) g_module.idMap.ForEach(RemoveFromMap, &g_module.idMap);
}

RwTexture* LinearFilter(RwTexture* texture, void*) {
    RwTextureSetFilterMode(texture, rwFILTERLINEAR);
    // Returning the texture keeps the dictionary walk going; null would end it early.
    return texture;
}

// The texture named by the text before the first '.', or none.
void Bind(ParticleDefinition& d) {
    // Cleared first, so a failed search leaves no texture rather than one from an earlier
    // dictionary.
    d.texture = nullptr;
    if (!g_module.dictionary || d.textureName[0] == '\0') return;
    // The cut is made in a copy, since the definition's own name is needed again when another
    // dictionary comes. "smoke.tga" is searched as "smoke".
    char name[sizeof d.textureName];
    std::memcpy(name, d.textureName, sizeof name);
    if (char* dot = std::strchr(name, '.')) *dot = '\0';
    if (RwTexture* t = RwTexDictionaryFindNamedTexture(g_module.dictionary, name)) {
        RwTextureSetFilterMode(t, rwFILTERLINEAR);
        d.texture = t;
    }
}

void ReportLoadPart() {
    // Both readers call this, and the first finds the other half missing and leaves. The flag
    // keeps later replacements from taking a second step off the counter.
    if (g_module.loadPartReported || !g_module.blockPresent || !g_module.dictionary) return;
    g_module.loadPartReported = true;
    PendingLoadSteps -= 1;
}

void DropDefinitions() {
    // The map has to let go of the entries before their memory does.
    EmptyIdMap();
    g_module.entries.clear();
    g_module.entries.shrink_to_fit();
    g_module.blockPresent = false;
}

void DropDictionary() {
    if (g_module.dictionary) RwTexDictionaryDestroy(g_module.dictionary);
    g_module.dictionary = nullptr;
    // The textures are destroyed with their dictionary, so the definitions must stop pointing at
    // them.
    for (ParticleDefinitionEntry& e : g_module.entries) e.definition.texture = nullptr;
}

}  // namespace

bool ParticleIsMeshDefinition(const ParticleDefinition& d) { return d.version >= 3 && d.meshFlag != 0; }

void ParticleEmitterMotion(const ParticleDefinition& d, float velocity[3], float* gravity) {
    const bool moves = d.version >= 4;
    for (int i = 0; i < 3; ++i) velocity[i] = moves ? d.emitterVelocity[i] : 0.0f;
    *gravity = moves ? d.emitterGravity : 0.0f;
}

std::uint32_t ParticleMiddleColour(const ParticleDefinition& d) {
    if (d.version >= 5) return d.middleColour;
    std::uint32_t out = 0;
    // Working on one channel at a time keeps a carry from spilling into the next. Start 0xFFFF0000
    // and end 0xFF0000FF give 0xFF7F007F.
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t a = (d.startColour >> shift) & 0xFF;
        const std::uint32_t b = (d.endColour >> shift) & 0xFF;
        out |= ((a + b) >> 1) << shift;
    }
    return out;
}

int ParticleSpriteRotationSet(const ParticleDefinition& d) { return d.rotation <= 0 ? 0 : d.rotation > 3 ? 3 : d.rotation; }

std::int32_t ParticleSpriteCount(const ParticleDefinition& d) {
    // Written as a negated test so that a NaN rate gives 0 as well.
    if (!(d.rate > 0.0f)) return 0;
    // Rate 2 with duration 10 gives 1200 particles; with duration 0 and lifetime 4 it gives 480.
    const float span = d.duration != 0.0f ? d.duration : d.lifetime;
    const double count = std::trunc(static_cast<double>(d.rate) * span * 60.0);
    if (!(count > 0.0)) return 0;  // NaN too
    // A huge rate would have the drawing walk billions of particles a frame.
    return count >= kMaxSpriteParticles ? kMaxSpriteParticles : static_cast<std::int32_t>(count);
}

float ParticleSpriteSpacing(const ParticleDefinition& d) {
    if (!(d.rate > 0.0f)) return 0.0f;
    // Rate 2 means 120 births a second, one every 0.0083 s.
    return 1.0f / (d.rate * 60.0f);
}

float ParticleSpriteEndAge(const ParticleDefinition& d) {
    if (!(d.duration > 0.0f)) return -1.0f;
    // Duration 10 and lifetime 4 end at 14.1 s.
    return d.duration + d.lifetime + 0.1f;
}

bool ParseParticleDefinitionBlock(const std::uint8_t* data, std::size_t size,
                                  std::vector<ParticleDefinitionEntry>& out) {
    out.clear();
    if (!data || size < 4) {
        HostLog("particle definitions: a block of %zu bytes holds no count; refused\n", size);
        return false;
    }
    // Held in 64 bits so that the size check cannot wrap: in 32 bits, 97612894 entries would come
    // to 40 bytes and seem to fit.
    const std::uint64_t count = U32(data);
    if (count * kParticleIndexEntryBytes + 4 > size) {
        HostLog("particle definitions: %llu index entries do not fit a block of %zu bytes; refused\n",
                static_cast<unsigned long long>(count), size);
        return false;
    }
    // Comes after the size check, which bounds the count by the real block size.
    out.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint8_t* index = data + 4 + i * kParticleIndexEntryBytes;
        ParticleDefinitionEntry e;
        Text(index, e.name);
        // Also 64 bits wide, so adding the record size below cannot wrap past the end test.
        const std::uint64_t offset = U32(index + 36);
        e.id = U32(index + 40);
        if (offset + kParticleDefinitionBytes > size) {
            HostLog("particle definitions: \"%s\" lies at %llu, outside the block of %zu bytes; left out\n", e.name,
                    static_cast<unsigned long long>(offset), size);
            // Only this entry is lost. The block still counts as read, even if every entry is left
            // out.
            continue;
        }
        e.definition = DecodeDefinition(data + offset);
        ParticleDefinition& d = e.definition;
        if (Refusable(d.rate) || Refusable(d.duration) || Refusable(d.lifetime)) {
            HostLog("particle definitions: \"%s\" has rate %g, duration %g, lifetime %g; left out\n", e.name,
                    static_cast<double>(d.rate), static_cast<double>(d.duration), static_cast<double>(d.lifetime));
            continue;
        }
        // A mesh definition keeps a larger value, because there it is a spin limit and not a set
        // number.
        if (!ParticleIsMeshDefinition(d) && d.rotation > 3) {
            HostLog("particle definitions: \"%s\" asks for rotation set %d; set 3 is used\n", e.name,
                    static_cast<int>(d.rotation));
            d.rotation = 3;
        }
        out.push_back(e);
    }
    return true;
}

// The old map is destroyed while the entries it points to still exist, and the new one starts
// empty. The replace hook is not run here or at shutdown, so borrowed definitions must no longer
// be in use.
void ParticleDefinitionsInit() {
    g_module.idMap.Destroy();
    g_module.idMap.Create(kParticleIdMapNodes, kParticleIdMapBuckets, HashId, EqualId, "m_dppDefinitionMap");
    FreeParticleDefinitions();
    g_module.loadPartReported = false;
}

void ParticleDefinitionsShutdown() {
    FreeParticleDefinitions();
    g_module.idMap.Destroy();
    g_module.loadPartReported = false;
}

void SetParticleDefinitionsReplaceHook(void (*hook)()) { g_module.replaceHook = hook; }

bool ReadParticleDefinitions(const std::uint8_t* data, std::size_t size) {
    std::vector<ParticleDefinitionEntry> entries;
    // Parsed into a local vector, so a refused block leaves the current definitions, map and
    // textures as they were.
    if (!ParseParticleDefinitionBlock(data, size, entries)) return false;
    if (g_module.blockPresent && g_module.replaceHook) g_module.replaceHook();
    DropDefinitions();
    g_module.entries = std::move(entries);
    g_module.blockPresent = true;
    for (ParticleDefinitionEntry& e : g_module.entries) {
        // Binding finds nothing if the dictionary is not there yet; SetParticleTexDictionary then
        // repeats it for these entries.
        Bind(e.definition);
        // The first of two equal ids is the one the map finds.
        if (g_module.idMap.IsCreated()) g_module.idMap.Insert(static_cast<ParticleDefinitionKey*>(&e));
    }
    ReportLoadPart();
    return true;
}

void SetParticleTexDictionary(RwTexDictionary* dictionary) {
    // Without this, setting the same dictionary again would destroy the one about to be kept.
    if (dictionary == g_module.dictionary) return;
    if (g_module.dictionary && g_module.replaceHook) g_module.replaceHook();
    DropDictionary();
    g_module.dictionary = dictionary;
    if (!dictionary) return;
    // Covers every texture in the dictionary, including those no definition names.
    RwTexDictionaryForAllTextures(dictionary, LinearFilter, nullptr);
    // A block that came first is bound now.
    for (ParticleDefinitionEntry& e : g_module.entries) Bind(e.definition);
    ReportLoadPart();
}

void ReadParticleTexDictionary(RwStream* stream) {
    RwUInt32 length = 0;
    // On this failure and the next the function returns early, so a dictionary set earlier stays
    // in place.
    if (!stream || !RwStreamFindChunk(stream, rwID_TEXDICTIONARY, &length, nullptr)) {
        HostLog("particle textures: no texture dictionary in the record; none read\n");
        return;
    }
    RwTexDictionary* dictionary = RwTexDictionaryStreamRead(stream);
    if (!dictionary) {
        HostLog("particle textures: the texture dictionary does not read; none kept\n");
        return;
    }
    SetParticleTexDictionary(dictionary);
}

RwTexDictionary* ParticleTexDictionary() { return g_module.dictionary; }

void FreeParticleDefinitions() {
    DropDictionary();
    DropDefinitions();
}

bool ParticleDefinitionsPresent() { return g_module.blockPresent; }

const std::vector<ParticleDefinitionEntry>& ParticleDefinitionEntries() { return g_module.entries; }

const ParticleDefinition* FindParticleDefinition(std::uint32_t id) {
    if (!g_module.blockPresent || !g_module.idMap.IsCreated()) return nullptr;
    ParticleDefinitionKey key;
    key.id = id;
    void* found = g_module.idMap.Find(&key);
    // The map was given key pointers, so the way back goes through the key type before stepping
    // down to the entry.
    return found ? &static_cast<ParticleDefinitionEntry*>(static_cast<ParticleDefinitionKey*>(found))->definition
                 : nullptr;
}

const ParticleDefinition* FindParticleDefinitionByName(const char* name) {
    if (!name || !g_module.blockPresent) return nullptr;
    char wanted[sizeof ParticleDefinitionEntry::name];
    const int n = std::snprintf(wanted, sizeof wanted, "%s.dpp", name);
    // snprintf returns the length it needed, so a cut name is rejected instead of matching the
    // wrong entry. A name of 31 characters plus ".dpp" just fits; 32 does not.
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof wanted) return nullptr;
    for (const ParticleDefinitionEntry& e : g_module.entries)
        if (strcasecmp(e.name, wanted) == 0) return &e.definition;
    return nullptr;
}

bool ParticleLoadPartReported() { return g_module.loadPartReported; }

void ReportOwedParticleLoadPart() {
    // Past this test at least one half is missing, because the arrival of the second would have
    // reported the part. That lets the message below fall through to "textures".
    if (g_module.loadPartReported) return;
    HostLog("particles: the level's files are read without %s; its particle load part is reported\n",
            !g_module.blockPresent && !g_module.dictionary ? "definitions or textures"
            : !g_module.blockPresent                      ? "definitions"
                                                           : "textures");
    // Set here too, so a block or dictionary that arrives later does not lower the counter again.
    g_module.loadPartReported = true;
    PendingLoadSteps -= 1;
}
