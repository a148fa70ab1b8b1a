/*
 * Checks the shared layout schemas and the functions that read values from parsed nodes. The first
 * test inspects the schemas directly, without a file. The fixture tests join the kind and section
 * schemas under one root, build a layout in memory with a writer, store it on a temporary disc and
 * load it back through that same root. The writer is created from the root's hash, so the root has
 * to be complete and hashed before a test starts to write. The loaded nodes then go to the layout
 * readers, which supply defaults, resolve competing flags and fill states that the file leaves
 * out.
 */
#include "ui/layout_vocabulary.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/parsed_file.h"
#include "core/parsed_file_node.h"
#include "parsedwriter/parsed_writer.h"
#include "support/temp_disc.h"

namespace {

using C = ParsedWriterComponent;

// Every type the schema holds, by object.
bool Holds(const cParsedFileSchema& schema, const cParsedFileType& type) {
    // Compares addresses, not names, because two types can share a name, as the two positions do.
    // A copy of a type with equal contents would not count as held.
    for (int i = 0; i < schema.TypeCount(); ++i) {
        if (schema.GetType(i) == &type) return true;
    }
    return false;
}

TEST(LayoutVocabulary, MixInsAndKindsHoldTheirTypes) {
    using namespace layout;
    // Each row samples types that a schema must hold, some of them coming from a mix-in, plus one
    // it must not hold. The absent type guards against a schema that takes in too much: a border,
    // for example, has the four-integer position but not the two-integer one.
    const struct {
        const cParsedFileSchema& schema;
        std::vector<const cParsedFileType*> types;
        const cParsedFileType* absent;
    } cases[] = {
        {WidgetMixin(), {&kPosition, &kPositionAt, &kPosSource, &kComponent, &kCompSource}, &kClick},
        {NavigateMixin(), {&kPadUp, &kPadDown, &kPadLeft, &kPadRight, &kPadCancel, &kPadSelect, &kLoseFocus}, &kFont},
        {ComponentSection(), {&kComponentState[0], &kComponentState[5], &kFilter}, &kFontSetState[0]},
        {FontSetSection(), {&kFontSetState[0], &kFontSetState[3]}, &kFilter},
        {BorderKind(), {&kPosition, &kInnerBorder, &kNoInnerBorder}, &kPositionAt},
        {ButtonKind(), {&kPosition, &kPositionAt, &kComponent, &kPadUp, &kLoseFocus, &kClick, &kFocus, &kUnfocus},
         &kFont},
        {ComboBoxKind(), {&kCompSource, &kPadCancel, &kSource, &kFont, &kCycleShoulders, &kPromptPos, &kPromptAlignRight},
         &kClick},
        {EditBoxKind(), {&kPadSelect, &kClick, &kPosition, &kPositionAt, &kCaretComp, &kCaretSize, &kMaxChars},
         &kPosSource},
    };
    for (const auto& c : cases) {
        for (const cParsedFileType* t : c.types) EXPECT_TRUE(Holds(c.schema, *t)) << c.schema.GetName() << " " << t->GetName();
        EXPECT_FALSE(Holds(c.schema, *c.absent)) << c.schema.GetName() << " " << c.absent->GetName();
        EXPECT_STREQ(c.schema.GetClosingKeyword(), "end");
    }
    // The table has room for one absent type per schema and the edit box row spends it on
    // kPosSource, so this second one is checked apart.
    EXPECT_FALSE(Holds(EditBoxKind(), kCompSource)) << "an edit box has no component source";
    EXPECT_EQ(ButtonKind().GetNamingRule(), kKindNaming);
    EXPECT_EQ(ComponentSection().GetNamingRule(), kSectionNaming);
    EXPECT_EQ(FontSetSection().GetNamingRule(), kSectionNaming);
    // The two positions share a name and differ by their components.
    EXPECT_STREQ(kPosition.GetName(), kPositionAt.GetName());
    // The hash is what separates types of equal name, so a lookup has to pass both. The two
    // FindType calls below use the same name and get different types back.
    EXPECT_NE(kPosition.GetHash(), kPositionAt.GetHash());
    EXPECT_EQ(ButtonKind().FindType("position", kPositionAt.GetHash()), &kPositionAt);
    EXPECT_EQ(ButtonKind().FindType("position", kPosition.GetHash()), &kPosition);
    // Expected button number for each navigate key, in table order. The loop runs to
    // kNavigateKeyCount, so a new key needs a new entry here or the read goes past the array.
    const int buttons[] = {0, 1, 2, 3, 4, 7, 14};
    for (int i = 0; i < kNavigateKeyCount; ++i) EXPECT_EQ(kNavigateKeys[i].button, buttons[i]);
}

// A layout root of buttons, combo boxes, edit boxes and the two sections.
class LayoutFile : public ::testing::Test {
protected:
    // The hash is computed last, after the five child schemas and the root's own type are in,
    // because each test hands root.GetHash() to its writer.
    LayoutFile() {
        for (cParsedFileSchema* s : {&layout::ButtonKind(), &layout::ComboBoxKind(), &layout::EditBoxKind(),
                                     &layout::ComponentSection(), &layout::FontSetSection()}) {
            root.AddChild(s);
        }
        root.AddType(&layout::kOnCancel);
        root.ComputeHash();
    }
    // The caller owns the returned file. A refused load leaves out at null, so the result is an
    // empty pointer that tests can compare with nullptr. The file is written in upper case with a
    // slash and opened in lower case with a backslash, so the load also relies on path lookup that
    // treats both as one.
    std::unique_ptr<cParsedFile> Load(ParsedWriter& w) {
        disc.Write("UI/TEST.LAYOUT", w.Build());
        cParsedFile* out = nullptr;
        cParsedFile::Load("ui\\test.layout", root, out);
        return std::unique_ptr<cParsedFile>(out);
    }
    // Searches the root's direct children and returns the first of that name, or null. The tests
    // dereference the result at once, so the name has to be one they wrote.
    const cParsedFileNode* Child(const cParsedFile& file, const char* name) const {
        for (int i = 0; i < file.Root()->ChildCount(); ++i) {
            if (std::string(file.Root()->GetChild(i)->GetName()) == name) return file.Root()->GetChild(i);
        }
        return nullptr;
    }

