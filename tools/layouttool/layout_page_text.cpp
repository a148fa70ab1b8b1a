/*
 * Turns the text form of a node tree into bytes and back. Compiling goes line by line: Words
 * splits a line, a stack of Open entries tells which section's schema applies, and that schema
 * decides whether the first word closes the section, opens a child or starts a value, whose words
 * Fit converts before they go to the ParsedWriter. Dumping loads bytes through the game's reader
 * and walks the tree with Dump. The page calls borrow their schema from cWidgetFactory, so the
 * factory may be let go just after the schema's last use.
 */
#include "layouttool/layout_page_text.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/parsed_file.h"
#include "core/parsed_file_node.h"
#include "core/parsed_file_schema.h"
#include "parsedwriter/parsed_writer.h"
#include "platform/disc/disc_root.h"
#include "platform/disc/rtfs.h"
#include "ui/top_layout_page.h"
#include "ui/widget_factory.h"

namespace layouttool {
namespace {

using C = ParsedWriterComponent;

// Splits a line into words; "..." is one word (\" and \\ inside). False on
// an unclosed quote.
bool Words(const std::string& line, std::vector<std::string>& words) {
    // A quote has meaning only where a word starts: ab"c stays one word with the quote in it,
    // while "a"b gives the two words a and b. A pair of quotes with nothing between gives an empty
    // word, which still counts as a value.
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i == line.size()) break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // The character after a backslash is taken as it is, so \" does not close the word
                // and \n gives a plain n.
                if (c == '\\' && i < line.size()) c = line[i++];
                word += c;
            }
            if (!closed) return false;
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) word += line[i++];
        }
        words.push_back(word);
    }
    return true;
}

