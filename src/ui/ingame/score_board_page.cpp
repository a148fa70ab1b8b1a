/*
 * Shows the scoreboard by copying session data into list and text sources bound to the layout. On
 * show it settles which side goes left, fills the lists, then writes the texts, and each step uses
 * what the one before stored. While the page lives, update refills the lists when the scores
 * freeze or the set of players changes, and turns the page on a button press. Sorting, ranking and
 * paging are left to FillScoreBoard.
 */
#include "ui/ingame/score_board_page.h"

#include "core/loc_text.h"
#include "input/controller_input.h"
#include "input/input_remap.h"
#include "multiplayer/game_type_names.h"
#include "multiplayer/net_flow_messages.h"
#include "multiplayer/net_game_flow.h"
#include "multiplayer/net_game_session.h"
#include "ui/ingame/nation_images.h"
#include "ui/ingame/score_board_fill.h"
#include "ui/online/net_menu_calls.h"
#include "ui/online/net_settings.h"

namespace {

// Value of the remembered local index when there is no local player; it must not be used as a
// player slot.
constexpr int kLocalIndexNone = 666;

// With no local player this answers 2, which puts the Allies on the left.
int LocalTeam() {
    const int local = GetRememberedLocalIndex();
    return local == kLocalIndexNone ? 2 : GetPlayerTeamSlot(local);
}

}  // namespace

cScoreBoardPage::cScoreBoardPage(int kind, const char* layout, cIngameSubPage* owner)
    : cIngameSubPage(layout, owner),
      m_kind(kind),
      m_continue(this, &cScoreBoardPage::confirm),
      m_teamGame(GetNetGameFlow().settings().gameType != eGameDeathmatch) {
    bind("continue", &m_continue);
    bind("LeftFlag", &m_leftFlag);
    bind("leftnames", &m_leftNames);
    bind("rightnames", &m_rightNames);
    bind("LeftRoundTotal", &m_leftRoundTotal);
    bind("RightRoundTotal", &m_rightRoundTotal);
    bind("LeftRoundScore", &m_leftRoundScore);
    bind("RightRoundScore", &m_rightRoundScore);
    bind("HeaderText", &m_headerText);
    bind("CentreText", &m_centreText);
    bind("AboveCentreText", &m_aboveCentreText);
    bind("BestPlayerText", &m_bestPlayerText);
    // m_teamGame is fixed at construction, so a deathmatch page never binds the right flag or the
    // team names.
    if (m_teamGame) {
        bind("RightFlag", &m_rightFlag);
        bind("LeftTeamName", &m_leftTeamName);
        bind("RightTeamName", &m_rightTeamName);
    }
    if (GetNetGameFlow().settings().gameType == eGameCaptureTheFlag) {
        m_leftRoundScore.setText("");
        m_rightRoundScore.setText("");
    }
}

int cScoreBoardPage::confirm() {
    ConfirmSpawnChoice();
    return 1;
}

void cScoreBoardPage::show() {
    baseShow();
    m_listedMask = GetPlayersMask();
    // m_myTeam has to be current before fill(), which passes it on to choose the left side. The
    // flags are remade only when the team differs from the last one shown.
    if (const int team = LocalTeam(); team != m_myTeam) {
        m_myTeam = team;
        makeFlags(team);
    }
    // Must come before setTexts(), which prints the m_localRank that fill() works out.
    fill();
    setTexts();
}

void cScoreBoardPage::hide() {
    // The next show starts on the first page again.
    m_secondPage = false;
    baseHide();
}

// Makes both flags or none. The pictures are shown by position, 0 for left and 1 for right, so if
// either add fails the set is dropped and not left half filled.
void cScoreBoardPage::makeFlags(int localTeam) {
    m_flags.drop(&m_leftFlag);
    if (m_rightFlag.target()) m_rightFlag.setImageList(nullptr);
    // Only team 4 puts the Axis on the left; a player with no side yet (1) gets the Allies there,
    // in step with FillScoreBoard.
    const int left = localTeam == 4 ? 4 : 2;
    const int right = left == 4 ? 2 : 4;
    const cRefPtr<cUiImageFile> leftFile = PictureFile(FlagImagesOf(GetTeamNationality(left)));
    const cRefPtr<cUiImageFile> rightFile = PictureFile(FlagImagesOf(GetTeamNationality(right)));
    if (leftFile.isNull() || rightFile.isNull()) return;
    if (!m_flags.add(leftFile, "score") || !m_flags.add(rightFile, "score")) {
        m_flags.drop(&m_leftFlag);
        return;
    }
    m_flags.show(m_leftFlag, 0);
    if (m_teamGame) m_flags.show(m_rightFlag, 1);
}

