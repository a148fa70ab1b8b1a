/*
 * Works out the scoreboard's contents from plain arrays, without touching any widget.
 * FillScoreBoard sorts the listed players, gives equal players a shared rank, and deals them into
 * two lists of at most eight. ScoreWinnerOf picks the end screen's line by game type, separately
 * from that ordering.
 */
#include "ui/ingame/score_board_fill.h"

#include "core/loc_text.h"
#include "multiplayer/net_flow_messages.h"

namespace {

struct sEntry {
    int index;
    int score;
    int kills;
    int team;
};

bool Listed(const sScoreBoardPlayer& p) { return p.name && p.team != 1; }

// Compares the same fields as Before, so equal players always stand next to each other after
// sorting and the rank runs can be counted in one pass.
bool Equal(const sEntry& a, const sEntry& b) { return a.score == b.score && a.kills == b.kills; }

// Higher score first, then more kills; equals keep their index order.
bool Before(const sEntry& a, const sEntry& b) {
    if (a.score != b.score) return a.score > b.score;
    return a.kills > b.kills;
}

// Returns how many entries were written; those of out from that count on are left unset.
int Ordered(const sScoreBoardPlayer (&players)[kScoreBoardPlayers], sEntry (&out)[kScoreBoardPlayers]) {
    int n = 0;
    for (int i = 0; i < kScoreBoardPlayers; ++i) {
        if (!Listed(players[i])) continue;
        const sEntry e{i, players[i].score, players[i].kills, players[i].team};
        // Insertion after every entry not behind it keeps equals in index order.
        int at = n;
        while (at > 0 && Before(e, out[at - 1])) {
            out[at] = out[at - 1];
            --at;
        }
        out[at] = e;
        ++n;
    }
    return n;
}

// A full list ignores further players, which is how the first page of a large side stops at eight.
void Add(int (&list)[kScoreListRows], int& count, int index) {
    if (count < kScoreListRows) list[count++] = index;
}

}  // namespace

sScoreBoardFill FillScoreBoard(const sScoreBoardPlayer (&players)[kScoreBoardPlayers], int localIndex,
                               bool teamGame, bool secondPage, int myTeam) {
    sScoreBoardFill fill;
    if (myTeam == 4) {
        fill.leftTeam = 4;
        fill.rightTeam = 2;
    }
    sEntry entries[kScoreBoardPlayers];
    const int n = Ordered(players, entries);

    int leftCount = 0;
    int rightCount = 0;
    for (int i = 0; i < n; ++i) (entries[i].team == fill.leftTeam ? leftCount : rightCount) += 1;
    // Despite its name, skip is how many of the last entries the second page keeps: a side of 11
    // gives 3. One else-if is enough, since two sides of nine would need 18 players and there are
    // only 16.
    int skip = 0;
    if (teamGame) {
        const char* page = secondPage ? "PREV_SCOREBOARD_PAGE" : "NEXT_SCOREBOARD_PAGE";
        if (leftCount > kScoreListRows) {
            fill.leftTotalKey = page;
            skip = leftCount - kScoreListRows;
        } else if (rightCount > kScoreListRows) {
            fill.rightTotalKey = page;
            skip = rightCount - kScoreListRows;
        }
    }

    // Equal players share a rank and the next one down skips the places they used. Scores 10, 10,
    // 7 with equal kills in the tie give ranks 1, 1, 3: run grows to 2 on the first, and rank
    // becomes 3 after the second.
    int rank = 1;
    int run = 1;
    int leftLeft = leftCount;
    int rightLeft = rightCount;
    for (int i = 0; i < n; ++i) {
        const sEntry& e = entries[i];
        if (e.index == localIndex) fill.localRank = rank;
        if (i + 1 < n && Equal(e, entries[i + 1])) {
            ++run;
        } else {
            rank += run;
            run = 1;
        }
        // A deathmatch has no second page, as two lists of eight hold all 16 players.
        if (!teamGame) {
            if (i < kScoreListRows) Add(fill.left, fill.leftCount, e.index);
            else Add(fill.right, fill.rightCount, e.index);
            continue;
        }
        const bool left = e.team == fill.leftTeam;
        int& notPassed = left ? leftLeft : rightLeft;
        // notPassed starts at the side's size and falls as entries are passed over. For a side of
        // 11 with skip 3 it falls from 11 to 3, passing the best eight, and the last three are
        // listed.
        if (secondPage && skip < notPassed) {
            --notPassed;
            continue;
        }
        if (left) Add(fill.left, fill.leftCount, e.index);
        else Add(fill.right, fill.rightCount, e.index);
    }
    return fill;
}

sScoreWinner ScoreWinnerOf(const sScoreBoardPlayer (&players)[kScoreBoardPlayers], int gameType,
                           bool objectivesComplete, bool sidesSwapped, int alliesScore, int axisScore) {
    sScoreWinner winner;
    if (gameType == eGameDeathmatch) {
        int best = -1;
        for (int i = 0; i < kScoreBoardPlayers; ++i) {
            if (!players[i].name) continue;
            // Only a strictly higher score replaces the best, so on a tie the lowest index wins;
            // kills are not compared. Scores 12, 15, 15 pick index 1.
            if (best < 0 || players[i].score > players[best].score) best = i;
        }
        if (best >= 0) {
            winner.key = "score_%1_wins";
            winner.name = players[best].name;
        }
        return winner;
    }
    if (gameType == eGameSearchAndDestroy) {
        // Swapped sides turn the result round: the Allies win with objectives complete and sides
        // unswapped, or incomplete and swapped.
        winner.key = objectivesComplete != sidesSwapped ? "score_allieswin" : "score_axiswin";
        return winner;
    }
    // A draw matches neither test and leaves the key empty, so no line is shown.
    if (alliesScore > axisScore) winner.key = "score_allieswin";
    else if (alliesScore < axisScore) winner.key = "score_axiswin";
    return winner;
}

std::string ScoreTeamName(int team, int score) {
    return LocText(team == 4 ? "Axis" : "Allies") + "      " + std::to_string(score);
}
