// Text maps: the language column, quoting, short and repeated rows, failed
// loads, the caller's buffer, and the memory-card bank of the demo disc.

#include "cardtool/mc_csv_file.h"
#include "core/heap_layer.h"
#include "core/settings_record.h"
#include "platform/rw/rt2d_object_string.h"
#include "shell/mc_text_bank.h"
#include "shell/text_map.h"
#include "support/temp_disc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Loads small CSV files from a temporary disc into a table of two tags. The loaded slots point
// into the block that the load returned, so the fixture keeps each block until the test ends.
class TextMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The record in use is remembered so that TearDown can put it back; the tests then set the
        // language in a copy that holds the defaults.
        m_saved = GetSettingsRecord();
        ProfileDefaults();
        m_record = *GetSettingsRecord();
        SetSettingsRecord(&m_record);
    }
    void TearDown() override {
        // Slots are cleared before their blocks are freed, as they point into them.
        TextMapClearSlots(m_table);
        MenuTextBankClear();
        for (char* b : m_blocks) MemFree(b);
        SetSettingsRecord(m_saved);
    }
    // Loads a file image into the small table of two tags.
    char* Load(const std::string& csv) {
        // Written as T.CSV and loaded as t.csv: the lookup does not depend on case.
        m_disc.Write("T.CSV", csv);
        // With no buffer given the loader allocates the block, and the caller has to free it.
        char* block = TextMapLoad("t.csv", m_table, nullptr, 0);
        if (block) m_blocks.push_back(block);
        return block;
    }

    TempDisc m_disc;
    SettingsRecord* m_saved = nullptr;
    SettingsRecord m_record{};
    const char* m_a = nullptr;
    const char* m_b = nullptr;
    // The entry with a null tag ends the table.
    TextMapEntry m_table[3] = {{"$A", &m_a}, {"$B", &m_b}, {nullptr, nullptr}};
    std::vector<char*> m_blocks;
};

TEST_F(TextMapTest, EachLanguageReadsItsColumn) {
    // Pairs of a language number and the index of the word expected. Languages 5 and 6 read the
    // fourth and fifth text columns, and numbers without a column of their own, such as 3 or 14,
    // fall back to English.
    const int columns[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {4, 0}, {5, 3}, {6, 4}, {7, 0}, {14, 0}};
    const char* words[] = {"en", "de", "fr", "it", "es"};
    for (const auto& c : columns) {
        m_record.language = static_cast<std::uint32_t>(c[0]);
        ASSERT_NE(Load("tag,en,de,fr,it,es\n$A,en,de,fr,it,es,extra\n"), nullptr);
        EXPECT_STREQ(m_a, words[c[1]]) << c[0];
        EXPECT_STREQ(m_b, kNoTranslation);
    }
}

TEST_F(TextMapTest, QuotesEscapesAndRowsAsTheFileGivesThem) {
    // Language 1 reads the second text column, so the x in the rows below only fills the English
    // one.
    m_record.language = 1;
    struct Case {
        const char* csv;
        const char* a;
        const char* b;
    };
    // A quote may open in the middle of a field: in"side, still"out loses both quotes and keeps
    // the comma between them. Only a line feed outside quotes ends a row, so a carriage return
    // stays in the text.
    const Case cases[] = {
        {"h\n$A,x,\"O,K\"\n", "O,K", kNoTranslation},
        {"h\n$A,x,\"two\nlines\",z\n$B,x,y\n", "two\nlines", "y"},
        {"h\n$A,x,say \\\"hi\\\"\n", "say \"hi\"", kNoTranslation},
        {"h\n$A,x,in\"side, still\"out\n", "inside, stillout", kNoTranslation},
        {"h\n$A,x,back\\slash\\\n", "back\\slash\\", kNoTranslation},  // a final backslash is plain
        {"h\n$A,x,ends the file", "ends the file", kNoTranslation},
        {"h\n$A,only English\n$B,x,b\n", kNoTranslation, "b"},  // a short row is skipped
        {"h\n$A,x,first\n$A,x,later\n", "later", kNoTranslation},
        {"h\n$A\n$B,x,b\r\n", kNoTranslation, "b\r"},
        {"h\n$Unused,x,u\n$A,x,%s%n\n", "%s%n", kNoTranslation},
        {"h\n", kNoTranslation, kNoTranslation},
    };
    for (const Case& c : cases) {
        TextMapClearSlots(m_table);  // each case on slots of its own
        ASSERT_NE(Load(c.csv), nullptr) << c.csv;
        EXPECT_STREQ(m_a, c.a) << c.csv;
        EXPECT_STREQ(m_b, c.b) << c.csv;
    }
}

