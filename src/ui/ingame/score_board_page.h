#pragma once
// The scoreboard: every player with his score and kills in two lists, the
// local player's rank, the sides' names, scores and flags in a team game,
// and on the end screens who won. Shown while a button is held in play
// (kind 0), at the end of a round (1) and at the end of the game or to a
// kicked, quitting or disconnected player (2).

#include <cstdint>

#include "ui/ingame/ingame_sub_page.h"
#include "ui/ingame/page_pictures.h"
#include "ui/ingame/score_list.h"
#include "ui/ui_component_source.h"
#include "ui/ui_text_source.h"

class cScoreBoardPage : public cIngameSubPage {
public:
    cScoreBoardPage(int kind, const char* layout, cIngameSubPage* owner);

    void show() override;
    void hide() override;
    void update(float seconds) override;
    std::int32_t legendFlags() override { return 0; }

    // The lists filled again from the session's players.
    void fill();

    int kind() const { return m_kind; }
    bool teamGame() const { return m_teamGame; }
    bool secondPage() const { return m_secondPage; }
    int localRank() const { return m_localRank; }
    const cScoreList& leftNames() const { return m_leftNames; }
    const cScoreList& rightNames() const { return m_rightNames; }
    const cUiTextSource& leftTeamName() const { return m_leftTeamName; }
    const cUiTextSource& rightTeamName() const { return m_rightTeamName; }
    const cUiTextSource& leftRoundTotal() const { return m_leftRoundTotal; }
    const cUiTextSource& rightRoundTotal() const { return m_rightRoundTotal; }
    const cUiTextSource& headerText() const { return m_headerText; }
    const cUiTextSource& centreText() const { return m_centreText; }
    const cUiTextSource& aboveCentreText() const { return m_aboveCentreText; }
    const cUiTextSource& bestPlayerText() const { return m_bestPlayerText; }
    // The flag pictures made (0 or 2).
    int flagCount() const { return m_flags.count(); }

private:
    int confirm();
    void makeFlags(int localTeam);
    void setTexts();

    int m_kind;
    cUiCallback1<cScoreBoardPage> m_continue;
    cUiComponentSource m_leftFlag;
    cUiComponentSource m_rightFlag;
    cPagePictures m_flags;
    cUiTextSource m_leftTeamName;
    cUiTextSource m_rightTeamName;
    cScoreList m_leftNames;
    cScoreList m_rightNames;
    cUiTextSource m_leftRoundTotal;
    cUiTextSource m_rightRoundTotal;
    cUiTextSource m_leftRoundScore;
    cUiTextSource m_rightRoundScore;
    cUiTextSource m_headerText;
    cUiTextSource m_centreText;
    cUiTextSource m_aboveCentreText;
    cUiTextSource m_bestPlayerText;
    bool m_teamGame;
    bool m_secondPage = false;
    std::uint16_t m_listedMask = 0;
    int m_myTeam = 1;
    int m_localRank = 1;
    // The page-turn input as it read last frame: a press flips, holding does not.
    bool m_turnHeld = false;
};
