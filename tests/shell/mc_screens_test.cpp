// The memory-card pages and screens: each page's words, choices and
// cursor, the slot menu over a card, and the save conversation over the
// card stand-in, answered page by page as a player would: an empty card,
// no card, a changed card, a name already saved, an unformatted card,
// damaged data, a save in use, an unplugged pad and the host's quit.

#include "menu_fixture.h"

#include "cardtool/card_folder_tool.h"
#include "cardtool/mc_csv_file.h"
#include "cardtool/save_icon_file.h"
#include "cardtool/slot_file.h"
#include "core/host_log.h"
#include "framework/framework_clock.h"
#include "platform/memcard/libmc.h"
#include "platform/memcard/mc_card_folder.h"
#include "platform/pad/pad_device.h"
#include "shell/mc_pages.h"
#include "shell/mc_screens.h"
#include "shell/mc_text_bank.h"
#include "shell/save_manager.h"
#include "support/pad_script_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// What the player answers: on page `key`, select the line showing `text`
// ("slot:N" picks slot line N of the slot menu).
struct Reply {
    int key;
    std::string text;
    int wait = 0;  // frames on the page first
};

// The fixture's helpers fill in the replies and read the record; PlayerFrame does the rest through
// g_player. pages, framesOn and texts grow together, so one index names the same visit in all
// three. A frame with no page open is recorded as key -1.
struct Player {
    std::vector<Reply> replies;
    std::size_t next = 0;
    std::vector<int> pages;  // the top page at each change
    std::vector<int> framesOn;
    std::vector<std::string> texts;  // the words of each, as it first shows
    int frames = 0;
    // A negative count means the host never quits, as the quitRequested hook tests for >= 0 first.
    int quitAfter = -1;  // frames, then the host quits
    int counter = 0;     // for a test's own frame hook
};
// The frame hook is a plain function with no object of its own, so it finds the running test's
// player here. The fixture sets it before installing the services and clears it after they are
// gone.
Player* g_player = nullptr;