TEST_F(TextMapTest, AFailedLoadSetsNoSlotAndKeepsTheEarlierOnes) {
    // The row of $A is whole, yet its slot stays null: slots are set only once the entire file has
    // been parsed.
    EXPECT_EQ(Load("h\n$A,a\n$B,\"open quote\n"), nullptr);
    EXPECT_EQ(m_a, nullptr);
    EXPECT_EQ(m_b, nullptr);
    ASSERT_NE(Load("h\n$A,a\n$B,b\n"), nullptr);
    EXPECT_EQ(Load("h\n$A,new a\n$B,\"open quote\n"), nullptr);
    EXPECT_STREQ(m_a, "a");
    EXPECT_STREQ(m_b, "b");
    EXPECT_EQ(TextMapLoad("missing.csv", m_table, nullptr, 0), nullptr);
    EXPECT_STREQ(m_a, "a");
}

TEST_F(TextMapTest, ALaterLoadKeepsTheSlotsItDoesNotFind) {
    ASSERT_NE(Load("h\n$A,first a\n$B,first b\n"), nullptr);
    ASSERT_NE(Load("h\n$A,second a\n$Unused,u\n"), nullptr);
    EXPECT_STREQ(m_a, "second a");
    EXPECT_STREQ(m_b, "first b");  // not "No Translation": only none slots get it
    // A slot cleared with its block takes "No Translation" from the next load.
    m_b = nullptr;
    ASSERT_NE(Load("h\n$A,third a\n"), nullptr);
    EXPECT_STREQ(m_a, "third a");
    // Compares pointers, not texts: the slot holds the shared constant itself.
    EXPECT_EQ(m_b, kNoTranslation);
}

TEST_F(TextMapTest, ACallersBufferHoldsTheImageAndTheTextsOrTheLoadFails) {
    const std::string csv = "h\n$A,alpha\n$B,beta\n";
    m_disc.Write("T.CSV", csv);
    // The buffer takes the 19 bytes of the file and behind them the texts with their terminators:
    // 6 for "alpha" and 5 for "beta", 11 in all. One byte less fails, as the next buffer shows.
    std::vector<char> buffer(csv.size() + 11, '#');
    char* block = TextMapLoad("T.CSV", m_table, buffer.data(), buffer.size());
    // The returned block is where the texts begin, just past the file image, so it is also the
    // address of the first text.
    ASSERT_EQ(block, buffer.data() + csv.size());
    EXPECT_STREQ(m_a, "alpha");
    EXPECT_STREQ(m_b, "beta");
    std::vector<char> small(csv.size() + 10, '#');
    EXPECT_EQ(TextMapLoad("T.CSV", m_table, small.data(), small.size()), nullptr);
    EXPECT_EQ(m_a, block);  // still the first buffer's text
    // Too small even for the file image.
    std::vector<char> tiny(4, '#');
    EXPECT_EQ(TextMapLoad("T.CSV", m_table, tiny.data(), tiny.size()), nullptr);
}

