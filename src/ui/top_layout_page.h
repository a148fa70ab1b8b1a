#pragma once
// A whole screen from one page file, loaded in steps so a page registry can
// spread many pages over frames: 1 read the file, 2 load its image files,
// 3 define its components and font sets, 4 build, link and focus its
// widgets, bind its page events and make its title bar; then 5 built, or
// 6 failed. Every page of the front end and the in-game menus derives
// from it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/layout_page.h"
#include "ui/ui_font_set.h"
#include "ui/ui_image_store.h"
#include "ui/ui_page_event_table.h"
#include "ui/ui_source.h"
#include "ui/widget_creator.h"

class cParsedFile;
class cStaticText;
class cUiWidgetMap;

enum eLoadState : std::int32_t {
    kLoadIdle = 0,
    kLoadFile = 1,
    kLoadImages = 2,
    kLoadDefinitions = 3,
    kLoadWidgets = 4,
    kLoadBuilt = 5,
    kLoadFailed = 6,
};

class cTopLayoutPage : public cLayoutPage {
public:
    static constexpr int kMaxLinkRows = 256;

    cTopLayoutPage();
    ~cTopLayoutPage() override;

    int handleEvent(const sUiEvent& event) override;
    // Once, at the end of the build.
    virtual void onBuilt() {}

    void startLoad(const char* name, cUiSourceRegistry* sources, const cUiWidgetMap* widgetMap);
    void loadStep();
    std::int32_t getLoadState() const { return m_loadState; }
    // 1 when the page has a title text to take it.
    int setTitle(const std::string& text);

    const std::string& fileName() const { return m_fileName; }
    cStaticText* titleWidget() const { return m_title; }
    static int livePages();

private:
    void fail(int line);
    void readImages();
    void defineSections();
    bool defineFontSet(const cParsedFileNode& section);
    void build();
    void buildTitleBar(const std::string& text, const cUiFontSet* fontSet, std::int32_t height,
                       std::int32_t offset, std::int32_t margin);

    std::vector<std::unique_ptr<cUiFontSet>> m_fontSets;
    cUiPageEventTable m_events;
    std::string m_fileName;
    std::unique_ptr<cParsedFile> m_file;
    cUiSourceRegistry* m_sources = nullptr;
    const cUiWidgetMap* m_widgetMap = nullptr;
    std::int32_t m_loadState = kLoadIdle;
    cUiComponentTable m_components;
    cUiFontSetTable m_fontSetTable;
    cStaticText* m_title = nullptr;
    cUiImageStore m_images;
};
