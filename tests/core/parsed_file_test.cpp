/*
 * Builds binary files with a writer, loads them against a schema and checks the resulting tree of
 * nodes and values. Types and schemas say which values and children a node may hold, and their
 * hashes go into the file to be compared on loading. A wrong schema id is reported but tolerated,
 * while a record that fits no type or schema, a limit passed or a cut file makes the whole load
 * give null. The tests of malformed files start from one good tree and spoil a single thing in it.
 */
#include "core/assert_check.h"
#include "core/parsed_file.h"
#include "parsedwriter/parsed_writer.h"
#include "support/temp_disc.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// prefix followed by the number.
std::string Numbered(const char* prefix, int i) {
    std::string s = prefix;
    s += std::to_string(i);
    return s;
}

using C = ParsedWriterComponent;

// Schemas take these types by address, so they live at namespace scope and outlast the tests.
const cParsedFileType kTitle("title", {eParsedKindString, eParsedKindString});
const cParsedFileType kInnerBorder("innerborder");
const cParsedFileType kLineHeight("lineheight", {eParsedKindInteger});
const cParsedFileType kImage("image", {eParsedKindString, eParsedKindFloat, eParsedKindFloat, eParsedKindFloat,
                                       eParsedKindFloat});

// root: "page" (named) holding title and innerborder, with "widget"
// children (name optional) holding lineheight and image.
struct Schema {
    // The hash is computed last, when the tree is complete, since the writers take the file's id
    // from it. Children are linked by address and loaded nodes point back at their schema, so a
    // Schema must stay in place while its files are in use.
    Schema() {
        widget.AddType(&kLineHeight);
        widget.AddType(&kImage);
        page.AddType(&kTitle);
        page.AddType(&kInnerBorder);
        page.AddChild(&widget);
        root.AddChild(&page);
        root.ComputeHash();
    }
    cParsedFileSchema root;
    cParsedFileSchema page{"page", "end", eParsedNamingRequired};
    cParsedFileSchema widget{"widget", "end", eParsedNamingOptional};
};

// The page gets two values and two children; the tests of the limits add to these counts.
void Fill(ParsedWriter& w) {
    ParsedWriterNode& page = w.Root().AddChild("page", "main");
    page.AddValue(kTitle, {C::String("Hello"), C::String("World")});
    page.AddValue(kInnerBorder);
    ParsedWriterNode& named = page.AddChild("widget", "w1");
    named.AddValue(kLineHeight, {C::Int(-12)});
    named.AddValue(kImage, {C::String("pic"), C::Float(1.5f), C::Float(2), C::Float(3), C::Float(4)});
    // Neither named nor filled, which the optional naming of widget allows.
    page.AddChild("widget");
}

class ParsedFile : public testing::Test {
protected:
    std::unique_ptr<cParsedFile> Load(const std::vector<std::uint8_t>& bytes, const cParsedFileSchema& root) {
        // Written with another case and separator than the path loaded below, so the load also
        // depends on the disc's name matching.
        disc.Write("UI/PAGE.BIN", bytes);
        // Not null, so a Load that failed without setting its result would not pass for one that
        // gave null.
        cParsedFile* out = reinterpret_cast<cParsedFile*>(1);
        cParsedFile::Load("ui\\page.bin", root, out);
        return std::unique_ptr<cParsedFile>(out);
    }
    std::unique_ptr<cParsedFile> Load(ParsedWriter& w) { return Load(w.Build(), schema.root); }

    TempDisc disc;
    Schema schema;
};

}  // namespace

TEST(ParsedFileSchema, TypeAndSchemaHashes) {
    EXPECT_EQ(kLineHeight.GetHash(), 0xFFFFFF97u);
    EXPECT_EQ(kImage.GetHash(), 0xFFFF994Du);
    EXPECT_EQ(kInnerBorder.GetHash(), 0xFFFFFF96u);
    cParsedFileType grown("image");
    // Adding the kinds one by one, 1 for the string and 4 for each float, must hash like the list
    // given to the constructor.
    for (std::uint32_t k : {1u, 4u, 4u, 4u, 4u}) grown.AddKind(k);
    EXPECT_EQ(grown.GetHash(), kImage.GetHash());
    cParsedFileType stops("x", {3, 0, 3});
    EXPECT_EQ(stops.KindCount(), 1) << "kinds stop at the first 0";

    cParsedFileSchema s;
    s.AddType(&kTitle);
    s.AddType(&kInnerBorder);
    EXPECT_EQ(s.ComputeHash(), 0xFFFFFF52u);
    cParsedFileSchema reordered;
    reordered.AddType(&kInnerBorder);
    reordered.AddType(&kTitle);
    EXPECT_EQ(reordered.ComputeHash(), 0xFFFFFF52u) << "order does not matter";

    cParsedFileSchema merged;
    merged.Merge(s);
    EXPECT_EQ(merged.ComputeHash(), 0xFFFFFF52u);
    cParsedFileSchema parent("p", "end", 1);
    parent.AddChild(&merged);
    // The sum wraps in 32 bits to 0xFFFFFF51. A child's hash enters its parent's, so a change deep
    // in the tree shows at the root.
    EXPECT_EQ(parent.ComputeHash(), 0xFFFFFFFFu + 0xFFFFFF52u);
}

