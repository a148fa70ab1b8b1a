/*
 * Applies a level object's attributes to the level shell: HUD layout, display and menu settings,
 * hit zone damage and difficulty scales. HandleAttributes wraps each record in a Payload and
 * offers it to ApplyHudRow, which searches the row tables and then its switch. That returns true
 * for a number it owns even when there is no HUD or the payload is too short, so only numbers
 * foreign to it reach ApplyDisplayRow. HUD positions arrive as fractions of the screen and are
 * scaled to its size, and element numbers are translated by MatchNumbered before the shell sees
 * them.
 */
#include "levelobjects/level/cshell_behavior_class.h"

#include "god/god_database.h"
#include "levelobjects/level/level_shell.h"
#include "levelobjects/level/shell_gameplay_tables.h"

#include <cstring>
#include <initializer_list>

namespace {

constexpr int kTextRecord = 50;

// What one attribute record holds, read by the kind its row names.
struct Payload {
    // Points into the attribute record without copying it, so a Payload must not outlive the
    // packet.
    const std::uint8_t* p;
    std::uint32_t size;

    bool Has(std::uint32_t n) const { return size >= n; }
    // Reads bytes 4i to 4i + 3 with no check of its own; callers test Has first. The copy through
    // memcpy works at any alignment of the payload.
    float F(int i = 0) const {
        float v;
        std::memcpy(&v, p + 4 * i, 4);
        return v;
    }
    std::uint32_t U(int i = 0) const {
        std::uint32_t v;
        std::memcpy(&v, p + 4 * i, 4);
        return v;
    }
    // Colour words hold alpha, red, green, blue from the top byte down.
    ShellColour Colour() const {
        // For example, 0x80FF4000 gives alpha 0x80, red 0xFF, green 0x40 and blue 0.
        const std::uint32_t c = U();
        return ShellColour{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                           static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 24)};
    }
};

// One attribute gives the same value to all elements of its row. An initializer_list only refers
// to its numbers, so rows belong in tables that live as long as the program, as those below do.
struct ElementRow {
    std::uint32_t attribute;
    std::initializer_list<int> elements;
};

// Screen positions (vec3: x of the width, y of the height).
const ElementRow kPositions[] = {
    {5, {6}},       {10, {8}},      {11, {9}},       {17, {29}},      {36, {17}},      {39, {18}},      {40, {20}},
    {44, {27}},     {46, {10}},     {47, {11}},      {48, {12}},      {49, {13}},      {42, {21, 22, 23, 25, 26, 24}},
    {53, {122}},    {55, {129}},    {57, {98}},      {59, {99}},      {60, {100}},     {62, {101}},     {64, {102}},
    {67, {105}},    {72, {104}},    {75, {144}},     {79, {145}},     {207, {148}},    {210, {150}},    {218, {84}},
    {219, {69}},    {221, {71}},    {222, {72}},     {225, {77}},     {229, {82}},     {230, {83}},     {224, {75, 76}},
    {227, {80, 81}},
};
// Positions in the wide screen (x of 1.25 widths).
const ElementRow kWidePositions[] = {{215, {66}}, {216, {67}}, {217, {68}}, {220, {70}},
                                     {223, {74}}, {226, {79}}, {240, {88}}, {241, {89}}};
// Positions whose z is the element's depth.
const ElementRow kDepthPositions[] = {{76, {146}}, {81, {147}}};
// Sizes (pair: width, height).
const ElementRow kSizes[] = {
    {3, {5}},     {4, {6}},     {9, {8}},     {33, {19}},    {41, {28}},  {29, {95}},  {30, {96}},
    {56, {98}},   {63, {101}},  {65, {103}},  {66, {105}},   {71, {104}}, {77, {146}}, {80, {147}},
    {208, {149}}, {209, {150}}, {24, {91, 94, 92, 93}},      {43, {21, 22, 23, 25, 26, 24}},
    {54, {124, 125, 126, 127, 123, 128, 130, 131, 132, 133, 134, 135}},
    {103, {139, 140, 141, 142, 143}},
};
// Square sizes (one float).
const ElementRow kSquares[] = {
    {18, {31, 30}},
    {19, {32, 33, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64}},
    {20, {34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48}},
};
// Colours (one word, alpha in the top byte).
const ElementRow kColours[] = {{6, {6}}, {82, {147}}, {211, {150}}};
// Rotations (one float, in degrees).
const ElementRow kRotations[] = {{58, {98}}, {78, {146}}, {213, {148}}};
// Pivots (vec3, passed on unscaled).
const ElementRow kPivots[] = {{7, {6}},    {61, {100}}, {70, {105}},       {74, {104}},
                              {83, {147}}, {212, {150}}, {52, {11, 13, 12}}, {101, {139, 140, 141, 142, 143}}};

