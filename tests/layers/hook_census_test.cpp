// The census of the seams between the layers: every function-pointer field of
// a services or hooks struct under src/ is installed by the game's
// composition, or waits in src/game/waiting_hooks.md with the area that will
// fill it. A field counts as installed when src/game assigns it, or when a
// file that assigns it declares, in its own header, a function that src/game
// calls (the area's own install function, run by the game at start-up). The
// script's native table is a seam of the same kind: a native without a
// handler waits in a row of the struct kScriptNatives.

#include "support/test_folders.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSource = fs::path(GameSourceDir()) / "src";
const fs::path kWaitingTable = kSource / "game" / "waiting_hooks.md";
const fs::path kNativeTable = kSource / "script" / "natives" / "core" / "script_native_table.cpp";
// The waiting table's struct name for natives of the native table.
constexpr const char* kNativeRows = "kScriptNatives";

struct HookField {
    std::string owner;  // the struct
    std::string name;
    std::string where;  // path below src/ and line
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string StripLineComment(const std::string& line) {
    const std::size_t at = line.find("//");
    return at == std::string::npos ? line : line.substr(0, at);
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Structs whose members are the seams: services, hooks, resolvers and
// back-ends that an area calls without knowing who answers.
bool IsSeamStruct(const std::string& name) {
    return EndsWith(name, "Services") || EndsWith(name, "Hooks") || EndsWith(name, "Resolvers") ||
           EndsWith(name, "Backend");
}

// The name of "struct Name ... {" or "class Name ... {" opening on this line.
std::string OpenedStruct(const std::string& code) {
    std::size_t i = code.find_first_not_of(" \t");
    if (i == std::string::npos) return "";
    std::size_t word = 0;
    if (code.compare(i, 7, "struct ") == 0) word = 7;
    else if (code.compare(i, 6, "class ") == 0) word = 6;
    else return "";
    if (code.find('{') == std::string::npos || code.find(';') != std::string::npos) return "";
    i = code.find_first_not_of(" \t", i + word);
    std::size_t end = i;
    while (end < code.size() && IsIdentChar(code[end])) ++end;
    return code.substr(i, end - i);
}

// The member name of a function-pointer declaration "R (*name)(...)" that
// starts this line; "" for anything else (a parameter, a template argument,
// a typedef).
std::string FunctionPointerMember(const std::string& code) {
    const std::size_t star = code.find("(*");
    if (star == std::string::npos) return "";
    const std::string before = code.substr(0, star);
    if (before.find_first_of("(<,=") != std::string::npos) return "";
    const std::size_t first = code.find_first_not_of(" \t");
    if (code.compare(first, 7, "typedef") == 0 || code.compare(first, 5, "using") == 0) return "";
    std::size_t i = code.find_first_not_of(" \t", star + 2);
    std::size_t end = i;
    while (end < code.size() && IsIdentChar(code[end])) ++end;
    if (end == i) return "";
    const std::size_t close = code.find_first_not_of(" \t", end);
    if (close == std::string::npos || code[close] != ')') return "";
    return code.substr(i, end - i);
}

std::vector<HookField> HookFields(const std::vector<fs::path>& headers) {
    std::vector<HookField> fields;
    for (const fs::path& header : headers) {
        std::istringstream lines(ReadText(header));
        std::vector<std::pair<std::string, int>> open;  // struct, depth outside it
        int depth = 0;
        std::string line;
        for (int n = 1; std::getline(lines, line); ++n) {
            const std::string code = StripLineComment(line);
            if (const std::string s = OpenedStruct(code); !s.empty()) open.emplace_back(s, depth);
            if (!open.empty() && depth == open.back().second + 1 && IsSeamStruct(open.back().first)) {
                if (const std::string name = FunctionPointerMember(code); !name.empty())
                    fields.push_back({open.back().first, name,
                                      fs::relative(header, kSource).string() + ":" + std::to_string(n)});
            }
            for (char c : code) depth += c == '{' ? 1 : c == '}' ? -1 : 0;
            while (!open.empty() && depth <= open.back().second) open.pop_back();
        }
    }
    return fields;
}

// Names assigned as members ("x.name = value", "x->name = value", ".name =
// value" in a designated initialiser) with anything but nullptr.
std::set<std::string> AssignedMembers(const std::string& text) {
    std::set<std::string> names;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::size_t start;
        if (text[i] == '.') start = i + 1;
        else if (text[i] == '-' && i + 1 < text.size() && text[i + 1] == '>') start = i + 2;
        else continue;
        std::size_t p = text.find_first_not_of(" \t\n", start);
        if (p == std::string::npos || !(std::isalpha(static_cast<unsigned char>(text[p])) || text[p] == '_'))
            continue;
        std::size_t end = p;
        while (end < text.size() && IsIdentChar(text[end])) ++end;
        std::size_t eq = text.find_first_not_of(" \t\n", end);
        if (eq == std::string::npos || text[eq] != '=' || (eq + 1 < text.size() && text[eq + 1] == '=')) continue;
        const std::size_t value = text.find_first_not_of(" \t\n", eq + 1);
        if (value != std::string::npos && text.compare(value, 7, "nullptr") == 0) continue;
        names.insert(text.substr(p, end - p));
    }
    return names;
}

// Identifiers followed by "(": the functions a text calls or declares.
std::set<std::string> CalledNames(const std::string& text) {
    std::set<std::string> names;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsIdentChar(text[i]) || (i > 0 && IsIdentChar(text[i - 1]))) continue;
        std::size_t end = i;
        while (end < text.size() && IsIdentChar(text[end])) ++end;
        std::size_t p = text.find_first_not_of(" \t", end);
        if (p != std::string::npos && text[p] == '(') names.insert(text.substr(i, end - i));
        i = end - 1;
    }
    return names;
}