// Takes a whole decimal word within 32 bits: "12x" stops before its end and 2147483648 is over the
// range, so both are refused. errno is cleared first because strtoll sets it on overflow but does
// not reset it on success.
bool ReadInt(const std::string& word, std::int32_t& out) {
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(word.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

// Overflow needs no errno test: "1e999" reads as infinity, which isfinite refuses along with "inf"
// and "nan". Unlike ReadInt, this may write out even when it returns false.
bool ReadFloat(const std::string& word, float& out) {
    if (word.empty()) return false;
    char* end = nullptr;
    out = std::strtof(word.c_str(), &end);
    return *end == '\0' && std::isfinite(out);
}

// The components of the words in the type's kinds, or false.
bool Fit(const cParsedFileType& type, const std::vector<std::string>& words, std::vector<C>& out) {
    // words[0] is the key, so a line of five words can fit only a type of four components.
    if (type.KindCount() != static_cast<int>(words.size()) - 1) return false;
    out.clear();
    for (int k = 0; k < type.KindCount(); ++k) {
        const std::string& w = words[static_cast<std::size_t>(k) + 1];
        switch (type.Kind(k)) {
        case eParsedKindString:
        case eParsedKindIdentifier: out.push_back(C::String(w, type.Kind(k))); break;
        case eParsedKindInteger: {
            std::int32_t v = 0;
            if (!ReadInt(w, v)) return false;
            out.push_back(C::Int(v));
            break;
        }
        case eParsedKindFloat: {
            float v = 0;
            if (!ReadFloat(w, v)) return false;
            out.push_back(C::Float(v));
            break;
        }
        default: return false;
        }
    }
    return true;
}

// Lists the declared forms of a key for the error message, such as "size integer" or "size float"
// for a key declared twice. An empty result also tells CompileText that the section does not
// declare the key.
std::string Forms(const cParsedFileSchema& schema, const std::string& key) {
    static const char* const kKindNames[] = {"?", "string", "identifier", "integer", "float"};
    std::string forms;
    for (int i = 0; i < schema.TypeCount(); ++i) {
        const cParsedFileType& t = *schema.GetType(i);
        if (key != t.GetName()) continue;
        forms += forms.empty() ? "" : " or ";
        forms += "\"" + key;
        for (int k = 0; k < t.KindCount(); ++k) forms += std::string(" ") + kKindNames[t.Kind(k) <= 4 ? t.Kind(k) : 0];
        forms += "\"";
    }
    return forms;
}

// One level of the stack of open sections. The counts are kept here so that the limits apply to
// each section by itself, and line is the opening line, for the message about a section left open.
struct Open {
    const cParsedFileSchema* schema;
    ParsedWriterNode* node;
    int line;
    int children = 0;
    int values = 0;
};

// The reverse of what Words undoes: say "hi" becomes "say \"hi\"" and reads back as one word.
std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Writes values before child sections at every level, four spaces deeper for each one; Words skips
// the indent when the text is compiled again.
void Dump(const cParsedFileNode& node, int depth, std::string& out) {
    const std::string indent(static_cast<std::size_t>(depth) * 4, ' ');
    for (int i = 0; i < node.ValueCount(); ++i) {
        const cParsedFileValue& v = *node.GetValue(i);
        out += indent + v.TypeName();
        for (int c = 0; c < v.ComponentCount(); ++c) {
            const cParsedFileComponent& comp = v.Component(c);
            char number[32];
            switch (comp.Kind()) {
            case eParsedKindInteger: std::snprintf(number, sizeof number, "%d", comp.AsInt()); break;
            // Nine significant digits are enough for any finite float to read back as the same
            // value.
            case eParsedKindFloat: std::snprintf(number, sizeof number, "%.9g", static_cast<double>(comp.AsFloat())); break;
            default: number[0] = '\0'; break;
            }
            out += " ";
            out += comp.Kind() == eParsedKindInteger || comp.Kind() == eParsedKindFloat ? number : Quote(comp.AsString());
        }
        out += "\n";
    }
    for (int i = 0; i < node.ChildCount(); ++i) {
        const cParsedFileNode& child = *node.GetChild(i);
        out += indent + child.GetSchema()->GetName();
        if (child.GetName()) {
            out += ' ';
            out += Quote(child.GetName());
        }
        out += "\n";
        Dump(child, depth + 1, out);
        out += indent + (child.GetSchema()->GetClosingKeyword() ? child.GetSchema()->GetClosingKeyword() : "end") + "\n";
    }
}

// The factory lives while pages do; a tool run alone lets it go again.
void ReleaseUnlessPagesLive() {
    if (cTopLayoutPage::livePages() == 0) cWidgetFactory::release();
}

}  // namespace

bool CompileText(const std::string& text, const cParsedFileSchema& schema, std::vector<std::uint8_t>& out,
                 std::string& error) {
    ParsedWriter writer(schema.GetHash());
    std::vector<Open> open{{&schema, &writer.Root(), 0}};
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> words;
        const std::string where = "line " + std::to_string(number) + ": ";
        if (!Words(line, words)) {
            error = where + "a quoted word has no closing quote";
            return false;
        }
        if (words.empty() || words[0][0] == '#') continue;
        Open& top = open.back();
        const std::string& key = words[0];
        const char* closing = top.schema->GetClosingKeyword();
        // The closing word is tested before child sections and keys, so it wins over a key of the
        // same name. The size test keeps the root from being popped.
        if (open.size() > 1 && closing && key == closing) {
            if (words.size() != 1) {
                error = where + "\"" + key + "\" stands alone on its line";
                return false;
            }
            open.pop_back();
            continue;
        }
        if (key == "end" && open.size() == 1) {
            error = where + "\"end\" without a section to close";
            return false;
        }
        const bool named = words.size() > 1;
        // The open section's schema decides what a word means: "component face" can open a section
        // at page level and be a plain value inside a button. A second word makes it a named
        // section.
        if (const cParsedFileSchema* child = top.schema->FindChild(key.c_str(), named)) {
            if (words.size() > 2) {
                error = where + "a section takes one name";
                return false;
            }
            // Counted before the comparison, so exactly kMaxChildren sections pass and the next
            // one is refused.
            if (++top.children > cParsedFileNode::kMaxChildren) {
                error = where + "a section holds at most " + std::to_string(cParsedFileNode::kMaxChildren) +
                        " sections";
                return false;
            }
            // The stack includes the root, so the root counts as one of the kMaxDepth levels.
            if (open.size() >= static_cast<std::size_t>(cParsedFileNode::kMaxDepth)) {
                error = where + "sections nest too deep";
                return false;
            }
            ParsedWriterNode& node =
                top.node->AddChild(key, named ? std::optional<std::string>(words[1]) : std::nullopt);
            open.push_back(Open{child, &node, number});
            continue;
        }
        // Looked up the other way round just for a clearer message: the section exists, but the
        // line has a name too many or too few.
        if (top.schema->FindChild(key.c_str(), !named)) {
            error = where + "the section \"" + key + "\" " + (named ? "takes no name" : "needs a name");
            return false;
        }
        const std::string forms = Forms(*top.schema, key);
        if (forms.empty()) {
            error = where + "the key \"" + key + "\" is not declared in " +
                    (open.size() > 1 ? std::string("a \"") + top.schema->GetName() + "\" section" : std::string("a page"));
            return false;
        }
        std::vector<C> components;
        const cParsedFileType* match = nullptr;
        // The first declared type that fits wins. A key with an integer form before a float form
        // takes 5 as an integer and 5.5 as a float; a string form placed ahead of both would take
        // either.
        for (int i = 0; i < top.schema->TypeCount() && !match; ++i) {
            const cParsedFileType* t = top.schema->GetType(i);
            if (key == t->GetName() && Fit(*t, words, components)) match = t;
        }
        if (!match) {
            error = where + "\"" + key + "\" is one of " + forms;
            return false;
        }
        if (++top.values > cParsedFileNode::kMaxValues) {
            error = where + "a section holds at most " + std::to_string(cParsedFileNode::kMaxValues) + " values";
            return false;
        }
        top.node->AddValue(*match, std::move(components));
    }
    // Reports the innermost open section, the one whose closing line was expected next.
    if (open.size() > 1) {
        error = "the section opened on line " + std::to_string(open.back().line) + " has no \"end\"";
        return false;
    }
    // Written only here, so out keeps its old contents when the text is refused.
    out = writer.Build();
    return true;
}

