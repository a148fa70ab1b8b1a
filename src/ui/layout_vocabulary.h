#pragma once
// The words of layout files that the toolkit's core defines: the common value
// types, the "widget" and "navigate" mix-ins, the "component" and "fontset"
// sections and the border, button, combo box and edit box kinds, with the
// readers of their flags, defaults and per-state sections. Value types are
// single global objects; readers find keys by object, not by text.

#include <cstdint>

#include "core/parsed_file_schema.h"
#include "ui/widget.h"

class cParsedFileNode;

namespace layout {

// Naming rules of the toolkit's schemas.
constexpr std::uint32_t kKindNaming = 1;
constexpr std::uint32_t kSectionNaming = 2;

extern const cParsedFileType kPosition;      // 4 integers: left, top, right, bottom
extern const cParsedFileType kPositionAt;    // "position" of 2 integers: left, top
extern const cParsedFileType kPosSource;
extern const cParsedFileType kComponent;
extern const cParsedFileType kCompSource;
extern const cParsedFileType kCompBack;
extern const cParsedFileType kClick;
extern const cParsedFileType kFocus;
extern const cParsedFileType kUnfocus;
extern const cParsedFileType kContent;
extern const cParsedFileType kFont;
extern const cParsedFileType kAlignLeft;
extern const cParsedFileType kAlignCentre;
extern const cParsedFileType kAlignRight;
extern const cParsedFileType kSource;
extern const cParsedFileType kPadLeft;
extern const cParsedFileType kPadRight;
extern const cParsedFileType kPadUp;
extern const cParsedFileType kPadDown;
extern const cParsedFileType kPadSelect;
extern const cParsedFileType kPadCancel;
extern const cParsedFileType kLoseFocus;
extern const cParsedFileType kInnerBorder;
extern const cParsedFileType kNoInnerBorder;
extern const cParsedFileType kLineHeight;
// Page-level handlers of cancel, select, alternative and option select.
extern const cParsedFileType kOnCancel;
extern const cParsedFileType kOnSelect;
extern const cParsedFileType kOnAltSel;
extern const cParsedFileType kOnOptSel;
// Combo box.
extern const cParsedFileType kCycleUpDown;
extern const cParsedFileType kCycleSideways;
extern const cParsedFileType kCycleSelect;
extern const cParsedFileType kCycleShoulders;
extern const cParsedFileType kPrefix;
extern const cParsedFileType kPostfix;
extern const cParsedFileType kPromptPos;
extern const cParsedFileType kPromptFont;
extern const cParsedFileType kPromptAlignLeft;
extern const cParsedFileType kPromptAlignCentre;
extern const cParsedFileType kPromptAlignRight;
// Edit box.
extern const cParsedFileType kCaretComp;
extern const cParsedFileType kKeyboardComp;
extern const cParsedFileType kKeyboardEditComp;
extern const cParsedFileType kFontKeyboard;
extern const cParsedFileType kFontKeyboardEdit;
extern const cParsedFileType kCaretSize;
extern const cParsedFileType kMaxChars;
// "component" section: one image name per state, and "filter".
extern const cParsedFileType kComponentState[kUiStateCount];
extern const cParsedFileType kFilter;
// "fontset" section: per state a font name and red, green, blue, alpha.
extern const cParsedFileType kFontSetState[kUiStateCount];

// A navigation key and the UI button it binds (14: "losefocus").
struct sNavigateKey {
    const cParsedFileType* type;
    std::int32_t button;
};
constexpr int kNavigateKeyCount = 7;
extern const sNavigateKey kNavigateKeys[kNavigateKeyCount];

// The page schema adds these as children, so they are handed out to change.
cParsedFileSchema& WidgetMixin();
cParsedFileSchema& NavigateMixin();
cParsedFileSchema& ComponentSection();
cParsedFileSchema& FontSetSection();
cParsedFileSchema& BorderKind();
cParsedFileSchema& ButtonKind();
cParsedFileSchema& ComboBoxKind();
cParsedFileSchema& EditBoxKind();

// The first value of the type on the node, or none.
bool Has(const cParsedFileNode& node, const cParsedFileType& type);
// The string of the first value of the type, null when absent.
const char* StringOf(const cParsedFileNode& node, const cParsedFileType& type);

// 0 left, 1 centre, 2 right: left wins over right, centre is the default.
int Alignment(const cParsedFileNode& node, const cParsedFileType& left, const cParsedFileType& right);

enum eCycleMode : std::int32_t { kCycleModeUpDown = 0, kCycleModeSideways, kCycleModeShoulders, kCycleModeSelect };
// Sideways wins, then shoulders, then select; up and down otherwise.
eCycleMode CycleMode(const cParsedFileNode& node);

// Caret size 4 by 15 and 255 characters unless the node says otherwise.
void CaretSize(const cParsedFileNode& node, std::int32_t* width, std::int32_t* height);
std::int32_t MaxChars(const cParsedFileNode& node);

// A "component" section: the image name of every state (missing states
// borrowed as the section rules say) and the filter flag.
struct sComponentSection {
    const char* images[kUiStateCount] = {};
    std::int32_t filter = 0;
};
sComponentSection ReadComponentSection(const cParsedFileNode& node);

// A "fontset" section: font name and colour word 0xAABBGGRR per state.
struct sFontSetSection {
    const char* fonts[kUiStateCount] = {};
    std::uint32_t colours[kUiStateCount] = {};
};
sFontSetSection ReadFontSetSection(const cParsedFileNode& node);

}  // namespace layout