// Words with every run of spaces and line feeds as one space.
std::string Squash(const std::string& text) {
    // Makes wrapped page lines comparable with the unwrapped text of the bank. Leading and
    // trailing blanks go too: " a\n\n b " gives "a b".
    std::string out;
    for (char c : text) {
        const bool space = c == ' ' || c == '\n';
        if (space && (out.empty() || out.back() == ' ')) continue;
        out += space ? ' ' : c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The result points into the page itself, so it is good only while that page stays open. Null
// means that no line matches.
MenuItem* LineShowing(MenuPage* page, const std::string& text) {
    // Slot lines are known by their handler, not their words, because several empty slots show the
    // same text. seen++ is reached only for a slot line, so titles and Cancel don't count:
    // "slot:2" is the third slot line.
    if (text.rfind("slot:", 0) == 0) {
        // A number must follow the colon, since std::stoi throws when it finds no digits.
        const int slot = std::stoi(text.substr(5));
        int seen = 0;
        for (int i = 0; i < page->itemCount; ++i)
            if (page->items[i].choiceCount > 0 && page->items[i].choices[0].onSelect == MC_SlotChosen && seen++ == slot)
                return &page->items[i];
        return nullptr;
    }
    // The whole text must match, and the first matching line wins.
    for (int i = 0; i < page->itemCount; ++i)
        if (page->items[i].choiceCount > 0 && text == page->items[i].choices[0].text) return &page->items[i];
    return nullptr;
}

void PlayerFrame() {
    Player& p = *g_player;
    ++p.frames;
    const int key = MenuTopPageKey();
    // A page that comes back after another one is a new visit with its own frame count. Reopening
    // the same key with no other frame between counts as one visit.
    if (p.pages.empty() || p.pages.back() != key) {
        p.pages.push_back(key);
        p.framesOn.push_back(0);
        std::string words;
        // The words are the lines before the first one with choices, so the text of the answers
        // stays out of the record. With no page open there is no stack entry to read, hence the
        // null.
        if (MenuPage* top = key >= 0 ? MenuStackPage(MenuDepth() - 1) : nullptr)
            for (int i = 0; i < top->itemCount && top->items[i].choiceCount == 0; ++i)
                words += std::string(top->items[i].label) + " ";
        p.texts.push_back(Squash(words));
    }
    ++p.framesOn.back();
    // This stands before the early returns so that pad time moves on in every frame, also when no
    // reply is due; the unplug scripts count on that.
    PadStandInNextFrame();
    // Replies are used strictly in order. One whose page is not on top simply waits, so pages that
    // close by themselves, such as checking and saving, need no reply.
    if (p.next >= p.replies.size() || p.replies[p.next].key != key) return;
    // The current frame is already counted here: wait 0 answers on the first frame of a visit,
    // wait 60 on the 61st. The count restarts when the page comes back from under another.
    if (p.framesOn.back() <= p.replies[p.next].wait) return;
    MenuPage* page = MenuStackPage(MenuDepth() - 1);
    MenuItem* item = LineShowing(page, p.replies[p.next].text);
    // A fatal assertion leaves only this function, not the test. The reply is still pending then,
    // so the failure repeats for as long as the page stays up.
    ASSERT_NE(item, nullptr) << "page " << key << " shows no line " << p.replies[p.next].text;
    // Counted before the handler runs. Nothing after the handler uses page, item or choice, so it
    // is free to close the page.
    ++p.next;
    MenuChoice& choice = item->choices[0];
    choice.onSelect(page, item, &choice, choice.onSelectArg);
}

// Gives each test its own card folder, a card with free slots, the page texts and a scripted
// player. The conversations run to their end inside one call, and the hooks installed here are how
// the test acts while they run.
class McScreenTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        ClockInterruptStart();
        std::error_code ec;
        // Memory-backed storage is preferred where it exists and can be written; otherwise the
        // system's temporary folder serves. The error_code form keeps a missing folder from
        // throwing.
        const bool shm = std::filesystem::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0;
        std::string pattern =
            ((shm ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path()) / "mcscreens-XXXXXX")
                .string();
        // mkdtemp replaces the X's in place, which is why the pattern is a writable string and why
        // it holds the real folder name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_cards = pattern;
        m_savedFolder = McStandInFolder();
        McStandInSetFolder(m_cards.c_str());
        McStandInReset();
        std::string error;
        ASSERT_TRUE(CardToolNew(m_cards, 0, 0, 8000, error)) << error;
        // The text file has to be on the disc before MenuLoadTextBank below reads it. A test that
        // rewrites it must load the bank again.
        disc->Write("SHELL/FEND/INSTANCE/SKY/zeb.ico", SaveIconBytes());
        disc->Write("SHELL/FEND/INSTANCE/SKY/MC.CSV", McCsvText());
        // Four bytes: three letters and the terminating zero.
        std::memcpy(record.profileName, "Tom", 4);
        ASSERT_EQ(MenuLoadTextBank(nullptr, 0), 1);
        ASSERT_TRUE(MC_Start(&m_card, 0, 0));
        McScreensReset();
        g_player = &m_player;
        McScreenServices services;
        services.endFrame = PlayerFrame;
        services.quitRequested = [] { return g_player->quitAfter >= 0 && g_player->frames >= g_player->quitAfter; };
        SetMcScreenServices(services);
    }
    void TearDown() override {
        // The hooks go before g_player is cleared, since both of them dereference it.
        SetMcScreenServices(McScreenServices{});
        g_player = nullptr;
        McScreensReset();
        MC_Stop(&m_card);
        McStandInReset();
        McStandInSetFolder(m_savedFolder.c_str());
        MC_LendIconBuffer(nullptr, 0);
        std::error_code ec;
        // With the error_code a folder that cannot be removed does not throw out of TearDown.
        std::filesystem::remove_all(m_cards, ec);
        ClockInterruptStop();
        MenuTest::TearDown();
    }

    // Runs the conversation with these replies; its outcome.
    int Save(std::vector<Reply> replies, int slot = 0) {
        // Starts a fresh record in place, so g_player stays valid. This also clears quitAfter and
        // counter: a value set before calling Save is lost, and a test of the host's quit has to
        // call MC_SaveFlow itself.
        m_player = Player{};
        m_player.replies = std::move(replies);
        // The -1 values show up in the checks if the flow returns without writing its results.
        int out[2] = {-1, -1};
        MC_SaveFlow(out, cam.camera, &m_card, slot, nullptr, nullptr);
        EXPECT_EQ(out[1], 0);
        EXPECT_EQ(MenuDepth(), 0) << "a screen leaves the stack empty";
        // An unused reply means that the conversation took a shorter way than the test describes.
        EXPECT_EQ(m_player.next, m_player.replies.size()) << "every reply was asked for";
        return out[0];
    }
    // Chooses a slot in a mode with these replies; {outcome, overwrite}.
    std::pair<int, int> Select(int mode, std::vector<Reply> replies, int slot = 0) {
        // Works like Save, but hands back both results, as the overwrite flag differs between
        // cases here. Outcome 0 is a chosen slot and 3 is Cancel in the slot menu.
        m_player = Player{};
        m_player.replies = std::move(replies);
        int out[2] = {-1, -1};
        MC_SelectFlow(out, cam.camera, &m_card, mode, slot, nullptr, nullptr);
        EXPECT_EQ(MenuDepth(), 0) << "a screen leaves the stack empty";
        EXPECT_EQ(m_player.next, m_player.replies.size()) << "every reply was asked for";
        return {out[0], out[1]};
    }
    // The pages shown, the busy and checking pages included (-1, none, left out).
    std::vector<int> Pages() const {
        std::vector<int> shown;
        for (int key : m_player.pages)
            if (key >= 0) shown.push_back(key);
        return shown;
    }
    // The words of the first showing of a page.
    std::string TextOf(int key) const {
        // texts shares its index with pages. A page shown twice gives its first words, and one
        // never shown gives an empty string.
        for (std::size_t i = 0; i < m_player.pages.size(); ++i)
            if (m_player.pages[i] == key) return m_player.texts[i];
        return "";
    }
    // Counts the first visit only and gives 0 for a page never shown, so an upper bound on it
    // proves nothing unless the test also checks that the page appeared.
    int FramesOn(int key) const {
        for (std::size_t i = 0; i < m_player.pages.size(); ++i)
            if (m_player.pages[i] == key) return m_player.framesOn[i];
        return 0;
    }
    std::string Word(McTextId id) const { return McText(id); }
    std::string SlotFile(int slot) const {
        return McCardRoot(m_cards, 0, 0) + "/BASLUS-99901/BASLUS-99901_" + std::to_string(slot) + ".chk";
    }
    // A first save of the record's profile into a slot.
    void SaveFirst(int slot) {
        // The slot goes into the record first, then the card is checked, then saved to. The
        // asserts leave only this helper; the calling test runs on after a failure.
        record.saveSlot = slot;
        ASSERT_EQ(MC_CheckCard(&m_card), 0);
        ASSERT_EQ(MC_SaveProfile(&m_card, slot), 0);
    }

    std::string m_cards;
    std::string m_savedFolder;
    SaveCard m_card;
    // g_player points at this member for the whole test, so it is assigned to and never replaced.
    Player m_player;
};