TEST_F(ParsedFile, LoadsTheTree) {
    ParsedWriter w(schema.root.GetHash());
    Fill(w);
    // The count runs on from earlier tests, so it is compared with its value before the load.
    int asserts = AssertFailureCount();
    auto file = Load(w);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(AssertFailureCount(), asserts);
    cParsedFileNode* root = file->GetRoot();
    EXPECT_EQ(root->GetName(), nullptr);
    ASSERT_EQ(root->ChildCount(), 1);
    cParsedFileNode* page = root->GetChild(0);
    EXPECT_STREQ(page->GetName(), "main");
    EXPECT_EQ(page->GetSchema(), &schema.page);
    EXPECT_EQ(page->GetParent(), root);
    ASSERT_EQ(page->ValueCount(), 2);
    const cParsedFileValue* title = page->FindValue(&kTitle);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title->TypeName(), "title");
    ASSERT_EQ(title->ComponentCount(), 2);
    EXPECT_STREQ(title->Component(0).AsString(), "Hello");
    EXPECT_STREQ(title->Component(1).AsString(), "World");
    const cParsedFileValue* flag = page->FindValue(&kInnerBorder);
    ASSERT_NE(flag, nullptr);
    // A type without kinds works as a flag: being present is all it says.
    EXPECT_EQ(flag->ComponentCount(), 0);
    // The search covers the node's own values; the image belongs to the widget below it.
    EXPECT_EQ(page->FindValue(&kImage), nullptr);

    ASSERT_EQ(page->ChildCount(), 2);
    cParsedFileNode* w1 = page->GetChild(0);
    EXPECT_STREQ(w1->GetName(), "w1");
    EXPECT_EQ(w1->FindValue(&kLineHeight)->Component(0).AsInt(), -12);
    const cParsedFileValue* image = w1->FindValue(&kImage);
    EXPECT_STREQ(image->Component(0).AsString(), "pic");
    EXPECT_FLOAT_EQ(image->Component(1).AsFloat(), 1.5f);
    EXPECT_FLOAT_EQ(image->Component(4).AsFloat(), 4.0f);
    EXPECT_EQ(image->Component(4).Kind(), static_cast<std::uint32_t>(eParsedKindFloat));
    // Asking the wrong kind, or past the count, gives harmless answers.
    EXPECT_STREQ(image->Component(1).AsString(), "");
    EXPECT_EQ(image->Component(9).Kind(), static_cast<std::uint32_t>(eParsedKindNone));
    EXPECT_EQ(page->GetChild(1)->GetName(), nullptr);
}

TEST_F(ParsedFile, ASchemaIdMismatchAssertsButLoadsWhenRecordsResolve) {
    // The id is one off while the records are unchanged, so the load reports it once and goes on
    // matching each record by itself.
    ParsedWriter w(schema.root.GetHash() + 1);
    Fill(w);
    int asserts = AssertFailureCount();
    EXPECT_NE(Load(w), nullptr);
    EXPECT_EQ(AssertFailureCount(), asserts + 1);
    EXPECT_NE(std::string(AssertLastReport()).find("line 124\nIn file \"Shared/fileIO/cParsedFile\""),
              std::string::npos);
}