// A linear search in which the first match wins, so a second row for the same attribute in one
// table would never be applied. Null tells the caller to try the next table.
template <std::size_t N>
const ElementRow* Find(const ElementRow (&rows)[N], std::uint32_t attribute) {
    for (const ElementRow& row : rows)
        if (row.attribute == attribute) return &row;
    return nullptr;
}

void ColourFloats(const ShellColour& c, float out[4]) {
    // This is 1/255, so 255 becomes 1.0 and 51 becomes 0.2.
    constexpr float k = 0.003921569f;
    out[0] = c.r * k;
    out[1] = c.g * k;
    out[2] = c.b * k;
    out[3] = c.a * k;
}

// Packs red into the lowest byte and alpha into the highest, unlike the incoming words with blue
// lowest. Red 0xFF, green 0x40, blue 0 and alpha 0x80 give 0x800040FF.
std::uint32_t ColourWordRGBA(const ShellColour& c) {
    return static_cast<std::uint32_t>(c.r) | static_cast<std::uint32_t>(c.g) << 8 |
           static_cast<std::uint32_t>(c.b) << 16 | static_cast<std::uint32_t>(c.a) << 24;
}

// The layout rows number elements as the match's HUD does; each call goes
// to the program's element in that place (none: skipped).
struct MatchNumbered {
    LevelShell& shell;
    // Negative for an element the program does not have; each setter tests this before it calls
    // the shell.
    int At(int e) const { return shell.HudElementOf(e); }
    void SetElementPosition(int e, float x, float y) const {
        if (At(e) >= 0) shell.SetElementPosition(At(e), x, y);
    }
    void SetElementDepth(int e, float z) const {
        if (At(e) >= 0) shell.SetElementDepth(At(e), z);
    }
    void SetElementSize(int e, float width, float height) const {
        if (At(e) >= 0) shell.SetElementSize(At(e), width, height);
    }
    void SetElementColour(int e, int r, int g, int b, int a) const {
        if (At(e) >= 0) shell.SetElementColour(At(e), r, g, b, a);
    }
    void SetElementGradient(int e, const ShellColour corners[4]) const {
        if (At(e) >= 0) shell.SetElementGradient(At(e), corners);
    }
    void SetElementRotation(int e, float degrees) const {
        if (At(e) >= 0) shell.SetElementRotation(At(e), degrees);
    }
    void SetElementPivot(int e, float x, float y, float z) const {
        if (At(e) >= 0) shell.SetElementPivot(At(e), x, y, z);
    }
    void SetElementUserValue(int e, std::uint32_t word) const {
        if (At(e) >= 0) shell.SetElementUserValue(At(e), word);
    }
    void SetQuadColours(int e, int alpha) const {
        if (At(e) >= 0) shell.SetQuadColours(At(e), alpha);
    }
};

// Rebuilds the whole gradient from the stored settings, the first two corners from one colour and
// the last two from the other. Attributes 68 and 69 can therefore come in either order: the later
// call sees both.
void ArmourGradient(LevelShell& shell) {
    const DisplayShellSettings& d = shell.Display();
    const ShellColour corners[4] = {d.armourA, d.armourA, d.armourB, d.armourB};
    MatchNumbered{shell}.SetElementGradient(105, corners);
}

