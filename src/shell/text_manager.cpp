/*
 * Runs a text console that types queued messages a character at a time into a few lines, then
 * drops each line when its lifetime is over. AddMessage cuts text into pieces and queues them;
 * Update ages the finished lines and types from the queue's head; Render draws the lines. Queue
 * and lines hold records from one fixed pool, which Init must create before anything can be
 * queued. Print is separate and draws a text at once, with no queue.
 */
#include "shell/text_manager.h"

#include "core/fixed_pool.h"
#include "platform/rw/rt2d_device.h"
#include "platform/rw/rt2d_font.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_render_state.h"
#include "shell/font.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace textmanager {

namespace {

// Milliseconds a finished line stays, indexed by message level 0 to 2.
constexpr float kLifetime[3] = {5000.0f, 7000.0f, 3000.0f};
// Turns a frame time counted in sixtieths of a second into milliseconds: 1.0 becomes about 16.67.
constexpr float kFrameMs = 16.666666f;

// The queue is a ring starting at head with count entries in use; its head is the message being
// typed. typingLine is the line that receives the text and may equal kLines when all are taken,
// which halts typing until one expires.
struct Console {
    FixedPool pool;
    ConsoleMessage* queue[kQueue] = {};
    int head = 0;
    int count = 0;
    ConsoleMessage* lines[kLines] = {};
    int typingLine = 0;
    int typingChar = 0;
    bool typing = false;
    float x = 350.0f;
    float y = 350.0f;
    float delayMs = 0.0f;
    float accumulated = 0.0f;
    Font* font = nullptr;
    bool ownsFont = false;
    bool initialised = false;
    // Messages hold pointers to the colours in here, so this copy must stay in place while they
    // live.
    ConsoleSettings settings;
};

// File scope: the console's one text console and its fixed message pool.
Console g_console;

// Constructs a fresh record in pool memory, so nothing of an earlier message remains; null when
// the pool is empty.
ConsoleMessage* Take() {
    void* p = g_console.pool.Alloc();
    return p ? new (p) ConsoleMessage : nullptr;
}

// No destructor is run, so a record must not come to own anything. Null is accepted, which lets
// ClearState pass empty lines.
void Give(ConsoleMessage* m) {
    if (m) g_console.pool.Free(m);
}

bool WordSeparator(char c) { return c == ' ' || c == ',' || c == '.' || c == ';'; }

// Queues one piece of at most 47 characters; false when the queue was full.
bool QueuePiece(const char* text, int length, int level, int playSound) {
    // Accepts at most kQueue - 1 waiting messages. The level is not checked here, though it
    // indexes two tables; AddMessage has already limited it to 0 to 2.
    if (g_console.count >= kQueue - 1) return false;
    ConsoleMessage* m = Take();
    if (!m) return false;
    m->level = level;
    m->playSound = playSound ? 1 : 0;
    std::memcpy(m->text, text, static_cast<std::size_t>(length));
    m->text[length] = '\0';
    m->lifetime = kLifetime[level];
    m->colour = &g_console.settings.colour[level];
    m->complete = 0;
    if (g_console.count >= kQueue) {
        Give(m);
        return false;
    }
    // The first free place in the ring, wrapping past the end: with head at the last index and
    // count 1 it is index 0.
    g_console.queue[(g_console.head + g_console.count) % kQueue] = m;
    ++g_console.count;
    g_console.typing = true;
    return true;
}

// Hands every record back to the pool before the indexes are cleared, so the pool must exist when
// it is called.
void ClearState() {
    for (ConsoleMessage*& line : g_console.lines) {
        Give(line);
        line = nullptr;
    }
    for (int i = 0; i < g_console.count; ++i) Give(g_console.queue[(g_console.head + i) % kQueue]);
    g_console.head = 0;
    g_console.count = 0;
    g_console.typingLine = 0;
    g_console.typingChar = 0;
    g_console.typing = false;
    g_console.accumulated = 0.0f;
}

void AgeLines(float elapsed) {
    // Noted before any line is removed, since removal empties the last line and moves typingLine.
    const bool wasFull = g_console.lines[kLines - 1] != nullptr && g_console.typingLine >= kLines;
    for (int i = 0; i < kLines;) {
        ConsoleMessage* line = g_console.lines[i];
        if (!line || !line->complete) {
            ++i;
            continue;
        }
        // Only finished lines lose lifetime, so a long message does not expire while it is still
        // being typed.
        line->lifetime -= elapsed;
        if (line->lifetime > 0.0f) {
            ++i;
            continue;
        }
        Give(line);
        // Moves later lines up and leaves i as it is, so the line that arrives in this place is
        // aged in the same pass rather than skipped.
        for (int k = i; k + 1 < kLines; ++k) g_console.lines[k] = g_console.lines[k + 1];
        g_console.lines[kLines - 1] = nullptr;
        // Typing continues in the same record, which has just moved up by one.
        if (g_console.typingLine > i) --g_console.typingLine;
    }
    // After a full console the next message goes to the first empty line; if nothing expired the
    // search ends at kLines and typing stays halted.
    if (wasFull) {
        int free = 0;
        while (free < kLines && g_console.lines[free]) ++free;
        g_console.typingLine = free;
    }
}

// Does one typing step. Update must have made sure that the queue is not empty and typingLine is
// below kLines, as neither is tested here.
void TypeStep() {
    ConsoleMessage* head = g_console.queue[g_console.head];
    const int length = static_cast<int>(std::strlen(head->text));
    ConsoleMessage*& line = g_console.lines[g_console.typingLine];
    // Finishing takes a step of its own after the last character: the queued record is released,
    // the line starts to age and the next message gets the next line.
    if (g_console.typingChar >= length) {
        Give(head);
        g_console.head = (g_console.head + 1) % kQueue;
        --g_console.count;
        g_console.typingChar = 0;
        if (g_console.count == 0) g_console.typing = false;
        if (line) line->complete = 1;
        ++g_console.typingLine;
        return;
    }
    // The line gets a record of its own, because the queued one is released when typing ends. If
    // the pool has none, nothing moves on and the next step tries again.
    if (!line) {
        line = Take();
        if (!line) return;
        line->colour = head->colour;
        line->level = head->level;
        line->lifetime = head->lifetime;
        line->complete = 0;
        g_console.typingChar = 0;
    }
    int i = g_console.typingChar;
    int step = 1;
    // A token between two dollar signs is copied in one step, so it does not show half typed:
    // "$red$Hi" first gives the five characters "$red$", then "H". If a space or the end comes
    // before the second sign, the first is typed as an ordinary character.
    if (head->text[i] == '$') {
        int close = i + 1;
        while (head->text[close] && head->text[close] != ' ' && head->text[close] != '$') ++close;
        if (head->text[close] == '$') step = close - i + 1;
    }
    std::memcpy(line->text + i, head->text + i, static_cast<std::size_t>(step));
    line->text[i + step] = '\0';
    g_console.typingChar = i + step;
}

struct Saved2d {
    std::uintptr_t zWrite, zTest, fog;
};

// Switches depth and fog off and scales both axes by the raster's height, so pixel positions can
// be used: on a raster 448 high, y 350 becomes 0.78125. Each call needs a matching End2d, which
// pops the matrix and restores the states.
Saved2d Begin2d(RwCamera* camera) {
    Saved2d s{RwRenderStateValue(rwRENDERSTATEZWRITEENABLE), RwRenderStateValue(rwRENDERSTATEZTESTENABLE),
              RwRenderStateValue(rwRENDERSTATEFOGENABLE)};
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, nullptr);
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, nullptr);
    RwRenderStateSet(rwRENDERSTATEFOGENABLE, nullptr);
    Rt2dCTMPush();
    Rt2dCTMSetIdentity();
    const RwRaster* r = RwCameraGetRaster(camera);
    const float h = r ? static_cast<float>(RwRasterGetHeight(r)) : 1.0f;
    Rt2dCTMScale(1.0f / h, 1.0f / h);
    return s;
}

