/*
 * Translates a line-based text into the bytes of a script image or of one script blob. Run splits
 * the text into lines, the first line picks the kind, the later lines fill member lists, and
 * FinishImage or FinishBlob lays those out. Blob code is collected as 32-bit words in which
 * references to labels stay open until the whole source is read, so a label may be used before it
 * is defined. A problem in the source is thrown as a Fault with its line number, which Assemble
 * turns into the error text.
 */
#include "scriptasm/script_assembler.h"

#include "god/god_id.h"
#include "script/vm/script_instructions.h"
#include "script/natives/core/script_natives.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <set>
#include <span>
#include <sstream>

namespace scriptasm {

// Overwrites four existing bytes, lowest first on any host. at() throws when the position lies
// past the end, so the caller must have made room before.
void PutU32(std::vector<std::uint8_t>& bytes, std::uint32_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

void PutU16(std::vector<std::uint8_t>& bytes, std::uint32_t at, std::uint16_t value) {
    bytes.at(at) = static_cast<std::uint8_t>(value);
    bytes.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
}

// Reads back what PutU32 writes and throws in the same way past the end.
std::uint32_t GetU32(const std::vector<std::uint8_t>& bytes, std::uint32_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(bytes.at(at + i)) << (8 * i);
    return v;
}

namespace {

// Not derived from std::exception, so Assemble needs a catch of its own for it.
struct Fault {
    int line;
    std::string text;
};

// Being noreturn, it lets functions such as Value end in a Throw without a return statement after
// it.
[[noreturn]] void Throw(int line, const std::string& text) { throw Fault{line, text}; }

// A line's words; "key=value" words are options.
struct Line {
    int number = 0;
    std::vector<std::string> words;
    std::map<std::string, std::string> options;
};

// Accepts the text only if all of it is a number, and leaves out untouched when it fails.
bool ParseInteger(const std::string& text, std::int64_t& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    // Base 0 takes the base from the prefix: 0x10 is 16, 10 is 10, and 010 is octal and gives 8.
    long long v = std::strtoll(text.c_str(), &end, 0);
    if (errno == 0 && *end == '\0') {
        out = v;
        return true;
    }
    // Large hex words such as 0xFFFFFFFF.
    errno = 0;
    // Reached by values above the signed 64-bit range. They keep their bits, so 0xFFFFFFFFFFFFFFFF
    // comes out as -1. strtoull would also accept a minus sign, which the test below refuses.
    unsigned long long u = std::strtoull(text.c_str(), &end, 0);
    if (errno == 0 && *end == '\0' && text[0] != '-') {
        out = static_cast<std::int64_t>(u);
        return true;
    }
    return false;
}

// Decimal or 0x hex digits with an optional sign, as integers are written.
bool LooksInteger(const std::string& text) {
    // Steps over one sign, if there is one.
    std::size_t at = text.empty() || (text[0] != '-' && text[0] != '+') ? 0 : 1;
    // At least one character must follow the 0x; a bare "0x" is read as decimal and fails at the
    // x.
    const bool hex = text.size() > at + 2 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X');
    if (hex) at += 2;
    if (at >= text.size()) return false;
    for (; at < text.size(); ++at)
        if (!(hex ? std::isxdigit(static_cast<unsigned char>(text[at])) : std::isdigit(static_cast<unsigned char>(text[at]))))
            return false;
    return true;
}

// Holds the state of one source. The members are not cleared by Run, so an object serves for a
// single run, as in Assemble.
class Assembler {
public:
    explicit Assembler(Output& out) : m_out(out) {}

    void Run(const std::string& source) {
        std::istringstream in(source);
        std::string text;
        int number = 0;
        std::vector<Line> lines;
        while (std::getline(in, text)) {
            ++number;
            std::size_t hash = text.find('#');
            // A '#' starts a comment wherever it stands, even inside a word.
            if (hash != std::string::npos) text.resize(hash);
            Line line;
            line.number = number;
            std::istringstream words(text);
            std::string word;
            // Splitting at white space also removes the carriage return of a CRLF line end.
            while (words >> word) {
                std::size_t eq = word.find('=');
                // The first '=' divides the word, so a=b=c has the key a and the value b=c. A word
                // that starts with '=' counts as a plain word.
                if (eq != std::string::npos && eq > 0) {
                    // If a key is repeated on a line, the last value wins.
                    line.options[word.substr(0, eq)] = word.substr(eq + 1);
                } else {
                    line.words.push_back(word);
                }
            }
            // Blank lines are dropped but have been counted, so the numbers in messages match the
            // source.
            if (!line.words.empty() || !line.options.empty()) lines.push_back(line);
        }
        // Kept for faults found at the end that belong to no particular line, such as a task
        // without code.
        m_lastLine = number;
        if (lines.empty()) Throw(number, "the source is empty: it must begin with 'image' or 'blob'");
        const Line& first = lines.front();
        if (first.words.empty()) Throw(first.number, "the source must begin with 'image' or 'blob'");
        if (first.words[0] == "image") {
            m_out.image = true;
            // No define has been read yet at this point, so the tag must be a plain number. The
            // same goes for the numeric options of a blob's first line.
            m_tag = static_cast<std::uint32_t>(Number(first, "tag", 0));
            // Lines are handled in source order, so a defined name works only below its define
            // line.
            for (std::size_t i = 1; i < lines.size(); ++i) ImageLine(lines[i]);
            FinishImage();
        } else if (first.words[0] == "blob") {
            BlobHeader(first);
            for (std::size_t i = 1; i < lines.size(); ++i) BlobLine(lines[i]);
            FinishBlob();
        } else {
            Throw(first.number, "the source must begin with 'image' or 'blob', not '" + first.words[0] + "'");
        }
    }

private:
    // ---- values ----
    std::int64_t Value(const Line& line, const std::string& text) const {
        std::int64_t v;
        // A number is tried first; Define refuses names that read as numbers, so the two cannot
        // clash.
        if (ParseInteger(text, v)) return v;
        auto it = m_defines.find(text);
        if (it != m_defines.end()) return it->second;
        Throw(line.number, "'" + text + "' is not a number or a defined name");
    }
    // The fallback is returned as it is; callers wrap the result in Ranged where a limit matters.
    std::int64_t Number(const Line& line, const char* key, std::int64_t fallback) const {
        auto it = line.options.find(key);
        return it == line.options.end() ? fallback : Value(line, it->second);
    }
    std::int64_t Required(const Line& line, const char* key) const {
        auto it = line.options.find(key);
        if (it == line.options.end()) Throw(line.number, std::string("'") + key + "=' is missing");
        return Value(line, it->second);
    }
    // Both bounds are inclusive. The value is returned, so that a check can stand inside an
    // expression, usually just before a narrowing cast.
    static std::int64_t Ranged(const Line& line, std::int64_t v, std::int64_t lo, std::int64_t hi, const char* what) {
        if (v < lo || v > hi) {
            Throw(line.number, std::string(what) + " " + std::to_string(v) + " is outside " + std::to_string(lo) +
                                   ".." + std::to_string(hi));
        }
        return v;
    }
    // A missing option and an empty one both give an empty string; callers that must tell them
    // apart look at line.options.
    std::string Text(const Line& line, const char* key) const {
        auto it = line.options.find(key);
        return it == line.options.end() ? std::string() : it->second;
    }
    // A pair "A,B" of words, or a key through the id hash.
    GodID Id(const Line& line) const {
        // If both forms are given, the key wins and the id is ignored.
        if (line.options.count("key")) return GodNameToId(Text(line, "key").c_str());
        std::string pair = Text(line, "id");
        std::size_t comma = pair.find(',');
        if (comma == std::string::npos) Throw(line.number, "an id is 'id=FIRST,SECOND' or 'key=TEXT'");
        return GodID{static_cast<std::uint32_t>(Value(line, pair.substr(0, comma))),
                     static_cast<std::uint32_t>(Value(line, pair.substr(comma + 1)))};
    }
    // The number includes the keyword itself: Extra(line, 1) allows the keyword and nothing after
    // it.
    static void Extra(const Line& line, std::size_t words) {
        if (line.words.size() > words) Throw(line.number, "'" + line.words[words] + "' is not expected here");
    }
    // Demands exactly this many words, since Extra then refuses a longer line.
    static void Needs(const Line& line, std::size_t words, const char* form) {
        if (line.words.size() < words) Throw(line.number, std::string("expected: ") + form);
        Extra(line, words);
    }

    // ---- image ----
    struct Native {
        int line;
        std::string name;
        std::int32_t index, args, results;
        std::vector<std::int8_t> at;
    };
    struct Function {
        std::string name;
        std::int32_t index, args, hasResult, results;
    };
    struct Message {
        std::string name;
        std::int32_t index;
        GodID id;
        std::int16_t args, deliveryClass;
    };
    struct Named {
        std::string name;
        std::int32_t index;
    };
    struct Type {
        std::uint32_t id;
        std::string name;
    };

    // A dash stands for "no name", which ends up as a name offset of 0.
    static std::string Name(const Line& line) { return line.words[1] == "-" ? std::string() : line.words[1]; }

    void Unique(std::set<std::int32_t>& seen, std::int32_t index, const Line& line, const char* what) {
        // -1 may be shared by many records. The ranges let it through for messages and named
        // records, while natives and functions start at 0.
        if (index == -1) return;
        if (!seen.insert(index).second) Throw(line.number, std::string(what) + " index " + std::to_string(index) + " is used twice");
    }

    // Handles one line below the 'image' line by adding a record to the matching list; positions
    // are not settled until FinishImage.
    void ImageLine(const Line& line) {
        if (line.words.empty()) Throw(line.number, "a line of options only");
        const std::string& what = line.words[0];
        if (what == "native") {
            Needs(line, 2, "native NAME index=N [args=A results=R at=I,J,...]");
            Native n{line.number, line.words[1], 0, 0, 0, {}};
            n.index = static_cast<std::int32_t>(Ranged(line, Required(line, "index"), 0, 32767, "native index"));
            Unique(m_nativeIndices, n.index, line, "native");
            // The cell counts of a native that is found come from its signature. A negative count,
            // which a native not found always has, means the source must give the option itself.
            const ScriptNativeEntry* entry = FindNativeEntry(n.name.c_str());
            int args = entry ? NativeSignatureCells(entry->arguments) : -1;
            int results = entry ? NativeSignatureCells(entry->results) : -1;
            if (!line.options.count("args") && args < 0) Throw(line.number, "'args=' is needed for " + n.name);
            if (!line.options.count("results") && results < 0) Throw(line.number, "'results=' is needed for " + n.name);
            n.args = static_cast<std::int32_t>(Ranged(line, Number(line, "args", args), 0, 255, "argument cells"));
            n.results = static_cast<std::int32_t>(Ranged(line, Number(line, "results", results), 0, 255, "result cells"));
            if (line.options.count("at")) {
                std::string list = Text(line, "at");
                std::istringstream items(list);
                std::string item;
                // An empty 'at=' runs this loop zero times, so the native gets no positions even
                // when its signature would supply them.
                while (std::getline(items, item, ',')) {
                    n.at.push_back(static_cast<std::int8_t>(Ranged(line, Value(line, item), -128, 127, "a cell position")));
                }
            } else if (entry && entry->arguments[0] != '*') {
                // Without 'at=' an argument's position is the sum of the widths before it: widths
                // 1, 3, 1 give positions 0, 1 and 4.
                int cell = 0;
                for (int k = 0; entry->arguments[k]; ++k) {
                    n.at.push_back(static_cast<std::int8_t>(cell));
                    cell += NativeSignatureWidth(entry->arguments, k);
                }
            }
            m_natives.push_back(n);
        } else if (what == "function") {
            Needs(line, 2, "function NAME index=N args=A [results=R] [hasresult=0|1]");
            Function f{Name(line), 0, 0, 0, 0};
            f.index = static_cast<std::int32_t>(Ranged(line, Required(line, "index"), 0, 32767, "function index"));
            Unique(m_functionIndices, f.index, line, "function");
            f.args = static_cast<std::int32_t>(Ranged(line, Number(line, "args", 0), 0, 255, "argument cells"));
            f.results = static_cast<std::int32_t>(Ranged(line, Number(line, "results", 0), 0, 4, "result cells"));
            // Defaults to 1 exactly when there are result cells, but the source may set it apart
            // from their number.
            f.hasResult = static_cast<std::int32_t>(Number(line, "hasresult", f.results > 0 ? 1 : 0));
            m_functions.push_back(f);
        } else if (what == "message") {
            Needs(line, 2, "message NAME|- index=N [id=A,B | key=TEXT] [args=C] [class=D]");
            Message m{Name(line), 0, GodID{0, 0}, 0, 0};
            m.index = static_cast<std::int32_t>(Ranged(line, Required(line, "index"), -1, 1349, "message index"));
            Unique(m_messageIndices, m.index, line, "message");
            // Without either option the message keeps the id 0,0.
            if (line.options.count("id") || line.options.count("key")) m.id = Id(line);
            m.args = static_cast<std::int16_t>(Ranged(line, Number(line, "args", 0), 0, 10, "message cells"));
            m.deliveryClass = static_cast<std::int16_t>(Ranged(line, Number(line, "class", 0), -32768, 32767, "class"));
            m_messages.push_back(m);
        } else if (what == "named") {
            Needs(line, 2, "named NAME|- index=N");
            Named r{Name(line), static_cast<std::int32_t>(Ranged(line, Required(line, "index"), -1, 32767, "index"))};
            Unique(m_namedIndices, r.index, line, "named record");
            m_named.push_back(r);
        } else if (what == "type") {
            Needs(line, 3, "type ID NAME");
            Type t{static_cast<std::uint32_t>(Ranged(line, Value(line, line.words[1]), 0, 0x0FFFFFFF, "type id")),
                   line.words[2]};
            // The name sits in the type record itself: 68 bytes less the 4 of the id leave 64, and
            // one of them is needed for the closing zero.
            if (t.name.size() > 63) Throw(line.number, "a type name has at most 63 characters");
            m_types.push_back(t);
        } else if (what == "define") {
            Define(line);
        } else {
            Throw(line.number, "'" + what + "' is not an image line (native, function, message, named, type, define)");
        }
    }

    void CheckNativeIndices() {
        // The table must be a permutation of 0 .. count-1, as the loader wants.
        for (const Native& n : m_natives) {
            // Indices are already known to be distinct and not negative, so this last test makes
            // them a permutation. Natives 0, 1 and 3 fail, because 3 is not below the count of 3.
            // It has to wait for the end, when the count is final.
            if (n.index >= static_cast<std::int32_t>(m_natives.size())) {
                Throw(n.line, "native index " + std::to_string(n.index) + " is not below the native count " +
                                  std::to_string(m_natives.size()));
            }
        }
    }

    // Lays the image out as header, five record tables and then the loose text. The tables are
    // sized before any record is filled, so that text can be appended without moving them.
    void FinishImage() {
        CheckNativeIndices();
        auto& b = m_out.bytes;
        b.assign(kHeader, 0);
        auto table = [&](std::size_t count, std::size_t size) -> std::uint32_t {
            // An empty table takes no space and is marked by 0, which cannot be a real position
            // because the header lies there.
            if (count == 0) return 0;
            std::uint32_t at = static_cast<std::uint32_t>(b.size());
            b.resize(b.size() + count * size, 0);
            return at;
        };
        ImageLayout& l = m_out.imageLayout;
        // The record sizes given here must agree with the strides used to fill the tables further
        // down.
        l.nativeTable = table(m_natives.size(), 32);
        l.functionTable = table(m_functions.size(), 20);
        l.messageTable = table(m_messages.size(), 20);
        l.namedTable = table(m_named.size(), 16);
        l.typeTable = table(m_types.size(), 68);
        PutU32(b, 0, m_tag);
        std::uint32_t counts[5] = {static_cast<std::uint32_t>(m_natives.size()),
                                   static_cast<std::uint32_t>(m_functions.size()),
                                   static_cast<std::uint32_t>(m_messages.size()),
                                   static_cast<std::uint32_t>(m_named.size()),
                                   static_cast<std::uint32_t>(m_types.size())};
        std::uint32_t starts[5] = {l.nativeTable, l.functionTable, l.messageTable, l.namedTable, l.typeTable};
        for (int t = 0; t < 5; ++t) {
            PutU32(b, 4 + 4 * t, counts[t]);
            // A table's start is stored 4 less than its position in the file, thus counted from
            // behind the tag word. The first table after the header, at 44, is stored as 40; an
            // empty one stays 0 and must not become -4.
            PutU32(b, 24 + 4 * t, starts[t] ? starts[t] - 4 : 0);
        }
        // Names and argument positions follow the tables, counted from their table's start.
        auto text = [&](std::uint32_t tableStart, const std::string& s) -> std::uint32_t {
            // 0 cannot be the offset of a real text, since texts lie behind all the tables and so
            // after their own table's start.
            if (s.empty()) return 0;
            std::uint32_t at = static_cast<std::uint32_t>(b.size());
            b.insert(b.end(), s.begin(), s.end());
            b.push_back(0);
            return at - tableStart;
        };
        for (std::size_t i = 0; i < m_natives.size(); ++i) {
            const Native& n = m_natives[i];
            // Records are addressed by offset and not by pointer, because text() appends to b
            // while the record is being filled and may move its memory.
            std::uint32_t r = l.nativeTable + static_cast<std::uint32_t>(i) * 32;
            PutU32(b, r + 0, text(l.nativeTable, n.name));
            PutU32(b, r + 4, static_cast<std::uint32_t>(n.index));
            PutU32(b, r + 12, static_cast<std::uint32_t>(n.args));
            PutU32(b, r + 20, static_cast<std::uint32_t>(n.results));
            // A native without positions keeps 0 in its last word. The words at 8, 16 and 24 are
            // not written and stay 0 as well.
            if (!n.at.empty()) {
                std::uint32_t at = static_cast<std::uint32_t>(b.size());
                for (std::int8_t cell : n.at) b.push_back(static_cast<std::uint8_t>(cell));
                PutU32(b, r + 28, at - l.nativeTable);
            }
        }
        for (std::size_t i = 0; i < m_functions.size(); ++i) {
            const Function& f = m_functions[i];
            std::uint32_t r = l.functionTable + static_cast<std::uint32_t>(i) * 20;
            PutU32(b, r + 0, text(l.functionTable, f.name));
            PutU32(b, r + 4, static_cast<std::uint32_t>(f.index));
            PutU32(b, r + 8, static_cast<std::uint32_t>(f.args));
            PutU32(b, r + 12, static_cast<std::uint32_t>(f.hasResult));
            PutU32(b, r + 16, static_cast<std::uint32_t>(f.results));
        }
        for (std::size_t i = 0; i < m_messages.size(); ++i) {
            const Message& m = m_messages[i];
            std::uint32_t r = l.messageTable + static_cast<std::uint32_t>(i) * 20;
            PutU32(b, r + 0, text(l.messageTable, m.name));
            PutU32(b, r + 4, static_cast<std::uint32_t>(m.index));
            PutU32(b, r + 8, m.id.first);
            PutU32(b, r + 12, m.id.second);
            // The two 16-bit fields share the record's last word.
            PutU16(b, r + 16, static_cast<std::uint16_t>(m.args));
            PutU16(b, r + 18, static_cast<std::uint16_t>(m.deliveryClass));
        }
        for (std::size_t i = 0; i < m_named.size(); ++i) {
            std::uint32_t r = l.namedTable + static_cast<std::uint32_t>(i) * 16;
            PutU32(b, r + 0, text(l.namedTable, m_named[i].name));
            PutU32(b, r + 4, static_cast<std::uint32_t>(m_named[i].index));
        }
        for (std::size_t i = 0; i < m_types.size(); ++i) {
            std::uint32_t r = l.typeTable + static_cast<std::uint32_t>(i) * 68;
            PutU32(b, r, m_types[i].id);
            // Copied without a closing zero: the table was zero-filled and a name has at most 63
            // characters, so a zero always follows it.
            std::memcpy(&b[r + 4], m_types[i].name.data(), m_types[i].name.size());
        }
        while (b.size() % 4) b.push_back(0);
    }

    // ---- blobs ----
    struct Ref {
        int line;
        std::string label;
    };
    // A state as written in the source. An empty entry or exit label means there is none, and with
    // an empty codeLabel the state's offsets count from the first code word.
    struct StateDef {
        int line;
        std::int16_t id;
        std::int32_t parent;
        std::uint8_t args;
        std::int16_t argLocal;
        std::string codeLabel;
        std::string entry, exit;
        std::vector<std::pair<std::uint16_t, Ref>> functions;
        struct Handler {
            std::uint16_t message;
            Ref code;  // empty label: handled without code
            std::uint8_t match, filter, purge;
        };
        std::vector<Handler> handlers;
    };
    struct Branch {
        std::int16_t low, high;
        Ref code;
        std::uint8_t uses, noRepeat;
    };
    // tagAndId carries the tag in its top four bits and the type id in the low 28.
    struct Dependency {
        GodID id;
        std::uint32_t tagAndId;
    };
    // One instruction: its words, and label references to fill in.
    struct Fixup {
        int line;
        std::size_t word;  // index in the code
        std::string label;
        bool operand;  // the 16-bit operand of the word, else the whole word
        std::size_t from;  // the instruction's first word
    };

    void Define(const Line& line) {
        Needs(line, 3, "define NAME VALUE");
        std::int64_t v;
        if (ParseInteger(line.words[1], v)) Throw(line.number, "a defined name cannot be a number");
        // The value may itself be a name defined earlier, and defining a name again replaces its
        // value for the lines below.
        m_defines[line.words[1]] = Value(line, line.words[2]);
    }

    // Reads the blob's kind and the options that belong to that kind. The number in m_type becomes
    // the fourth byte of the output.
    void BlobHeader(const Line& line) {
        if (line.words.size() < 2) Throw(line.number, "expected: blob performance|class|datafile|task|raw ...");
        Extra(line, 2);
        const std::string& kind = line.words[1];
        if (kind == "raw") m_type = 0;
        else if (kind == "performance") m_type = 1;
        else if (kind == "class") m_type = 2;
        else if (kind == "datafile") m_type = 3;
        else if (kind == "task") m_type = 4;
        else Throw(line.number, "'" + kind + "' is not a blob type (performance, class, datafile, task, raw)");
        if (m_type == 0) return;
        m_id = static_cast<std::uint32_t>(Required(line, "id"));
        // FinishPerformance stores this id in 16 bits, so a larger one is refused here instead of
        // being cut.
        if (m_type == 1) Ranged(line, m_id, 0, 0xFFFF, "a performance id");
        m_name = Text(line, "name");
        if (m_type == 2) m_variables = static_cast<std::uint16_t>(Ranged(line, Number(line, "variables", 0), 0, 0xFFFF, "variables"));
        if (m_type == 2 || m_type == 3) m_locals = static_cast<std::uint16_t>(Ranged(line, Number(line, "locals", 0), 0, 0xFFFF, "locals"));
    }

    // Classes and data files share the state layout and differ in a few header fields.
    bool StateMachine() const { return m_type == 2 || m_type == 3; }
    // Entry, exit, function and handler lines belong to the latest state line. The reference is
    // good until the next state is added, which may move the vector.
    StateDef& CurrentState(const Line& line) {
        if (m_states.empty()) Throw(line.number, "'" + line.words[0] + "' belongs to a state: put a 'state' line first");
        return m_states.back();
    }

    // Handles one line below the 'blob' line: a label, a define, a part of the definition, or else
    // an instruction.
    void BlobLine(const Line& line) {
        if (line.words.empty()) Throw(line.number, "a line of options only");
        std::string what = line.words[0];
        // Labels: "name:" alone or before an instruction.
        if (what.size() > 1 && what.back() == ':') {
            std::string label = what.substr(0, what.size() - 1);
            // A label stands for the index of the next word to be emitted. At the very end of the
            // source that is the code's size, one past the last word.
            if (!m_labels.emplace(label, m_code.size()).second) Throw(line.number, "label '" + label + "' is defined twice");
            Line rest = line;
            rest.words.erase(rest.words.begin());
            // The rest of the line is handled as a line of its own, so "a: b: stop" gives two
            // labels for one instruction.
            if (!rest.words.empty()) BlobLine(rest);
            return;
        }
        if (what == "define") return Define(line);
        if (m_type == 0) return Instruction(line);  // a raw blob is code and words only
        if (what == "depend") {
            Extra(line, 1);
            std::uint32_t tag = static_cast<std::uint32_t>(Ranged(line, Number(line, "tag", 0), 0, 15, "a tag"));
            std::uint32_t type = static_cast<std::uint32_t>(Ranged(line, Number(line, "type", 0), 0, 0x0FFFFFFF, "a type id"));
            if (m_type == 1) Throw(line.number, "a performance definition has no dependencies");
            // The tag fills the top four bits: tag 2 with type 0x15 gives 0x20000015. The ranges
            // above keep the two parts from overlapping.
            m_deps.push_back(Dependency{Id(line), tag << 28 | type});
            return;
        }
        if (what == "data") {
            if (m_type != 4) Throw(line.number, "only a task has a data record");
            // Several data lines add up to one record.
            for (std::size_t i = 1; i < line.words.size(); ++i) m_data.push_back(Cell(line, line.words[i]));
            return;
        }
        if (what == "state") {
            if (!StateMachine()) Throw(line.number, "only a class or a data file has states");
            Needs(line, 2, "state ID [parent=P] [args=N] [arglocal=K] [code=LABEL]");
            StateDef s{};
            s.line = line.number;
            s.id = static_cast<std::int16_t>(Ranged(line, Value(line, line.words[1]), -32768, 32767, "a state id"));
            // -1 is written when the source names no parent.
            s.parent = static_cast<std::int32_t>(Number(line, "parent", -1));
            s.args = static_cast<std::uint8_t>(Ranged(line, Number(line, "args", 0), 0, 255, "state arguments"));
            s.argLocal = static_cast<std::int16_t>(Ranged(line, Number(line, "arglocal", 0), -32768, 32767, "arglocal"));
            s.codeLabel = Text(line, "code");
            m_states.push_back(s);
            return;
        }
        if (what == "entry" || what == "exit") {
            Needs(line, 2, "entry|exit LABEL");
            StateDef& s = CurrentState(line);
            (what == "entry" ? s.entry : s.exit) = line.words[1];
            return;
        }
        if (what == "function") {
            Needs(line, 3, "function INDEX LABEL");
            StateDef& s = CurrentState(line);
            auto index = static_cast<std::uint16_t>(Ranged(line, Value(line, line.words[1]), 0, 0xFFFF, "a function index"));
            // The number of entries is stored in one byte; the same holds for handlers below.
            if (s.functions.size() == 255) Throw(line.number, "a state has at most 255 function entries");
            s.functions.push_back({index, Ref{line.number, line.words[2]}});
            return;
        }
        if (what == "handler") {
            Needs(line, 3, "handler MESSAGE LABEL|none [match=M] [filter=F] [purge=0|1]");
            StateDef& s = CurrentState(line);
            StateDef::Handler h{};
            h.message = static_cast<std::uint16_t>(Ranged(line, Value(line, line.words[1]), 0, 0xFFFF, "a message index"));
            // 'none' becomes an empty label, which FinishStates writes as the offset 0xFFFF.
            h.code = Ref{line.number, line.words[2] == "none" ? std::string() : line.words[2]};
            h.match = static_cast<std::uint8_t>(Ranged(line, Number(line, "match", 0), 0, 255, "match"));
            h.filter = static_cast<std::uint8_t>(Ranged(line, Number(line, "filter", 0), 0, 255, "filter"));
            h.purge = static_cast<std::uint8_t>(Ranged(line, Number(line, "purge", 0), 0, 255, "purge"));
            if (s.handlers.size() == 255) Throw(line.number, "a state has at most 255 handlers");
            s.handlers.push_back(h);
            return;
        }
        if (what == "row") {
            if (m_type != 1) Throw(line.number, "only a performance definition has choice rows");
            Extra(line, 1);
            if (m_rows.size() == 8) Throw(line.number, "a performance definition has at most 8 choice rows");
            // Starts an empty row. The branch lines that follow fill it, and a row without
            // branches is allowed.
            m_rows.emplace_back();
            return;
        }
        if (what == "branch") {
            // Rows can be added only to a performance definition, so a row being present also
            // settles the blob's type here.
            if (m_rows.empty()) Throw(line.number, "'branch' belongs to a row: put a 'row' line first");
            Needs(line, 2, "branch LABEL [low=L] [high=H] [uses=U] [norepeat=1]");
            if (m_rows.back().size() == 11) Throw(line.number, "a choice row has at most 11 branches");
            Branch br{};
            br.low = static_cast<std::int16_t>(Ranged(line, Number(line, "low", 0), -32768, 32767, "low"));
            br.high = static_cast<std::int16_t>(Ranged(line, Number(line, "high", 0), -32768, 32767, "high"));
            br.code = Ref{line.number, line.words[1]};
            br.uses = static_cast<std::uint8_t>(Ranged(line, Number(line, "uses", 0), 0, 255, "uses"));
            br.noRepeat = static_cast<std::uint8_t>(Ranged(line, Number(line, "norepeat", 0), 0, 1, "norepeat"));
            m_rows.back().push_back(br);
            return;
        }
        Instruction(line);
    }

    // A cell: an integer, a float (with a point, an exponent or an 'f'), or a defined name.
    std::uint32_t Cell(const Line& line, const std::string& text) const {
        std::int64_t v;
        if (ParseInteger(text, v)) {
            // Both ways of writing a 32-bit word are allowed: -1 and 0xFFFFFFFF give the same
            // cell.
            if (v < INT32_MIN || v > 0xFFFFFFFFll) Throw(line.number, "'" + text + "' does not fit a cell");
            return static_cast<std::uint32_t>(v);
        }
        auto it = m_defines.find(text);
        if (it != m_defines.end()) return static_cast<std::uint32_t>(it->second);
        // Written as an integer but none that a word holds: never read as a float.
        if (LooksInteger(text)) Throw(line.number, "'" + text + "' does not fit a cell");
        std::string f = text;
        // strtof stops at a trailing 'f', so it is taken off first; a lone "f" leaves nothing and
        // is refused below.
        if (!f.empty() && (f.back() == 'f' || f.back() == 'F')) f.pop_back();
        char* end = nullptr;
        float value = std::strtof(f.c_str(), &end);
        if (f.empty() || *end != '\0') Throw(line.number, "'" + text + "' is not a number or a defined name");
        std::uint32_t cell;
        // The cell holds the float's bits, so 1.0 becomes 0x3F800000.
        std::memcpy(&cell, &value, sizeof cell);
        return cell;
    }

    // Packs an instruction word: opcode in bits 0 to 7, type in 8 to 15, operand in 16 to 31. The
    // masks let negative values through as two's complement, so opcode 5, type 2 and operand -1
    // give 0xFFFF0205.
    static std::uint32_t Encode(int opcode, int type, int operand) {
        return static_cast<std::uint32_t>(opcode & 0xFF) | static_cast<std::uint32_t>(type & 0xFF) << 8 |
               static_cast<std::uint32_t>(operand & 0xFFFF) << 16;
    }

    // The four letter pairs work for all typed instructions. A number is taken too, from 0 to 255
    // for the logical group and from -128 to 127 for arithmetic.
    int TypeCode(const Line& line, const std::string& text, bool logical) const {
        if (text == "ii") return 0;
        if (text == "if") return 1;
        if (text == "fi") return 2;
        if (text == "ff") return 3;
        return static_cast<int>(Ranged(line, Value(line, text), logical ? 0 : -128, logical ? 255 : 127, "a type code"));
    }

    void Emit(std::uint32_t word) { m_code.push_back(word); }
    // A number is used directly as the distance. A label leaves the operand 0 and records a fixup,
    // counted in words from the jump itself, so a jump to the very next word has the distance 1.
    void EmitJump(const Line& line, int opcode, int type, const std::string& target) {
        std::int64_t v;
        if (ParseInteger(target, v)) {
            Emit(Encode(opcode, type, static_cast<int>(Ranged(line, v, -32768, 32767, "a distance"))));
            return;
        }
        m_fixups.push_back(Fixup{line.number, m_code.size(), target, true, m_code.size()});
        Emit(Encode(opcode, type, 0));
    }

    // Words of a line from position i on that are one of the flags; each
    // at most once, in any order.
    static int Flags(const Line& line, std::size_t from, std::initializer_list<const char*> names, int* last = nullptr) {
        int bits = 0;
        std::size_t i = from;
        for (; i < line.words.size(); ++i) {
            int bit = 0, k = 0;
            for (const char* n : names) {
                // The bit follows from the name's place in the list: with {"object", "child",
                // "first"}, "child" is bit 1 and has the value 2.
                if (line.words[i] == n) bit = 1 << k;
                ++k;
            }
            if (!bit) break;
            if (bits & bit) Throw(line.number, "'" + line.words[i] + "' is given twice");
            bits |= bit;
        }
        // A caller that passes last gets the index of the first word that is no flag and must
        // check the rest itself. Without it, leftover words are an error.
        if (last) *last = static_cast<int>(i);
        else Extra(line, i);
        return bits;
    }

    // The operand words of an instruction line, read and range-checked.
    class Operands {
    public:
        // Keeps references to the assembler and the line, so it must not outlive the line being
        // handled.
        Operands(const Assembler& assembler, const Line& line) : m_assembler(assembler), m_line(line) {}
        // Word 0 is the mnemonic, so operands count from 1.
        const std::string& Arg(std::size_t i) const {
            if (i >= m_line.words.size()) Throw(m_line.number, "'" + m_line.words[0] + "' needs more operands");
            return m_line.words[i];
        }
        int S16(std::size_t i) const { return Read(i, -32768, 32767, "an operand"); }
        int U16(std::size_t i) const { return Read(i, 0, 65535, "an operand"); }
        int S8(std::size_t i) const { return Read(i, -128, 127, "a byte operand"); }
        int U8(std::size_t i) const { return Read(i, 0, 255, "a byte operand"); }

    private:
        int Read(std::size_t i, std::int64_t lo, std::int64_t hi, const char* what) const {
            return static_cast<int>(Ranged(m_line, m_assembler.Value(m_line, Arg(i)), lo, hi, what));
        }
        const Assembler& m_assembler;
        const Line& m_line;
    };

    // Two signed bytes as one operand.
    static int Bytes(int b2, int b3) { return (b2 & 0xFF) | (b3 & 0xFF) << 8; }

    // A word that a number or a label gives, a label counted from the word at 'from'.
    void EmitDistanceWord(const Line& line, const std::string& target, std::size_t from) {
        // A number is emitted unchanged as the whole word. For a label the distance counts from
        // the instruction's first word, which the caller passes, and not from the word written
        // here.
        std::int64_t v;
        if (ParseInteger(target, v)) {
            Emit(static_cast<std::uint32_t>(v));
            return;
        }
        m_fixups.push_back(Fixup{line.number, m_code.size(), target, false, from});
        Emit(0);
    }

    // The instructions of performance players, state machines and tasks.
    bool ObjectInstruction(const Line& line, const Operands& ops) {
        // An unknown mnemonic returns false before anything is emitted, so the caller can go on to
        // the next group.
        const std::string& m = line.words[0];
        if (m == "gotostate") {
            Extra(line, 2);
            Emit(Encode(eOpGotoState, 0, ops.S16(1)));
        } else if (m == "sendto") {
            // sendto FUNCTION [machine]: the handle below the arguments names
            // an AI object, or with machine the state machine itself.
            int flags = Flags(line, 2, {"machine"});
            Emit(Encode(eOpSendToObject, flags, ops.S16(1)));
        } else if (m == "storeobjvar" || m == "loadobjvar") {
            Extra(line, 2);
            Emit(Encode(m == "storeobjvar" ? eOpStoreObjectVar : eOpLoadObjectVar, 0, ops.S16(1)));
        } else if (m == "taskreturn") {
            Extra(line, 1);
            // Shares its opcode with 'return', which uses the types 0 and 1.
            Emit(Encode(eOpReturn, 2, 0));
        } else if (m == "wait") {
            // wait message|interrupt|suspend [new] [MATCH [FILTER]]: the
            // message index from the stack top (not for suspend).
            const std::string& how = ops.Arg(1);
            // The type holds 1 for message, 2 for interrupt and 0 for suspend, and 'new' adds 4.
            // "wait message new 3" gives type 5 with match 3 and filter 0.
            int flags = how == "message" ? 1 : how == "interrupt" ? 2 : how == "suspend" ? 0 : -1;
            if (flags < 0) Throw(line.number, "wait message|interrupt|suspend [new] [MATCH [FILTER]]");
            int next;
            if (Flags(line, 2, {"new"}, &next)) flags |= 4;
            // Flags has left next at the first word after the flags, so MATCH and FILTER are found
            // there and default to 0.
            int match = static_cast<std::size_t>(next) < line.words.size() ? ops.U8(next) : 0;
            int filter = static_cast<std::size_t>(next) + 1 < line.words.size() ? ops.U8(next + 1) : 0;
            Extra(line, next + 2);
            Emit(Encode(eOpTaskWait, flags, Bytes(match, filter)));
        } else if (m == "yield") {
            int any = Flags(line, 1, {"any"});
            Emit(Encode(eOpTaskYield, 0, Bytes(any, 0)));
        } else if (m == "resumetask") {
            Extra(line, 1);
            Emit(Encode(eOpResumeTask, 0, 0));
        } else if (m == "starttask") {
            // starttask ID|stack [object] [child] [first]: the id in the second
            // word or from the stack top; with object an AI object's handle
            // below it names whose tree.
            bool fromStack = ops.Arg(1) == "stack";
            int bits = Flags(line, 2, {"object", "child", "first"});
            int flags = (bits & 1 ? 1 : 0) | (bits & 2 ? 2 : 0) | (bits & 4 ? 4 : 0) | (fromStack ? 8 : 0);
            Emit(Encode(eOpStartTask, flags, 0));
            // The second word is emitted in either form, so the instruction has the same length
            // with 'stack' as with an id.
            Emit(fromStack ? 0 : Cell(line, ops.Arg(1)));
        } else if (m == "stoptask") {
            Emit(Encode(eOpStopTask, Flags(line, 1, {"object"}), 0));
        } else if (m == "replacetask") {
            int object = Flags(line, 2, {"object"});
            Emit(Encode(eOpReplaceTask, object, ops.U16(1)));
        } else if (m == "interrupt") {
            // interrupt [any] [COUNT]: the interrupt's code follows the jump
            // after it.
            int next;
            int any = Flags(line, 1, {"any"}, &next);
            // COUNT comes after the optional 'any' and goes into the operand's upper byte.
            int count = static_cast<std::size_t>(next) < line.words.size() ? ops.U8(next) : 0;
            Extra(line, next + 1);
            Emit(Encode(eOpTaskInterrupt, 0, Bytes(any, count)));
        } else if (m == "playloop" || m == "playlist") {
            // playloop|playlist FLAGS ID...: the animation ids follow.
            int flags = ops.U16(1);
            std::vector<std::uint32_t> ids;
            // The ids are read before the instruction word is emitted, because that word holds
            // their number.
            for (std::size_t i = 2; i < line.words.size(); ++i) ids.push_back(Cell(line, line.words[i]));
            bool loop = m == "playloop";
            if (ids.empty() && loop) Throw(line.number, "a loop plays at least one animation");
            if (ids.size() > 127) Throw(line.number, "at most 127 animations");
            // A loop stores one less than the number of animations, a list the number itself:
            // three ids give 2 or 3. All the ids are emitted in both cases.
            int count = static_cast<int>(ids.size()) - (loop ? 1 : 0);
            Emit(Encode(loop ? eOpPlayPerformanceLoop : eOpPlayPerformanceList, count, flags));
            for (std::uint32_t id : ids) Emit(id);
        } else if (m == "play") {
            Extra(line, 2);
            Emit(Encode(eOpPlayPerformance, 0, ops.S16(1)));
        } else if (m == "endperf") {
            Extra(line, 2);
            const std::string& how = ops.Arg(1);
            // The two names stand for types 1 and 2, and any other signed byte may be given as a
            // number.
            int type = how == "finish" ? 1 : how == "reset" ? 2 : ops.S8(1);
            Emit(Encode(eOpEndPerformance, type, 0));
        } else if (m == "choose") {
            Extra(line, 3);
            Emit(Encode(eOpChoose, ops.S8(1), Bytes(ops.S8(2), 0)));
        } else if (m == "repeat") {
            // repeat COUNTER LO HI LABEL: jumps to the label while the
            // counter, drawn from LO..HI, lasts.
            Extra(line, 5);
            // Remembered before the first word goes out, since the distance counts from there. A
            // repeat at word 10 with its label at word 4 stores -6.
            std::size_t from = m_code.size();
            Emit(Encode(eOpRepeatRandom, ops.S8(1), Bytes(ops.S8(2), ops.S8(3))));
            EmitDistanceWord(line, ops.Arg(4), from);
        } else if (m == "playsound") {
            // playsound self|player FIRST SECOND: a sound alias by its id.
            Extra(line, 4);
            const std::string& who = ops.Arg(1);
            if (who != "self" && who != "player") Throw(line.number, "playsound self|player FIRST SECOND");
            Emit(Encode(eOpPlaySound, who == "self" ? 2 : 0, 0));
            Emit(Cell(line, ops.Arg(2)));
            Emit(Cell(line, ops.Arg(3)));
        } else {
            return false;
        }
        return true;
    }

    // One instruction line: the code words it stands for.
    void Instruction(const Line& line) {
        // Splitting the line moved words with '=' out of the operands, so they would otherwise be
        // lost without a message.
        if (!line.options.empty()) Throw(line.number, "an instruction takes no 'key=value' options (" + line.options.begin()->first + ")");
        const Operands ops(*this, line);
        // The groups are tried in turn and the first to know the mnemonic emits its words; the
        // rest are then not called.
        if (TableInstruction(line, ops) || ValueInstruction(line, ops) || FlowInstruction(line, ops) ||
            ObjectInstruction(line, ops) || RawInstruction(line, ops)) {
            return;
        }
        Throw(line.number, "'" + line.words[0] + "' is not an instruction or a blob line");
    }

    // The instructions whose form a table gives: no operand, a type code,
    // or a count and an offset.
    bool TableInstruction(const Line& line, const Operands& ops) {
        const std::string& m = line.words[0];
        struct Simple {
            const char* name;
            int opcode;
        };
        static const Simple kPlain[] = {{"nop", eOpNop}, {"equal", eOpEqual}, {"notequal", eOpNotEqual}, {"stop", eOpStop},
                                        {"findclass", eOpFindClass}};
        for (const Simple& s : kPlain) {
            if (m == s.name) {
                Extra(line, 1);
                Emit(Encode(s.opcode, 0, 0));
                return true;
            }
        }
        static const Simple kTyped[] = {{"add", eOpAdd}, {"sub", eOpSub}, {"mul", eOpMul}, {"div", eOpDiv}};
        static const Simple kLogical[] = {{"and", eOpAnd}, {"or", eOpOr}, {"less", eOpLess}, {"greater", eOpGreater},
                                          {"lessequal", eOpLessEqual}, {"greaterequal", eOpGreaterEqual}};
        // The arithmetic table is searched first, then the logical one; the flag also selects the
        // range of numeric type codes in TypeCode.
        for (bool logical : {false, true}) {
            for (const Simple& s : logical ? std::span<const Simple>(kLogical) : std::span<const Simple>(kTyped)) {
                if (m == s.name) {
                    Extra(line, 2);
                    // Without a type operand the code is 0, the same as "ii".
                    Emit(Encode(s.opcode, line.words.size() > 1 ? TypeCode(line, ops.Arg(1), logical) : 0, 0));
                    return true;
                }
            }
        }
        static const Simple kCounted[] = {{"loadframe", eOpLoadFrame}, {"storeframe", eOpStoreFrame},
                                          {"loadstatic", eOpLoadStatic}, {"storestatic", eOpStoreStatic}};
        for (const Simple& s : kCounted) {
            if (m == s.name) {
                // COUNT OFFSET, or OFFSET alone for one cell.
                Extra(line, 3);
                // "loadframe 3" means one cell at offset 3, and "loadframe 2 3" two cells at
                // offset 3. The count goes into the type byte.
                if (line.words.size() == 2) Emit(Encode(s.opcode, 1, ops.S16(1)));
                else Emit(Encode(s.opcode, ops.S8(1), ops.S16(2)));
                return true;
            }
        }
        return false;
    }

    // The instructions that put values on the stack, take them off or
    // convert them.
    bool ValueInstruction(const Line& line, const Operands& ops) {
        const std::string& m = line.words[0];
        if (m == "push") {
            Push(line, ops);
        } else if (m == "convert") {
            Extra(line, 2);
            const std::string& how = ops.Arg(1);
            int type = how == "itof" ? 1 : how == "ftoi" ? 2 : ops.S8(1);
            Emit(Encode(eOpConvert, type, 0));
        } else if (m == "pushrandom") {
            Extra(line, 3);
            int lo = ops.S8(1), hi = ops.S8(2);
            Emit(Encode(eOpPushRandom, 0, Bytes(lo, hi)));
        } else if (m == "pop") {
            Extra(line, 2);
            // Without an operand one cell is popped.
            Emit(Encode(eOpPop, 0, line.words.size() > 1 ? ops.S16(1) : 1));
        } else {
            return false;
        }
        return true;
    }

    // push VALUE... [reserve N]: the values, and N cells in all.
    void Push(const Line& line, const Operands& ops) {
        std::vector<std::uint32_t> cells;
        // A negative value stands for "not given", in which case the operand is the number of
        // values.
        int reserve = -1;
        for (std::size_t i = 1; i < line.words.size(); ++i) {
            if (line.words[i] == "reserve") {
                // 'reserve' and its number must end the line; anything behind them is refused.
                reserve = ops.S16(i + 1);
                Extra(line, i + 2);
                break;
            }
            cells.push_back(Cell(line, line.words[i]));
        }
        if (cells.size() > 127) Throw(line.number, "a push has at most 127 values");
        int count = static_cast<int>(cells.size());
        // "push 1 2 reserve 5" gives type 2 and operand 5, followed by the two values. The limit
        // of 127 above keeps the count within a signed byte.
        Emit(Encode(eOpPush, count, reserve < 0 ? count : reserve));
        for (std::uint32_t c : cells) Emit(c);
    }

    // The instructions that go elsewhere: jumps, switches, calls, returns,
    // messages and skips.
    bool FlowInstruction(const Line& line, const Operands& ops) {
        const std::string& m = line.words[0];
        if (m == "jump" || m == "jumpiffalse") {
            Extra(line, 2);
            // A number or a label is accepted as the target; see EmitJump.
            EmitJump(line, m == "jump" ? eOpJump : eOpJumpIfFalse, 0, ops.Arg(1));
        } else if (m == "switch") {
            Switch(line);
        } else if (m == "call") {
            Extra(line, 2);
            Emit(Encode(eOpCallNative, 0, ops.S16(1)));
        } else if (m == "return") {
            // return: end a function without results; return FUNCTION: with them.
            Extra(line, 2);
            // Type 0 is a plain return. Type 1 carries the function's number in the operand.
            if (line.words.size() == 1) Emit(Encode(eOpReturn, 0, 0));
            else Emit(Encode(eOpReturn, 1, ops.S16(1)));
        } else if (m == "post") {
            Post(line, ops);
        } else if (m == "skip") {
            Extra(line, 2);
            Emit(Encode(eOpSkip, 0, 0));
            // The amount goes into a second word of its own, while the instruction word's operand
            // stays 0.
            Emit(Cell(line, ops.Arg(1)));
        } else {
            return false;
        }
        return true;
    }

    // switch VALUE:LABEL ... default:LABEL
    void Switch(const Line& line) {
        // All cases are read and checked before the first word is emitted, since that word needs
        // their number.
        std::vector<std::pair<std::string, std::string>> cases;
        for (std::size_t i = 1; i < line.words.size(); ++i) {
            // The last colon divides the word, so the label part contains none.
            std::size_t colon = line.words[i].rfind(':');
            if (colon == std::string::npos || colon == 0) Throw(line.number, "a switch case is VALUE:LABEL or default:LABEL");
            cases.emplace_back(line.words[i].substr(0, colon), line.words[i].substr(colon + 1));
        }
        if (cases.empty() || cases.back().first != "default") Throw(line.number, "a switch ends with default:LABEL");
        for (std::size_t i = 0; i + 1 < cases.size(); ++i) {
            if (cases[i].first == "default") Throw(line.number, "only the last case is the default");
        }
        if (cases.size() > 127) Throw(line.number, "a switch has at most 127 pairs");
        std::size_t from = m_code.size();
        // The count includes the default. "switch 1:a 2:b default:c" gives a count of 3 and seven
        // words in all.
        Emit(Encode(eOpSwitch, static_cast<int>(cases.size()), 0));
        for (const auto& c : cases) {
            Emit(c.first == "default" ? 0 : Cell(line, c.first));
            // The distances of all the pairs count from the switch word, however far along a pair
            // stands.
            EmitDistanceWord(line, c.second, from);
        }
    }

    // post INDEX|stack [broadcast] [current]: the message index in the second
    // word or from the stack top; a target handle below it unless broadcast;
    // into the current pass with current.
    void Post(const Line& line, const Operands& ops) {
        int flags = 0, broadcast = 0;
        // Each of the two words may appear once, in either order; a repeat falls through to the
        // error.
        for (std::size_t i = 2; i < line.words.size(); ++i) {
            if (line.words[i] == "broadcast" && !broadcast)
                broadcast = 1;
            else if (line.words[i] == "current" && !(flags & 1))
                flags |= 1;
            else
                Throw(line.number, "'" + line.words[i] + "' is not expected here (post INDEX|stack [broadcast] [current])");
        }
        bool fromStack = ops.Arg(1) == "stack";
        if (fromStack) flags |= 2;
        // 'current' adds 1 and 'stack' adds 2 to the type, while 'broadcast' goes into the
        // operand.
        Emit(Encode(eOpPostMessage, flags, broadcast));
        // As with starttask, a second word follows even when the index comes from the stack; it is
        // then 0.
        Emit(fromStack ? 0 : static_cast<std::uint32_t>(Ranged(line, Value(line, ops.Arg(1)), 0, 1349, "a message index")));
    }

    // Words as they stand: an instruction word from its fields, or cells.
    bool RawInstruction(const Line& line, const Operands& ops) {
        const std::string& m = line.words[0];
        if (m == "op") {
            // op OPCODE TYPE OPERAND [WORD...]: any instruction word as it stands;
            // OPERAND may be B2:B3 for the two signed bytes.
            int opcode = static_cast<int>(Ranged(line, Value(line, ops.Arg(1)), -128, 255, "an opcode"));
            // The range covers both signed and unsigned spellings of a byte, so -1 and 255 give
            // the same type.
            int type = static_cast<int>(Ranged(line, Value(line, ops.Arg(2)), -128, 255, "a type"));
            std::string operandText = ops.Arg(3);
            int operand;
            std::size_t colon = operandText.find(':');
            if (colon != std::string::npos) {
                auto b2 = Ranged(line, Value(line, operandText.substr(0, colon)), -128, 127, "b2");
                auto b3 = Ranged(line, Value(line, operandText.substr(colon + 1)), -128, 127, "b3");
                // The first byte takes the low half: 1:-1 gives 0xFF01.
                operand = static_cast<int>((b2 & 0xFF) | (b3 & 0xFF) << 8);
            } else {
                operand = static_cast<int>(Ranged(line, Value(line, operandText), -32768, 65535, "an operand"));
            }
            Emit(Encode(opcode, type, operand));
            // Further words are emitted behind the instruction as cells, without a check against
            // what the opcode takes.
            for (std::size_t i = 4; i < line.words.size(); ++i) Emit(Cell(line, line.words[i]));
            return true;
        }
        if (m == "word") {
            // Several cells may stand on one line, each becoming a word of code.
            for (std::size_t i = 1; i < line.words.size(); ++i) Emit(Cell(line, line.words[i]));
            return true;
        }
        return false;
    }

    // Returns the label's word index in the code, not a byte position.
    std::size_t Label(const Ref& ref) const {
        auto it = m_labels.find(ref.label);
        if (it == m_labels.end()) Throw(ref.line, "label '" + ref.label + "' is not defined");
        return it->second;
    }

    // Fills in the open references. This runs after the last line, when all labels are known, and
    // before AppendCode copies the words out.
    void ResolveFixups() {
        for (const Fixup& f : m_fixups) {
            // The distance is in words and negative for a target further up: a jump at word 10 to
            // a label at word 3 gives -7.
            std::int64_t distance = static_cast<std::int64_t>(Label(Ref{f.line, f.label})) - static_cast<std::int64_t>(f.from);
            if (f.operand) {
                if (distance < -32768 || distance > 32767) Throw(f.line, "the jump to '" + f.label + "' is too far");
                // Replaces the upper half and keeps opcode and type in the lower one; -7 is stored
                // there as 0xFFF9.
                m_code[f.word] = (m_code[f.word] & 0xFFFF) | static_cast<std::uint32_t>(distance & 0xFFFF) << 16;
            } else {
                // Here the word is all distance, so no range check for 16 bits is needed.
                m_code[f.word] = static_cast<std::uint32_t>(distance);
            }
        }
    }

    // Words from base to a label, as a state's offset fields hold them.
    std::int64_t From(std::size_t base, const Ref& ref) const {
        // Negative when the label lies before the state's base. The callers test for that, since
        // the fields they fill hold no negative offset.
        return static_cast<std::int64_t>(Label(ref)) - static_cast<std::int64_t>(base);
    }

    // The data must not lie inside m_out.bytes itself, because the insert may move that memory.
    void Append(const void* data, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        m_out.bytes.insert(m_out.bytes.end(), p, p + size);
    }
    std::uint32_t Here() const { return static_cast<std::uint32_t>(m_out.bytes.size()); }
    void Align() {
        while (m_out.bytes.size() % 4) m_out.bytes.push_back(0);
    }
    std::uint32_t AppendName() {
        // 0 means "no name". A real name cannot lie there, as the output starts with its 4-byte
        // header.
        if (m_name.empty()) return 0;
        std::uint32_t at = Here();
        // The size includes the closing zero that c_str() supplies.
        Append(m_name.c_str(), m_name.size() + 1);
        Align();
        return at;
    }
    // Writes the words lowest byte first on a 4-byte boundary and returns where they begin.
    std::uint32_t AppendCode() {
        Align();
        std::uint32_t at = Here();
        for (std::uint32_t w : m_code) {
            std::uint8_t bytes[4] = {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8),
                                     static_cast<std::uint8_t>(w >> 16), static_cast<std::uint8_t>(w >> 24)};
            Append(bytes, 4);
        }
        // The layout reports 0 for an empty code, while the return value is still the position
        // reached.
        m_out.blobLayout.code = m_code.empty() ? 0 : at;
        // Turns word indices into byte positions in the output: label word 5 in code at byte 100
        // becomes 120.
        for (const auto& [label, word] : m_labels) m_out.blobLayout.labels[label] = at + static_cast<std::uint32_t>(4 * word);
        return at;
    }
    std::uint32_t AppendDependencies() {
        if (m_deps.empty()) return 0;
        std::uint32_t at = Here();
        for (const Dependency& d : m_deps) {
            // Twelve bytes per dependency: the two halves of the id, then tag and type.
            std::uint32_t words[3] = {d.id.first, d.id.second, d.tagAndId};
            for (std::uint32_t w : words) {
                std::uint8_t bytes[4] = {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8),
                                         static_cast<std::uint8_t>(w >> 16), static_cast<std::uint8_t>(w >> 24)};
                Append(bytes, 4);
            }
        }
        m_out.blobLayout.dependencies = at;
        return at;
    }

    // Writes the 4-byte header, whose last byte is the blob's type, and then the layout of that
    // type.
    void FinishBlob() {
        ResolveFixups();
        auto& b = m_out.bytes;
        b = {0, 0, 0, m_type};
        BlobLayout& l = m_out.blobLayout;
        // The definition begins behind the header, and the task's offsets count from this point.
        constexpr std::uint32_t p = 4;
        switch (m_type) {
            case 0: AppendCode(); break;
            case 1: FinishPerformance(); break;
            case 2:
            case 3: FinishStates(); break;
            case 4: {
                // The task's record is reserved first and filled in last, once the positions of
                // what follows it are known. The data cells come directly behind it.
                b.resize(p + 20, 0);
                PutU32(b, p + 4, m_id);
                l.data = Here();
                for (std::uint32_t c : m_data) Append(&c, 4);
                // Some bytes are already in the output here; Assemble discards them when the fault
                // arrives.
                if (m_code.empty()) Throw(m_lastLine, "a task needs code");
                std::uint32_t code = AppendCode();
                std::uint32_t deps = AppendDependencies();
                std::uint32_t name = AppendName();
                // An absent part must stay 0; subtracting p from it would wrap round to a huge
                // offset.
                PutU32(b, p + 0, name ? name - p : 0);
                PutU32(b, p + 8, code - p);
                PutU32(b, p + 12, deps ? deps - p : 0);
                PutU16(b, p + 18, static_cast<std::uint16_t>(m_deps.size()));
                break;
            }
            default: break;
        }
    }

    // Lays out a 20-byte definition, the row table, the branches of each row, the code and the
    // name.
    void FinishPerformance() {
        auto& b = m_out.bytes;
        BlobLayout& l = m_out.blobLayout;
        constexpr std::uint32_t p = 4;
        b.resize(p + 20, 0);
        if (m_code.empty()) Throw(m_lastLine, "a performance definition needs code");
        PutU16(b, p + 4, static_cast<std::uint16_t>(m_id));
        b[p + 6] = static_cast<std::uint8_t>(m_rows.size());
        std::uint32_t rows = 0;
        if (!m_rows.empty()) {
            rows = Here();
            // A row takes 8 bytes: the position of its branches and, in the byte at 4, their
            // number.
            b.resize(b.size() + 8 * m_rows.size(), 0);
        }
        l.rows = rows;
        for (std::size_t r = 0; r < m_rows.size(); ++r) {
            std::uint32_t at = 0;
            if (!m_rows[r].empty()) {
                at = Here();
                for (const Branch& br : m_rows[r]) {
                    // Counts words from the start of the code, not bytes in the file, and has to
                    // fit the 16-bit field.
                    std::int64_t offset = static_cast<std::int64_t>(Label(br.code));
                    if (offset > 0xFFFF) Throw(br.code.line, "a branch lies too far into the code");
                    std::uint8_t bytes[8] = {static_cast<std::uint8_t>(br.low),     static_cast<std::uint8_t>(br.low >> 8),
                                             static_cast<std::uint8_t>(br.high),    static_cast<std::uint8_t>(br.high >> 8),
                                             static_cast<std::uint8_t>(offset),     static_cast<std::uint8_t>(offset >> 8),
                                             br.uses,                                br.noRepeat};
                    Append(bytes, 8);
                }
            }
            // A row without branches keeps position 0 and count 0.
            PutU32(b, rows + 8 * static_cast<std::uint32_t>(r), at);
            b[rows + 8 * r + 4] = static_cast<std::uint8_t>(m_rows[r].size());
        }
        std::uint32_t code = AppendCode();
        std::uint32_t name = AppendName();
        // This layout's offsets count from the blob's start.
        PutU32(b, p + 0, name);
        PutU32(b, p + 8, code);
        PutU32(b, p + 16, rows);
    }

    // Lays out the definition, the state table, the code, each state's function and handler
    // entries, the dependencies and the name. The state records are reserved early and filled at
    // the end, when the positions they hold are known.
    void FinishStates() {
        auto& b = m_out.bytes;
        BlobLayout& l = m_out.blobLayout;
        constexpr std::uint32_t p = 4;
        if (m_states.empty()) Throw(m_lastLine, "a class or data file needs at least one state");
        // The number of states is stored in 16 bits.
        if (m_states.size() > 0xFFFF) Throw(m_lastLine, "too many states");
        b.resize(p + 28, 0);
        std::uint32_t table = Here();
        l.stateTable = table;
        b.resize(b.size() + 32 * m_states.size(), 0);
        // Per state: its function entries (sorted by index) and handler entries (by message).
        std::vector<std::uint32_t> functionsAt(m_states.size(), 0), handlersAt(m_states.size(), 0);
        for (std::size_t i = 0; i < m_states.size(); ++i) {
            StateDef& s = m_states[i];
            // Only the entries within a state are reordered; the states keep their source order.
            // std::sort is not stable, so entries with the same number may end up in either order.
            std::sort(s.functions.begin(), s.functions.end(), [](const auto& a, const auto& c) { return a.first < c.first; });
            std::sort(s.handlers.begin(), s.handlers.end(), [](const auto& a, const auto& c) { return a.message < c.message; });
        }
        std::uint32_t code = 0;
        // Code first, so entry offsets are known; tables after it.
        code = AppendCode();
        for (std::size_t i = 0; i < m_states.size(); ++i) {
            const StateDef& s = m_states[i];
            // All offsets of a state count in words from its base. With the base at word 20, a
            // function at word 26 gets the offset 6.
            std::size_t base = s.codeLabel.empty() ? 0 : Label(Ref{s.line, s.codeLabel});
            if (!s.functions.empty()) {
                functionsAt[i] = Here();
                for (const auto& [index, ref] : s.functions) {
                    std::int64_t offset = From(base, ref);
                    // Code before the base would give a negative offset, which the unsigned 16-bit
                    // field cannot hold.
                    if (offset < 0 || offset > 0xFFFF) Throw(ref.line, "a function's code lies outside its state's reach");
                    std::uint8_t bytes[4] = {static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(index >> 8),
                                             static_cast<std::uint8_t>(offset), static_cast<std::uint8_t>(offset >> 8)};
                    Append(bytes, 4);
                }
            }
            if (!s.handlers.empty()) {
                handlersAt[i] = Here();
                for (const auto& h : s.handlers) {
                    // Written for a handler without code. That is why a real handler offset of
                    // exactly 0xFFFF is refused below, although a function entry may have it.
                    std::int64_t offset = 0xFFFF;
                    if (!h.code.label.empty()) {
                        offset = From(base, h.code);
                        if (offset < 0 || offset >= 0xFFFF) Throw(h.code.line, "a handler's code lies outside its state's reach");
                    }
                    std::uint8_t bytes[8] = {static_cast<std::uint8_t>(h.message), static_cast<std::uint8_t>(h.message >> 8),
                                             static_cast<std::uint8_t>(offset),    static_cast<std::uint8_t>(offset >> 8),
                                             h.match, h.filter, h.purge, 0};
                    Append(bytes, 8);
                }
            }
        }
        std::uint32_t deps = AppendDependencies();
        std::uint32_t name = AppendName();
        for (std::size_t i = 0; i < m_states.size(); ++i) {
            const StateDef& s = m_states[i];
            std::uint32_t r = table + 32 * static_cast<std::uint32_t>(i);
            std::size_t base = s.codeLabel.empty() ? 0 : Label(Ref{s.line, s.codeLabel});
            bool hasCode = !m_code.empty();
            // Gives -1 for no label and otherwise at most 32767, since the field is signed. Faults
            // name the state's own line, because the lines of entry and exit are not kept.
            auto offsetOf = [&](const std::string& label) -> std::int16_t {
                if (label.empty()) return -1;
                std::int64_t v = From(base, Ref{s.line, label});
                if (v < 0 || v > 32767) Throw(s.line, "code of state " + std::to_string(s.id) + " lies outside its reach");
                return static_cast<std::int16_t>(v);
            };
            PutU32(b, r + 0, static_cast<std::uint32_t>(s.parent));
            // The code position is in bytes from the start of the state table, hence base times 4;
            // the two table positions below count from there too.
            PutU32(b, r + 4, hasCode ? code + 4 * static_cast<std::uint32_t>(base) - table : 0);
            PutU32(b, r + 8, functionsAt[i] ? functionsAt[i] - table : 0);
            PutU32(b, r + 12, handlersAt[i] ? handlersAt[i] - table : 0);
            PutU16(b, r + 16, static_cast<std::uint16_t>(s.id));
            PutU16(b, r + 18, static_cast<std::uint16_t>(offsetOf(s.entry)));
            PutU16(b, r + 20, static_cast<std::uint16_t>(offsetOf(s.exit)));
            PutU16(b, r + 22, static_cast<std::uint16_t>(s.argLocal));
            // The counts fit a byte because BlobLine stops at 255 of each.
            b[r + 26] = static_cast<std::uint8_t>(s.functions.size());
            b[r + 27] = static_cast<std::uint8_t>(s.handlers.size());
            b[r + 28] = s.args;
        }
        PutU32(b, p + 0, name ? name - p : 0);
        PutU32(b, p + 4, m_id);
        // Unlike the positions inside the state records, those in the definition count from p. The
        // table directly follows the 28-byte definition, so this is 28.
        PutU32(b, p + 8, table - p);
        PutU16(b, p + 12, static_cast<std::uint16_t>(m_states.size()));
        // A class has a variables field at 14, which moves the locals and the number of
        // dependencies up by two bytes compared with a data file.
        if (m_type == 2) {
            PutU16(b, p + 14, m_variables);
            PutU16(b, p + 16, m_locals);
            PutU16(b, p + 18, static_cast<std::uint16_t>(m_deps.size()));
        } else {
            PutU16(b, p + 14, m_locals);
            PutU16(b, p + 16, static_cast<std::uint16_t>(m_deps.size()));
        }
        PutU32(b, p + 20, deps ? deps - p : 0);
    }

    // The tag word, five counts and five table starts: 4 + 20 + 20 bytes.
    static constexpr std::size_t kHeader = 44;

    Output& m_out;
    // Used for images and blobs alike; values keep 64 bits and are narrowed where they are used.
    std::map<std::string, std::int64_t> m_defines;
    // image
    std::uint32_t m_tag = 0;
    std::vector<Native> m_natives;
    std::vector<Function> m_functions;
    std::vector<Message> m_messages;
    std::vector<Named> m_named;
    std::vector<Type> m_types;
    // Indices already taken, one set per kind, so a native and a function may have the same
    // number.
    std::set<std::int32_t> m_nativeIndices, m_functionIndices, m_messageIndices, m_namedIndices;
    // blob
    std::uint8_t m_type = 0;
    std::uint32_t m_id = 0;
    std::string m_name;
    std::uint16_t m_variables = 0, m_locals = 0;
    std::vector<StateDef> m_states;
    std::vector<std::vector<Branch>> m_rows;
    std::vector<Dependency> m_deps;
    std::vector<std::uint32_t> m_data;
    // The code so far. Its size is the index of the next word, which is how labels and fixups get
    // their positions.
    std::vector<std::uint32_t> m_code;
    // Word index in m_code for each label name.
    std::map<std::string, std::size_t> m_labels;
    std::vector<Fixup> m_fixups;
    int m_lastLine = 0;
};

}  // namespace

// Returns true with the result in out, or false with a message in error and an empty out. On
// success error is left as it was.
bool Assemble(const std::string& source, Output& out, std::string& error) {
    out = Output{};
    try {
        Assembler(out).Run(source);
    } catch (const Fault& fault) {
        error = "line " + std::to_string(fault.line) + ": " + fault.text;
        out = Output{};
        return false;
    } catch (const std::exception& e) {
        // Covers failures of the library, such as the out_of_range thrown by at(); these carry no
        // line number.
        error = e.what();
        out = Output{};
        return false;
    }
    return true;
}

}  // namespace scriptasm