// The natives of the table's rows {"Name", "args", "results", nullptr}: the
// ones without a handler. The table's end row has no name.
std::set<std::string> NativesWithoutHandler(const std::string& table) {
    std::set<std::string> names;
    std::istringstream lines(table);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string code = StripLineComment(line);
        const std::size_t open = code.find("{\"");
        if (open == std::string::npos) continue;
        const std::size_t close = code.find('"', open + 2);
        if (close == std::string::npos) continue;
        const std::size_t end = code.find('}', close);
        const std::size_t last = code.rfind(',', end);
        if (end == std::string::npos || last == std::string::npos) continue;
        const std::size_t handler = code.find_first_not_of(" \t", last + 1);
        if (handler != std::string::npos && code.compare(handler, 7, "nullptr") == 0)
            names.insert(code.substr(open + 2, close - open - 2));
    }
    return names;
}

struct WaitingRow {
    std::string owner, name, area;
    int line = 0;
};

// The heading of the second table: stand-ins that are not hook fields.
constexpr const char* kStandInHeading = "## Stand-ins";

// Rows "| first | second | area | ... |" of the hook table, or of the
// stand-ins' table that follows its heading.
std::vector<WaitingRow> TableRows(bool standIns) {
    std::vector<WaitingRow> rows;
    std::istringstream lines(ReadText(kWaitingTable));
    std::string line;
    bool inStandIns = false;
    for (int n = 1; std::getline(lines, line); ++n) {
        if (line.rfind(kStandInHeading, 0) == 0) inStandIns = true;
        if (inStandIns != standIns || line.rfind("|", 0) != 0) continue;
        std::vector<std::string> cells;
        std::stringstream parts(line.substr(1));
        std::string cell;
        while (std::getline(parts, cell, '|')) {
            const std::size_t a = cell.find_first_not_of(" \t`");
            const std::size_t b = cell.find_last_not_of(" \t`");
            cells.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
        }
        if (cells.size() < 3 || cells[0] == "struct" || cells[0] == "piece" ||
            cells[0].find("---") != std::string::npos)
            continue;
        rows.push_back({cells[0], cells[1], cells[2], n});
    }
    return rows;
}

std::vector<WaitingRow> WaitingRows() { return TableRows(false); }

class HookCensus : public testing::Test {
protected:
    void SetUp() override {
        std::vector<fs::path> headers;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(kSource)) {
            if (!e.is_regular_file()) continue;
            const std::string ext = e.path().extension().string();
            if (ext != ".h" && ext != ".cpp") continue;
            const std::string rel = fs::relative(e.path(), kSource).string();
            const std::string text = ReadText(e.path());
            if (ext == ".h") headers.push_back(e.path());
            if (rel.rfind("game/", 0) == 0) {
                gameText_ += text;
                gameText_ += '\n';
            }
            for (const std::string& name : AssignedMembers(text)) assignedIn_[name].push_back(e.path());
        }
        fields_ = HookFields(headers);
        gameCalls_ = CalledNames(gameText_);
        nativesWithoutHandler_ = NativesWithoutHandler(ReadText(kNativeTable));
    }

    // Installed by the game, directly or through an install function of the
    // assigning area that the game calls.
    bool Installed(const std::string& name) const {
        const auto it = assignedIn_.find(name);
        if (it == assignedIn_.end()) return false;
        for (const fs::path& file : it->second) {
            const std::string rel = fs::relative(file, kSource).string();
            if (rel.rfind("game/", 0) == 0) return true;
            fs::path header = file;
            header.replace_extension(".h");
            if (!fs::exists(header)) continue;
            for (const std::string& declared : CalledNames(ReadText(header)))
                if (gameCalls_.count(declared)) return true;
        }
        return false;
    }

    std::vector<HookField> fields_;
    std::map<std::string, std::vector<fs::path>> assignedIn_;
    std::string gameText_;
    std::set<std::string> gameCalls_;
    std::set<std::string> nativesWithoutHandler_;
};

