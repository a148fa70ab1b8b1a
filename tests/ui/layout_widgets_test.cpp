// The widget factory, its readers and the widgets it makes: border, button,
// image and text, built from pages in our text form.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/assert_check.h"
#include "core/parsed_file.h"
#include "core/parsed_file_node.h"
#include "layout_page_fixture.h"
#include "ui/border_widget.h"
#include "ui/button_widget.h"
#include "ui/layout_vocabulary.h"
#include "ui/static_image.h"
#include "ui/ui_component_source.h"
#include "ui/ui_image_store.h"
#include "ui/ui_position_source.h"
#include "ui/ui_quad.h"
#include "ui/ui_text_source.h"

namespace {

sUiRect RectOf(cWidget* w) {
    sUiRect r;
    w->getRect(&r);
    return r;
}

void ExpectRect(const sUiRect& r, float l, float t, float rt, float b) {
    EXPECT_FLOAT_EQ(r.left, l);
    EXPECT_FLOAT_EQ(r.top, t);
    EXPECT_FLOAT_EQ(r.right, rt);
    EXPECT_FLOAT_EQ(r.bottom, b);
}

// Stands in for the object behind a "click" key. Tests set enabled to switch the handler on or off
// between updates, and read clicks to see whether it was called.
struct Clicks {
    int clicks = 0;
    int enabled = 1;
    int click() { return ++clicks; }
    int isOn() { return enabled; }
};

// A source that is registered under a name but is no callback, so a "click" key can name something
// that exists and still have the wrong kind.
class OptionSource : public cUiSource {
public:
    std::int32_t kind() const override { return kUiSourceOption; }
};

using WidgetFactoryTest = LayoutPageTest;

TEST_F(WidgetFactoryTest, CreatorsComeInOrderAndTheSchemaHashSurvivesARebuild) {
    const char* expected[] = {"border", "button", "combobox", "editbox", "listbox", "image", "textbutton", "text"};
    std::uint32_t hash = 0;
    {
        // The reference is valid just inside this block, since the page's end destroys the
        // factory. That is why the hash is copied out before the block closes.
        cWidgetFactory& f = cWidgetFactory::get();
        for (int i = 0; i < cWidgetFactory::kCreators; ++i) {
            EXPECT_STREQ(f.creator(i)->kindName(), expected[i]);
            EXPECT_STREQ(f.section(i).GetName(), expected[i]);
            EXPECT_STREQ(f.section(i).GetClosingKeyword(), "end");
        }
        hash = f.pageSchema().GetHash();
        auto page = Build("button a\n position 10 10\n component face\nend\n");
        EXPECT_EQ(page->getLoadState(), kLoadBuilt);
    }
    EXPECT_FALSE(cWidgetFactory::exists()) << "the last page released the factory";
    EXPECT_FALSE(uiimages::ImageListSchemaExists()) << "and the image-list schema with it";
    // The same hash from a freshly built factory means that files written against the earlier
    // schema still match it. No page exists this time to release the factory, so the test has to
    // do so itself.
    EXPECT_EQ(cWidgetFactory::get().pageSchema().GetHash(), hash);
    EXPECT_TRUE(uiimages::ImageListSchemaExists()) << "a new factory builds it again";
    cWidgetFactory::release();
    EXPECT_FALSE(uiimages::ImageListSchemaExists());
}

TEST_F(WidgetFactoryTest, SectionsGiveWidgetsOnlyWhenTheirKeysAreUsable) {
    // A button gets its size from its component, so two integers place it. A text has no
    // component, and the same two integers leave it without a rectangle. Each failing case lacks
    // or misnames something its widget needs.
    const struct {
        const char* name;
        const char* section;
        int widgets;
    } cases[] = {
        {"two buttons", "button a\n position 1 1\n component face\nend\nbutton b\n position 1 40\n component face\nend\n", 2},
        {"a button without component", "button a\n position 1 1\nend\n", 0},
        {"a button of an unknown component", "button a\n position 1 1\n component none\nend\n", 0},
        {"a text at two integers", "text a\n position 1 1\n font plain\n content X\nend\n", 0},
        {"a text of an unknown font", "text a\n position 1 1 90 20\n font nofont\n content X\nend\n", 0},
        {"a text without source or content", "text a\n position 1 1 90 20\n font plain\nend\n", 0},
        {"a border without position", "border a\n noinnerborder\nend\n", 0},
        {"stand-ins make none", "combobox c\n position 1 1\nend\nlistbox l\n position 1 1 9 9\nend\n"
                                "editbox e\n position 1 1\nend\ntextbutton t\n position 1 1\nend\n", 0},
    };
    for (const auto& c : cases) {
        auto page = Build(c.section);
        // The load state is checked as well as the count, because zero children would also be the
        // result of a page that failed to load.
        EXPECT_EQ(page->getLoadState(), kLoadBuilt) << c.name << ": the page goes on without the widget";
        EXPECT_EQ(static_cast<int>(page->children().size()), c.widgets) << c.name;
    }
}

TEST_F(WidgetFactoryTest, ReadersGiveTheirResults) {
    Write("r.layout",
          "text four\n position 10 20 110 70\nend\n"
          "image two\n position 10 20\n component wide\n possource words\nend\n"
          "image none\n component wide\nend\n"
          "text font\n position 0 0 1 1\n font nofont\nend\n");
    cTopLayoutPage holder;  // keeps the factory, and loads the images
    // Three steps bring the page to the point where images are loaded but widgets are not yet
    // made, which is as far as this test needs it. The holder has to stay alive until the end,
    // since it keeps the factory whose schema is used below.
    holder.startLoad("r.layout", nullptr, nullptr);
    holder.loadStep();
    holder.loadStep();
    holder.loadStep();
    ASSERT_EQ(holder.getLoadState(), kLoadWidgets);
    // Read the sections straight from a second load of the file.
    cParsedFile* file = nullptr;
    cParsedFile::Load("r.layout", cWidgetFactory::get().pageSchema(), file);
    ASSERT_NE(file, nullptr);
    const cParsedFileNode& root = *file->GetRoot();
    // Finds a top-level section by name, skipping children without one. It must return a
    // reference, so an unknown name yields the root; a misspelt name then shows up as a wrong read
    // result.
    auto section = [&](const char* name) -> const cParsedFileNode& {
        for (int i = 0; i < root.ChildCount(); ++i)
            if (root.GetChild(i)->GetName() && std::strcmp(root.GetChild(i)->GetName(), name) == 0)
                return *root.GetChild(i);
        return root;
    };
    sUiRect r;
    EXPECT_EQ(cWidgetCreator::readPosition(section("four"), nullptr, &r), kReadFound);
    ExpectRect(r, 10, 20, 110, 70);
    // A store and a table of the test's own, apart from those of the holder, so the readers can be
    // given exactly the component they should see.
    cUiImageStore store;
    ASSERT_EQ(store.addFile("wide"), 1);
    cUiComponentTable components;
    ASSERT_EQ(store.defineComponent(section("wide"), components), 1);
    const cUiImageList* wide = components.find("wide");
    // Two integers give the corner and the component gives the size, 64 by 32 here: 10 + 64 = 74
    // and 20 + 32 = 52. Without a component the same section cannot be turned into a rectangle, as
    // the next read shows.
    EXPECT_EQ(cWidgetCreator::readPosition(section("two"), wide, &r), kReadFound);
    ExpectRect(r, 10, 20, 74, 52);
    EXPECT_EQ(cWidgetCreator::readPosition(section("two"), nullptr, &r), kReadUnusable);
    // A missing position counts as unusable, not absent, because a widget cannot do without one. A
    // missing position source or font is reported as absent instead.
    EXPECT_EQ(cWidgetCreator::readPosition(section("none"), wide, &r), kReadUnusable);

    cUiTextSource words;
    cUiPositionSource place;
    cUiSourceRegistry sources;
    // The name is found here, so the refusal below comes from the kind of the source. The second
    // registry binds the same name to a position source, and the same section then succeeds and
    // gives that source its target.
    sources.insert("words", &words);
    cStaticImage image(wide, r, nullptr);
    EXPECT_EQ(cWidgetCreator::readPositionSource(section("two"), &sources, &image), kReadUnusable)
        << "\"possource\" naming a text source";
    EXPECT_EQ(cWidgetCreator::readPositionSource(section("four"), &sources, &image), kReadAbsent);
    cUiSourceRegistry places;
    places.insert("words", &place);
    EXPECT_EQ(cWidgetCreator::readPositionSource(section("two"), &places, &image), kReadFound);
    EXPECT_EQ(place.target(), &image);

    // A non-null marker that is never dereferenced. It lets the check after the failed read prove
    // that readFont sets the pointer to null itself.
    const cUiFontSet* font = reinterpret_cast<const cUiFontSet*>(1);
    cUiFontSetTable fonts;
    EXPECT_EQ(cWidgetCreator::readFont(section("font"), fonts, &font), kReadUnusable);
    EXPECT_EQ(font, nullptr);
    EXPECT_EQ(cWidgetCreator::readFont(section("two"), fonts, &font), kReadAbsent);
    // A component section has no creator: no widget.
    EXPECT_EQ(cWidgetFactory::createWidget(cWidgetFactory::get(), section("wide"), components, fonts, nullptr,
                                           nullptr),
              nullptr);
    // The test owns this second file. It is deleted while the holder still keeps the factory and
    // its schema alive.
    delete file;
}

// ---- border ----

struct QuadCase {
    int index;  // 1-based, as the frame's table counts them
    float l, t, r, b;
    std::uint32_t colour;
};

// Checks one quad by two opposite corners, vertex 0 for left and top and vertex 4 for right and
// bottom, and by the colour of vertex 0. The batch must hold at least index quads, or the read
// runs past its vertices.
void ExpectQuad(const cUiSpriteBatch& batch, const QuadCase& q) {
    SCOPED_TRACE("quad " + std::to_string(q.index));
    // Turns the 1-based quad number into a vertex offset: with six vertices a quad, quad 9 starts
    // at vertex 48.
    const RwIm2DVertex* v = batch.vertices() + (q.index - 1) * cUiQuad::kVertices;
    EXPECT_FLOAT_EQ(UiVertexX(v[0]), q.l);
    EXPECT_FLOAT_EQ(UiVertexY(v[0]), q.t);
    EXPECT_FLOAT_EQ(UiVertexX(v[4]), q.r);
    EXPECT_FLOAT_EQ(UiVertexY(v[4]), q.b);
    // Packs red into the lowest byte and alpha into the highest, so 0xC0FFFFFF is white with alpha
    // 0xC0.
    const std::uint32_t colour = static_cast<std::uint32_t>(v[0].r) | static_cast<std::uint32_t>(v[0].g) << 8 |
                                 static_cast<std::uint32_t>(v[0].b) << 16 | static_cast<std::uint32_t>(v[0].a) << 24;
    EXPECT_EQ(colour, q.colour);
}

TEST_F(LayoutPageTest, ABorderDrawsThirteenQuadsWithTheInnerFrameAndFiveWithout) {
    const float x0 = 100, y0 = 200, x1 = 200, y1 = 250;
    // The second argument is the "noinnerborder" flag, so 0 asks for the inner frame. count()
    // gives vertices and not quads, hence 13 * 6.
    cBorderWidget inner(sUiRect{x0, y0, x1, y1}, 0, nullptr);
    ASSERT_EQ(inner.quads().count(), 13 * 6);
    // Samples one quad of the outer edge, one of the inner frame and the fill. For this rectangle
    // quad 9 is a band from (103, 203) to (197, 213) and the fill runs from (114, 214) to (186,
    // 236).
    for (const QuadCase& q : {QuadCase{1, x0, y0, x1, y0 + 3, 0xC0FFFFFFu},
                              QuadCase{9, x0 + 3, y0 + 3, x1 - 3, y0 + 13, 0x804B4B4Bu},
                              QuadCase{13, x0 + 14, y0 + 14, x1 - 14, y1 - 14, 0xA0000000u}})
        ExpectQuad(inner.quads(), q);
    cBorderWidget plain(sUiRect{x0, y0, x1, y1}, 1, nullptr);
    ASSERT_EQ(plain.quads().count(), 5 * 6);
    // Without the inner frame the fill is quad 5 and reaches up to the 3-unit outer edge, from
    // (103, 203) to (197, 247).
    ExpectQuad(plain.quads(), QuadCase{5, x0 + 3, y0 + 3, x1 - 3, y1 - 3, 0xA0000000u});
    EXPECT_EQ(plain.acceptsFocus(), 0);
    EXPECT_EQ(plain.handleEvent(sUiEvent{4, 0}), 1);

    // The same two counts through the page loader: the key gives 5 * 6 = 30 vertices, and leaving
    // it out gives 78.
    auto page = Build("border b\n position 10 20 60 70\n noinnerborder\nend\nborder c\n position 0 0 50 50\nend\n");
    ASSERT_EQ(page->children().size(), 2u);
    EXPECT_EQ(static_cast<cBorderWidget*>(Child(*page, 0))->quads().count(), 30);
    EXPECT_EQ(static_cast<cBorderWidget*>(Child(*page, 1))->quads().count(), 78);
}

// ---- button ----

TEST_F(LayoutPageTest, AButtonsStateFollowsItsHandlerAndFocus) {
    Clicks target;
    cUiCallback<Clicks> click(&target, &Clicks::click, &Clicks::isOn);
    cUiSourceRegistry sources;
    sources.insert("go", &click);
    auto page = Build("button b\n position 10 10\n component face\n click go\nend\n", &sources);
    auto* b = static_cast<cButtonWidget*>(Child(*page, 0));
    // Update derives the state from two facts. A disabled handler gives 3, or 4 with focus; an
    // enabled one gives 0, or 1 with focus. The last row is the exception: a focused, enabled
    // button that is already in state 5 keeps it.
    const struct {
        int enabled, focused, before, after;
    } cases[] = {{0, 0, 0, 3}, {0, 1, 0, 4}, {1, 0, 1, 0}, {1, 1, 0, 1}, {1, 1, 5, 5}};
    for (const auto& c : cases) {
        target.enabled = c.enabled;
        if (c.focused) cWidget::activate(b);
        // Set after the focus change, so that the update starts from exactly this state whatever
        // activation did to it.
        b->setComponentState(c.before);
        b->update(0.016f);
        EXPECT_EQ(b->componentState(), c.after) << "enabled " << c.enabled << " focused " << c.focused;
        // Focus outlasts a loop pass, so it is given back here; otherwise the next unfocused case
        // would run on a focused button.
        if (c.focused) cWidget::deactivate(b);
    }
}

TEST_F(LayoutPageTest, SelectPressedAndReleasedOnAButtonClicks) {
    Clicks target;
    cUiCallback<Clicks> click(&target, &Clicks::click, &Clicks::isOn);
    OptionSource options;
    cUiSourceRegistry sources;
    sources.insert("go", &click);
    sources.insert("opts", &options);
    // Three buttons for three ways a click key can turn out: b names a working handler, c has no
    // click key, and d names a source that is not a handler. b and d also carry "losefocus", which
    // decides whether a disabled button may be focused.
    auto page = Build("button b\n position 10 10\n component face\n click go\n losefocus c\nend\n"
                      "button c\n position 10 40\n component face\nend\n"
                      "button d\n position 10 70\n component face\n click opts\n losefocus b\nend\n",
                      &sources);
    auto* b = static_cast<cButtonWidget*>(Child(*page, 0));
    auto* c = static_cast<cButtonWidget*>(Child(*page, 1));
    auto* d = static_cast<cButtonWidget*>(Child(*page, 2));
    cWidget::activate(b);
    b->update(0);
    // handleEvent answers 1 for an event it leaves to the page and 0 for one it used. The second
    // field of the event is 0 for a press and 1 for a release.
    EXPECT_EQ(b->handleEvent(sUiEvent{2, 0}), 1) << "only select is the button's";
    EXPECT_EQ(b->handleEvent(sUiEvent{4, 0}), 0);
    EXPECT_EQ(b->componentState(), kUiStatePressing);
    EXPECT_EQ(sounds.lastPlayed(), kUiSoundSelect);
    // The press changes the look and plays the sound, but the handler runs on the release.
    EXPECT_EQ(target.clicks, 0);
    EXPECT_EQ(b->handleEvent(sUiEvent{4, 1}), 0);
    EXPECT_EQ(target.clicks, 1);
    EXPECT_EQ(b->componentState(), kUiStateHighlight);

    // Without "click": the disabled image, yet focusable without "losefocus".
    c->update(0);
    EXPECT_EQ(c->componentState(), kUiStateDisabled);
    EXPECT_EQ(c->acceptsFocus(), 1);
    // The press is used up although nothing can be clicked, and the state stays disabled. A button
    // whose handler exists but is switched off behaves differently, as the next test shows.
    EXPECT_EQ(c->handleEvent(sUiEvent{4, 0}), 0);
    EXPECT_EQ(c->componentState(), kUiStateDisabled);
    // "click" naming an option source leaves it disabled; with "losefocus" it refuses the focus.
    d->update(0);
    EXPECT_EQ(d->componentState(), kUiStateDisabled);
    EXPECT_EQ(d->acceptsFocus(), 0);
    // A disabled handler with "losefocus" refuses the focus.
    target.enabled = 0;
    // acceptsFocus asks the handler afresh, so the change counts without an update in between,
    // even while b has the focus.
    EXPECT_EQ(b->acceptsFocus(), 0);
    cWidget::deactivate(b);
}

TEST_F(LayoutPageTest, AFocusedDisabledButtonShowsPressingUntilTheNextUpdate) {
    Clicks target;
    target.enabled = 0;
    cUiCallback<Clicks> click(&target, &Clicks::click, &Clicks::isOn);
    cUiSourceRegistry sources;
    sources.insert("go", &click);
    auto page = Build("button b\n position 10 10\n component face\n click go\nend\n", &sources);
    auto* b = static_cast<cButtonWidget*>(Child(*page, 0));
    cWidget::activate(b);
    b->update(0);
    // An ASSERT because the checks below mean nothing unless the button starts out focused and
    // disabled.
    ASSERT_EQ(b->componentState(), kUiStateDisHighlight);
    EXPECT_EQ(b->handleEvent(sUiEvent{4, 0}), 0);
    EXPECT_EQ(b->componentState(), kUiStatePressing) << "kept as the page's behaviour has it";
    EXPECT_EQ(sounds.lastPlayed(), kUiSoundSelect);
    b->update(0);
    EXPECT_EQ(b->componentState(), kUiStateDisHighlight);
    // The release is still the button's, but a handler that is switched off is not called.
    EXPECT_EQ(b->handleEvent(sUiEvent{4, 1}), 0);
    EXPECT_EQ(target.clicks, 0);
    cWidget::deactivate(b);
}

// ---- image and text ----

TEST_F(LayoutPageTest, ImagesAndTextsTakeTheirSizesSourcesAndAlignment) {
    cUiTextSource status;
    status.setText("from the source");
    cUiComponentSource faces;
    cUiSourceRegistry sources;
    sources.insert("status", &status);
    sources.insert("faces", &faces);
    // The sections cover a size taken from the image, a text with both source and content, the
    // three alignments with competing flags, and a text whose source does not exist. That last one
    // makes no widget, so the children are i, s, l, c and r in this order.
    auto page = Build("image i\n position 30 40\n component wide\n compsource faces\nend\n"
                      "text s\n position 0 0 200 20\n font plain\n source status\n content IGNORED\nend\n"
                      "text l\n position 0 30 200 50\n font plain\n content L\nend\n"
                      "text c\n position 0 60 200 80\n font plain\n content C\n aligncentre\n alignright\nend\n"
                      "text r\n position 0 90 200 110\n font plain\n content R\n alignright\n alignleft\nend\n"
                      "text gone\n position 0 90 200 110\n font plain\n source nosuch\nend\n",
                      &sources);
    ASSERT_EQ(page->children().size(), 5u) << "a text naming no source makes no widget";
    // The "wide" image is 64 by 32, so the corner at (30, 40) gives a right edge of 94 and a
    // bottom of 72.
    ExpectRect(RectOf(Child(*page, 0)), 30, 40, 94, 72);
    EXPECT_EQ(faces.target(), static_cast<cStaticImage*>(Child(*page, 0)));
    auto* s = static_cast<cStaticText*>(Child(*page, 1));
    // Where both keys are present the source wins over the content. The widget takes the source's
    // current text when it is made, and later changes reach it through the target link.
    EXPECT_EQ(s->text().text(), "from the source");
    EXPECT_EQ(status.target(), s);
    status.setText("changed");
    EXPECT_EQ(s->text().text(), "changed");
    EXPECT_EQ(static_cast<cStaticText*>(Child(*page, 2))->text().text(), "L") << "an unknown key shows itself";
    // Left by default, then "aligncentre", then "alignright": the line's
    // first quad lies further right in that order.
    float x[3];
    // Child 2 + i skips the image and the sourced text. The boxes are 200 wide, so the first glyph
    // should start near 0, near 100 and near 200.
    for (int i = 0; i < 3; ++i) {
        cStaticText* t = static_cast<cStaticText*>(Child(*page, 2 + i));
        t->show();
        x[i] = UiVertexX(t->text().batch(0).vertices()[0]);
    }
    EXPECT_LT(x[0], 20.0f);
    EXPECT_GT(x[1], 80.0f);
    EXPECT_LT(x[1], 120.0f);
    EXPECT_LT(x[0], x[1]);
    // Here right beats left, unlike layout::Alignment for combo boxes, where left wins when both
    // flags are set.
    EXPECT_GT(x[2], 180.0f) << "right with a left flag is right; centre with a right flag is centre";
    // Counted as a difference, so assertion failures from earlier code do not affect the result.
    // Each of the two events must add one.
    const int before = AssertFailureCount();
    EXPECT_EQ(Child(*page, 0)->handleEvent(sUiEvent{4, 0}), 1);
    EXPECT_EQ(s->handleEvent(sUiEvent{4, 0}), 1);
    EXPECT_EQ(AssertFailureCount(), before + 2) << "events for passive widgets are programming errors";
    EXPECT_EQ(Child(*page, 0)->acceptsFocus() + s->acceptsFocus(), 0);
}

}  // namespace
