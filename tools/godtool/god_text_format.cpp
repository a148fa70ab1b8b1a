/*
 * Compiles the text form of a record stream into bytes in one pass. The lexer hands out one token
 * at a time, and a recursive descent parser keeps the current one in m_token and decides by it
 * what comes next. Parse methods start on the first token of their construct and leave the token
 * after it current, so they can be chained without looking back. A top-level record or set is
 * first built as trees and written out only once its closing brace was read. The first error
 * stores its message and ends the whole parse, as each caller passes the false on.
 */
#include "godtool/god_text_format.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// A fresh token is kEnd with empty text, so Next only has to fill in what it finds.
struct Token {
    enum Kind { kEnd, kWord, kString, kOpen, kClose } kind = kEnd;
    std::string text;
    int line = 0;
};

class Lexer {
public:
    explicit Lexer(const std::string& text) : m_text(text) {}

    // Reaching the end of the text is a success that yields kEnd; false comes only from a bad
    // quoted text. The line is taken after SkipSpace, so it is the one the token starts on and not
    // the one the previous token ended on.
    bool Next(Token& t, std::string& error) {
        SkipSpace();
        t = Token{};
        t.line = m_line;
        if (m_pos >= m_text.size()) return true;
        char c = m_text[m_pos];
        if (c == '{' || c == '}') {
            t.kind = c == '{' ? Token::kOpen : Token::kClose;
            ++m_pos;
            return true;
        }
        if (c == '"') return String(t, error);
        t.kind = Token::kWord;
        // Braces, quotes and '#' end a word even without a space, so 0x1:0x2{ gives the word
        // 0x1:0x2 and then an opening brace. The first character is none of these, so a word is
        // not empty.
        while (m_pos < m_text.size() && !std::isspace(static_cast<unsigned char>(m_text[m_pos])) &&
               m_text[m_pos] != '{' && m_text[m_pos] != '}' && m_text[m_pos] != '"' && m_text[m_pos] != '#') {
            t.text += m_text[m_pos++];
        }
        return true;
    }

private:
    void SkipSpace() {
        while (m_pos < m_text.size()) {
            char c = m_text[m_pos];
            if (c == '\n') {
                ++m_line;
                ++m_pos;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++m_pos;
            } else if (c == '#') {
                while (m_pos < m_text.size() && m_text[m_pos] != '\n') ++m_pos;
            } else {
                break;
            }
        }
    }

    bool String(Token& t, std::string& error) {
        t.kind = Token::kString;
        ++m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] != '"') {
            char c = m_text[m_pos++];
            if (c == '\n') break;
            // Both characters of an escape are consumed here, so the loop condition does not see
            // an escaped quote as the closing one. \0 adds a real zero character, which
            // std::string keeps as part of its length.
            if (c == '\\' && m_pos < m_text.size()) {
                char e = m_text[m_pos++];
                switch (e) {
                    case 'n': c = '\n'; break;
                    case 't': c = '\t'; break;
                    case '0': c = '\0'; break;
                    case '\\': c = '\\'; break;
                    case '"': c = '"'; break;
                    default:
                        error = "line " + std::to_string(m_line) + ": unknown escape \\" + std::string(1, e);
                        return false;
                }
            }
            t.text += c;
        }
        if (m_pos >= m_text.size() || m_text[m_pos] != '"') {
            error = "line " + std::to_string(m_line) + ": text without its closing quote";
            return false;
        }
        ++m_pos;
        return true;
    }

    // Held by reference, so the text must outlive the lexer.
    const std::string& m_text;
    std::size_t m_pos = 0;
    int m_line = 1;
};

class Parser {
public:
    Parser(const std::string& text, std::string& error) : m_lexer(text), m_error(error) {}

    // Appends the items to the output in the order of the text, with nothing between them. An
    // empty text is valid and gives no bytes.
    bool Stream(GodBytes& out) {
        if (!Advance()) return false;
        while (m_token.kind != Token::kEnd) {
            if (IsWord("record")) {
                GodRecordTree record;
                if (!Record(record)) return false;
                GodWriteRecord(record, out);
            } else if (IsWord("set")) {
                std::vector<GodRecordTree> records;
                if (!Set(records)) return false;
                GodBytes set = GodWriteRecordSet(records);
                out.insert(out.end(), set.begin(), set.end());
            } else if (IsWord("bytes")) {
                GodBytes bytes;
                if (!Advance() || !HexBytes(bytes)) return false;
                out.insert(out.end(), bytes.begin(), bytes.end());
            } else {
                return Fail("expected record, set or bytes, found " + Describe());
            }
        }
        return true;
    }

private:
    bool Advance() { return m_lexer.Next(m_token, m_error); }
    bool IsWord(const char* w) const { return m_token.kind == Token::kWord && m_token.text == w; }