// ---- the pages ----

struct PageCase {
    // One expected page. canCancel is part of the case because it changes both the choices and the
    // line the cursor starts on.
    int key;
    int canCancel;
    McTextId text;
    std::vector<McTextId> choices;
    McTextId cursor;
};

TEST_F(McScreenTest, EveryPageShowsItsWordsChoicesAndCursor) {
    // The count is one past the last text id, so it can stand for "no cursor" without clashing
    // with a real text.
    const McTextId none = eMcTextCount;
    // The unformatted page appears twice on purpose: with Cancel allowed the cursor starts on
    // Retry, without it on Continue. The save-failed page moves from Cancel to Retry in the same
    // way.
    const PageCase cases[] = {
        {kMcPageChecking, 0, eMcTextChecking, {}, none},
        {kMcPageNoCardSave, 0, eMcTextNoCardSave, {eMcTextOK}, eMcTextOK},
        {kMcPageNoCardSaveContinueGame, 1, eMcTextNoCardSaveContinueGame, {eMcTextYes, eMcTextRetry, eMcTextCancel},
         eMcTextRetry},
        {kMcPageConfirmSave, 0, eMcTextConfirmSave, {eMcTextYes, eMcTextNo}, eMcTextNo},
        {kMcPageUnformatted, 1, eMcTextUnformatted, {eMcTextFormat, eMcTextContinue, eMcTextRetry, eMcTextCancel},
         eMcTextRetry},
        {kMcPageUnformatted, 0, eMcTextUnformatted, {eMcTextFormat, eMcTextContinue, eMcTextRetry}, eMcTextContinue},
        {kMcPageSaveFailed, 1, eMcTextSaveFailedContinue, {eMcTextYes, eMcTextRetry, eMcTextCancel}, eMcTextCancel},
        {kMcPageSaveFailed, 0, eMcTextSaveFailedContinue, {eMcTextYes, eMcTextRetry}, eMcTextRetry},
        {kMcPageFormatFailed, 0, eMcTextFormatFailedContinue, {eMcTextYes, eMcTextNo, eMcTextRetry}, eMcTextRetry},
        {kMcPageDupProfiles, 0, eMcTextDupProfilesNotAllowed, {eMcTextYes, eMcTextCancel}, eMcTextYes},
        {kMcPageNoController, 0, eMcTextNoControllerLineUS, {}, none},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.key) + " canCancel " + std::to_string(c.canCancel));
        MCPageArgs args;
        args.canCancel = c.canCancel;
        ASSERT_EQ(MenuOpenPage(c.key, &args), 1);
        MenuPage* page = Top();
        EXPECT_EQ(page->cardStyle, 1);
        std::string text, separator;
        std::vector<std::string> choices;
        for (int i = 0; i < page->itemCount; ++i) {
            const MenuItem& item = page->items[i];
            if (item.choiceCount > 0) {
                choices.push_back(item.choices[0].text);
            } else if (item.label[0]) {
                text += separator + item.label;
                separator = " ";
            }
        }
        // The duplicate-profiles page is checked for its choices and cursor only, not against the
        // raw text of the bank.
        if (c.key != kMcPageDupProfiles) {
            EXPECT_EQ(Squash(text), Squash(Word(c.text))) << "the text, wrapped";
        }
        std::vector<std::string> wanted;
        for (McTextId id : c.choices) wanted.push_back(Word(id));
        EXPECT_EQ(choices, wanted);
        if (c.cursor != none) {
            // Checked first because the next line uses it as an index, and a page without choices
            // has -1 here.
            ASSERT_GE(page->currentItem, 0);
            EXPECT_EQ(Word(c.cursor), page->items[page->currentItem].choices[0].text);
            EXPECT_EQ(page->showHints, 1);
            EXPECT_EQ(page->hints[kMenuHintNavigate] + page->hints[kMenuHintSelect], 2);
        } else {
            EXPECT_EQ(page->currentItem, -1);
        }
        MenuCloseAll();
    }
}