// Takes one snapshot of all 16 slots, and the row numbers that come back from FillScoreBoard index
// into that same array.
void cScoreBoardPage::fill() {
    sScoreBoardPlayer players[kScoreBoardPlayers];
    for (int i = 0; i < kScoreBoardPlayers; ++i) {
        players[i] = sScoreBoardPlayer{GetPlayerNameByIndex(i), GetPlayerTeamSlot(i), GetPlayerScore(i),
                                       GetPlayerKills(i), GetPlayerDeaths(i)};
    }
    const int local = GetRememberedLocalIndex();
    const sScoreBoardFill fill = FillScoreBoard(players, local, m_teamGame, m_secondPage, m_myTeam);
    m_localRank = fill.localRank;
    // The keys are never null; an empty one means that side has no page to turn, and its text is
    // cleared.
    m_leftRoundTotal.setText(*fill.leftTotalKey ? LocText(fill.leftTotalKey) : "");
    m_rightRoundTotal.setText(*fill.rightTotalKey ? LocText(fill.rightTotalKey) : "");
    // Rows arrive best first, and cScoreList puts equal rows after those already there, so its own
    // sorting keeps this order. The local player's row is the one selected.
    const auto put = [&](cScoreList& list, const int* rows, int count) {
        list.clear();
        for (int r = 0; r < count; ++r) {
            const sScoreBoardPlayer& p = players[rows[r]];
            list.add(rows[r], p.name ? p.name : "", p.score, p.kills, p.deaths, rows[r] == local);
        }
    };
    put(m_leftNames, fill.left, fill.leftCount);
    put(m_rightNames, fill.right, fill.rightCount);
    if (m_teamGame) {
        m_leftTeamName.setText(ScoreTeamName(fill.leftTeam, GetTeamScore(fill.leftTeam)));
        m_rightTeamName.setText(ScoreTeamName(fill.rightTeam, GetTeamScore(fill.rightTeam)));
        m_leftRoundScore.setText("");
        m_rightRoundScore.setText("");
    }
}

void cScoreBoardPage::setTexts() {
    const cNetGameFlow& flow = GetNetGameFlow();
    const int gameType = flow.settings().gameType;
    m_headerText.setText(gameType == eGameDeathmatch ? LocText(GetGameTypeName(eGameDeathmatch)) : "");
    // Cleared first so that a winner line from an earlier show does not stay when there is none
    // now.
    m_aboveCentreText.setText("");
    if (m_kind < 0 || m_kind > 2) return;
    m_centreText.setText(LocTextFormat1("RANKED", std::to_string(m_localRank).c_str()));
    // Kind 0 is shown during play, so it gets the map hint and leaves before the winner is worked
    // out.
    if (m_kind == 0) {
        m_bestPlayerText.setText(BuildMapHintText());
        return;
    }
    sScoreBoardPlayer players[kScoreBoardPlayers];
    // Team 2 is only a filler here, as ScoreWinnerOf does not look at the players' teams.
    for (int i = 0; i < kScoreBoardPlayers; ++i) players[i] = sScoreBoardPlayer{GetPlayerNameByIndex(i), 2, GetPlayerScore(i)};
    const sScoreWinner winner = ScoreWinnerOf(players, GetNetSettings().gameType, flow.sdObjectivesComplete(),
                                              flow.sidesSwapped(), GetTeamScore(2), GetTeamScore(4));
    if (*winner.key) m_aboveCentreText.setText(LocTextFormat1(winner.key, winner.name.c_str()));
}

void cScoreBoardPage::update(float seconds) {
    cIngameSubPage::update(seconds);
    // The flag is cleared as it is read, so one freeze causes one refill. Otherwise a changed
    // player mask refills the lists, except on the way back to the front end, when the rows stay
    // as they are. Both checks run even while the page is hidden.
    if (GetScoresFrozen()) {
        SetScoresFrozen(false);
        fill();
    } else if (const std::uint16_t mask = GetPlayersMask(); mask != m_listedMask && !GetNetGameFlow().m_returnToFrontEnd) {
        m_listedMask = mask;
        fill();
    }
    if (!isShown()) {
        m_turnHeld = false;
        return;
    }
    // Compares with the last frame so that only the press flips the page: readings of up, down,
    // down, up, down flip it twice. In a deathmatch the flip changes nothing, because
    // FillScoreBoard ignores the page there.
    const bool held = g_controllerInput.GetInputRaw(0, ePE_MENUSAVE) != 0.0f;
    if (held && !m_turnHeld) {
        m_secondPage = !m_secondPage;
        fill();
    }
    m_turnHeld = held;
}