// The HUD rows: true when the attribute is one of them (applied only with
// a HUD).
bool ApplyHudRow(LevelShell& shell, std::uint32_t id, const Payload& v, float w, float h) {
    const bool hud = shell.HasHud();
    const MatchNumbered rows{shell};
    HudLevelSettings& s = shell.Hud();
    if (const ElementRow* row = Find(kPositions, id)) {
        // The payload must hold three floats although the third is not used here. On a 640 by 480
        // screen, 0.5 and 0.25 give 320 and 120.
        if (hud && v.Has(12))
            for (int e : row->elements) rows.SetElementPosition(e, v.F(0) * w, v.F(1) * h);
        return true;
    }
    if (const ElementRow* row = Find(kWidePositions, id)) {
        // The extra factor makes 0.8 the full width: 0.8 * 1.25 * 640 is 640. The height is scaled
        // as in the other rows.
        if (hud && v.Has(12))
            for (int e : row->elements) rows.SetElementPosition(e, v.F(0) * 1.25f * w, v.F(1) * h);
        return true;
    }
    if (const ElementRow* row = Find(kDepthPositions, id)) {
        if (hud && v.Has(12))
            for (int e : row->elements) {
                rows.SetElementPosition(e, v.F(0) * w, v.F(1) * h);
                // The depth is passed on as it is; only x and y follow the screen size.
                rows.SetElementDepth(e, v.F(2));
            }
        return true;
    }
    if (const ElementRow* row = Find(kSizes, id)) {
        // Sizes, unlike positions, are not multiplied by the screen's width and height.
        if (hud && v.Has(8))
            for (int e : row->elements) rows.SetElementSize(e, v.F(0), v.F(1));
        return true;
    }
    if (const ElementRow* row = Find(kSquares, id)) {
        if (hud && v.Has(4))
            for (int e : row->elements) rows.SetElementSize(e, v.F(), v.F());
        return true;
    }
    if (const ElementRow* row = Find(kColours, id)) {
        if (hud && v.Has(4)) {
            const ShellColour c = v.Colour();
            for (int e : row->elements) rows.SetElementColour(e, c.r, c.g, c.b, c.a);
        }
        return true;
    }
    if (const ElementRow* row = Find(kRotations, id)) {
        if (hud && v.Has(4))
            for (int e : row->elements) rows.SetElementRotation(e, v.F());
        return true;
    }
    if (const ElementRow* row = Find(kPivots, id)) {
        if (hud && v.Has(12))
            for (int e : row->elements) rows.SetElementPivot(e, v.F(0), v.F(1), v.F(2));
        return true;
    }
    // Everything below needs its least payload; rows share that test.
    auto vec = [&](float out[2]) {
        // Reads two floats unchecked, so a case must test its payload before it calls this.
        out[0] = v.F(0) * w;
        out[1] = v.F(1) * h;
    };
    switch (id) {
        case 0: {
            // The font name must end inside its record.
            const char* name = reinterpret_cast<const char*>(v.p);
            if (hud && v.size > 0 && std::memchr(name, 0, v.size)) shell.LoadFont(name);
            return true;
        }
        case 1: case 2: case 31: case 32: case 34: case 35: case 37: case 38: {
            if (!hud || !v.Has(12)) return true;
            // The comparisons rely on the case labels coming in ascending pairs: 1 and 2, 31 and
            // 32, 34 and 35, 37 and 38. Another number added to this case would fall into one of
            // these four ranges.
            float (*pair)[2] = id <= 2 ? s.healthPos : id <= 32 ? s.ammoRootPos : id <= 35 ? s.ammoTextPos : s.clipTextPos;
            // The second number of each pair fills entry 1, the first entry 0; attribute 35 thus
            // writes ammoTextPos[1].
            const int mode = (id == 2 || id == 32 || id == 35 || id == 38) ? 1 : 0;
            vec(pair[mode]);
            // Only entry 0 also moves its element at once: attribute 34 stores its position and
            // moves element 15, while 35 only stores one.
            const int element = id == 1 ? 4 : id == 31 ? 14 : id == 34 ? 15 : id == 37 ? 16 : -1;
            if (element >= 0) rows.SetElementPosition(element, pair[mode][0], pair[mode][1]);
            return true;
        }
        case 23:
            if (!hud || !v.Has(12)) return true;
            vec(s.crosshairCentre);
            // Both elements share the one stored centre, so they have to be moved together.
            rows.SetElementPosition(90, s.crosshairCentre[0], s.crosshairCentre[1]);
            rows.SetElementPosition(138, s.crosshairCentre[0], s.crosshairCentre[1]);
            return true;
        case 73:
            if (hud && v.Has(4)) {
                const ShellColour c = v.Colour();
                // Four equal corners make the gradient a flat colour.
                const ShellColour corners[4] = {c, c, c, c};
                rows.SetElementGradient(104, corners);
            }
            return true;
        case 21:
        case 22:
            if (hud && v.Has(4)) rows.SetQuadColours(id == 21 ? 31 : 30, static_cast<std::int32_t>(v.U()));
            return true;
        case 236:
        case 238:
            // Only the height comes from level data; x is set to 0, whatever it was before.
            if (hud && v.Has(4)) rows.SetElementPosition(id == 236 ? 86 : 87, 0.0f, v.F() * h);
            return true;
        case 237:
        case 239:
            if (hud && v.Has(4)) rows.SetElementUserValue(id == 237 ? 86 : 87, ColourWordRGBA(v.Colour()));
            return true;
        case 228:
            if (hud && v.Has(4)) s.ctfFlagAlpha = v.F();
            return true;
        case 231: case 232: case 233: case 234: case 235: {
            if (!hud || !v.Has(4)) return true;
            const std::uint32_t c = ColourWordRGBA(v.Colour());
            // The five attributes cover seven words: 231 fills 0 and 1, 232 to 234 fill 2 to 4
            // (233 - 230 is 3), and 235 fills 5 and 6.
            if (id == 231) s.colourWords[0] = s.colourWords[1] = c;
            if (id >= 232 && id <= 234) s.colourWords[id - 230] = c;
            if (id == 235) s.colourWords[5] = s.colourWords[6] = c;
            return true;
        }
        case 96:
            if (hud && v.Has(4)) ColourFloats(v.Colour(), s.flashColour);
            return true;
        case 97:
            if (hud && v.Has(4)) s.flashSeconds = v.F();
            return true;
        case 102:
            if (hud && v.Has(4)) s.enemyHitFrames = v.F();
            return true;
        case 98:
        case 99:
            if (hud && v.Has(4)) (id == 98 ? s.setting98 : s.setting99) = v.F();
            return true;
        case 50:
        case 51:
            if (hud && v.Has(8)) {
                // Attribute 50 fills row 0 and 51 row 1, each with two unscaled factors.
                s.postureScale[id - 50][0] = v.F(0);
                s.postureScale[id - 50][1] = v.F(1);
            }
            return true;
        case 108:
            // This is kept in the display settings but handled as a HUD row, so without a HUD the
            // colour stays as it was.
            if (hud && v.Has(4)) shell.Display().helpTextColour = v.Colour();
            return true;
        default:
            return false;
    }
}