TEST_F(McScreenTest, EveryCardPageInTheMenusFontStaysOnTheScreen) {
    ASSERT_NE(MenuGetFont(), nullptr);
    // Walks the keys as one unbroken range, so a card page with a key outside it would not be
    // measured.
    for (int key = kMcPageChecking; key <= kMcPageNoController; ++key) {
        SCOPED_TRACE("page " + std::to_string(key));
        MCPageArgs args;
        args.canCancel = 1;
        args.overwrite = 1;
        MCSlotLine lines[4];
        MCSlotMenuArgs slots;
        slots.card = &m_card;
        slots.lines = lines;
        // The slot menu takes its own argument struct and the other pages take MCPageArgs. The
        // argument travels as an untyped pointer, so the compiler cannot catch a wrong pairing.
        ASSERT_EQ(MenuOpenPage(key, key == kMcPageSelectSlot ? static_cast<void*>(&slots) : &args), 1);
        const MenuPage* page = Top();
        // The box, its border and its outer edge: 12 units each side.
        EXPECT_LE(page->width + 24.0f, 512.0f);
        EXPECT_LE(page->height + 24.0f, 448.0f);
        MenuCloseAll();
    }
}

TEST_F(McScreenTest, TheCursorMovesOverTheChoicesAndSelectWritesTheCodeWhileBackDoesNothing) {
    MCPageArgs args;
    ASSERT_EQ(MenuOpenPage(kMcPageConfirmSave, &args), 1);
    Press("triangle");
    EXPECT_EQ(MenuDepth(), 1) << "a card page cannot be left with back";
    // No is the second of two choices and holds the cursor, so one step up reaches Yes.
    Press("up");
    Press("cross");
    EXPECT_EQ(args.result, eMcAnswerYes);
    MenuCloseAll();

    // A separate struct, so the Yes written above cannot be taken for this page's answer.
    MCPageArgs no;
    ASSERT_EQ(MenuOpenPage(kMcPageConfirmSave, &no), 1);
    Press("cross");
    EXPECT_EQ(no.result, eMcAnswerNo) << "the cursor starts on No";
    MenuCloseAll();
}

TEST_F(McScreenTest, ALongTextGivesWayToTheChoicesAndTheNamePagesCarryTheName) {
    std::string csv = "Tag,English,German,French,Italian,Spanish\n$MCConfirmSave,\"";
    // Forty times 25 characters make a text of 1000, far more than the page has lines for.
    for (int i = 0; i < 40; ++i) csv += "many words on many lines ";
    csv += "\"\n$MCYes,Yes\n$MCNo,No\n$MCOK,OK\n$MCDupProfileNameEntered,A save for %name% is in another slot.\n";
    disc->Write("SHELL/FEND/INSTANCE/SKY/MC.CSV", csv);
    ASSERT_EQ(MenuLoadTextBank(nullptr, 0), 1);
    MCPageArgs args;
    ASSERT_EQ(MenuOpenPage(kMcPageConfirmSave, &args), 1);
    MenuPage* page = Top();
    // The page is filled to its limit and its last two places still hold the answers: the text is
    // cut short, never the choices.
    EXPECT_EQ(page->itemCount, kMenuItemsMax);
    EXPECT_STREQ(page->items[kMenuItemsMax - 2].choices[0].text, "Yes");
    EXPECT_STREQ(page->items[kMenuItemsMax - 1].choices[0].text, "No");
    MenuCloseAll();

    ASSERT_EQ(MenuOpenPage(kMcPageDupNameEntered, &args), 1);
    std::string text;
    // The sentence may be wrapped over several lines, so the labels are joined again before the
    // search.
    for (int i = 0; i < Top()->itemCount; ++i) text += std::string(Top()->items[i].label) + " ";
    EXPECT_NE(text.find("A save for Tom is in another slot."), std::string::npos) << text;
    MenuCloseAll();
}

TEST_F(McScreenTest, TheSlotMenuListsTheCardsNamesAndEmptySlots) {
    SaveFirst(1);
    // Indexed by the mode's value, so the order here must follow that of the slot modes.
    const McTextId titles[] = {eMcTextSelectSaveSlot, eMcTextSelectSaveSlot, eMcTextSelectLoadSlot,
                               eMcTextSelectCreateNewSlot};
    for (int mode : {eMcSlotSave, eMcSlotSaveToo, eMcSlotLoad, eMcSlotCreateNew}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        MCSlotLine lines[4];
        MCSlotMenuArgs args;
        args.card = &m_card;
        args.mode = mode;
        args.lines = lines;
        args.highlighted = 2;
        ASSERT_EQ(MenuOpenPage(kMcPageSelectSlot, &args), 1);
        MenuPage* page = Top();
        std::string title;
        for (int i = 0; i < page->itemCount && page->items[i].choiceCount == 0; ++i)
            title += std::string(page->items[i].label) + " ";
        EXPECT_EQ(Squash(title), Squash(Word(titles[mode])));
        // Before the first frame the slot lines hold a placeholder. Frame() below replaces it with
        // what the card holds, so a name must not be looked for earlier.
        EXPECT_STREQ(page->items[page->currentItem].choices[0].text, kMcSlotSizer) << "sized for the longest name";
        Frame();
        EXPECT_EQ(args.cardState, 0);
        EXPECT_EQ(args.refresh, 0);
        ASSERT_NE(args.slotChoices[1], nullptr);
        EXPECT_STREQ(args.slotChoices[1]->text, "Tom");
        for (int s : {0, 2, 3}) EXPECT_EQ(Word(eMcTextEmptySlot), args.slotChoices[s]->text);
        // The cursor is still on highlighted slot 2, now with its real words.
        EXPECT_STREQ(page->items[page->currentItem].choices[0].text, Word(eMcTextEmptySlot).c_str());
        Press("cross");  // on the empty slot 2
        if (mode == eMcSlotLoad) {
            EXPECT_EQ(args.chosen, -1) << "an empty slot holds nothing to load";
        } else {
            EXPECT_EQ(args.chosen, 2);
            EXPECT_EQ(args.chosenEmpty, 1);
        }
        MenuCloseAll();
    }
}