    std::string Describe() const {
        switch (m_token.kind) {
            case Token::kEnd: return "the end of the text";
            case Token::kOpen: return "'{'";
            case Token::kClose: return "'}'";
            case Token::kString: return "\"" + m_token.text + "\"";
            default: return "'" + m_token.text + "'";
        }
    }

    // Reports the line of the current token, so call it before advancing past the token at fault.
    bool Fail(const std::string& message) {
        m_error = "line " + std::to_string(m_token.line) + ": " + message;
        return false;
    }

    // Accepts -2147483648 to 4294967295, so one method serves signed and unsigned words: -1 is
    // stored as 0xFFFFFFFF. The whole text must be used up, which refuses 12x.
    bool Number(const std::string& text, std::uint32_t& out) {
        // An option such as kind= gets here with an empty value; strtoll would stop right at the
        // terminator and it could pass as 0.
        if (text.empty()) return false;
        // strtoll sets errno on overflow but does not clear it, so an old error would otherwise
        // refuse a good number.
        errno = 0;
        char* end = nullptr;
        bool negative = text[0] == '-';
        long long v = std::strtoll(text.c_str(), &end, 0);
        if (errno != 0 || *end != '\0') return false;
        if (negative ? v < -2147483648LL : v > 0xFFFFFFFFLL) return false;
        out = static_cast<std::uint32_t>(v);
        return true;
    }

    bool NumberToken(std::uint32_t& out) {
        if (m_token.kind != Token::kWord || !Number(m_token.text, out)) return Fail("expected a number, found " + Describe());
        return Advance();
    }

    // A quoted key goes through GodKey, while a plain word is split at its first colon and needs a
    // number on both sides: 0x10:0x20 gives first 16 and second 32.
    bool IdToken(GodID& out) {
        if (m_token.kind == Token::kString) {
            out = GodKey(m_token.text);
            return Advance();
        }
        if (m_token.kind == Token::kWord) {
            std::size_t colon = m_token.text.find(':');
            if (colon != std::string::npos && Number(m_token.text.substr(0, colon), out.first) &&
                Number(m_token.text.substr(colon + 1), out.second)) {
                return Advance();
            }
        }
        return Fail("expected an id (a quoted key or FIRST:SECOND), found " + Describe());
    }

    // The caller has checked that the word holds an '='. For kind=3 the name is kind and the value
    // 3; an option given twice keeps the last value.
    bool Option(GodRecordTree& record) {
        std::size_t eq = m_token.text.find('=');
        std::string name = m_token.text.substr(0, eq);
        std::uint32_t value = 0;
        if (!Number(m_token.text.substr(eq + 1), value)) return Fail("option " + name + " needs a number");
        if (name == "kind") record.kind = value;
        else if (name == "length") record.length = value;
        else if (name == "length4") record.length4 = value;
        else if (name == "count") record.groupCount = value;
        else if (name == "variant") record.variant = value;
        else if (name == "filekey") record.fileKey = value;
        else return Fail("unknown record option " + name);
        return Advance();
    }

    // Starts on the word record and recurses through Item for nested ones. The outermost record
    // has depth 1, so 64 levels pass and the 65th is refused, which bounds the recursion.
    bool Record(GodRecordTree& record) {
        int depth = ++m_depth;
        if (depth > 64) return Fail("records nested too deep");
        if (!Advance() || !IdToken(record.id)) return false;
        while (m_token.kind == Token::kWord && m_token.text.find('=') != std::string::npos) {
            if (!Option(record)) return false;
        }
        if (m_token.kind != Token::kOpen) return Fail("expected '{' after the record's id, found " + Describe());
        if (!Advance()) return false;
        GodBody body;
        while (m_token.kind != Token::kClose) {
            if (m_token.kind == Token::kEnd) return Fail("record without its closing '}'");
            if (!Item(record, body)) return false;
        }
        // Nested records went to the tree and not to this body, so u32 1, a nested record and u32
        // 2 still give a body with the words 1 and 2 side by side.
        record.body = body;
        // Undone only on success, so that a sibling starts at the same depth; after a failure
        // nothing more is parsed.
        --m_depth;
        return Advance();
    }