void End2d(const Saved2d& s) {
    Rt2dCTMPop();
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, reinterpret_cast<void*>(s.zWrite));
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, reinterpret_cast<void*>(s.zTest));
    RwRenderStateSet(rwRENDERSTATEFOGENABLE, reinterpret_cast<void*>(s.fog));
}

}  // namespace

void AddMessage(const char* text, int level, int playSound) {
    if (!g_console.initialised || !text || level < 0 || level > 2) return;
    // Long texts are queued a piece at a time, each cut before the last word
    // that starts inside the first 47 characters, until the queue is full.
    while (*text) {
        const int length = static_cast<int>(std::strlen(text));
        if (length <= kTextMax) {
            QueuePiece(text, length, level, playSound);
            return;
        }
        int cut = 0;
        // Finds where the last word begins within reach. If one starts at 41 and runs past 47, the
        // first piece is characters 0 to 40 with the separator, and the next starts with that
        // word.
        for (int i = 1; i < kTextMax; ++i) {
            if (WordSeparator(text[i - 1]) && !WordSeparator(text[i])) cut = i;
        }
        if (cut == 0) return;  // the first word alone is too long
        // When the queue is full the rest of the text is dropped, while pieces already queued
        // stay.
        if (!QueuePiece(text, cut, level, playSound)) return;
        text += cut;
    }
}

