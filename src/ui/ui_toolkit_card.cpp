/*
 * Builds a fixed page of widgets from one image store and one font set, then redraws it for a
 * given number of frames. UiToolkitCardRun makes a Card on the heap, calls make once and then
 * calls draw between the camera's begin and end of each frame. make has to succeed before draw,
 * because draw follows the widget pointers without testing them. The widgets are given the
 * addresses of the image lists and the font set in the same Card, so these must stay in place
 * while the card runs.
 */
#include "ui/ui_toolkit_card.h"

#include <memory>

#include "core/host_log.h"
#include "platform/rw/rw_camera.h"
#include "ui/ui_component.h"
#include "ui/ui_draw_context.h"
#include "ui/ui_font_set.h"
#include "ui/ui_image_store.h"
#include "ui/ui_text.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kGrey = 0xFFC8C8C8u;
constexpr std::uint32_t kGold = 0xFF40C0FFu;

// Indexed by eUiState and used twice: as the label text under each face and as the ending of the
// image name, so state 5 looks up "button_pressing".
const char* const kStateNames[kUiStateCount] = {"normal", "highlight", "highlightalt", "disabled", "dishighlight",
                                                "pressing"};

// The card's parts, made once for the run.
struct Card {
    // The store, lists and fonts stand before the widgets built on them. Members are destroyed in
    // reverse order, so the widgets go first.
    cUiImageStore store;
    cUiImageList buttons;
    cUiImageList iconNearest;
    cUiImageList iconLinear;
    cUiImageList frameList;
    cUiFontSet fonts;
    std::unique_ptr<cUiComponent> faces[kUiStateCount];
    std::unique_ptr<cUiComponent> stepping;
    std::unique_ptr<cUiComponent> nearest;
    std::unique_ptr<cUiComponent> linear;
    std::unique_ptr<cUiComponent> border;
    std::unique_ptr<cUiText> labels[kUiStateCount];
    std::unique_ptr<cUiText> title;
    std::unique_ptr<cUiText> steppingLabel;
    std::unique_ptr<cUiText> filterLabel;
    std::unique_ptr<cUiText> paragraph;
    std::unique_ptr<cUiText> cut;
    std::unique_ptr<cUiText> pulsing;
    std::unique_ptr<cUiText> coloured;

    bool make();
    void draw(int frame);
};

std::unique_ptr<cUiText> Text(const cUiFontSet* set, const sUiRect& rect, int alignment, const char* text,
                              int wrap = 1) {
    auto t = std::make_unique<cUiText>(set, rect, alignment, 0);
    t->setWrap(wrap);
    t->setText(text);
    t->show();
    return t;
}