TEST_F(McScreenTest, LoadingListsAFullCardAsksNothingOfTheSaveAndTakesOnlyAFilledSlot) {
    McStandInSetCapacity(0, 0, 2);  // no room for a save
    ASSERT_EQ(MC_CheckCard(&m_card), 0);
    // Makes sure that the small capacity really leaves too little room; otherwise the missing
    // question below would prove nothing.
    ASSERT_FALSE(MC_HasRoom(&m_card));
    EXPECT_EQ(Select(eMcSlotLoad, {{kMcPageSelectSlot, Word(eMcTextCancel)}}), std::make_pair(3, 0));
    EXPECT_EQ(Pages(), (std::vector<int>{kMcPageChecking, kMcPageSelectSlot})) << "no room question";

    McStandInSetCapacity(0, 0, 8000);
    SaveFirst(1);
    // Flipping the lowest bit makes the record's save time differ from the one on the card, so the
    // card's save no longer counts as the record's own.
    record.saveTime.value ^= 1;  // a save would offer slot 1 again first
    // Any slot other than 1 will do: the check at the end then shows that the choice set the
    // record, not SaveFirst.
    record.saveSlot = 3;
    McScreensReset();
    EXPECT_EQ(Select(eMcSlotLoad, {{kMcPageSelectSlot, "slot:1"}}), std::make_pair(0, 0));
    EXPECT_EQ(Pages(), (std::vector<int>{kMcPageChecking, kMcPageSelectSlot}))
        << "no name offer, no overwrite question";
    EXPECT_EQ(record.saveSlot, 1);
}

TEST_F(McScreenTest, TheLogNamesTheSlotMenuByTheTitleOfItsMode) {
    const std::pair<int, const char*> cases[] = {{eMcSlotSave, "$MCSelectSaveSlot"},
                                                 {eMcSlotSaveToo, "$MCSelectSaveSlot"},
                                                 {eMcSlotLoad, "$MCSelectLoadSlot"},
                                                 {eMcSlotCreateNew, "$MCSelectCreateNewSlot"}};
    for (const auto& [mode, tag] : cases) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        McScreensReset();
        const std::string path = m_cards + "/log.txt";
        ASSERT_TRUE(HostLogOpen(path.c_str()));
        const int outcome = Select(mode, {{kMcPageSelectSlot, Word(eMcTextCancel)}}).first;
        // Closed before reading, so that the whole log is in the file.
        HostLogOpen(nullptr);
        EXPECT_EQ(outcome, 3);
        std::ifstream in(path);
        const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string line = "memory card: page " + std::to_string(kMcPageSelectSlot) + " ";
        // The space after the key and the line feed after the tag make the match exact: neither a
        // longer key nor a longer tag can pass.
        EXPECT_NE(log.find(line + tag + "\n"), std::string::npos) << log;
    }
}

TEST_F(McScreenTest, ANewGamesSaveOffersNoNameButAsksBeforeOverwriting) {
    SaveFirst(1);
    record.saveTime.value ^= 1;
    // The card holds the record's own name under another save time, which in an ordinary save
    // brings up the duplicate-profiles page. Here the slot menu comes at once, and the second
    // result tells the caller that the slot is being overwritten.
    EXPECT_EQ(Select(eMcSlotCreateNew, {{kMcPageSelectSlot, "slot:1"}, {kMcPageOverwriteContinue, Word(eMcTextYes)}}),
              std::make_pair(0, 1));
    EXPECT_EQ(Pages(), (std::vector<int>{kMcPageChecking, kMcPageSelectSlot, kMcPageOverwriteContinue}));
    EXPECT_EQ(record.saveSlot, 1);
}

TEST_F(McScreenTest, WithoutACardOnlyTheLevelEndsSaveAsksWhetherToGoOn) {
    McStandInRemove(0, 0);
    struct Case {
        int mode;
        int page;
        McTextId answer;
    };
    for (const Case& c : {Case{eMcSlotSaveToo, kMcPageNoCardSave, eMcTextOK}, Case{eMcSlotLoad, kMcPageNoCardLoad, eMcTextOK},
                          Case{eMcSlotCreateNew, kMcPageNoCardSave, eMcTextOK}}) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        // The screens remember between calls that the player went on without saving, and then ask
        // less. The reset gives each mode the full way through.
        McScreensReset();
        // int{} gives both pairs the same type; an enum in one of them would not compare.
        EXPECT_EQ(Select(c.mode, {{c.page, Word(c.answer)}}), std::make_pair(int{eMcNotSaved}, 0));
        EXPECT_EQ(Pages(), (std::vector<int>{kMcPageChecking, c.page}));
    }
    McScreensReset();
    EXPECT_EQ(Select(eMcSlotSave, {{kMcPageNoCardSaveContinueGame, Word(eMcTextYes)},
                                   {kMcPageContinueWOSaving, Word(eMcTextYes)}}),
              std::make_pair(int{eMcNotSaved}, 0));
}