bool CompilePageText(const std::string& text, std::vector<std::uint8_t>& out, std::string& error) {
    // The schema belongs to the factory, so the release has to wait until CompileText has
    // returned.
    const bool ok = CompileText(text, cWidgetFactory::get().pageSchema(), out, error);
    ReleaseUnlessPagesLive();
    return ok;
}

std::string DumpText(const cParsedFileNode& root) {
    std::string out;
    Dump(root, 0, out);
    return out;
}

bool DumpPageBytes(const std::vector<std::uint8_t>& bytes, std::string& text, std::string& error) {
    namespace fs = std::filesystem;
    // The file goes through the game's own reader, from a folder of its own.
    std::string pattern = (fs::temp_directory_path() / "layouttool-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so from here on pattern holds the real folder
    // name.
    if (!mkdtemp(pattern.data())) {
        error = "cannot make a temporary folder";
        return false;
    }
    {
        // The inner block closes the file, and so flushes it, before the load opens it.
        std::ofstream file(fs::path(pattern) / "PAGE.LAYOUT", std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Through the disc file system in use, else one of its own for the
    // call; the disc root and the file system are put back afterwards.
    const std::string previousRoot = DiscRoot();
    // There is no return between here and the end, so the old root comes back and the folder is
    // removed whether the load succeeds or not.
    DiscSetRoot(pattern);
    RtFileSystem* own = nullptr;
    if (!RtFSManagerGetDefaultFileSystem()) {
        RtFSManagerOpen(RTFS_MANAGER_DEFAULT_NUM_FS);
        own = RtFSDiscFileSystemCreate(8, nullptr, 0, "dvd:", "dvd");
        RtFSManagerRegister(own);
        RtFSManagerSetDefaultFileSystem(own);
    }
    RtFSManagerFillFileFunctions(RwOsGetFileInterface());
    cParsedFile* file = nullptr;
    cParsedFile::Load("page.layout", cWidgetFactory::get().pageSchema(), file);
    // The tree is printed and deleted before the factory, whose schema it was loaded with, can be
    // released.
    if (file) {
        text = DumpText(*file->GetRoot());
        delete file;
    } else {
        error = "not a page file of this schema (or a malformed one)";
    }
    ReleaseUnlessPagesLive();
    // own is null when a default file system was already there, and that one is left alone.
    // Unregistering comes first so that the manager does not hold a destroyed file system.
    if (own) {
        RtFSManagerUnregister(own);
        RtFSFileSystemDestroy(own);
    }
    DiscSetRoot(previousRoot);
    // With an error code remove_all does not throw, so a folder that cannot be removed does not
    // change the result.
    std::error_code ec;
    fs::remove_all(pattern, ec);
    return file != nullptr;
}

}  // namespace layouttool