bool Card::make() {
    if (!store.addFile("uiatlas")) return false;
    for (int s = 0; s < kUiStateCount; ++s) {
        const std::string name = std::string("button_") + kStateNames[s];
        buttons.images[s] = store.findImage(name.c_str());
        if (!buttons.images[s]) return false;
    }
    // Both lists share one image and differ in their filter alone. The test of iconNearest below
    // therefore covers iconLinear too.
    iconNearest.images[kUiStateNormal] = iconLinear.images[kUiStateNormal] = store.findImage("icon");
    frameList.images[kUiStateNormal] = store.findImage("frame");
    if (!iconNearest.images[0] || !frameList.images[0]) return false;
    iconNearest.fill();
    iconLinear.fill();
    iconLinear.filter = 1;
    frameList.fill();

    fonts.fonts[kUiStateNormal] = cUiFont::load("uifont");
    if (fonts.fonts[kUiStateNormal].isNull()) return false;
    fonts.colours[kUiStateNormal] = kGrey;
    // The highlight state reuses the normal font and differs from it by colour.
    fonts.fonts[kUiStateHighlight] = fonts.fonts[kUiStateNormal];
    fonts.colours[kUiStateHighlight] = kGold;
    fonts.fillMissing();
    // Written after fillMissing, so this value is the last one stored for the disabled state.
    fonts.colours[kUiStateDisabled] = 0xFF707070u;

    title = Text(&fonts, sUiRect{40, 24, 600, 44}, 1, "Widget toolkit");
    for (int s = 0; s < kUiStateCount; ++s) {
        // Columns start 100 units apart and are 92 wide, which leaves gaps of 8: state 0 spans 40
        // to 132 and state 5 spans 540 to 632.
        const float x = 40.0f + 100.0f * s;
        faces[s] = std::make_unique<cUiComponent>(&buttons);
        faces[s]->setRect(sUiRect{x, 60, x + 92, 84});
        faces[s]->setState(s);
        labels[s] = Text(&fonts, sUiRect{x, 88, x + 92, 104}, 1, kStateNames[s], 0);
        if (s == kUiStateDisabled || s == kUiStateDisHighlight) labels[s]->setState(kUiStateDisabled);
    }
    stepping = std::make_unique<cUiComponent>(&buttons);
    stepping->setRect(sUiRect{40, 116, 240, 148});
    steppingLabel = Text(&fonts, sUiRect{252, 124, 600, 140}, 0, "");
    nearest = std::make_unique<cUiComponent>(&iconNearest);
    nearest->setRect(sUiRect{40, 164, 136, 260});
    linear = std::make_unique<cUiComponent>(&iconLinear);
    linear->setRect(sUiRect{152, 164, 248, 260});
    filterLabel = Text(&fonts, sUiRect{40, 264, 260, 280}, 0, "filter 0 / filter 1");
    border = std::make_unique<cUiComponent>(&frameList);
    border->setRect(sUiRect{280, 160, 600, 304});
    paragraph = Text(&fonts, sUiRect{302, 174, 578, 290}, 0,
                     "A wrapped paragraph: the toolkit breaks its lines at spaces to fit the frame "
                     "and cuts a word too long for a line after the last letter that fits.");
    cut = Text(&fonts, sUiRect{40, 316, 600, 332}, 0,
               "An ellipsised line: this text runs far wider than the room it has, so it is cut short", 0);
    // Narrows the line from 560 units to 360 after its text has been set.
    cut->setRect(sUiRect{40, 316, 400, 332});
    pulsing = Text(&fonts, sUiRect{40, 344, 600, 360}, 0, "A pulsing highlighted line", 0);
    pulsing->setState(kUiStateHighlight);
    // Each escape yields one byte because the letter after it is no digit of its base. 8 is not an
    // octal digit, so that byte is written in hex, where the w ends it.
    coloured = Text(&fonts, sUiRect{40, 372, 600, 388}, 0, "Colour bytes: \2red \4yellow \3green \6magenta \x08white", 0);
    return true;
}

void Card::draw(int frame) {
    cUiDrawContext context;
    context.begin();
    for (auto& face : faces) face->draw(&context);
    // Ten frames for each state: frames 0 to 9 give 0, frame 59 gives 5 and frame 60 starts again
    // at 0.
    const int state = (frame / 10) % kUiStateCount;
    // The label is rebuilt only when the state changes. Frame 0 is let in regardless, as the label
    // was made with an empty text and needs its first words even if the component already reports
    // state 0.
    if (frame == 0 || state != stepping->getState()) {
        stepping->setState(state);
        steppingLabel->setText(std::string("stepping: ") + kStateNames[state]);
    }
    stepping->draw(&context);
    nearest->draw(&context);
    linear->draw(&context);
    border->draw(&context);
    for (cUiText* t : {title.get(), steppingLabel.get(), filterLabel.get(), paragraph.get(), cut.get(), pulsing.get(),
                       coloured.get()})
        t->draw(&context);
    for (auto& label : labels) label->draw(&context);
    context.end();
}

}  // namespace

bool UiToolkitCardRun(RwCamera* camera, int frames) {
    if (!camera) return false;
    auto card = std::make_unique<Card>();
    if (!card->make()) {
        HostLog("ui: the toolkit card's font \"uifont\" or atlas \"uiatlas\" does not load\n");
        return false;
    }
    HostLog("ui: the toolkit card, %d frames\n", frames);
    const RwRGBA background{24, 28, 36, 255};
    for (int frame = 0; frame < frames; ++frame) {
        RwCameraClear(camera, &background, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        // A failed begin leaves the loop without an end or a flip, and the run still returns true.
        if (!RwCameraBeginUpdate(camera)) break;
        card->draw(frame);
        RwCameraEndUpdate(camera);
        RwCameraShowRaster(camera, nullptr, rwRASTERFLIPWAITVSYNC);
    }
    return true;
}