TEST_F(HookCensus, EveryHookFieldIsInstalledByTheGameOrWaitsForItsArea) {
    ASSERT_GT(fields_.size(), 100u) << "the census found too few hook fields to be reading the sources";
    std::set<std::pair<std::string, std::string>> waiting;
    for (const WaitingRow& row : WaitingRows()) waiting.insert({row.owner, row.name});
    for (const HookField& field : fields_) {
        if (Installed(field.name) || waiting.count({field.owner, field.name})) continue;
        ADD_FAILURE() << field.owner << "::" << field.name << " (src/" << field.where
                      << ") is installed by nothing the game runs: install it in src/game with its provider, "
                         "or name it in src/game/waiting_hooks.md with the area that fills it";
    }
}

TEST_F(HookCensus, EveryNativeWithoutAHandlerWaitsForItsArea) {
    ASSERT_TRUE(fs::exists(kNativeTable)) << kNativeTable;
    std::set<std::string> waiting;
    for (const WaitingRow& row : WaitingRows())
        if (row.owner == kNativeRows) waiting.insert(row.name);
    for (const std::string& native : nativesWithoutHandler_)
        EXPECT_TRUE(waiting.count(native)) << "the native " << native << " (src/script/natives/core/script_native_table.cpp) "
                                           << "has no handler: build it, or name it in src/game/waiting_hooks.md "
                                              "as a row of " << kNativeRows << " with the area that fills it";
}

// The table is the one list of what does not work at run time: a row whose
// field has been installed, or that names no hook field, is out of date.
TEST_F(HookCensus, TheWaitingTableListsOnlyFieldsThatStillWait) {
    std::set<std::pair<std::string, std::string>> declared;
    for (const HookField& field : fields_) declared.insert({field.owner, field.name});
    std::set<std::pair<std::string, std::string>> seen;
    for (const WaitingRow& row : WaitingRows()) {
        const std::string at = "src/game/waiting_hooks.md:" + std::to_string(row.line);
        EXPECT_TRUE(seen.insert({row.owner, row.name}).second) << at << ": " << row.name << " is listed twice";
        EXPECT_FALSE(row.area.empty()) << at << ": " << row.name << " names no area that fills it";
        if (row.owner == kNativeRows) {
            EXPECT_TRUE(nativesWithoutHandler_.count(row.name))
                << at << ": the native " << row.name << " has a handler now, or is no native of the table: remove "
                << "its row";
            continue;
        }
        EXPECT_TRUE(declared.count({row.owner, row.name})) << at << ": " << row.owner << "::" << row.name
                                                           << " is no hook field";
        EXPECT_FALSE(Installed(row.name)) << at << ": " << row.owner << "::" << row.name
                                          << " is installed now: remove its row";
    }
}

// A stand-in's row names its piece and the file that holds it; once the
// piece is built and gone, the row is out of date.
TEST(HookCensusStandIns, EveryStandInNamesAPieceThatStillStands) {
    const std::vector<WaitingRow> rows = TableRows(true);
    EXPECT_FALSE(rows.empty()) << "src/game/waiting_hooks.md has no stand-ins' table";
    for (const WaitingRow& row : rows) {
        const std::string at = "src/game/waiting_hooks.md:" + std::to_string(row.line);
        EXPECT_FALSE(row.area.empty()) << at << ": " << row.owner << " names no area that fills it";
        const fs::path file = kSource.parent_path() / row.name;
        ASSERT_TRUE(fs::exists(file)) << at << ": " << row.name << " is gone: remove its row";
        EXPECT_NE(ReadText(file).find(row.owner), std::string::npos)
            << at << ": " << row.name << " no longer names " << row.owner << ": remove its row";
    }
}

// The census's own reading of declarations and assignments.
TEST(HookCensusReading, DeclarationsAndAssignmentsAreToldApart) {
    struct Case {
        const char* line;
        const char* member;
    };
    const Case cases[] = {
        {"    void (*postMessage)(const char* name) = nullptr;", "postMessage"},
        {"    std::uint32_t (*aiStateWord)(const AIData* c) = nullptr;", "aiStateWord"},
        {"void MeshBatchSetEntityLights(RpLight* (*ambient)(), RpLight* (*slot0)());", ""},
        {"template <typename Map, void (*SetCurrent)(Map*)>", ""},
        {"typedef void (*Callback)(int);", ""},
        {"using Follow = int (*)(int);", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FunctionPointerMember(c.line), c.member) << c.line;

    const std::set<std::string> assigned =
        AssignedMembers("s.a = F; p->b = [](int) {}; T t{.c = G}; s.d = nullptr; if (s.e == 1) {} x.f=H;");
    EXPECT_EQ(assigned, (std::set<std::string>{"a", "b", "c", "f"}));

    const std::set<std::string> natives = NativesWithoutHandler(
        "    {\"Built\", \"i\", \"\", NativeBuilt},\n"
        "    {\"Waits\", \"fff\", \"\", nullptr},\n"
        "    // {\"Commented\", \"\", \"\", nullptr},\n"
        "    {\"AlsoWaits\", \"\", \"g\",  nullptr },\n"
        "    {nullptr, nullptr, nullptr, nullptr},\n");
    EXPECT_EQ(natives, (std::set<std::string>{"Waits", "AlsoWaits"}));
}

}  // namespace
