/*
 * Turns a page file into live widgets through a small state machine. startLoad() only records the
 * request; each loadStep() call then does one stage and moves m_loadState on, or fail() ends the
 * load. Later stages rest on earlier ones: components and font sets feed the widgets, and links
 * are resolved by name once the widgets exist. The parsed file and lookup tables are dropped after
 * the build, while font sets and images stay with the page. A count shared by the pages governs
 * the widget factory's release.
 */
#include "ui/top_layout_page.h"

#include <algorithm>
#include <cstring>

#include "core/assert_check.h"
#include "core/host_log.h"
#include "core/loc_text.h"
#include "core/parsed_file.h"
#include "ui/border_widget.h"
#include "ui/layout_vocabulary.h"
#include "ui/static_image.h"
#include "ui/ui_proxy_widget.h"
#include "ui/ui_widget_map.h"
#include "ui/widget_factory.h"

namespace {

// The folder page files are read from, before the name.
constexpr char kUiPrefix[] = "";
constexpr char kAlwaysFails[] = "Assertion - always fails at this point";

// File scope: a count over every top page: the last one out releases the widget factory.
int g_livePages = 0;

// One built widget with the names it links to. The strings are bare pointers taken from the parsed
// file, so rows are used only before m_file is dropped.
struct LinkRow {
    cWidget* widget;
    const char* name;
    const char* links[layout::kNavigateKeyCount];
};

// Link order of the build: losefocus first, then the pad directions.
constexpr int kLinkOrder[layout::kNavigateKeyCount] = {6, 0, 1, 2, 3, 5, 4};

const char* SingleString(const cParsedFileNode& node, const cParsedFileType& type) {
    const cParsedFileValue* v = node.FindValue(&type);
    return v && v->ComponentCount() == 1 ? v->Component(0).AsString() : nullptr;
}

bool IsDefinition(const cParsedFileNode& node) {
    const char* kind = node.GetSchema() ? node.GetSchema()->GetName() : "";
    return std::strcmp(kind, "component") == 0 || std::strcmp(kind, "fontset") == 0;
}

// Unsigned, because 255 << 24 does not fit in a signed 32-bit integer. Colour components 255, 128,
// 0, 255 pack to 0xFF0080FF, the first in the lowest byte.
std::uint32_t ColourByte(std::int32_t value) { return static_cast<std::uint32_t>(std::clamp(value, 0, 255)); }

}  // namespace

cTopLayoutPage::cTopLayoutPage() : cLayoutPage(nullptr) { ++g_livePages; }

cTopLayoutPage::~cTopLayoutPage() {
    // The layer must not keep a pointer to a page that is gone.
    if (cUiProxyWidget* layer = GetUiProxyWidget(); layer && layer->contains(this)) layer->remove(this);
    // Deleted in the body because members are destroyed after it: the children's texts still have
    // the font sets in m_fontSets here.
    for (cWidget* child : children()) delete child;
    if (--g_livePages == 0) cWidgetFactory::release();
}

int cTopLayoutPage::livePages() { return g_livePages; }

// The two pointers are borrowed until the build ends or fails, so what they point at must live
// that long. No file is opened yet, and a null name becomes an empty one.
void cTopLayoutPage::startLoad(const char* name, cUiSourceRegistry* sources, const cUiWidgetMap* widgetMap) {
    m_fileName = std::string(kUiPrefix) + (name ? name : "");
    m_sources = sources;
    m_widgetMap = widgetMap;
    m_loadState = kLoadFile;
}

// Callers must return at once: the parsed tree they were walking is gone after m_file.reset(). The
// state is set first, so the page reads as failed whatever the assertion does.
void cTopLayoutPage::fail(int line) {
    HostLog("ui: the page %s failed to load\n", m_fileName.c_str());
    m_file.reset();
    m_sources = nullptr;
    m_widgetMap = nullptr;
    m_loadState = kLoadFailed;
    AssertCheck(false, "cTopLayoutPage", line, kAlwaysFails, eAssertAlwaysFails);
}

// One stage per call. An idle, built or failed page falls to default, so extra calls change
// nothing.
void cTopLayoutPage::loadStep() {
    switch (m_loadState) {
    case kLoadFile: {
        cParsedFile* file = nullptr;
        cParsedFile::Load(m_fileName.c_str(), cWidgetFactory::get().pageSchema(), file);
        m_file.reset(file);
        if (!m_file) return fail(__LINE__);
        m_loadState = kLoadImages;
        return;
    }
    case kLoadImages: return readImages();
    case kLoadDefinitions: return defineSections();
    case kLoadWidgets: return build();
    default: return;
    }
}

