/*
 * Defines the keys of layout files as global value types, groups them into schemas and turns
 * parsed nodes into plain values. The schemas are filled together on the first call of an accessor
 * and stay shared from then on. The readers look a value up by the address of its type object, so
 * a schema and its reader must name the same object. The two section readers collect one entry per
 * widget state and then let FillStates lend values to the states the file left out.
 */
#include "ui/layout_vocabulary.h"

#include "core/parsed_file_node.h"

#include <algorithm>

namespace layout {

namespace {

constexpr std::uint32_t S = eParsedKindString;
constexpr std::uint32_t I = eParsedKindInteger;

}  // namespace

// Both types answer to the word "position" and differ in their number of integers. Lookup goes by
// object, so a node that holds the two-integer form is found with kPositionAt and not with
// kPosition.
const cParsedFileType kPosition("position", {I, I, I, I});
const cParsedFileType kPositionAt("position", {I, I});
const cParsedFileType kPosSource("possource", {S});
const cParsedFileType kComponent("component", {S});
const cParsedFileType kCompSource("compsource", {S});
const cParsedFileType kCompBack("compback", {S});
const cParsedFileType kClick("click", {S});
const cParsedFileType kFocus("focus", {S});
const cParsedFileType kUnfocus("unfocus", {S});
const cParsedFileType kContent("content", {S});
const cParsedFileType kFont("font", {S});
const cParsedFileType kAlignLeft("alignleft");
const cParsedFileType kAlignCentre("aligncentre");
const cParsedFileType kAlignRight("alignright");
const cParsedFileType kSource("source", {S});
const cParsedFileType kPadLeft("padleft", {S});
const cParsedFileType kPadRight("padright", {S});
const cParsedFileType kPadUp("padup", {S});
const cParsedFileType kPadDown("paddown", {S});
const cParsedFileType kPadSelect("padselect", {S});
const cParsedFileType kPadCancel("padcancel", {S});
const cParsedFileType kLoseFocus("losefocus", {S});
const cParsedFileType kInnerBorder("innerborder");
const cParsedFileType kNoInnerBorder("noinnerborder");
const cParsedFileType kLineHeight("lineheight", {I});
const cParsedFileType kOnCancel("oncancel", {S});
const cParsedFileType kOnSelect("onselect", {S});
const cParsedFileType kOnAltSel("onaltsel", {S});
const cParsedFileType kOnOptSel("onoptsel", {S});
const cParsedFileType kCycleUpDown("cycle_updown");
const cParsedFileType kCycleSideways("cycle_sideways");
const cParsedFileType kCycleSelect("cycle_select");
const cParsedFileType kCycleShoulders("cycle_shoulders");
const cParsedFileType kPrefix("prefix", {S});
const cParsedFileType kPostfix("postfix", {S});
const cParsedFileType kPromptPos("promptpos", {I, I, I, I});
const cParsedFileType kPromptFont("promptfont", {S});
const cParsedFileType kPromptAlignLeft("promptalignleft");
const cParsedFileType kPromptAlignCentre("promptaligncentre");
const cParsedFileType kPromptAlignRight("promptalignright");
const cParsedFileType kCaretComp("caretcomp", {S});
const cParsedFileType kKeyboardComp("keyboardcomp", {S});
const cParsedFileType kKeyboardEditComp("keyboardeditcomp", {S});
const cParsedFileType kFontKeyboard("fontkeyboard", {S});
const cParsedFileType kFontKeyboardEdit("fontkeyboardedit", {S});
const cParsedFileType kCaretSize("caretsize", {I, I});
const cParsedFileType kMaxChars("maxchars", {I});
// The readers index this table by state number and FillStates uses the kUiState constants on the
// result, so the entries must stay in the order of those constants. The same holds for
// kFontSetState.
const cParsedFileType kComponentState[kUiStateCount] = {
    {"normal", {S}},   {"highlight", {S}},    {"highlightalt", {S}},
    {"disabled", {S}}, {"dishighlight", {S}}, {"pressing", {S}},
};
const cParsedFileType kFilter("filter");
const cParsedFileType kFontSetState[kUiStateCount] = {
    {"normal", {S, I, I, I, I}},   {"highlight", {S, I, I, I, I}},    {"highlightalt", {S, I, I, I, I}},
    {"disabled", {S, I, I, I, I}}, {"dishighlight", {S, I, I, I, I}}, {"pressing", {S, I, I, I, I}},
};

// The second number is the button under which a link is looked up on a page; 14 equals
// cLayoutPage::kLoseFocusLink, which followChain uses to pass a widget that refuses the focus.
const sNavigateKey kNavigateKeys[kNavigateKeyCount] = {
    {&kPadLeft, 0}, {&kPadRight, 1}, {&kPadUp, 2}, {&kPadDown, 3}, {&kPadSelect, 4}, {&kPadCancel, 7}, {&kLoseFocus, 14},
};

namespace {

// Built on first use, after every value type above exists.
struct Schemas {
    // The widget and navigate mix-ins are filled first, so they are complete when the kinds
    // further down merge them. The schema members are constructed before this body runs, although
    // they are declared after it.
    Schemas() {
        for (const cParsedFileType* t : {&kPosition, &kPositionAt, &kPosSource, &kComponent, &kCompSource}) {
            widget.AddType(t);
        }
        for (const sNavigateKey& key : kNavigateKeys) navigate.AddType(key.type);
        for (const cParsedFileType& t : kComponentState) component.AddType(&t);
        component.AddType(&kFilter);
        for (const cParsedFileType& t : kFontSetState) fontset.AddType(&t);

        // A border takes only the four-integer position, so its size must come from the file.
        for (const cParsedFileType* t : {&kPosition, &kInnerBorder, &kNoInnerBorder}) border.AddType(t);

        button.Merge(widget);
        button.Merge(navigate);
        for (const cParsedFileType* t : {&kClick, &kFocus, &kUnfocus}) button.AddType(t);

        combobox.Merge(widget);
        combobox.Merge(navigate);
        for (const cParsedFileType* t :
             {&kSource, &kFont, &kAlignLeft, &kAlignCentre, &kAlignRight, &kPrefix, &kPostfix, &kCycleUpDown,
              &kCycleSideways, &kCycleShoulders, &kCycleSelect, &kPromptPos, &kContent, &kPromptFont,
              &kPromptAlignLeft, &kPromptAlignCentre, &kPromptAlignRight}) {
            combobox.AddType(t);
        }

        // The widget mix-in is not merged here: the edit box lists both position forms and the
        // component itself, and so goes without possource and compsource.
        editbox.Merge(navigate);
        for (const cParsedFileType* t :
             {&kClick, &kPosition, &kPositionAt, &kFont, &kComponent, &kSource, &kCaretComp, &kKeyboardComp,
              &kKeyboardEditComp, &kFontKeyboard, &kFontKeyboardEdit, &kCaretSize, &kMaxChars}) {
            editbox.AddType(t);
        }
        // The hashes come last, once each schema has its full set of types.
        for (cParsedFileSchema* s : {&widget, &navigate, &component, &fontset, &border, &button, &combobox, &editbox}) {
            s->ComputeHash();
        }
    }
    cParsedFileSchema widget{"widget", "end", kKindNaming};
    cParsedFileSchema navigate{"navigate", "end", kKindNaming};
    cParsedFileSchema component{"component", "end", kSectionNaming};
    cParsedFileSchema fontset{"fontset", "end", kSectionNaming};
    cParsedFileSchema border{"border", "end", kKindNaming};
    cParsedFileSchema button{"button", "end", kKindNaming};
    cParsedFileSchema combobox{"combobox", "end", kKindNaming};
    cParsedFileSchema editbox{"editbox", "end", kKindNaming};
};

// Calling this from another file's static initialiser could run before the value types above are
// constructed, as C++ sets no order between files.
Schemas& All() {
    // File scope: the layout vocabulary, built once at first use and shared by every page.
    static Schemas schemas;
    return schemas;
}

}  // namespace

cParsedFileSchema& WidgetMixin() { return All().widget; }
cParsedFileSchema& NavigateMixin() { return All().navigate; }
cParsedFileSchema& ComponentSection() { return All().component; }
cParsedFileSchema& FontSetSection() { return All().fontset; }
cParsedFileSchema& BorderKind() { return All().border; }
cParsedFileSchema& ButtonKind() { return All().button; }
cParsedFileSchema& ComboBoxKind() { return All().combobox; }
cParsedFileSchema& EditBoxKind() { return All().editbox; }

bool Has(const cParsedFileNode& node, const cParsedFileType& type) { return node.FindValue(&type) != nullptr; }

// A type without components, such as kFilter, also gives null even when the key is there; use Has
// for flags.
const char* StringOf(const cParsedFileNode& node, const cParsedFileType& type) {
    const cParsedFileValue* value = node.FindValue(&type);
    return value && value->ComponentCount() > 0 ? value->Component(0).AsString() : nullptr;
}

// The types are parameters so that the same rule serves the plain and the prompt alignment keys.
// The centre key needs no lookup, as it gives the same 1 as no key.
int Alignment(const cParsedFileNode& node, const cParsedFileType& left, const cParsedFileType& right) {
    if (Has(node, left)) return 0;
    if (Has(node, right)) return 2;
    return 1;
}

// kCycleUpDown is not looked up, since naming it and leaving it out come to the same mode.
eCycleMode CycleMode(const cParsedFileNode& node) {
    if (Has(node, kCycleSideways)) return kCycleModeSideways;
    if (Has(node, kCycleShoulders)) return kCycleModeShoulders;
    if (Has(node, kCycleSelect)) return kCycleModeSelect;
    return kCycleModeUpDown;
}

// Both outputs are written in either case. Component 1 is read without a count check, relying on
// the two integers the type declares.
void CaretSize(const cParsedFileNode& node, std::int32_t* width, std::int32_t* height) {
    const cParsedFileValue* value = node.FindValue(&kCaretSize);
    *width = value ? value->Component(0).AsInt() : 4;
    *height = value ? value->Component(1).AsInt() : 15;
}

std::int32_t MaxChars(const cParsedFileNode& node) {
    const cParsedFileValue* value = node.FindValue(&kMaxChars);
    return value ? value->Component(0).AsInt() : 255;
}

namespace {

// The borrowing rule every per-state table follows.
template <typename T>
void FillStates(T* states, bool (*present)(const T&)) {
    // Copies a state only into an empty place, so a value from the file is not overwritten.
    auto orElse = [&](int state, int from) {
        if (!present(states[state])) states[state] = states[from];
    };
    // The order matters: disabled and highlight are settled before the states that borrow from
    // them. With only normal "a" and highlight "b" given, disabled and dishighlight become "a",
    // highlightalt and pressing "b". Normal itself borrows from nobody, so it stays empty when the
    // file leaves it out.
    orElse(kUiStateDisabled, kUiStateNormal);
    orElse(kUiStateDisHighlight, kUiStateDisabled);
    orElse(kUiStateDisHighlight, kUiStateNormal);
    orElse(kUiStateHighlight, kUiStateNormal);
    orElse(kUiStateHighlightAlt, kUiStateHighlight);
    orElse(kUiStateHighlightAlt, kUiStateNormal);
    orElse(kUiStatePressing, kUiStateHighlight);
    orElse(kUiStatePressing, kUiStateNormal);
}

// Font and colour travel as a pair, so a state that borrows a font takes the colour that belongs
// to it.
struct FontState {
    const char* font;
    std::uint32_t colour;
};

}  // namespace

sComponentSection ReadComponentSection(const cParsedFileNode& node) {
    sComponentSection section;
    for (int s = 0; s < kUiStateCount; ++s) section.images[s] = StringOf(node, kComponentState[s]);
    // The template argument is spelled out because a lambda turns into the function pointer only
    // when T is already known. An image stays null if no state could lend one.
    FillStates<const char*>(section.images, [](const char* const& name) { return name != nullptr; });
    section.filter = Has(node, kFilter) ? 1 : 0;
    return section;
}

sFontSetSection ReadFontSetSection(const cParsedFileNode& node) {
    FontState states[kUiStateCount] = {};
    for (int s = 0; s < kUiStateCount; ++s) {
        const cParsedFileValue* value = node.FindValue(&kFontSetState[s]);
        // A skipped state keeps a null font, which marks it as missing for FillStates below.
        if (!value || value->ComponentCount() < 5) continue;
        // Each channel clamps to 0..255 on its own: 300 reads as 255, not
        // as its low byte.
        std::uint32_t colour = 0;
        // Component 0 is the font name, so the channels start at 1, red in the lowest byte: 255,
        // 128, 0, 255 gives 0xFF0080FF.
        for (int c = 0; c < 4; ++c) {
            const std::int32_t channel = std::clamp<std::int32_t>(value->Component(1 + c).AsInt(), 0, 255);
            colour |= static_cast<std::uint32_t>(channel) << (8 * c);
        }
        states[s] = FontState{value->Component(0).AsString(), colour};
    }
    FillStates<FontState>(states, [](const FontState& state) { return state.font != nullptr; });
    sFontSetSection section;
    for (int s = 0; s < kUiStateCount; ++s) {
        section.fonts[s] = states[s].font;
        section.colours[s] = states[s].colour;
    }
    return section;
}

}  // namespace layout