// The pool has room for a full queue and all lines together, since a message being typed holds a
// record in both.
void Init(Font* hudFont, const char* fontPath) {
    // Records follow our type (a host pointer inside): its size and alignment.
    g_console.pool.Create(kQueue + kLines, static_cast<int>(sizeof(ConsoleMessage)), "textmanager::console",
                          static_cast<int>(alignof(ConsoleMessage)), true);
    g_console.x = 350.0f;
    g_console.y = 350.0f;
    ClearState();
    // Has to precede FontCreate, which looks the font up by name.
    if (fontPath) Rt2dFontSetPath(fontPath);
    g_console.font = hudFont ? hudFont : FontCreate("t10");
    // Only a font created here is marked as owned; one passed in is left alone by Shutdown.
    g_console.ownsFont = hudFont == nullptr && g_console.font != nullptr;
    g_console.initialised = true;
}

// Forgets records, pool and font without releasing them, unlike Shutdown, so it suits only a
// caller whose storage is released by other means.
void Reset() {
    g_console.head = g_console.count = 0;
    for (ConsoleMessage*& line : g_console.lines) line = nullptr;
    g_console.typingLine = g_console.typingChar = 0;
    g_console.typing = false;
    g_console.accumulated = 0.0f;
    g_console.font = nullptr;
    g_console.ownsFont = false;
    g_console.initialised = false;
}

void Clear() {
    if (g_console.initialised) ClearState();
}

void Shutdown() {
    if (!g_console.initialised) return;
    // Records go back before the pool is destroyed below.
    ClearState();
    if (g_console.ownsFont) FontDestroy(g_console.font, 1);
    g_console.font = nullptr;
    g_console.ownsFont = false;
    g_console.pool.Destroy(true);
    g_console.initialised = false;
}

void Update(float frameTime, const ConsoleSettings& settings, bool pageOpen) {
    // An open page freezes the console: lines do not age and no typing time builds up.
    if (!g_console.initialised || pageOpen) return;
    const float elapsed = frameTime * kFrameMs;
    g_console.accumulated += elapsed;
    g_console.settings = settings;
    g_console.delayMs = settings.typingDelay * 1000.0f;
    g_console.x = settings.x;
    g_console.y = settings.y;
    AgeLines(elapsed);
    // Types at most one step a call and then starts the wait from zero, so a long frame does not
    // catch up. A delay of 0.04 s is 40 ms, reached on the third call at frame time 1.0.
    if (g_console.typing && g_console.count > 0 && g_console.typingLine < kLines &&
        g_console.accumulated >= g_console.delayMs) {
        TypeStep();
        g_console.accumulated = 0.0f;
    }
}