void cTopLayoutPage::readImages() {
    const cParsedFileNode& root = *m_file->GetRoot();
    for (int i = 0; i < root.ValueCount(); ++i) {
        const cParsedFileValue* v = root.GetValue(i);
        if (std::strcmp(v->TypeName(), "images") != 0) continue;
        if (!m_images.addFile(v->Component(0).AsString())) return fail(__LINE__);
    }
    m_loadState = kLoadDefinitions;
}

bool cTopLayoutPage::defineFontSet(const cParsedFileNode& section) {
    auto set = std::make_unique<cUiFontSet>();
    // Reset for each value, so the last one in the section decides the outcome; an empty section
    // is refused too.
    bool lastAccepted = false;
    for (int i = 0; i < section.ValueCount(); ++i) {
        const cParsedFileValue* v = section.GetValue(i);
        const int state = UiStateFromName(v->TypeName());
        lastAccepted = false;
        if (state >= kUiStateCount || v->ComponentCount() < 5) continue;
        cRefPtr<cUiFont> font = cUiFont::load(v->Component(0).AsString());
        if (font.isNull()) continue;
        set->fonts[state] = font;
        // Each channel clamps on its own: 300 must not spill into the next.
        set->colours[state] = ColourByte(v->Component(1).AsInt()) | ColourByte(v->Component(2).AsInt()) << 8 |
                              ColourByte(v->Component(3).AsInt()) << 16 | ColourByte(v->Component(4).AsInt()) << 24;
        lastAccepted = true;
    }
    if (!lastAccepted) return false;
    set->fillMissing();
    // A text of this set would draw with no font.
    if (set->fonts[kUiStateNormal].isNull()) return false;
    // The raw pointer is taken before the move empties set. It stays valid as m_fontSets grows,
    // because only the unique_ptrs move.
    m_fontSetTable.insert(section.GetName(), set.get());
    m_fontSets.push_back(std::move(set));
    return true;
}

void cTopLayoutPage::defineSections() {
    const cParsedFileNode& root = *m_file->GetRoot();
    for (int i = 0; i < root.ChildCount(); ++i) {
        const cParsedFileNode& section = *root.GetChild(i);
        const char* kind = section.GetSchema()->GetName();
        if (std::strcmp(kind, "component") == 0) {
            if (!m_images.defineComponent(section, m_components)) return fail(__LINE__);
        } else if (std::strcmp(kind, "fontset") == 0) {
            if (!defineFontSet(section)) return fail(__LINE__);
        }
    }
    m_loadState = kLoadWidgets;
}

