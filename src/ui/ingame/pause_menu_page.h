#pragma once
// The pause menu of a multiplayer level: its own main page (resume,
// weapons, team, host, vote, settings, quit, kill, debug) and twenty
// sub-pages it shows one at a time over the game, the current map's
// picture and name, the game type's description, and the vote button's
// label kept in step with the vote.

#include <memory>

#include "ui/ingame/ingame_pages.h"
#include "ui/ingame/ingame_sub_page.h"
#include "ui/ui_component_source.h"
#include "ui/ui_image.h"
#include "ui/ui_image_file.h"
#include "ui/ui_sound_player.h"
#include "ui/ui_text_source.h"

class cPauseMenuPage : public cIngameSubPage {
public:
    // The sub-pages come from the maker.
    cPauseMenuPage(const char* layoutName, cIngamePageMaker* maker);
    ~cPauseMenuPage() override;

    void show() override;
    void hide() override;
    void update(float seconds) override;
    void enter() override;
    // Back resumes the game.
    int back() override { return resume(); }
    int showSubPage(int index, int returnIndex) override;
    cIngameSubPage* currentSubPage() override;

    // 0 when the index is shown already.
    int switchTo(int index, int code);
    void castVoteAndReturn(bool yes);
    int returnToMain();
    void answerQuit(bool yes);
    void answerDefect(bool yes);
    // The pause request cleared: play goes on.
    int resume();

    int currentIndex() const { return m_currentIndex; }
    cIngameSubPage* subPage(int index) const;
    const cUiTextSource& voteText() const { return m_voteText; }
    const cUiTextSource& mapName() const { return m_mapName; }
    const cUiTextSource& gameType() const { return m_gameType; }
    const cUiImageFile* mapImage() const { return m_mapImage.get(); }

private:
    int showWeapons() { return showSubPage(1, 0); }
    int showTeam() { return showSubPage(2, 0); }
    int showHost() { return showSubPage(4, 0); }
    int showSettings() { return showSubPage(13, 0); }
    int showQuit() { return showSubPage(14, 0); }
    int showDebug() { return showSubPage(20, 0); }
    int vote();
    int kill();
    int killYes();
    int killNo() { return 0; }
    int teamEnabled();
    int hostEnabled();
    int voteEnabled();
    int killEnabled();
    void refreshVoteLabel(bool always);
    void dropMapPicture();

    int m_currentIndex = -1;
    cIngameSubPage* m_subPages[kPauseSubPages] = {};
    std::unique_ptr<cIngameSubPage> m_owned[kPauseSubPages];
    cUiCallback1<cPauseMenuPage> m_resume;
    cUiCallback1<cPauseMenuPage> m_weapons;
    cUiCallback<cPauseMenuPage> m_team;
    cUiCallback<cPauseMenuPage> m_host;
    cUiCallback<cPauseMenuPage> m_vote;
    cUiCallback1<cPauseMenuPage> m_settings;
    cUiCallback1<cPauseMenuPage> m_quit;
    cUiCallback1<cPauseMenuPage> m_debug;
    cUiCallback<cPauseMenuPage> m_kill;
    cUiCallback1<cPauseMenuPage> m_killYes;
    cUiCallback1<cPauseMenuPage> m_killNo;
    cRefPtr<cUiImageFile> m_mapImage;
    std::unique_ptr<cUiImageList> m_mapComponent;
    cUiComponentSource m_map;
    cUiTextSource m_voteText;
    cUiTextSource m_mapName;
    cUiTextSource m_gameType;
    cUiTextSource m_gameTypeInfo;
    cUiSoundPlayer m_soundPlayer;
    bool m_voteIdleSeen = false;
    bool m_voteResultSeen = false;
    bool m_labelSet = false;
};

// The pause menu page while it exists, else none.
cPauseMenuPage* GetPauseMenuPage();
// The order the pause menu makes its sub-pages in.
extern const int kPauseSubPageOrder[kPauseSubPages - 1];