// ---- the conversation ----

TEST_F(McScreenTest, AnEmptyCardSavesThroughCheckingTheSlotMenuAndSaving) {
    EXPECT_EQ(Save({{kMcPageConfirmSave, Word(eMcTextYes)},
                    {kMcPageSelectSlot, "slot:0"},
                    {kMcPageSaveOK, Word(eMcTextOK)}}),
              eMcSaved);
    EXPECT_EQ(Pages(), (std::vector<int>{kMcPageConfirmSave, kMcPageChecking, kMcPageSelectSlot, kMcPageSaving,
                                         kMcPageSaveOK}));
    EXPECT_TRUE(std::filesystem::exists(SlotFile(0)));
    EXPECT_EQ(record.saveSlot, 0);
    EXPECT_EQ(MC_ReadCardState(&m_card), 0) << "the save is the one in use";
}

TEST_F(McScreenTest, NoCardAsksForAboutTwoSecondsThenTwiceAndNextTimeOnlySaysSo) {
    McStandInRemove(0, 0);
    EXPECT_EQ(Save({{kMcPageConfirmSave, Word(eMcTextYes)},
                    {kMcPageNoCardSaveContinueGame, Word(eMcTextYes)},
                    {kMcPageContinueWOSaving, Word(eMcTextYes)}}),
              eMcNotSaved);
    EXPECT_EQ(Pages(), (std::vector<int>{kMcPageConfirmSave, kMcPageChecking, kMcPageNoCardSaveContinueGame,
                                         kMcPageContinueWOSaving}));
    // At 60 frames a second: 2 + 2 * 60 = 122, so 118 to 126 frames pass.
    EXPECT_NEAR(FramesOn(kMcPageChecking), 122, 4) << "two frames and two seconds";
    EXPECT_TRUE(McContinueWithoutSaving());

    // No reset in between: this second save depends on the remembered answer, which skips the
    // checking page and the choice to go on.
    EXPECT_EQ(Save({{kMcPageConfirmSave, Word(eMcTextYes)}, {kMcPageNoCardSave, Word(eMcTextOK)}}), eMcNotSaved);
    EXPECT_EQ(Pages(), (std::vector<int>{kMcPageConfirmSave, kMcPageNoCardSave}));
}

TEST_F(McScreenTest, ASwapUnderTheSlotMenuShowsCardChangedWithinASecond) {
    m_player = Player{};
    struct Swap {
        static void Frame() {
            PlayerFrame();
            if (MenuTopPageKey() != kMcPageSelectSlot) return;
            // The equality makes the swap happen once, on the tenth frame of the menu. The count
            // goes on when the menu returns for the new card.
            if (++g_player->counter == 10) McStandInSwap(0, 0);
        }
    };
    // Starts from the installed services so that quitRequested is kept and only the frame hook
    // changes.
    McScreenServices services = GetMcScreenServices();
    services.endFrame = Swap::Frame;
    SetMcScreenServices(services);
    // The card-changed reply stands before the slot reply, so the first slot menu is left
    // unanswered until the swap ends it.
    EXPECT_EQ(Save({{kMcPageConfirmSave, Word(eMcTextYes)},
                    {kMcPageCardChanged, Word(eMcTextOK)},
                    {kMcPageSelectSlot, "slot:3"},
                    {kMcPageSaveOK, Word(eMcTextOK)}}),
              eMcSaved);
    const std::vector<int> pages = Pages();
    ASSERT_GE(pages.size(), 4u);
    EXPECT_EQ(pages[2], kMcPageSelectSlot);
    EXPECT_EQ(pages[3], kMcPageCardChanged);
    // Ten frames to the swap, up to 60 to the next poll and one more for the page to go: 71 at
    // most.
    EXPECT_LE(FramesOn(kMcPageSelectSlot), 10 + 61) << "the once-a-second poll ends the menu";
    EXPECT_EQ(record.saveSlot, 3);
}

TEST_F(McScreenTest, ANameSavedInAnotherSlotIsOfferedAndRefusingEndsTheSave) {
    SaveFirst(2);
    record.saveTime.value ^= 1;  // the card's save is no longer the one in use
    // Cancel on the duplicate page leads back to the first question, not out of the save. The
    // player has to refuse there and confirm once more.
    EXPECT_EQ(Save({{kMcPageConfirmSave, Word(eMcTextYes)},
                    {kMcPageDupProfiles, Word(eMcTextCancel)},
                    {kMcPageConfirmSave, Word(eMcTextNo)},
                    {kMcPageContinueWOSaving, Word(eMcTextYes)}}),
              eMcNotSaved);
    EXPECT_EQ(Pages()[2], kMcPageDupProfiles);
}