    bool Item(GodRecordTree& record, GodBody& body) {
        if (m_token.kind != Token::kWord) return Fail("expected a body item, found " + Describe());
        std::string word = m_token.text;
        // Handled before the keyword is passed, because Record expects to find it as the current
        // token. The other items start with their first argument.
        if (word == "record") {
            GodRecordTree child;
            if (!Record(child)) return false;
            record.Nest(std::move(child));
            return true;
        }
        if (!Advance()) return false;
        std::uint32_t v = 0;
        if (word == "u32" || word == "i32") {
            if (!NumberToken(v)) return false;
            body.U32(v);
        } else if (word == "f32") {
            if (m_token.kind != Token::kWord) return Fail("expected a number after f32");
            char* end = nullptr;
            float f = std::strtof(m_token.text.c_str(), &end);
            // The number must fill the whole word, so 0.5 is taken and 0.5f refused.
            if (*end != '\0') return Fail("not a number: " + m_token.text);
            body.F32(f);
            if (!Advance()) return false;
        } else if (word == "id") {
            GodID id;
            if (!IdToken(id)) return false;
            body.Id(id);
        } else if (word == "ref") {
            GodID id;
            if (!NumberToken(v)) return false;
            if (v > 31) return Fail("reference kinds go from 0 to 31");
            if (!IdToken(id)) return false;
            std::uint32_t low = 0;
            // The low= part is optional: a word without that prefix is left in place as the next
            // body item, and low stays 0.
            if (m_token.kind == Token::kWord && m_token.text.rfind("low=", 0) == 0) {
                if (!Number(m_token.text.substr(4), low)) return Fail("low= needs a number");
                if (!Advance()) return false;
            }
            body.Ref(v, id, low);
        } else if (word == "text") {
            if (m_token.kind != Token::kString) return Fail("expected a quoted text after text");
            body.Text(m_token.text);
            if (!Advance()) return false;
        } else if (word == "bytes") {
            GodBytes bytes;
            if (!HexBytes(bytes)) return false;
            body.Bytes(bytes);
        } else {
            return Fail("unknown body item '" + word + "'");
        }
        return true;
    }

    // Two-digit hex words, as many as follow.
    bool HexBytes(GodBytes& bytes) {
        // The list has no end mark and stops at the first other token. That works because no item
        // keyword is two hex digits: in bytes 01 02 id "Key", the i of id ends it. A word like 100
        // also ends the list and is then refused as an unknown item.
        while (m_token.kind == Token::kWord && m_token.text.size() == 2 &&
               std::isxdigit(static_cast<unsigned char>(m_token.text[0])) &&
               std::isxdigit(static_cast<unsigned char>(m_token.text[1]))) {
            bytes.push_back(static_cast<std::uint8_t>(std::strtoul(m_token.text.c_str(), nullptr, 16)));
            if (!Advance()) return false;
        }
        return true;
    }

    // An empty set is accepted. The set itself adds no depth, so its records start at depth 1 like
    // top-level ones. The end of the text needs no check of its own, as it is not the word record
    // and fails there.
    bool Set(std::vector<GodRecordTree>& records) {
        if (!Advance()) return false;
        if (m_token.kind != Token::kOpen) return Fail("expected '{' after set");
        if (!Advance()) return false;
        while (m_token.kind != Token::kClose) {
            if (!IsWord("record")) return Fail("a set holds records, found " + Describe());
            GodRecordTree record;
            if (!Record(record)) return false;
            records.push_back(std::move(record));
        }
        return Advance();
    }

    Lexer m_lexer;
    std::string& m_error;
    // The token read but not yet consumed; Stream loads the first one.
    Token m_token;
    int m_depth = 0;
};

}  // namespace

// Compiles into a local buffer, so the caller's output stays as it was when the text has an error.
bool GodCompileText(const std::string& text, GodBytes& out, std::string& error) {
    GodBytes bytes;
    Parser parser(text, error);
    if (!parser.Stream(bytes)) return false;
    out = std::move(bytes);
    return true;
}