TEST_F(ParsedFile, MalformedFilesFailWhole) {
    struct Case {
        const char* what;
        std::function<void(ParsedWriter&)> spoil;
    };
    // A value needs both its name and its hash to agree: "title" with one bit changed fails, and
    // so does "colour" with title's valid hash. String index 999 is below the limit of 1024 but
    // past this file's own strings, so the check has to use the file's count.
    const std::vector<Case> cases = {
        {"version 1999", [](ParsedWriter& w) { w.version = 1999; }},
        {"value hash one bit off",
         [](ParsedWriter& w) { w.Root().children[0]->AddRawValue("title", kTitle.GetHash() ^ 1, {C::String("a"), C::String("b")}); }},
        {"value type unknown", [](ParsedWriter& w) { w.Root().children[0]->AddRawValue("colour", kTitle.GetHash()); }},
        {"child type unknown", [](ParsedWriter& w) { w.Root().AddChild("popup", "x"); }},
        {"unnamed node where a name is required", [](ParsedWriter& w) { w.Root().AddChild("page"); }},
        {"string count beyond 1024", [](ParsedWriter& w) { w.stringCountOverride = 1025; }},
        {"text beyond 16384 bytes", [](ParsedWriter& w) { w.textSizeOverride = 16385; }},
        {"offset past the text", [](ParsedWriter& w) { w.offsetOverrides.push_back({w.Intern("main"), 5000}); }},
        {"offset into unterminated text",
         [](ParsedWriter& w) {
             // This text has no NUL, so a string that starts in it finds no end before the text
             // stops.
             w.trailingText = "dangling";
             w.Build();  // places the strings
             std::uint32_t textBytes = 0;
             for (const char* s : {"page", "main", "title", "Hello", "World", "innerborder", "widget", "w1",
                                   "lineheight", "image", "pic"}) {
                 // Each string takes its length and a NUL: page 5, main 5, title 6 and so on, 71
                 // in all.
                 textBytes += static_cast<std::uint32_t>(std::string(s).size() + 1);
             }
             // 71 + 2 = 73 is the n of "dangling": within the text, so a range check on the offset
             // alone would let it through.
             w.offsetOverrides.push_back({w.Intern("main"), textBytes + 2});
         }},
        {"component of kind 5", [](ParsedWriter& w) { w.Root().children[0]->AddValue(kInnerBorder, {C::Raw(5, 0)}); }},
        {"string component index past the table",
         [](ParsedWriter& w) { w.Root().children[0]->AddValue(kTitle, {C::Raw(1, 999), C::String("b")}); }},
        {"nine components",
         [](ParsedWriter& w) { w.Root().children[0]->AddValue(kTitle, std::vector<C>(9, C::String("z"))); }},
        {"65 children",
         [](ParsedWriter& w) {
             // With the two children from Fill these make 65, one over the limit.
             for (int i = 0; i < 63; ++i) w.Root().children[0]->AddChild("widget");
         }},
        {"33 values",
         [](ParsedWriter& w) {
             // With the two values from Fill these make 33, one over the limit.
             for (int i = 0; i < 31; ++i) w.Root().children[0]->AddValue(kInnerBorder);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh writer for each case keeps one change from reaching the next.
        ParsedWriter w(schema.root.GetHash());
        Fill(w);
        c.spoil(w);
        EXPECT_EQ(Load(w), nullptr);
    }
    ParsedWriter w(schema.root.GetHash());
    Fill(w);
    std::vector<std::uint8_t> bytes = w.Build();
    // Even one missing byte has to fail the load, with no partial tree handed out.
    for (std::size_t cut : {std::size_t{4}, std::size_t{12}, bytes.size() / 2, bytes.size() - 1}) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(Load(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + cut), schema.root), nullptr);
    }
    // Shows that the bytes were good, so the cuts alone caused the failures above.
    EXPECT_EQ(Load(bytes, schema.root) != nullptr, true) << "the uncut file loads";
}

TEST_F(ParsedFile, LimitsThemselvesLoad) {
    ParsedWriter w(schema.root.GetHash());
    Fill(w);
    // 2 + 62 children and, below, 2 + 30 values land exactly on the limits.
    for (int i = 0; i < 62; ++i) w.Root().children[0]->AddChild("widget");
    for (int i = 0; i < 30; ++i) w.Root().children[0]->AddValue(kInnerBorder);
    w.Build();  // the tree's own strings first
    // The work is done in the condition. Indexes count from 0, so the loop ends when 1023 is given
    // to the 1024th string. The names are short, about 5000 bytes together, so the text stays well
    // under its own limit of 16384.
    for (int i = 0; w.Intern(Numbered("s", i)) < 1023; ++i) {
    }
    auto file = Load(w);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Strings()->Count(), 1024u);
    EXPECT_EQ(file->GetRoot()->GetChild(0)->ChildCount(), 64);
    EXPECT_EQ(file->GetRoot()->GetChild(0)->ValueCount(), 32);
}