TEST_F(McScreenTest, TheNameInASecondSlotStopsTheOverwriteAndReturnsToTheQuestion) {
    SaveFirst(2);
    // The order matters: the later save becomes the one in use. Its slot is known, so the flow
    // goes straight to the overwrite question without a slot menu.
    SaveFirst(1);  // the save in use: slot 1, and slot 2 holds the name too
    EXPECT_EQ(Save({{kMcPageConfirmSave, Word(eMcTextYes)},
                    {kMcPageOverwriteContinue, Word(eMcTextYes)},
                    {kMcPageDupNameEntered, Word(eMcTextOK)},
                    {kMcPageConfirmSave, Word(eMcTextNo)},
                    {kMcPageContinueWOSaving, Word(eMcTextYes)}}),
              eMcNotSaved);
    const std::vector<int> pages = Pages();
    EXPECT_NE(std::find(pages.begin(), pages.end(), kMcPageDupNameEntered), pages.end());
    EXPECT_EQ(std::find(pages.begin(), pages.end(), kMcPageSaving), pages.end()) << "nothing was written";
}

TEST_F(McScreenTest, ASaveInUseIsOverwrittenAfterTheQuestion) {
    SaveFirst(1);
    // Copied first because saving writes a new time into the record.
    const SaveTime before = record.saveTime;
    EXPECT_EQ(Save({{kMcPageConfirmSave, Word(eMcTextYes)},
                    {kMcPageOverwriteContinue, Word(eMcTextYes)},
                    {kMcPageSaveOK, Word(eMcTextOK)}}),
              eMcSaved);
    EXPECT_EQ(Pages(), (std::vector<int>{kMcPageConfirmSave, kMcPageOverwriteContinue, kMcPageChecking, kMcPageSaving,
                                         kMcPageSaveOK}));
    EXPECT_EQ(record.saveSlot, 1);
    EXPECT_NE(std::memcmp(&before, &record.saveTime, sizeof before), 0) << "the save time moved on";
}

TEST_F(McScreenTest, TheOverwriteQuestionNamesTheProfileItWouldOverwrite) {
    // The save in use: the record's own name.
    SaveFirst(1);
    EXPECT_EQ(Save({{kMcPageConfirmSave, Word(eMcTextYes)},
                    {kMcPageOverwriteContinue, Word(eMcTextYes)},
                    {kMcPageSaveOK, Word(eMcTextOK)}}),
              eMcSaved);
    EXPECT_EQ(TextOf(kMcPageOverwriteContinue), "Overwrite the profile \"Tom\"?");

    // A slot of another profile chosen in the slot menu: that profile's.
    const std::vector<std::uint8_t> ann = SlotFileBytes("Ann");
    // The temporary stream closes at the end of this statement, so the bytes are on the card
    // before the flow reads it.
    std::ofstream(SlotFile(2), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(ann.data()), static_cast<std::streamsize>(ann.size()));
    // A name that no slot holds, so neither a duplicate offer nor the save in use comes before the
    // slot menu.
    std::memcpy(record.profileName, "Zed", 4);
    record.saveTime.value ^= 1;  // the card's save is no longer the one in use
    // The wait of 2 answers the slot menu on its third frame, when the names from the card have
    // replaced the placeholders.
    EXPECT_EQ(Save({{kMcPageConfirmSave, Word(eMcTextYes)},
                    {kMcPageSelectSlot, "slot:2", 2},
                    {kMcPageOverwriteContinue, Word(eMcTextYes)},
                    {kMcPageSaveOK, Word(eMcTextOK)}}),
              eMcSaved);
    EXPECT_EQ(TextOf(kMcPageOverwriteContinue), "Overwrite the profile \"Ann\"?");
    EXPECT_EQ(TextOf(kMcPageSaveOK), Squash(Word(eMcTextOverwriteOK)));
}

TEST_F(McScreenTest, AnUnformattedCardIsFormattedAfterTwoQuestionsThenSaved) {
    McStandInSetFormatted(0, 0, false);
    // There is no slot reply: a freshly formatted card is saved to directly, in slot 0.
    EXPECT_EQ(Save({{kMcPageConfirmSave, Word(eMcTextYes)},
                    {kMcPageUnformatted, Word(eMcTextFormat)},
                    {kMcPageConfirmFormat, Word(eMcTextYes)},
                    {kMcPageFormatOK, Word(eMcTextOK)},
                    {kMcPageSaveOK, Word(eMcTextOK)}}),
              eMcSaved);
    const std::vector<int> pages = Pages();
    EXPECT_NE(std::find(pages.begin(), pages.end(), kMcPageFormatting), pages.end());
    EXPECT_TRUE(std::filesystem::exists(SlotFile(0)));
}

