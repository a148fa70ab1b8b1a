/*
 * Converts particle definitions from text to a fixed-layout binary block, and also generates a
 * texture dictionary and a debris mesh from formulas. ParseDefinitions fills a list of
 * descriptions, and WriteBlock places them in a zero-filled buffer: a count, an index, then the
 * records. The buffer has its final size from the start, and the helpers write at absolute
 * positions, so bytes they skip stay zero. A Break value makes WriteBlock spoil one chosen part of
 * otherwise regular output, which FuzzSeeds uses to produce a malformed example of each form. The
 * textures and the mesh don't depend on the definitions.
 */
#include "particlewriter/particle_writer.h"

#include "rwwriter/particle_mesh_writer.h"
#include "rwwriter/tex_dictionary_writer.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <sstream>

namespace particlewriter {

namespace {

// An index entry is 36 bytes of name, the record's offset at 36 and the id at 40.
constexpr std::size_t kIndexBytes = 44;
// The last field of a record, middleColour, starts at 264 and takes 4 bytes.
constexpr std::size_t kDefinitionBytes = 268;

// Overwrites four bytes, low byte first, and does not grow the buffer: at + 4 must not exceed its
// size.
void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void PutF32(std::vector<std::uint8_t>& out, std::size_t at, float f) {
    // Copying the bits keeps the float's exact pattern; a cast to an integer would convert the
    // value.
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    PutU32(out, at, bits);
}
void PutFloats(std::vector<std::uint8_t>& out, std::size_t at, const float* f, int n) {
    for (int i = 0; i < n; ++i) PutF32(out, at + 4 * i, f[i]);
}
// Zero-terminated unless the text fills the field (the broken forms).
void PutText(std::vector<std::uint8_t>& out, std::size_t at, const std::string& text, std::size_t field) {
    // No terminator is written. It comes from the zeros already in the buffer, so the field must
    // not have been filled before, and the caller passes one byte less than the field's size when
    // the terminator has to remain.
    std::memcpy(&out[at], text.data(), std::min(text.size(), field));
}

// Writes one record at the absolute position "at", with the offsets below counted from there. The
// gaps at 28, 40, 48, 104 to 111 and 120 to 127 are left at zero, as is the slot at 4 unless it is
// asked for.
void PutDefinition(std::vector<std::uint8_t>& out, std::size_t at, const DefinitionDesc& d, bool longTexts,
                   bool slot) {
    PutU32(out, at + 0, static_cast<std::uint32_t>(d.version));
    if (slot) PutU32(out, at + 4, 0xFFFFFFFFu);
    PutU32(out, at + 8, static_cast<std::uint32_t>(d.meshParticleCount));
    PutFloats(out, at + 12, d.spawnExtent, 3);
    PutF32(out, at + 24, d.rate);
    PutF32(out, at + 32, d.duration);
    PutF32(out, at + 36, d.lifetime);
    PutF32(out, at + 44, d.speedScale);
    PutFloats(out, at + 52, d.acceleration, 3);
    PutFloats(out, at + 64, d.baseVelocity, 3);
    PutFloats(out, at + 76, d.velocityRange, 3);
    PutU32(out, at + 88, d.startColour);
    PutU32(out, at + 92, d.endColour);
    PutFloats(out, at + 96, d.startHalfSize, 2);
    PutFloats(out, at + 112, d.endHalfSize, 2);
    PutU32(out, at + 128, static_cast<std::uint32_t>(d.additive));
    const std::string fill(32, 'x');
    // The three text fields are 32 bytes wide. A limit of 31 keeps a zero at the end, while the
    // long form fills all 32 with 'x' and leaves none.
    const std::size_t textBytes = longTexts ? 32 : 31;
    PutText(out, at + 132, longTexts ? fill : d.texture, textBytes);
    PutU32(out, at + 164, static_cast<std::uint32_t>(d.rotation));
    PutU32(out, at + 168, static_cast<std::uint32_t>(d.meshFlag));
    PutText(out, at + 172, longTexts ? fill : d.meshModel, textBytes);
    PutF32(out, at + 204, d.meshScale);
    PutText(out, at + 208, longTexts ? fill : d.child, textBytes);
    PutU32(out, at + 240, static_cast<std::uint32_t>(d.childFlag));
    PutF32(out, at + 244, d.childRate);
    PutFloats(out, at + 248, d.emitterVelocity, 3);
    PutF32(out, at + 260, d.emitterGravity);
    PutU32(out, at + 264, d.middleColour);
}

// The map is static because BreakName returns pointers into its keys, which have to outlive the
// call. A new form needs an entry both here and in AllBreaks: without this one it would be called
// "none", without the other it would be neither listed nor seeded.
const std::map<std::string, Break>& BreakNames() {
    static const std::map<std::string, Break> names = {
        {"count_past_end", Break::CountPastEnd}, {"offset_outside", Break::OffsetOutside},
        {"long_index_name", Break::LongIndexName}, {"long_texts", Break::LongTexts},
        {"texture_slot", Break::TextureSlot},
    };
    return names;
}

}  // namespace

const std::vector<Break>& AllBreaks() {
    static const std::vector<Break> all = {Break::CountPastEnd, Break::OffsetOutside, Break::LongIndexName,
                                           Break::LongTexts, Break::TextureSlot};
    return all;
}

const char* BreakName(Break b) {
    for (const auto& [name, value] : BreakNames())
        if (value == b) return name.c_str();
    return "none";
}

// An unknown name leaves the target unchanged. "none" is unknown too, as the map has no entry for
// Break::None.
bool ParseBreak(const std::string& name, Break* out) {
    const auto it = BreakNames().find(name);
    if (it == BreakNames().end()) return false;
    *out = it->second;
    return true;
}

std::vector<std::uint8_t> WriteBlock(const std::vector<DefinitionDesc>& definitions, Break broken) {
    const std::size_t count = definitions.size();
    // Offsets count from the start of the block. With two definitions the first record is at 4 + 2
    // * 44 = 92, the second at 360, and the block is 628 bytes long. Without definitions the block
    // is just the four bytes of a zero count.
    const std::size_t first = 4 + count * kIndexBytes;
    std::vector<std::uint8_t> out(first + count * kDefinitionBytes, 0);
    PutU32(out, 0, static_cast<std::uint32_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const DefinitionDesc& d = definitions[i];
        const std::size_t index = 4 + i * kIndexBytes;
        std::string name = d.name + ".dpp";
        if (broken == Break::LongIndexName && i == 0) name = std::string(36, 'n');
        // A name of up to 35 characters keeps its terminator. The limit of 36 applies to the long
        // form, whose 36 letters fill the field.
        PutText(out, index, name, name.size() >= 36 ? 36 : 35);
        std::size_t offset = first + i * kDefinitionBytes;
        PutDefinition(out, offset, d, broken == Break::LongTexts && i == 0, broken == Break::TextureSlot && i == 0);
        // One byte short of the whole record.
        if (broken == Break::OffsetOutside && i + 1 == count) offset += 1;
        // The record was written at its regular place above. For OffsetOutside just this stored
        // offset is one higher, so the last record appears to end one byte past the block.
        PutU32(out, index + 36, static_cast<std::uint32_t>(offset));
        PutU32(out, index + 40, d.id);
    }
    // Takes the space of the records into account as well, so the count is too large even for a
    // block made of nothing but index entries. Three definitions make 940 bytes: 936 / 44 is 21,
    // and the stored 22 entries would need 968.
    if (broken == Break::CountPastEnd) {
        // One entry more than the index and the records hold between them.
        PutU32(out, 0, static_cast<std::uint32_t>((out.size() - 4) / kIndexBytes + 1));
    }
    return out;
}

namespace {

// Takes a whole word and demands that the conversion use all of it, so "1.5x" is refused; reading
// a float straight from the stream would accept the 1.5 and leave the "x".
bool Number(std::istringstream& in, float* out) {
    std::string word;
    if (!(in >> word)) return false;
    const char* p = word.c_str();
    char* end = nullptr;
    *out = std::strtof(p, &end);
    return end != p && *end == '\0';
}

// Base 0 accepts decimal, 0x hexadecimal and, after a leading zero, octal: "010" is 8. A number
// too large for long long comes back as its limit, which the callers' 32-bit range checks refuse.
bool Integer(std::istringstream& in, long long* out) {
    std::string word;
    if (!(in >> word)) return false;
    const char* p = word.c_str();
    char* end = nullptr;
    *out = std::strtoll(p, &end, 0);
    return end != p && *end == '\0';
}

}  // namespace

// The output list is emptied first and filled as lines are read. After a failure it still holds
// the definitions up to that point, so the result must be checked before the list is used.
bool ParseDefinitions(const std::string& text, std::vector<DefinitionDesc>& out, std::string& error) {
    out.clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // Captures the line counter by reference, so a message carries the number of the line being
    // read when it is called. It returns false so that callers can return its result directly.
    auto fail = [&](const std::string& message) {
        error = "line " + std::to_string(number) + ": " + message;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        // A '#' starts a comment anywhere in a line, even inside a word, so names cannot contain
        // one.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream in(line);
        std::string key;
        if (!(in >> key)) continue;
        if (key == "definition") {
            DefinitionDesc d;
            long long id = 0;
            if (!(in >> d.name) || !Integer(in, &id)) return fail("definition wants a name and an id");
            if (id < 0 || id > 0xFFFFFFFFll) return fail("the id is not a 32-bit number");
            // The 4 is the ".dpp" that WriteBlock adds, and 35 is the index name field less its
            // terminator. A name of 31 characters just fits.
            if (d.name.size() + 4 > 35) return fail("the name \"" + d.name + "\" is longer than 31 characters");
            d.id = static_cast<std::uint32_t>(id);
            out.push_back(d);
            continue;
        }
        if (out.empty()) return fail("\"" + key + "\" comes before any definition");
        // Field lines change the latest definition. The reference is taken anew for each line
        // because a push_back may move the elements.
        DefinitionDesc& d = out.back();
        auto floats = [&](float* f, int n) {
            for (int i = 0; i < n; ++i)
                if (!Number(in, &f[i])) return false;
            return true;
        };
        auto integer = [&](std::int32_t* v) {
            long long value = 0;
            if (!Integer(in, &value) || value < std::numeric_limits<std::int32_t>::min() ||
                value > std::numeric_limits<std::int32_t>::max())
                return false;
            *v = static_cast<std::int32_t>(value);
            return true;
        };
        // Colours need the unsigned range: 0xFF0000FF is above the largest int32 and would be
        // refused by the integer helper.
        auto colour = [&](std::uint32_t* c) {
            long long value = 0;
            if (!Integer(in, &value) || value < 0 || value > 0xFFFFFFFFll) return false;
            *c = static_cast<std::uint32_t>(value);
            return true;
        };
        // 31 characters and a terminator fill the record's 32-byte text fields, so an accepted
        // text is not cut when written.
        auto name = [&](std::string* s) {
            std::string word;
            if (!(in >> word) || word.size() > 31) return false;
            *s = word;
            return true;
        };
        // An unknown key returns from the last branch, so a false value after the chain means that
        // a known field had a bad value.
        bool ok = false;
        if (key == "version") ok = integer(&d.version);
        else if (key == "mesh_count") ok = integer(&d.meshParticleCount);
        else if (key == "extent") ok = floats(d.spawnExtent, 3);
        else if (key == "rate") ok = floats(&d.rate, 1);
        else if (key == "duration") ok = floats(&d.duration, 1);
        else if (key == "lifetime") ok = floats(&d.lifetime, 1);
        else if (key == "speed") ok = floats(&d.speedScale, 1);
        else if (key == "acceleration") ok = floats(d.acceleration, 3);
        else if (key == "velocity") ok = floats(d.baseVelocity, 3);
        else if (key == "range") ok = floats(d.velocityRange, 3);
        else if (key == "start_colour") ok = colour(&d.startColour);
        else if (key == "end_colour") ok = colour(&d.endColour);
        else if (key == "middle_colour") ok = colour(&d.middleColour);
        else if (key == "start_size") ok = floats(d.startHalfSize, 2);
        else if (key == "end_size") ok = floats(d.endHalfSize, 2);
        else if (key == "additive") ok = integer(&d.additive);
        else if (key == "texture") ok = name(&d.texture);
        else if (key == "rotation") ok = integer(&d.rotation);
        else if (key == "mesh") ok = integer(&d.meshFlag);
        else if (key == "mesh_model") ok = name(&d.meshModel);
        else if (key == "mesh_scale") ok = floats(&d.meshScale, 1);
        else if (key == "child") ok = name(&d.child);
        else if (key == "child_flag") ok = integer(&d.childFlag);
        else if (key == "child_rate") ok = floats(&d.childRate, 1);
        else if (key == "emitter_velocity") ok = floats(d.emitterVelocity, 3);
        else if (key == "emitter_gravity") ok = floats(&d.emitterGravity, 1);
        else return fail("no field called \"" + key + "\"");
        std::string rest;
        if (!ok) return fail("\"" + key + "\" has a value missing, out of range or not a number");
        // Catches surplus words: "rate 2 3" is an error, not a rate of 2.
        if (in >> rest) return fail("\"" + key + "\" has more values than it takes");
    }
    return true;
}

// SolidTexture gives each picture one colour, and the loops replace the fourth byte of its pixels,
// the alpha. The shapes therefore lie in the alpha alone.
std::vector<std::uint8_t> WriteTexDictionary() {
    rwwriter::TexDictionaryDesc dict;
    // Soft grey smoke, a yellow spark, brown dust: each fades to clear at its rim.
    const struct {
        const char* name;
        std::uint8_t r, g, b;
    } looks[] = {{"smoke", 170, 170, 170}, {"spark", 255, 220, 90}, {"dust", 140, 110, 70}};
    for (const auto& look : looks) {
        rwwriter::TextureDesc t = rwwriter::SolidTexture(look.name, 16, 16, look.r, look.g, look.b);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // 7.5 is the middle of pixels 0 to 15, so the outermost columns and rows map to
                // exactly -1 and 1.
                const float dx = (x - 7.5f) / 7.5f, dy = (y - 7.5f) / 7.5f;
                const float edge = 1.0f - std::sqrt(dx * dx + dy * dy);
                // Alpha falls evenly with distance. Pixel (7, 7) is 0.094 from the centre and gets
                // 231; the corner (0, 0) is 1.41 away, where edge is negative and has to be held
                // at 0 before the cast to an unsigned byte.
                t.pixels[(y * 16 + x) * 4 + 3] = static_cast<std::uint8_t>(edge <= 0.0f ? 0 : std::lround(edge * 255));
            }
        dict.textures.push_back(t);
    }
    // "decals": a 128 x 128 atlas of 16 marks in 32-pixel cells, from small
    // round bullet holes (row 0) to wide scorches (row 3), each a dark core
    // fading out towards its rim.
    rwwriter::TextureDesc decals = rwwriter::SolidTexture("decals", 128, 128, 30, 26, 22);
    for (int cell = 0; cell < 16; ++cell) {
        // Cells run along the rows. Cell 6 is in column 2 of row 1, so its corner is at (64, 32)
        // and its radius is 4 + 3 + 2 = 9. The largest radius, 16 in cell 15, just fits the
        // 32-pixel cell.
        const int cx = (cell % 4) * 32, cy = (cell / 4) * 32;
        const float radius = 4.0f + 3.0f * static_cast<float>(cell / 4) + static_cast<float>(cell % 4);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // Scaling dy by 1.1 or 1.2 flattens two marks out of three. Cell 2 has radius 6
                // and a factor of 1.2, so it reaches 6 pixels sideways but 5 up and down.
                const float dx = static_cast<float>(x) - 15.5f, dy = (static_cast<float>(y) - 15.5f) * (1.0f + 0.1f * static_cast<float>(cell % 3));
                const float d = std::sqrt(dx * dx + dy * dy) / radius;
                // The square keeps the core dark and puts most of the fall near the rim: halfway
                // out a is still 0.75, which makes an alpha of 173 against a peak just under 230.
                const float a = d >= 1.0f ? 0.0f : 1.0f - d * d;
                decals.pixels[((cy + y) * 128 + cx + x) * 4 + 3] = static_cast<std::uint8_t>(std::lround(a * 230.0f));
            }
    }
    dict.textures.push_back(decals);
    return rwwriter::WriteTexDictionary(dict);
}