TEST_F(ParsedFile, NestingDeeperThan64Fails) {
    std::vector<std::unique_ptr<cParsedFileSchema>> chain;
    cParsedFileSchema root;
    // Each schema sits behind a pointer, so its address holds while the vector grows. The 70
    // levels exceed the 65 written, so the schema refuses no level and the failure comes from the
    // depth limit.
    for (int i = 0; i < 70; ++i) chain.push_back(std::make_unique<cParsedFileSchema>("n", "end", eParsedNamingNone));
    root.AddChild(chain[0].get());
    for (int i = 0; i + 1 < 70; ++i) chain[i]->AddChild(chain[i + 1].get());
    root.ComputeHash();
    for (int depth : {64, 65}) {
        ParsedWriter w(root.GetHash());
        ParsedWriterNode* n = &w.Root();
        // Goes one node down per turn; the root itself is not counted in the depth.
        for (int i = 0; i < depth; ++i) n = &n->AddChild("n");
        EXPECT_EQ(Load(w.Build(), root) != nullptr, depth == 64) << depth;
    }
}

TEST_F(ParsedFile, NamingRulesChooseTheChildSchema) {
    // Two schemas share the name "item", so that name alone does not settle the choice: whether
    // the node has a name of its own does.
    cParsedFileSchema unnamed("item", "end", eParsedNamingNone);
    cParsedFileSchema named("item", "end", eParsedNamingRequired);
    cParsedFileSchema optional("opt", "end", eParsedNamingOptional);
    cParsedFileSchema root;
    root.AddChild(&unnamed);
    root.AddChild(&named);
    root.AddChild(&optional);
    root.ComputeHash();

    ParsedWriter w(root.GetHash());
    w.Root().AddChild("item");
    w.Root().AddChild("item", "x");
    w.Root().AddChild("opt");
    w.Root().AddChild("opt", "y");
    auto file = Load(w.Build(), root);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetRoot()->GetChild(0)->GetSchema(), &unnamed);
    EXPECT_EQ(file->GetRoot()->GetChild(1)->GetSchema(), &named);
    EXPECT_STREQ(file->GetRoot()->GetChild(3)->GetName(), "y");

    cParsedFileSchema onlyUnnamed;
    onlyUnnamed.AddChild(&unnamed);
    onlyUnnamed.ComputeHash();
    ParsedWriter bad(onlyUnnamed.GetHash());
    // The same named item that loaded above now finds no schema, as the variant that requires a
    // name was not added.
    bad.Root().AddChild("item", "x");
    EXPECT_EQ(Load(bad.Build(), onlyUnnamed), nullptr) << "rule 0 takes no name";
}

TEST_F(ParsedFile, MissingFileGivesNone) {
    cParsedFile* out = reinterpret_cast<cParsedFile*>(1);
    cParsedFile::Load("NOPE.BIN", schema.root, out);
    EXPECT_EQ(out, nullptr);
}

TEST(ParsedFileStringTable, InternGivesNoneWhenFull) {
    std::unique_ptr<cParsedFileStringTable> table(new (std::nothrow) cParsedFileStringTable);
    const char* a = table->Intern("alpha");
    ASSERT_NE(a, nullptr);
    // A repeated text gives the same pointer and takes no second place, so index 1 is still free
    // below.
    EXPECT_EQ(table->Intern("alpha"), a);
    EXPECT_EQ(table->Get(0), a);
    EXPECT_EQ(table->Get(cParsedFileStringTable::kNoString), nullptr);
    EXPECT_EQ(table->Get(1), nullptr);
    // With "alpha" already in, 1023 more strings fill the table.
    for (int i = 1; i < 1024; ++i) ASSERT_NE(table->Intern(Numbered("s", i).c_str()), nullptr);
    EXPECT_EQ(table->Intern("one more"), nullptr) << "1024 strings";

    // A second table, so that the bytes run out long before the count does.
    std::unique_ptr<cParsedFileStringTable> bytes(new (std::nothrow) cParsedFileStringTable);
    std::string big(8000, 'b');
    EXPECT_NE(bytes->Intern(big.c_str()), nullptr);
    EXPECT_NE(bytes->Intern(std::string(8000, 'c').c_str()), nullptr);
    // Two strings of 8000 letters and a NUL take 16002 bytes and leave 382. 400 letters need 401
    // and are refused; 381 need exactly 382. The refusal must leave the table unchanged, or the
    // next string would not fit.
    EXPECT_EQ(bytes->Intern(std::string(400, 'd').c_str()), nullptr) << "16384 bytes";
    EXPECT_NE(bytes->Intern(std::string(381, 'e').c_str()), nullptr) << "what still fits goes in";
}
