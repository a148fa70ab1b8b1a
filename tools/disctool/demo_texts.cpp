/*
 * Writes the demo disc's text files: three tables, GLOBAL, INGAME and EULA, into the folder of
 * each language below a given root. The constant arrays hold pairs of key and English text;
 * WriteDemoTexts feeds them to one LocWriter a table and hands that to WriteTable, which builds
 * the bytes and puts them on disk. Which file a text ends up in depends just on the loop its array
 * is listed in. The first file that cannot be written ends the whole run.
 */
#include "disctool/demo_texts.h"

#include "locwriter/loc_writer.h"

#include <filesystem>
#include <cstdint>
#include <fstream>
#include <vector>

namespace {

// Folder names below LOC, used as they stand in the path. With nine of them and three tables each,
// a full run writes 27 files; a folder added here gets its three files without any other change.
constexpr const char* kLanguageFolders[] = {"JA", "US", "FR", "SP", "DE", "IT", "NL", "PT", "KO"};

// One entry of a table. Both members point at string literals, which live as long as the program,
// so the arrays can be constexpr and nothing has to be freed.
struct Text {
    // The lookup key, to be kept letter for letter. Some keys of one table differ just by case,
    // such as "Settings" and "SETTINGS" or "Debug" and "DEBUG", so tidying the case would make two
    // entries collide.
    const char* key;
    // What the player reads. Marks such as %1, %2 and %u are handed on unfilled, so a new wording
    // has to keep the marks of the old one: "%1 called a vote to remove %2." needs both.
    const char* text;
};

// The online front end's texts in our words. "LOGIN_NO_MEMCARD%s" is the
// key as it stands, its "%s" part of it.
constexpr Text kFrontEndTexts[] = {
    {"LOGIN_NO_MEMCARD%s", "No memory card in slot %1"},
    {"Sorting by %1", "Sorting by %1"},
    {"NO_NETWORK_CARD", "No network adapter was found."},
    {"NETWORK_CONNECTION_TIMEOUT", "The network connection took too long."},
    {"PEER_CONNECTION_FAILED", "A player of the session could not be reached."},
    {"SERVER_CONNECTION_FAILED", "The session could not be reached."},
    {"UNEXPECTED_CONNECTION_FAILURE", "The connection failed."},
    {"NETWORK_CONFIG_LAUNCH", "Network Configuration"},
    {"NETWORK_CONFIG_CONFIRM", "Leave the game to set up the network?"},
    {"MP_1", "Map 1"},
    {"MP_2", "Map 2"},
    {"MP_4", "Map 4"},
    {"MP_5", "Map 5"},
    {"MP_6", "Map 6"},
    {"MP_7", "Map 7"},
    {"MP_9", "Map 9"},
    {"MP_10", "Map 10"},
};

// The set-up pages' texts in our words.
constexpr Text kSetupTexts[] = {
    {"GAMESPY_CONNECTING", "Connecting to the matchmaking service"},
    {"GAMESPY_SUCCESS", "The matchmaking service is available."},
    {"GAMESPY_TEMP_DOWN", "The matchmaking service is down for a while. Please try again later."},
    {"GAMESPY_PERM_DOWN", "The matchmaking service is not available."},
    {"WARN_LEAVE_DISCONNECT", "Going back ends the network connection."},
    {"CTRL_STANDARD", "Standard"},
    {"CTRL_LEFTY", "Left-handed"},
    {"CTRL_HYBRID", "Hybrid"},
    {"CTRL_SOLDIER", "Soldier"},
    {"CTRL_COMMANDO", "Commando"},
    {"%1 minutes", "%1 minutes"},
    {"Caps Lock", "Caps"},
    {"Backspace", "Back"},
    {"PLAYER_NAME", "Name"},
    {"SESSION_NAME", "Session name"},
};

// The agreement's screens (group 2 keeps below 6 entries).
constexpr Text kEulaTexts[] = {
    {"EULA_SCREEN_1", "This demo is a re-creation made for testing. Read the next screens before you play online."},
    {"EULA_SCREEN_2", "Your player name and your session are shown to the other players of a session."},
    {"EULA_SCREEN_3", "The matchmaking service lists hosted sessions and helps consoles reach each other."},
    {"EULA_SCREEN_4", "Play fairly: a host may remove a player from a session at any time."},
    {"EULA_SCREEN_5", "Choose Accept to agree and go on, or Back to leave online play."},
};

// The in-game pages' labels, headings and prompts (looked up in GLOBAL).
constexpr Text kIngamePageTexts[] = {
    {"PAUSED", "Paused"},
    {"Resume", "Resume"},
    {"Weapons", "Weapons"},
    {"Team", "Team"},
    {"Host", "Host options"},
    {"Settings", "Settings"},
    {"Quit", "Quit"},
    {"Kill", "Kill"},
    {"Debug", "Debug"},
    {"Call Vote", "Call vote"},
    {"Confirm Vote", "Confirm vote"},
    {"Vote Now", "Vote now"},
    {"Yes", "Yes"},
    {"No", "No"},
    {"Back", "Back"},
    {"Kill Player", "Kill player"},
    {"kill_player_prompt", "Respawn now? You lose a point."},
    {"QUIT_GAME", "Quit game"},
    {"QUIT_GAME_HOST", "Quit? The game ends for everybody."},
    {"QUIT_GAME?", "Quit the game?"},
    {"info_type_dm", "Deathmatch: every player for himself."},
    {"info_type_tdm", "Team deathmatch: two sides."},
    {"info_type_ctf", "Capture the flag."},
    {"info_type_sd", "Search and destroy."},
    {"Vote game type", "Vote for game type: "},
    {"Vote next map", "Vote for next map: "},
    {"VOTE_KICK_PLAYER%1", "Vote to kick %1"},
    {"CURRENT_VOTE", "Current vote"},
    {"HOST_OPTIONS", "Host options"},
    {"SETTINGS", "Settings"},
    {"ONLINE_SETTINGS", "Session settings"},
    {"ADVANCED", "Advanced"},
    {"DEBUG", "Debug"},
    {"End round", "End round"},
    {"End round in 5", "End round in 5 s"},
    {"Reset", "Reset health"},
    {"Save now", "Save now"},
    {"Save", "Save"},
    {"Advanced", "Advanced"},
    {"NEXT_ROUND", "Next round"},
    {"USE_NOW", "Use now"},
    {"DEFECT", "Change side?"},
    {"PLEASE_INSERT_CONTROLLER", "Please insert a controller"},
};

// The legend strip under the in-game pages.
constexpr Text kIngameLegendTexts[] = {
    {"LEGEND_SELECT", "X Select"},
    {"LEGEND_BACK", "T Back"},
    {"LEGEND_MOVE", "Move"},
    {"LEGEND_CHANGE", "Change"},
    {"LEGEND_MOVE_CHANGE", "Move/Change"},
    {"CANCEL_BUTTON", "T Cancel"},
};

// The map hints of the in-game texts; "_SCORE%s" keys hold a literal "%s".
constexpr Text kIngameTexts[] = {
    {"HINT_DM", "Every kill scores."},
    {"HINT_DM_SCORE%s", "The first to %1 points wins."},
    {"HINT_TDM", "Your side scores with every kill."},
    {"HINT_TDM_SCORE%s", "The first side to %1 points wins."},
    {"HINT_CTF", "Bring the enemy flag home."},
    {"HINT_CTF_SCORE%s", "The first side to %1 captures wins."},
    {"HINT_SD_ATTACK", "Destroy the target."},
    {"HINT_SD_DEFEND", "Defend the target."},
    {"HINT_SUP", "Hold the positions."},
    {"HINT_SUP_SCORE%s", "The first side to %1 points wins."},
};

// The in-game choice pages' texts (scoreboards, team and weapon pages, votes,
// the error screen) in our words; "%u" stands for a number.
constexpr Text kChoicePageTexts[] = {
    {"Allies", "Allies"},
    {"Axis", "Axis"},
    {"NEXT_SCOREBOARD_PAGE", "More players: press again"},
    {"PREV_SCOREBOARD_PAGE", "Back to the first players"},
    {"RANKED", "Your rank: %1"},
    {"score_%1_wins", "%1 wins"},
    {"score_allieswin", "The Allies win"},
    {"score_axiswin", "The Axis win"},
    {"Continue in", "Continue in"},
    {"Machine Gun", "Machine Gun"},
    {"Rifle", "Rifle"},
    {"Sniper Rifle", "Sniper Rifle"},
    {"Heavy MG", "Heavy MG"},
    {"Grenades: %1", "Grenades: %1"},
    {"winfo_e_m", "British machine gun: quick fire at short range."},
    {"winfo_e_r", "British rifle: steady shots at any range."},
    {"winfo_e_s", "British sniper rifle: one careful shot from afar."},
    {"winfo_e_h", "British heavy machine gun: long bursts, slow to aim."},
    {"winfo_u_m", "American machine gun: quick fire at short range."},
    {"winfo_u_r", "American rifle: steady shots at any range."},
    {"winfo_u_s", "American sniper rifle: one careful shot from afar."},
    {"winfo_u_h", "American heavy machine gun: long bursts, slow to aim."},
    {"winfo_r_m", "Soviet machine gun: quick fire at short range."},
    {"winfo_r_r", "Soviet rifle: steady shots at any range."},
    {"winfo_r_s", "Soviet sniper rifle: one careful shot from afar."},
    {"winfo_r_h", "Soviet heavy machine gun: long bursts, slow to aim."},
    {"winfo_g_m", "German machine gun: quick fire at short range."},
    {"winfo_g_r", "German rifle: steady shots at any range."},
    {"winfo_g_s", "German sniper rifle: one careful shot from afar."},
    {"winfo_g_h", "German heavy machine gun: long bursts, slow to aim."},
    {"vote%1map%2", "%1 called a vote for the map %2."},
    {"vote%1gamemode%2", "%1 called a vote for the game type %2."},
    {"vote%1kick%2", "%1 called a vote to remove %2."},
    {"%uyes%uno", "Yes: %u   No: %u"},
    {"TEAM_SELECT", "Choose your side"},
    {"AUTO_TEAM", "Either side"},
    {"WEAPON_SELECT", "Choose your weapon"},
    {"WEAPON", "Weapon"},
    {"NETWORK_ERROR", "Network error"},
    {"VOTE_PLAYER", "Vote on a player"},
    {"VOTE_MAP", "Vote on the map"},
    {"VOTE_GAME_TYPE", "Vote on the game type"},
    {"KICK_PLAYER", "Remove a player"},
    {"WILL_START_ROUND", "This ends the round. Go on?"},
    {"NEXT_ROUND_SETTINGS", "Next round's settings"},
};

// Builds the table of w and writes it to p, replacing a file already there. On failure it returns
// false and puts the path into error; on success error keeps what it held before.
bool WriteTable(const std::filesystem::path& p, const LocWriter& w, std::string& error) {
    std::error_code ec;
    // Makes the whole chain of folders, and is content if it exists already. The error_code form
    // reports trouble without throwing, and ec is not read: if the folder is missing, opening the
    // file below fails and the test of the stream catches it.
    std::filesystem::create_directories(p.parent_path(), ec);
    std::vector<std::uint8_t> bytes = w.Build();
    // Binary mode matters on Windows, where text mode would turn each byte 0x0A of the table into
    // two bytes and shift all that follows.
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // One test covers two cases: a stream that failed to open stays in its failed state through
    // write, and a write that reports an error sets that state itself.
    if (!out) {
        error = "cannot write " + p.string();
        return false;
    }
    return true;
}

}  // namespace