// Returns file names with their bytes: a regular block, an empty one, and one for each malformed
// form. The first and third definitions share the id 0x1001 on purpose of the data itself, as
// WriteBlock does not compare ids.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> FuzzSeeds() {
    DefinitionDesc smoke;
    smoke.name = "smoke";
    smoke.id = 0x1001;
    smoke.texture = "smoke.tga";
    DefinitionDesc spark;
    spark.name = "spark";
    spark.id = 0x1002;
    spark.version = 3;
    spark.meshFlag = 1;
    spark.meshModel = "tracer";
    spark.child = "smoke";
    spark.childFlag = 1;
    DefinitionDesc old;
    old.name = "dust";
    old.id = 0x1001;
    old.version = 2;
    old.duration = 0.0f;
    old.rotation = 7;
    const std::vector<DefinitionDesc> three = {smoke, spark, old};
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> seeds = {
        {"three.dpb", WriteBlock(three)},
        {"empty.dpb", WriteBlock({})},
    };
    for (Break b : AllBreaks()) seeds.push_back({std::string(BreakName(b)) + ".dpb", WriteBlock(three, b)});
    return seeds;
}

namespace {

// A box of half size h with a face of four vertices each, so that every
// face has its own normal, and baked shades: the stone shows its faces in a
// level without lights, and a level's lights add to them.
rwwriter::GeometryDesc FacetedBox(float h, const rwwriter::MaterialDesc& material) {
    // Corners are not shared between faces, since a vertex has one normal and one shade. The box
    // thus has 24 vertices and 12 triangles.
    rwwriter::GeometryDesc g;
    struct Face {
        RwV3d normal, u, v;
    };
    // In each row u x v must equal the normal, because the winding of the triangles below follows
    // from it. Swapping u and v would turn that face inside out.
    const Face faces[6] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    // Lit from above and a little from the side.
    const RwV3d sun{0.36f, 0.8f, 0.48f};
    for (const Face& f : faces) {
        const auto first = static_cast<std::uint16_t>(g.vertices.size());
        const float lit = f.normal.x * sun.x + f.normal.y * sun.y + f.normal.z * sun.z;
        // The sun vector has length 1, so lit is the cosine of the angle to it. The top face has
        // 0.8 and gets 255 * 0.91 = 232; faces turned away are held at 0 and get the base shade of
        // 140.
        const auto shade = static_cast<std::uint8_t>(std::lround(255.0f * (0.55f + 0.45f * std::fmax(0.0f, lit))));
        // The corners go round the face, so triangles 0-1-2 and 0-2-3 cover it without
        // overlapping. In another order they would cross.
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            // Goes from the centre of the box to the face and then along its two axes. For the top
            // face with h = 1, corner (-1, -1) lands at (-1, 1, 1).
            g.vertices.push_back(RwV3d{h * (f.normal.x + c[0] * f.u.x + c[1] * f.v.x),
                                       h * (f.normal.y + c[0] * f.u.y + c[1] * f.v.y),
                                       h * (f.normal.z + c[0] * f.u.z + c[1] * f.v.z)});
            g.normals.push_back(f.normal);
            g.prelit.push_back(RwRGBA{shade, shade, shade, 255});
        }
        // u x v is the normal: counter-clockwise seen from outside.
        g.triangles.insert(g.triangles.end(), {first, static_cast<std::uint16_t>(first + 1),
                                               static_cast<std::uint16_t>(first + 2), 0});
        g.triangles.insert(g.triangles.end(), {first, static_cast<std::uint16_t>(first + 2),
                                               static_cast<std::uint16_t>(first + 3), 0});
    }
    g.flags = 0x20;  // lit
    g.materials.push_back(material);
    return g;
}

}  // namespace

// The box is built at half size 1, so a mesh definition's scale is directly the half size of the
// piece it shows.
std::vector<std::uint8_t> WriteMeshBlock() {
    rwwriter::ParticleMeshDesc debris;
    debris.name = "debris.rp2";
    rwwriter::MaterialDesc stone;
    stone.colour[0] = 170, stone.colour[1] = 155, stone.colour[2] = 135;
    debris.clump.geometries.push_back(FacetedBox(1.0f, stone));
    debris.clump.atomics.push_back(rwwriter::AtomicDesc{0, 0, 0x04});
    return rwwriter::WriteParticleMeshes({debris});
}

}  // namespace particlewriter