// Opens and closes its own camera update, so it must not be called inside one. All lines share one
// pen that moves down a row at a time, so a wrapped line pushes the later ones down.
void Render(RwCamera* camera, bool wideScreen) {
    if (!g_console.initialised || !g_console.font || !g_console.font->font || !camera) return;
    const RwRaster* r = RwCameraGetRaster(camera);
    if (!r || !RwCameraBeginUpdate(camera)) return;
    const Saved2d saved = Begin2d(camera);
    const float sw = static_cast<float>(RwRasterGetWidth(r));
    const float sh = static_cast<float>(RwRasterGetHeight(r));
    const float k = wideScreen ? 4.0f / 3.0f : 1.0f;
    RwV2d pen{g_console.x * k, g_console.y};
    const float height = FontGetHeight(g_console.font);
    for (int slot = 0; slot < kLines; ++slot) {
        const ConsoleMessage* line = g_console.lines[slot];
        if (!line) continue;
        // A line being typed is measured on its whole message, so words keep their row.
        const bool typing = !line->complete && slot == g_console.typingLine && g_console.count > 0;
        const char* measure = typing ? g_console.queue[g_console.head]->text : line->text;
        const int shown = static_cast<int>(std::strlen(line->text));
        int at = 0;
        while (at < shown) {
            int fit = FontFitCount(g_console.font, measure + at, sw - pen.x, height);
            if (fit <= 0) fit = 1;  // a row takes one character at least
            char row[48];
            // The fit may reach beyond what has been typed so far, so only the shown part is
            // copied; at then passes shown and the loop ends.
            const int n = std::min(fit, shown - at);
            std::memcpy(row, line->text + at, static_cast<std::size_t>(n));
            row[n] = '\0';
            const RwRGBA colour = line->colour ? *line->colour : RwRGBA{255, 255, 255, 255};
            FontPrint(g_console.font, row, pen, colour, nullptr, height);
            pen.y -= height;
            pen.x = g_console.x * sh / sw * k;
            at += fit;
            while (at < shown && line->text[at] == ' ') ++at;
        }
    }
    End2d(saved);
    RwCameraEndUpdate(camera);
}

// Opens no camera update, so the caller must be inside one. A negative colour part means plain
// white and parts above 1 are capped: 0.5 gives 127. Without a position the console's own is used.
void Print(RwCamera* camera, const char* text, const RwV2d* position, Font* font, float r, float g, float b) {
    // A font given prints without the console's (the loading title's, before
    // the console has one).
    Font* face = font ? font : g_console.font;
    if (!text || !camera || !face) return;
    RwRGBA colour{255, 255, 255, 255};
    if (r >= 0.0f && g >= 0.0f && b >= 0.0f) {
        colour.red = static_cast<RwUInt8>(std::fmin(r, 1.0f) * 255.0f);
        colour.green = static_cast<RwUInt8>(std::fmin(g, 1.0f) * 255.0f);
        colour.blue = static_cast<RwUInt8>(std::fmin(b, 1.0f) * 255.0f);
    }
    const RwV2d pen = position ? *position : RwV2d{g_console.x, g_console.y};
    const Saved2d saved = Begin2d(camera);
    FontPrint(face, text, pen, colour, nullptr, 0.0f);
    End2d(saved);
}

bool Initialised() { return g_console.initialised; }
int QueuedCount() { return g_console.count; }
const ConsoleMessage* Line(int slot) { return slot >= 0 && slot < kLines ? g_console.lines[slot] : nullptr; }
// Index 0 is the message being typed, wherever it lies in the ring; outside the queued range the
// result is null.
const ConsoleMessage* Queued(int index) {
    return index >= 0 && index < g_console.count ? g_console.queue[(g_console.head + index) % kQueue] : nullptr;
}
int TypingLine() { return g_console.typingLine; }
Font* ConsoleFont() { return g_console.font; }

}  // namespace textmanager
