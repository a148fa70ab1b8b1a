/*
 * Threads a fixed array of records into a singly linked list whose head is the message on screen.
 * DisplayHelpMessage links a free record in, Update ages the head alone and frees it once its
 * alpha drops below zero, and Draw prints the head with that alpha. Nothing is allocated, so new
 * messages are refused while no record is free. Update and Draw do nothing until LevelStart has
 * set the started mark.
 */
#include "levelobjects/mission/help_message_queue.h"

#include "core/host_log.h"
#include "god/god_database.h"
#include "god/god_text.h"
#include "levelobjects/level/level_shell.h"
#include "platform/rw/rw_render_state.h"

#include <cmath>

namespace {

struct HelpState {
    HelpMessage records[HelpMessageQueue::kMessages];
    int started = 0;
    HelpMessage* current = nullptr;
    Font* font = nullptr;
    int displayed = 0;
};

// The static help queue's one state, and the hook table the game installs once.
HelpState g_help;
HelpMessageServices g_services;

// Frees a record as well as preparing one, since a none id is what DisplayHelpMessage looks for.
// It also cuts the link, so a caller walking the list must read next first.
void Initialise(HelpMessage& m) {
    m.textId = GodID{};
    m.time = 0.0f;
    m.alpha = 1.0f;
    m.timed = 0;
    m.next = nullptr;
}

// Leaves the started mark alone; LevelStart and LevelStop set it themselves.
void Reinitialise() {
    for (HelpMessage& m : g_help.records) Initialise(m);
    g_help.current = nullptr;
    g_help.displayed = 0;
}

float ShowFrames() { return GetLevelShell().Display().helpShowFrames; }
float FadeFrames() { return GetLevelShell().Display().helpFadeFrames; }

// Starts the message's fade now.
void StartFade(HelpMessage* m) {
    // Time jumps to the end of the show period, so the next Update is already fading. With a show
    // time of 180 and a fade time of 60, alpha is 1 - 30/60 = 0.5 after 30 frames.
    m->timed = 1;
    m->time = ShowFrames();
}

std::uint8_t ByteOf(float v) {
    // The negated test also catches NaN, which must not reach the cast. An alpha of 0.5 gives
    // 127.5 and so 127.
    if (!(v > 0.0f)) return 0;
    return v >= 255.0f ? 255 : static_cast<std::uint8_t>(v);
}

}  // namespace

void SetHelpMessageServices(const HelpMessageServices& services) { g_services = services; }
const HelpMessageServices& GetHelpMessageServices() { return g_services; }

void HelpMessageQueue::LevelStart() {
    Reinitialise();
    g_help.started = 1;
}

void HelpMessageQueue::LevelClear() {
    if (!g_help.started) return;
    Font* font = g_help.font;
    Reinitialise();
    g_help.font = font;
}

void HelpMessageQueue::LevelStop() {
    Reinitialise();
    g_help.started = 0;
}

void HelpMessageQueue::SetFont(Font* font) { g_help.font = font; }
Font* HelpMessageQueue::GetFont() { return g_help.font; }
const HelpMessage* HelpMessageQueue::GetCurrent() { return g_help.current; }

int HelpMessageQueue::DisplayHelpMessage(GodID textId, int timed, int atFront) {
    // An id of (0,0) would leave a linked record looking free, and a later call would take it
    // again.
    if (textId.first == 0 || textId.second == 0) return 0;
    HelpMessage* m = nullptr;
    for (HelpMessage& r : g_help.records) {
        if (r.textId.IsNone()) {
            m = &r;
            break;
        }
    }
    if (!m) return 0;
    Initialise(*m);
    m->textId = textId;
    m->timed = timed;
    if (!g_help.current) {
        g_help.current = m;
    } else if (atFront) {
        // The message pushed back keeps its time and alpha and goes on from there when it is the
        // head again.
        m->next = g_help.current;
        g_help.current = m;
    } else {
        HelpMessage* last = g_help.current;
        while (last->next) last = last->next;
        last->next = m;
    }
    // Counts up only; a message that leaves the queue is not taken off.
    ++g_help.displayed;
    HostLog("help messages: 0x%08x, 0x%08x queued%s%s, %d in the queue\n", textId.first, textId.second,
            timed ? " timed" : "", atFront ? " at the front" : "", HelpMessageQueue::QueuedCount());
    return 1;
}