// Display, menu and damage settings, which are stored with or without a HUD. A payload shorter
// than its row needs leaves the setting as it was, and a number without a row is ignored.
void ApplyDisplayRow(LevelShell& shell, std::uint32_t id, const Payload& v, float w, float h) {
    DisplayShellSettings& d = shell.Display();
    MenuShellSettings& m = shell.Menu();
    const bool word = v.Has(4), pair = v.Has(8), vec3 = v.Has(12);
    switch (id) {
        case 84:
            if (vec3) {
                // Scaled to pixels and then divided by a 640 by 480 screen, so the result grows
                // with the real one: 0.5 stays 0.5 at a width of 640 but becomes 1.0 at 1280.
                d.consolePos[0] = v.F(0) * w / 640.0f;
                d.consolePos[1] = v.F(1) * h / 480.0f;
            }
            break;
        case 85: if (word) d.consoleColour[0] = v.Colour(); break;
        // Entries do not follow the attribute numbers: 87 fills entry 1 and 86 entry 2.
        case 87: if (word) d.consoleColour[1] = v.Colour(); break;
        case 86: if (word) d.consoleColour[2] = v.Colour(); break;
        case 88: if (word) d.consoleTypingDelay = v.F(); break;
        // Level data gives seconds and the field holds milliseconds: 0.25 is stored as 250.
        case 104: if (word) d.time104Ms = v.F() * 1000.0f; break;
        case 105: if (word) d.time105Ms = v.F() * 1000.0f; break;
        case 26: if (word) d.colour26 = v.Colour(); break;
        case 27: if (word) d.colour27 = v.Colour(); break;
        case 28: if (word) d.setting28 = v.F() * 100.0f; break;
        case 68:
        case 69:
            if (!word) break;
            (id == 68 ? d.armourA : d.armourB) = v.Colour();
            // The colour is stored either way; only the redraw of the gradient needs a HUD.
            if (shell.HasHud()) ArmourGradient(shell);
            break;
        case 106: if (word) d.blurStrength = static_cast<std::int32_t>(v.U()); break;
        case 107: if (word) d.blurTime = v.F(); break;
        case 90: if (word) d.colours90[0] = v.Colour(); break;
        case 91: if (word) d.colours90[1] = v.Colour(); break;
        // The last two are crossed: 93 fills entry 2 and 92 entry 3.
        case 93: if (word) d.colours90[2] = v.Colour(); break;
        case 92: if (word) d.colours90[3] = v.Colour(); break;
        case 89:
            if (vec3) {
                d.pair89[0] = v.F(0);
                d.pair89[1] = v.F(1);
            }
            break;
        case 95: if (word) d.word95 = static_cast<std::int32_t>(v.U()); break;
        case 94: if (word) d.word94 = static_cast<std::int32_t>(v.U()); break;
        case 109:
            if (vec3) {
                // Stored as given, without the screen scaling that the console position gets.
                d.helpPos[0] = v.F(0);
                d.helpPos[1] = v.F(1);
            }
            break;
        case 110:
            if (vec3)
                for (int i = 0; i < 3; ++i) d.helpBox[i] = v.F(i);
            break;
        case 111: if (word) d.time111Frames = v.F() * 60.0f; break;
        // Seconds become frames at 60 a second: 2.5 is stored as 150.
        case 112: if (word) d.helpFadeFrames = v.F() * 60.0f; break;
        case 113: if (word) d.helpShowFrames = v.F() * 60.0f; break;
        case 114:
            if (pair) {
                d.subtitleBox[0] = v.F(0);
                d.subtitleBox[1] = v.F(1);
            }
            break;
        case 115:
            if (pair) {
                // Kept as raw words, with no conversion to float or colour.
                d.pair115[0] = v.U(0);
                d.pair115[1] = v.U(1);
            }
            break;
        case 116: if (word) d.subtitleSpeaker = v.Colour(); break;
        case 117: if (word) d.subtitleText = v.Colour(); break;
        case 118: if (word) d.subtitleScroll = v.F(); break;
        case 100: if (word) d.time100Ms = v.F() * 1000.0f; break;
        case 12: if (word) d.render12 = v.F(); break;
        case 13: if (word) d.update13Frames = v.F() * 60.0f; break;
        case 14: if (word) d.update14Frames = v.F() * 60.0f; break;
        // Kept squared, so 20 is stored as 400 and has to be compared with a squared distance.
        case 15: if (word) d.distance15Squared = v.F() * v.F(); break;
        case 16: if (word) d.distance16Squared = v.F() * v.F(); break;
        case 173: if (word) d.setting173 = v.F(); break;
        case 174: if (word) d.setting174 = v.F(); break;
        case 175:
            if (vec3) {
                // Both values are percentages, and x is also multiplied by the aspect ratio. At
                // 640 by 480, 50 and 50 give about 0.667 and 0.5.
                d.pair175[0] = v.F(0) / 100.0f * w / h;
                d.pair175[1] = v.F(1) / 100.0f;
            }
            break;
        case 176: if (word) ColourFloats(v.Colour(), d.colour176); break;
        case 177: if (word) m.itemBox = v.Colour(); break;
        case 178: case 179: case 180: case 181: if (word) m.colours[id - 178] = v.Colour(); break;
        case 182:
        case 183:
            if (vec3) {
                float* offset = id == 182 ? m.offsetA : m.offsetB;
                // The offset is a fraction of half the screen: 0.5 at a width of 640 gives 160.
                offset[0] = v.F(0) * w * 0.5f;
                offset[1] = v.F(1) * h * 0.5f;
            }
            break;
        case 184: case 185: case 186: case 187: case 188:
            // Attributes 184 to 188 set zones 0 to 4 in order.
            if (word) SetHitZoneDamageScale(static_cast<int>(id - 184), v.F());
            break;
        // The next two are crossed: 189 sets zone 6 and 190 zone 5.
        case 189: if (word) SetHitZoneDamageScale(6, v.F()); break;
        case 190: if (word) SetHitZoneDamageScale(5, v.F()); break;
        case 191: if (word) SetHitZoneDamageScale(7, v.F()); break;
        case 192: if (word) SetHitZoneDamageScale(8, v.F()); break;
        default:
            if (id >= 119 && id <= 172 && pair) {
                const GodID text{v.U(0), v.U(1)};
                // Attributes 119 to 172 fill entries 0 to 53. The id is stored even when it names
                // nothing, which clears an earlier one.
                d.textIds[id - 119] = text;
                // Asks for the text record ahead of its use, with no callback; an id with either
                // half zero is not requested.
                if (text.first != 0 && text.second != 0) GodAssetRequest(text, kTextRecord, nullptr, nullptr, nullptr);
            } else if (((id >= 194 && id <= 198) || (id >= 200 && id <= 205)) && vec3) {
                // Closes the gap at 199, which has no row: 194 to 198 give rows 0 to 4 and 200 to
                // 205 give rows 5 to 10. Each payload holds one factor for each of three levels.
                const int row = static_cast<int>(id <= 198 ? id - 194 : id - 195);
                for (int level = 0; level < 3; ++level) SetDifficultyScale(row, level, v.F(level));
            }
            break;
    }
}

}  // namespace

void CShellBehaviorClass::HandleAttributes(const AttributePacket& packet) {
    LevelShell& shell = GetLevelShell();
    // The screen size is read once for the packet and positions are stored already scaled by it,
    // so the shell must know its size before the attributes arrive.
    const float w = static_cast<float>(shell.ScreenWidth());
    const float h = static_cast<float>(shell.ScreenHeight());
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        const Payload v{it.Payload(), it.PayloadSize()};
        if (!ApplyHudRow(shell, it.Id(), v, w, h)) ApplyDisplayRow(shell, it.Id(), v, w, h);
    }
}