void cTopLayoutPage::build() {
    cWidgetFactory& factory = cWidgetFactory::get();
    const cParsedFileNode& root = *m_file->GetRoot();
    const cParsedFileValue* titled = root.FindValue(&factory.titled());
    const bool bare = !titled && root.FindValue(&factory.bareTitle());
    const cParsedFileValue* dimensions = titled || bare ? root.FindValue(&factory.titleDimensions()) : nullptr;

    int definitions = 0;
    for (int i = 0; i < root.ChildCount(); ++i) definitions += IsDefinition(*root.GetChild(i)) ? 1 : 0;
    // Room for the widgets plus the title bar's own: border and text for a titled page, border
    // alone for a bare one. Ten sections with three definitions and a title give 10 + 2 - 3 = 9.
    reserveChildren(root.ChildCount() + (titled ? 2 : bare ? 1 : 0) - definitions);

    std::vector<LinkRow> rows;
    cWidget* firstFocusable = nullptr;
    for (int i = 0; i < root.ChildCount(); ++i) {
        const cParsedFileNode& section = *root.GetChild(i);
        if (IsDefinition(section)) continue;
        if (static_cast<int>(rows.size()) >= kMaxLinkRows) {
            HostLog("ui: the page %s has over %d widgets; the rest are not built\n", m_fileName.c_str(),
                    kMaxLinkRows);
            break;
        }
        cWidget* widget =
            cWidgetFactory::createWidget(factory, section, m_components, m_fontSetTable, m_sources, this);
        if (!widget) continue;
        if (m_widgetMap) {
            if (const cUiWidgetMap::sSlot* slot = m_widgetMap->find(section.GetName())) {
                if (slot->kind == section.GetSchema()->GetName()) {
                    *slot->slot = widget;
                } else {
                    HostLog("ui: the page %s: the widget %s is a %s where a %s is wanted\n", m_fileName.c_str(),
                            section.GetName(), section.GetSchema()->GetName(), slot->kind.c_str());
                }
            }
        }
        addChild(widget);
        if (!firstFocusable && widget->acceptsFocus()) firstFocusable = widget;
        LinkRow row{widget, section.GetName(), {}};
        for (int k = 0; k < layout::kNavigateKeyCount; ++k) {
            row.links[k] = SingleString(section, *layout::kNavigateKeys[k].type);
        }
        rows.push_back(row);
    }

    const struct {
        const cParsedFileType* type;
        std::int32_t button;
    } events[] = {{&layout::kOnCancel, 7}, {&layout::kOnSelect, 4}, {&layout::kOnAltSel, 5}, {&layout::kOnOptSel, 6}};
    for (const auto& e : events) {
        const char* name = layout::StringOf(root, *e.type);
        if (!name) continue;
        m_events.set(e.button, static_cast<cUiHandler*>(FindSourceIn(m_sources, name, kUiSourceHandler)));
    }

    // Searched after the rows are complete, so a link may point forwards in the file. With
    // duplicate names the first row wins, and an unknown name makes no link.
    auto rowNamed = [&](const char* name) -> cWidget* {
        if (!name) return nullptr;
        for (const LinkRow& row : rows)
            if (row.name && std::strcmp(row.name, name) == 0) return row.widget;
        return nullptr;
    };
    for (const LinkRow& row : rows) {
        for (int k : kLinkOrder) {
            if (cWidget* target = rowNamed(row.links[k])) addLink(row.widget, layout::kNavigateKeys[k].button, target);
        }
    }

    if (cWidget* named = rowNamed(layout::StringOf(root, factory.defaultKey()))) setDefaultFocus(named);
    // Falls back to the first widget in file order that accepts the focus, for a page whose
    // default key is absent or names no row.
    if (!hasDefaultFocus() && firstFocusable) setDefaultFocus(firstFocusable);
    setRetainSelection(root.FindValue(&factory.retainSelection()) ? 1 : 0);

    if (dimensions) {
        const std::int32_t h = dimensions->Component(0).AsInt(), o = dimensions->Component(1).AsInt(),
                           m = dimensions->Component(2).AsInt();
        if (titled) {
            if (const cUiFontSet* font = m_fontSetTable.find(titled->Component(1).AsString())) {
                buildTitleBar(LocText(titled->Component(0).AsString(), 0), font, h, o, m);
            }
        } else {
            buildTitleBar(std::string(), nullptr, h, o, m);
        }
    }

    // Links and title are done with the file's strings by now. onBuilt() comes last so that an
    // override finds the state already kLoadBuilt.
    m_file.reset();
    m_sources = nullptr;
    m_components.clear();
    m_fontSetTable.clear();
    m_loadState = kLoadBuilt;
    onBuilt();
}

// An empty text gives a border alone, leaves m_title null and never uses fontSet. With a text, a
// page at 100, 100, 500, 400 with height 30, offset 40 and margin 7 gets a title from 60 to 90,
// and a border grown by 20 to 80, 40, 520, 420.
void cTopLayoutPage::buildTitleBar(const std::string& text, const cUiFontSet* fontSet, std::int32_t height,
                                   std::int32_t offset, std::int32_t margin) {
    sUiRect r;
    getRect(&r);
    sUiRect b = r, t = r;
    if (!text.empty()) {
        b.top -= static_cast<float>(offset);
        t.top -= static_cast<float>(offset);
    }
    const auto grow = static_cast<float>(margin + 13);
    b = sUiRect{b.left - grow, b.top - grow, b.right + grow, b.bottom + grow};
    t.bottom = t.top + static_cast<float>(height);
    auto* border = new cBorderWidget(b, 0, this);
    if (!text.empty()) {
        m_title = new cStaticText(fontSet, t, 0, nullptr, this);
        m_title->setText(text);
        // The offset cancels out, so the divider sits margin above the page's own top: 60 + 40 - 7
        // = 93, moved on to 94.
        float y = t.top + static_cast<float>(offset - margin);
        // The divider keeps to an even line.
        if (static_cast<int>(y) % 2 != 0) y += 1.0f;
        border->setFill(sUiRect{t.left, y, t.right, y + 1.0f});
        addChildFront(m_title);
    }
    addChildFront(border);
}

int cTopLayoutPage::setTitle(const std::string& text) {
    if (!m_title) return 0;
    m_title->setText(text);
    return 1;
}

int cTopLayoutPage::handleEvent(const sUiEvent& event) {
    // Only a 1 from the base passes the event to the page's own table; any other result ends here
    // and is reported as 1.
    if (cLayoutPage::handleEvent(event) == 1) return m_events.handleEvent(event);
    return 1;
}