void HelpMessageQueue::KillHelpMessage(GodID textId) {
    for (HelpMessage* m = g_help.current; m; m = m->next) {
        if (m->textId == textId) {
            // A message behind the head is only marked here. Its fade runs once it becomes the
            // head, because Update touches no other record.
            StartFade(m);
            return;
        }
    }
}

void HelpMessageQueue::ClearAllHelpMessages(bool fade) {
    HelpMessage* head = g_help.current;
    if (!head) return;
    for (HelpMessage* m = fade ? head->next : head; m;) {
        // Read before Initialise, which clears the link.
        HelpMessage* next = m->next;
        Initialise(*m);
        m = next;
    }
    if (fade) {
        StartFade(head);
        head->next = nullptr;
    } else {
        g_help.current = nullptr;
    }
}

void HelpMessageQueue::Update(float frameTime) {
    HelpMessage* m = g_help.current;
    // A head with timed at 0 does not age, so the messages behind it wait until it is killed or
    // cleared.
    if (!g_help.started || !m || !m->timed) return;
    m->time += frameTime;
    const float show = ShowFrames(), fade = FadeFrames();
    if (m->time <= show)
        m->alpha = 1.0f;
    else if (fade > 0.0f)
        m->alpha = 1.0f - (m->time - show) / fade;
    else
        m->alpha = -1.0f;  // no fade time: the message ends with its show time
    // At exactly show plus fade time alpha is 0, and the message stays for one more update.
    if (m->alpha < 0.0f) {
        HostLog("help messages: 0x%08x, 0x%08x faded out\n", m->textId.first, m->textId.second);
        // The head moves on before Initialise wipes the link it is read from.
        g_help.current = m->next;
        Initialise(*m);
    }
}

void HelpMessageQueue::Draw(RwCamera* camera) {
    const HelpMessage* m = g_help.current;
    if (!g_help.started || !g_help.font || !m || !g_services.drawText) return;
    GodAsset* asset = GodAssetFind(m->textId);
    if (!asset || asset->GetType() != GodText::kType) return;
    const char* text = static_cast<GodText*>(asset)->GetText(nullptr, 0, 0);
    if (!text) return;
    const DisplayShellSettings& d = GetLevelShell().Display();
    RwRGBA colour{d.helpTextColour.r, d.helpTextColour.g, d.helpTextColour.b, ByteOf(m->alpha * 255.0f)};
    const float width = g_services.textWidth ? g_services.textWidth(g_help.font, text) : 0.0f;
    // Centres the text on the configured position: 0.5 with a 100 pixel text gives 256 - 50 = 206.
    // Without a width function the text starts at the position instead.
    const float x = d.helpPos[0] * 512.0f - width * 0.5f;
    const float y = d.helpPos[1] * 448.0f;
    // Depth and fog states are saved here and put back after the text, so later drawing finds them
    // unchanged.
    const std::uintptr_t zWrite = RwRenderStateValue(rwRENDERSTATEZWRITEENABLE);
    const std::uintptr_t zTest = RwRenderStateValue(rwRENDERSTATEZTESTENABLE);
    const std::uintptr_t fog = RwRenderStateValue(rwRENDERSTATEFOGENABLE);
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, nullptr);
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, nullptr);
    RwRenderStateSet(rwRENDERSTATEFOGENABLE, nullptr);
    g_services.drawText(camera, g_help.font, text, x, y, colour);
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, reinterpret_cast<void*>(zWrite));
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, reinterpret_cast<void*>(zTest));
    RwRenderStateSet(rwRENDERSTATEFOGENABLE, reinterpret_cast<void*>(fog));
}

GodID HelpMessageQueue::CurrentHelpMessage() { return g_help.current ? g_help.current->textId : GodID{}; }
int HelpMessageQueue::DisplayedCount() { return g_help.displayed; }

int HelpMessageQueue::QueuedCount() {
    int n = 0;
    for (const HelpMessage* m = g_help.current; m; m = m->next) ++n;
    return n;
}