// Creates its folders as it goes, so root itself need not exist. A failure returns at once with
// the message from WriteTable; the files of earlier languages, and earlier tables of the same one,
// stay on disk. A second run overwrites them.
bool WriteDemoTexts(const std::string& root, std::string& error) {
    namespace fs = std::filesystem;
    for (const char* language : kLanguageFolders) {
        // The demo carries English texts in every folder.
        LocWriter w;
        // These two texts and the four arrays after them share one table. No key occurs twice
        // among them, compared with case, so their order decides no conflict; check a new key
        // against all of them, not just its own array.
        w.Add("NO_NETWORK_CONNECTION", "The network connection has been lost.");
        w.Add("DEMO_TITLE", kDemoTitleText);  // DEMO.layout's title bar
        for (const Text& t : kFrontEndTexts) w.Add(t.key, t.text);
        for (const Text& t : kSetupTexts) w.Add(t.key, t.text);
        for (const Text& t : kIngamePageTexts) w.Add(t.key, t.text);
        // The choice pages are in-game pages, yet their texts go into GLOBAL like those of the
        // other in-game pages. INGAME gets just the hints and the legend strip.
        for (const Text& t : kChoicePageTexts) w.Add(t.key, t.text);
        // For the folder "US" the path is root/LOC/US/GLOBAL.loc.
        if (!WriteTable(fs::path(root) / "LOC" / language / "GLOBAL.loc", w, error)) return false;
        // A new writer, not the one above, since a writer gathers all that is added to it: reusing
        // w would carry the GLOBAL texts into this file as well.
        LocWriter ingame;
        for (const Text& t : kIngameTexts) ingame.Add(t.key, t.text);
        for (const Text& t : kIngameLegendTexts) ingame.Add(t.key, t.text);
        if (!WriteTable(fs::path(root) / "LOC" / language / "INGAME.loc", ingame, error)) return false;
        // The agreement's screens again get a writer and a file of their own, which keeps this
        // group down to its five entries.
        LocWriter eula;
        for (const Text& t : kEulaTexts) eula.Add(t.key, t.text);
        if (!WriteTable(fs::path(root) / "LOC" / language / "EULA.loc", eula, error)) return false;
    }
    return true;
}