TEST_F(TextMapTest, StringObjectsTakeTheirRowsFieldAsTheFileHoldsIt) {
    const std::string longTag = "$" + std::string(40, 't');
    // A tag counts only up to 31 characters, so an object holding the cut tag matches the row of
    // the 41-character one.
    const std::string cutTag = longTag.substr(0, 31);
    const std::string longField(1100, 'f');
    m_disc.Write("LABELS.CSV", "tag,en,de\n$T,en,de\n$U,en,\"O,K\",x\n$V,only English\n$W,en,\"a\nb\"\n" + longTag +
                                   ",en," + longField + "\n$R,en,de\r\n$builddate\n");
    struct Case {
        int language;
        const char* before;
        std::string after;
    };
    // Unlike TextMapLoad, this route keeps the quotes, does not fall back to English and leaves
    // the label as it was when the row lacks the column. A field is cut to 1023 characters.
    const Case cases[] = {
        {1, "$T", "de"},
        {1, "$U", "\"O,K\""},           // the quotes stay
        {1, "$V", "$V"},                 // a row without the column
        {1, "$W", "\"a\nb\""},          // a line feed inside quotes belongs to the field
        {1, "$R", "de\r"},
        {1, "unknown", "unknown"},
        {0, "$T", "en"},
        {5, "$T", "$T"},                 // Italian's column is not there
        {1, cutTag.c_str(), longField.substr(0, 1023)},
        {1, "$builddate", " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        m_record.language = static_cast<std::uint32_t>(c.language);
        Rt2dObject* objects[2] = {Rt2dObjectStringCreate(c.before, "t12"), Rt2dObjectStringCreate(c.before, "t12")};
        // The result is 1 even when no label matches, as for "unknown": it tells that the file was
        // read, not that something changed.
        EXPECT_EQ(TextMapApplyToStrings(objects, 2, "labels.csv"), 1);
        EXPECT_EQ(Rt2dObjectStringGetString(objects[0]), c.after);
        // Every object with the tag is relabelled, but only the first build date.
        EXPECT_EQ(Rt2dObjectStringGetString(objects[1]), std::string(c.before) == "$builddate" ? c.before : c.after);
        for (Rt2dObject* o : objects) Rt2dObjectDestroy(o);
    }
    Rt2dObject* kept = Rt2dObjectStringCreate("$T", "t12");
    EXPECT_EQ(TextMapApplyToStrings(&kept, 1, "missing.csv"), 0);
    EXPECT_STREQ(Rt2dObjectStringGetString(kept), "$T");
    Rt2dObjectDestroy(kept);
}

TEST_F(TextMapTest, TheNameIsPutInPlainlyAndCut) {
    char out[256];
    // The name goes in as it stands and the %s of the text survives, so neither is treated as a
    // format string.
    TextMapFillName(out, sizeof out, "Overwrite \"%name%\" with %s?", "%d%n");
    EXPECT_STREQ(out, "Overwrite \"%d%n\" with %s?");
    const std::string longName(300, 'n');
    TextMapFillName(out, sizeof out, "%name%!", longName.c_str());
    // 300 letters and the "!" are cut to 255, which leaves the last of the 256 bytes for the
    // terminator.
    EXPECT_EQ(std::strlen(out), 255u);
}

TEST_F(TextMapTest, TheCardBankOfTheDemoDiscFillsEveryTagInEveryLanguage) {
    const TextMapEntry* table = McTextTable();
    int entries = 0;
    while (table[entries].tag) ++entries;
    // One tag stands twice in the table, so 76 entries need only 75 rows.
    EXPECT_EQ(entries, 76);
    EXPECT_EQ(table[55].slot, table[56].slot);  // "$MCAutosaveFailed" twice, one slot
    EXPECT_STREQ(table[55].tag, "$MCAutosaveFailed");
    EXPECT_EQ(McCsvRowCount(), 75);

    m_disc.Write("SHELL/FEND/INSTANCE/SKY/MC.CSV", McCsvText());
    // The five languages that have a column of their own.
    for (int language : {0, 1, 2, 5, 6}) {
        m_record.language = static_cast<std::uint32_t>(language);
        char* block = MenuTextBankLoad(nullptr, 0);
        ASSERT_NE(block, nullptr);
        // Each load gives a new block; TearDown frees them all after it has cleared the bank.
        m_blocks.push_back(block);
        for (int id = 0; id < eMcTextCount; ++id) {
            ASSERT_NE(McText(static_cast<McTextId>(id)), nullptr);
            EXPECT_STRNE(McText(static_cast<McTextId>(id)), kNoTranslation) << McTextTag(static_cast<McTextId>(id));
        }
    }
    // Spanish was loaded last, so the bank still holds its texts here.
    EXPECT_STREQ(McText(eMcTextYes), "Si");
    // A translation has to keep the %name% mark, or there is no place to put the profile's name.
    EXPECT_NE(std::string(McText(eMcTextOverwriteContinue)).find("\"%name%\""), std::string::npos);
    // Needed before the next load too: slots that still held a text would keep it instead of
    // taking "No Translation".
    MenuTextBankClear();
    EXPECT_EQ(McText(eMcTextEmptySlot), nullptr);

    // A header alone: every tag reads "No Translation".
    m_disc.Write("SHELL/FEND/INSTANCE/SKY/MC.CSV", "Tag,English,German,French,Italian,Spanish\n");
    char* block = MenuTextBankLoad(nullptr, 0);
    ASSERT_NE(block, nullptr);
    m_blocks.push_back(block);
    for (int id = 0; id < eMcTextCount; ++id) EXPECT_STREQ(McText(static_cast<McTextId>(id)), kNoTranslation);
}

}  // namespace