    cParsedFileSchema root;
    TempDisc disc;
};

TEST_F(LayoutFile, SectionsFillTheirMissingStates) {
    ParsedWriter w(root.GetHash());
    w.Root().AddValue(layout::kOnCancel, {C::String("back")});
    w.Root().AddChild("component", "plain").AddValue(layout::kComponentState[0], {C::String("face")});
    // State 1 is written before state 0 on purpose: the reader has to go by the type of a value
    // and not by its place in the file.
    ParsedWriterNode& lit = w.Root().AddChild("component", "lit");
    lit.AddValue(layout::kComponentState[1], {C::String("glow")});
    lit.AddValue(layout::kComponentState[0], {C::String("face")});
    lit.AddValue(layout::kComponentState[3], {C::String("grey")});
    lit.AddValue(layout::kFilter);
    ParsedWriterNode& fonts = w.Root().AddChild("fontset", "text");
    fonts.AddValue(layout::kFontSetState[0], {C::String("uifont"), C::Int(16), C::Int(32), C::Int(64), C::Int(128)});
    fonts.AddValue(layout::kFontSetState[1], {C::String("big"), C::Int(255), C::Int(0), C::Int(0), C::Int(255)});
    ParsedWriterNode& loud = w.Root().AddChild("fontset", "loud");
    // Two channels lie above 255 and one below 0, to exercise the clamp checked at the end of this
    // test.
    loud.AddValue(layout::kFontSetState[0], {C::String("uifont"), C::Int(300), C::Int(-5), C::Int(128), C::Int(256)});
    auto file = Load(w);
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(layout::StringOf(*file->Root(), layout::kOnCancel), "back");

    const layout::sComponentSection plain = layout::ReadComponentSection(*Child(*file, "plain"));
    // One image for state 0 is enough: the other states all fall back to it.
    for (int s = 0; s < kUiStateCount; ++s) EXPECT_STREQ(plain.images[s], "face") << s;
    EXPECT_EQ(plain.filter, 0);
    const layout::sComponentSection withLit = layout::ReadComponentSection(*Child(*file, "lit"));
    // The file gives states 0, 1 and 3. State 2 and state 5 end up with the image of state 1, and
    // state 4 with that of state 3.
    const char* expected[kUiStateCount] = {"face", "glow", "glow", "grey", "grey", "glow"};
    for (int s = 0; s < kUiStateCount; ++s) EXPECT_STREQ(withLit.images[s], expected[s]) << s;
    EXPECT_EQ(withLit.filter, 1);

    const layout::sFontSetSection set = layout::ReadFontSetSection(*Child(*file, "text"));
    // With states 0 and 1 given, state 3 falls back to state 0, and state 4 gets that same font.
    // States 2 and 5 follow state 1.
    const char* fontOf[kUiStateCount] = {"uifont", "big", "big", "uifont", "uifont", "big"};
    for (int s = 0; s < kUiStateCount; ++s) {
        EXPECT_STREQ(set.fonts[s], fontOf[s]) << s;
        // The first integer lands in the lowest byte and the fourth in the highest: 16, 32, 64,
        // 128 are 0x10, 0x20, 0x40, 0x80 and pack to 0x80402010. A state takes its colour from the
        // same place as its font.
        EXPECT_EQ(set.colours[s], std::string(fontOf[s]) == "big" ? 0xFF0000FFu : 0x80402010u) << s;
    }
    // Out-of-range channels clamp each on its own, none spilling into the next.
    EXPECT_EQ(layout::ReadFontSetSection(*Child(*file, "loud")).colours[kUiStateNormal], 0xFF8000FFu);
}

TEST_F(LayoutFile, FlagsAndDefaultsOfTheWidgetKinds) {
    ParsedWriter w(root.GetHash());
    ParsedWriterNode& both = w.Root().AddChild("combobox", "both");
    // Right is written before left, and select before shoulders, so each pair below has a conflict
    // that the reader must settle.
    both.AddValue(layout::kAlignRight);
    both.AddValue(layout::kAlignLeft);
    both.AddValue(layout::kCycleSelect);
    both.AddValue(layout::kCycleShoulders);
    both.AddValue(layout::kPromptAlignRight);
    w.Root().AddChild("combobox", "plain");
    ParsedWriterNode& sized = w.Root().AddChild("editbox", "sized");
    sized.AddValue(layout::kCaretSize, {C::Int(2), C::Int(20)});
    sized.AddValue(layout::kMaxChars, {C::Int(16)});
    w.Root().AddChild("editbox", "bare");
    ParsedWriterNode& at = w.Root().AddChild("button", "at");
    at.AddValue(layout::kPositionAt, {C::Int(10), C::Int(20)});
    auto file = Load(w);
    ASSERT_NE(file, nullptr);

    const cParsedFileNode& b = *Child(*file, "both");
    EXPECT_EQ(layout::Alignment(b, layout::kAlignLeft, layout::kAlignRight), 0) << "left wins";
    EXPECT_EQ(layout::Alignment(b, layout::kPromptAlignLeft, layout::kPromptAlignRight), 2);
    // With both cycle flags present the shoulders win. With neither, as in the plain combo box
    // below, the mode is up and down.
    EXPECT_EQ(layout::CycleMode(b), layout::kCycleModeShoulders);
    const cParsedFileNode& p = *Child(*file, "plain");
    EXPECT_EQ(layout::Alignment(p, layout::kAlignLeft, layout::kAlignRight), 1);
    EXPECT_EQ(layout::CycleMode(p), layout::kCycleModeUpDown);

    std::int32_t width = 0, height = 0;
    layout::CaretSize(*Child(*file, "sized"), &width, &height);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 20);
    EXPECT_EQ(layout::MaxChars(*Child(*file, "sized")), 16);
    // The same variables still hold 2 and 20 here, so the expected 4 and 15 prove that the reader
    // writes its defaults and does not leave the outputs alone.
    layout::CaretSize(*Child(*file, "bare"), &width, &height);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 15);
    EXPECT_EQ(layout::MaxChars(*Child(*file, "bare")), 255);

    // The two-integer position is its own key: the four-integer one is absent.
    const cParsedFileNode& a = *Child(*file, "at");
    EXPECT_TRUE(layout::Has(a, layout::kPositionAt));
    EXPECT_FALSE(layout::Has(a, layout::kPosition));
    EXPECT_EQ(layout::StringOf(a, layout::kComponent), nullptr);
}

TEST_F(LayoutFile, AValueTheKindDoesNotDeclareFailsTheLoad) {
    // Our reader refuses the file where the console dropped the value.
    ParsedWriter w(root.GetHash());
    // kPosSource is a valid type in the vocabulary, but the edit box schema does not hold it. One
    // such value makes the whole load fail, not just its section.
    w.Root().AddChild("editbox", "e").AddValue(layout::kPosSource, {C::String("mover")});
    EXPECT_EQ(Load(w), nullptr);
}

}  // namespace