TEST_F(McScreenTest, DamagedDataIsReportedAndGoingOnWithoutSavingHidesTheProfiles) {
    SaveFirst(0);
    // Keeps the flow from taking slot 0 as the save in use and asking to overwrite it.
    record.saveTime.value ^= 1;
    // A hundred bytes are no valid save, and the odd length lets the last check show that the file
    // was left alone.
    std::ofstream(SlotFile(3), std::ios::binary | std::ios::trunc) << std::string(100, 'x');
    EXPECT_EQ(Save({{kMcPageConfirmSave, Word(eMcTextYes)},
                    {kMcPageCorrupted, Word(eMcTextOK)},
                    {kMcPageContinueWOSaving, Word(eMcTextYes)}}),
              eMcNotSaved);
    EXPECT_TRUE(McSaveDeclined());
    int status[4];
    char names[4][12];
    EXPECT_FALSE(MC_LoadProfiles(&m_card, status, names)) << "no profile is listed after the player declined";
    EXPECT_EQ(std::filesystem::file_size(SlotFile(3)), 100u) << "nothing is deleted but on the player's answer";
}

// The pad is pulled for `frames` as the save's question first shows.
int g_unplugFrames = 0;
// Call it just before Save: it installs the hook, and Save then resets the counter that makes the
// unplugging happen once.
void UnplugOnTheQuestion(int frames) {
    *g_player = Player{};
    // The hook below captures nothing, so it reads the length from here.
    g_unplugFrames = frames;
    McScreenServices services = GetMcScreenServices();
    services.endFrame = [] {
        PlayerFrame();
        // counter moves only while the question is on top, so its later return does not pull the
        // pad again.
        if (MenuTopPageKey() == kMcPageConfirmSave && g_player->counter++ == 0) {
            const std::uint32_t now = PadStandInFrame();
            InstallPadScript(PadScriptWriter().Unplug(now, 0).State(now + static_cast<std::uint32_t>(g_unplugFrames), 0, "-"));
        }
    };
    SetMcScreenServices(services);
}

TEST_F(McScreenTest, AnUnpluggedPadShowsNoControllerOverThePageUntilItIsBack) {
    UnplugOnTheQuestion(30);
    // The wait outlasts the unplugging, so the first visit ends unanswered. The count starts again
    // when the question returns, and No comes on the 61st frame of that visit.
    EXPECT_EQ(Save({{kMcPageConfirmSave, Word(eMcTextNo), 60}, {kMcPageContinueWOSaving, Word(eMcTextYes)}}),
              eMcNotSaved);
    const std::vector<int> pages = Pages();
    ASSERT_GE(pages.size(), 3u);
    EXPECT_EQ(pages[1], kMcPageNoController);
    EXPECT_EQ(pages[2], kMcPageConfirmSave) << "the question is there again";
}

// The campaign's screens stand half a second before asking for the pad,
// and their notice is its own key with the no-controller page's lines.
TEST_F(McScreenTest, TheCampaignAsksForThePadHalfASecondIntoAScreen) {
    MenuSetCampaignForms(true);
    // Longer than the half second before the screen asks for the pad; with 30 frames it could be
    // back before anyone looked.
    UnplugOnTheQuestion(60);
    // In the campaign's forms the last question has the next key up, so the reply has to name that
    // one. The outcome is kept until the forms are switched back, so that no check can leave the
    // test with them on.
    const int saved = Save({{kMcPageConfirmSave, Word(eMcTextNo), 90}, {kMcPageContinueWOSaving + 1, Word(eMcTextYes)}});
    MenuSetCampaignForms(false);
    EXPECT_EQ(saved, eMcNotSaved);
    const std::vector<int> pages = Pages();
    ASSERT_GE(pages.size(), 3u);
    EXPECT_EQ(pages[0], kMcPageConfirmSave);
    EXPECT_EQ(pages[1], 36) << "the campaign's notice";
    EXPECT_EQ(pages[2], kMcPageConfirmSave);
    ASSERT_GE(m_player.framesOn.size(), 2u);
    // 500 ms are 30 frames at 60 a second; 29 to 32 allow for where the count starts.
    EXPECT_GE(m_player.framesOn[0], 29) << "not before 500 ms";
    EXPECT_LE(m_player.framesOn[0], 32);
}

TEST_F(McScreenTest, TheHostsQuitClosesThePagesAndEndsUnsaved) {
    m_player = Player{};
    m_player.quitAfter = 5;
    int out[2] = {-1, -1};
    // Called directly because Save would clear quitAfter.
    MC_SaveFlow(out, cam.camera, &m_card, 0, nullptr, nullptr);
    EXPECT_EQ(out[0], eMcNotSaved);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(MenuDepth(), 0);
    // The quit is asked for from frame 5 on, and one more frame may pass before the flow ends.
    EXPECT_LE(m_player.frames, 6);
}

TEST_F(McScreenTest, WithoutACameraNoPageOpensAndTheSaveIsGivenUpAtOnce) {
    // Passing no camera to the flow is not enough, as the menu keeps the last one it was given.
    MenuRender(nullptr);  // the engine forgets its camera
    m_player = Player{};
    int out[2] = {-1, -1};
    MC_SaveFlow(out, nullptr, &m_card, 0, nullptr, nullptr);
    EXPECT_EQ(out[0], eMcNotSaved);
    EXPECT_EQ(m_player.frames, 0) << "no screen waited for an answer it could not ask for";
    // Gives the camera back before the fixture is taken down.
    MenuRender(cam.camera);
}

}  // namespace
