/*
 * Turns a line-based script into a binary command stream and a command stream back into such a
 * script. On the way in, each line is stripped of its comment, split into words and matched to one
 * command, which appends its bytes to a shared writer; the first bad line ends the build. On the
 * way out, each chunk is first tried as a named command, and that line is built again with the
 * same code and compared with the original bytes. When they differ, the chunk is written as hex
 * under a commented decode. Both directions therefore depend on the same words: a change to the
 * syntax in BuildLine needs its counterpart in ScriptLine, or dumps fall back to hex.
 */
#include "cmdstream/command_stream_script.h"

#include "cmdstream/level_object_writer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace {

// Reads a whole text as an unsigned 32-bit number and leaves `out` alone when it fails. Base 0
// lets the prefix choose: 16 and 0x10 are the same number, and 010 is octal 8.
bool ParseNumber(const std::string& text, std::uint32_t& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    // The first test refuses trailing characters, as in 12abc. The parse is done in 64 bits so
    // that 0x100000000 is seen as too large and not cut to 0. The minus sign needs its own test
    // because strtoull accepts it and wraps the value.
    if (*end != '\0' || v > 0xFFFFFFFFull || text[0] == '-') return false;
    out = static_cast<std::uint32_t>(v);
    return true;
}

// Takes the forms strtof knows, including exponents, and requires the text to be used up. Unlike
// ParseNumber it writes `out` even when it returns false, so callers must look at the result
// first.
bool ParseFloat(const std::string& text, float& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtof(text.c_str(), &end);
    return *end == '\0';
}

bool ParseId(const std::string& text, CmdId16& out) {
    std::size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        std::size_t dot = text.find('.', at);
        // The first three parts must be followed by a dot and the fourth must not, so this one
        // test refuses both 1.2.3 and 1.2.3.4.5.
        if ((i < 3) != (dot != std::string::npos)) return false;
        if (!ParseNumber(text.substr(at, i < 3 ? dot - at : std::string::npos), out[static_cast<std::size_t>(i)]))
            return false;
        at = dot + 1;
    }
    return true;
}

// Appends one byte for each pair of digits, so 0aff gives 0A FF. Empty text is valid and adds
// nothing. On a bad digit the bytes before it are already in `out`.
bool ParseHex(const std::string& text, CmdBytes& out) {
    if (text.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        std::uint32_t v;
        // The added 0x makes ParseNumber read the pair as hex; without it 10 would be ten and 08
        // would be refused as octal.
        if (!ParseNumber("0x" + text.substr(i, 2), v)) return false;
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return true;
}

// Numbers separated by `separator`; false when one does not parse.
bool ParseNumbers(const std::string& text, char separator, std::vector<std::uint32_t>& out) {
    // An empty part between two separators fails in ParseNumber, and empty text fails at the end
    // because nothing was added. Results are appended, so callers pass an empty vector when they
    // check its size.
    std::stringstream ss(text);
    std::string part;
    while (std::getline(ss, part, separator)) {
        std::uint32_t v;
        if (!ParseNumber(part, v)) return false;
        out.push_back(v);
    }
    return !out.empty();
}

// A message list "A,B,P/A,B,P...": database id words and a parameter each.
bool ParseMessageList(const std::string& text, CmdBytes& out) {
    std::vector<CmdMessageEntry> entries;
    std::stringstream ss(text);
    std::string entry;
    while (std::getline(ss, entry, '/')) {
        // The parameter may be negative.
        const std::size_t last = entry.rfind(',');
        if (last == std::string::npos) return false;
        std::string parameter = entry.substr(last + 1);
        // ParseNumber refuses a minus sign, so the sign is noted here and cut off before parsing.
        // For 5,9,-2 the words are 5 and 9, and 2 is parsed and then negated; a second minus sign
        // is still refused.
        const bool negative = !parameter.empty() && parameter[0] == '-';
        std::vector<std::uint32_t> w;
        std::uint32_t p;
        if (!ParseNumbers(entry.substr(0, last), ',', w) || w.size() != 2 ||
            !ParseNumber(negative ? parameter.substr(1) : parameter, p))
            return false;
        entries.push_back({{w[0], w[1]}, negative ? -static_cast<std::int32_t>(p) : static_cast<std::int32_t>(p)});
    }
    out = MessageListPayload(entries);
    return true;
}

// Adds one script word to the packet: [NAME] opens a section, and 5=u32:7 sets attribute 5 to the
// number 7. On failure `error` is set and the packet may already hold earlier words, so the caller
// has to drop it.
bool AddAttribute(AttributePacketWriter& packet, const std::string& word, std::string& error) {
    if (word.size() >= 2 && word.front() == '[' && word.back() == ']') {
        packet.Section(word.substr(1, word.size() - 2));
        return true;
    }
    // The first = and the first : divide the word, so the value itself may contain more of either:
    // 5=str:a:b gives the text a:b.
    std::size_t eq = word.find('='), colon = word.find(':');
    std::uint32_t number;
    if (eq == std::string::npos || colon == std::string::npos || colon < eq ||
        !ParseNumber(word.substr(0, eq), number)) {
        error = "'" + word + "' is not an attribute (NUMBER=KIND:VALUE or [SECTION])";
        return false;
    }
    std::string kind = word.substr(eq + 1, colon - eq - 1), value = word.substr(colon + 1);
    std::uint32_t u;
    float f;
    CmdBytes hex;
    // Each of these branches tests the kind and the value together. A known kind with a bad value,
    // such as 5=u32:x, therefore passes through the chain and ends in the last branch, whose
    // message covers both cases.
    if (kind == "u32" && ParseNumber(value, u)) {
        packet.U32(number, u);
    } else if (kind == "f32" && ParseFloat(value, f)) {
        packet.Float(number, f);
    } else if (kind == "str") {
        packet.String(number, value);
    } else if (kind == "hex" && ParseHex(value, hex)) {
        packet.Attribute(number, hex);
    } else if (kind == "id") {
        std::vector<std::uint32_t> w;
        if (!ParseNumbers(value, ',', w) || w.size() != 2) {
            error = "'" + word + "': id takes A,B";
            return false;
        }
        packet.Attribute(number, GodIdPayload({w[0], w[1]}));
    } else if (kind == "msgs") {
        if (!ParseMessageList(value, hex)) {
            error = "'" + word + "': msgs takes A,B,PARAMETER entries separated by /";
            return false;
        }
        packet.Attribute(number, hex);
    } else if (kind == "res") {
        CmdId16 resource;
        if (!ParseId(value, resource)) {
            error = "'" + word + "': res takes a resource id A.B.C.D";
            return false;
        }
        CmdBytes b;
        // Stores the four words of the id in the order they are written, 16 bytes in total.
        for (std::uint32_t w : resource) CmdPut32(b, w);
        packet.Attribute(number, b);
    } else if (kind == "pos") {
        float p[3];
        std::stringstream ss(value);
        std::string part;
        int n = 0;
        while (n < 3 && std::getline(ss, part, ',') && ParseFloat(part, p[n])) ++n;
        // After three numbers another read must find nothing, which refuses a fourth coordinate.
        if (n != 3 || std::getline(ss, part, ',')) {
            error = "'" + word + "': pos takes X,Y,Z";
            return false;
        }
        // A position is stored as a full matrix: nine numbers of the identity, then X, Y and Z, so
        // the object is placed without turning or scaling.
        packet.Matrix(number, {1, 0, 0, 0, 1, 0, 0, 0, 1, p[0], p[1], p[2]}, 0x3);
    } else {
        error = "'" + word + "': unknown kind or bad value";
        return false;
    }
    return true;
}

// Binary mode keeps the bytes unchanged on hosts that translate line ends. False means the file
// could not be opened; an empty file gives an empty result and true.
bool ReadHostFile(const std::string& path, CmdBytes& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Matches the first word to a command, checks the words after it and calls the writer once
// everything has parsed, so a refused line adds nothing to `out`. `w` must hold at least one word,
// and `error` must be empty on entry, because several branches fill in a general message only when
// no exact one has been set.
bool BuildLine(const std::vector<std::string>& w, const std::string& base, CommandStreamWriter& out,
               std::string& error) {
    const std::string& c = w[0];
    // The limits count the command word too, hence the minus one in the message: need(2, 2)
    // reports "takes 1 words".
    auto need = [&](std::size_t min, std::size_t max) {
        if (w.size() < min || w.size() > max) {
            error = c + " takes " + (min == max ? std::to_string(min - 1) : std::to_string(min - 1) + " to " +
                                                                                 std::to_string(max - 1)) +
                    " words";
            return false;
        }
        return true;
    };
    // Shared by the branches below: idAt parses word i into it, and the index must be in range, so
    // each call comes after a check of the word count.
    CmdId16 id{};
    auto idAt = [&](std::size_t i) {
        if (!ParseId(w[i], id)) {
            error = "'" + w[i] + "' is not an id (four numbers joined by dots)";
            return false;
        }
        return true;
    };
    if (c == "clear-level" || c == "stop-system" || c == "frozen-mode" || c == "running-mode" ||
        c == "start-system" || c == "reset" || c == "delete-all") {
        if (!need(1, 1)) return false;
        if (c == "clear-level") out.ClearLevel();
        if (c == "stop-system") out.StopSystem();
        if (c == "frozen-mode") out.FrozenMode();
        if (c == "running-mode") out.RunningMode();
        if (c == "start-system") out.StartSystem();
        if (c == "reset") out.Reset();
        if (c == "delete-all") out.DeleteAllInstances();
        return true;
    }
    if (c == "preallocate") {
        // The command word plus complete pairs makes an odd count of at least 3: preallocate A 4 B
        // 2 has 5 words.
        if (w.size() < 3 || w.size() % 2 != 1) {
            error = "preallocate takes pairs of CLASS COUNT";
            return false;
        }
        std::vector<PreallocEntry> entries;
        for (std::size_t i = 1; i < w.size(); i += 2) {
            std::uint32_t n;
            if (!ParseNumber(w[i + 1], n)) {
                error = "'" + w[i + 1] + "' is not a count";
                return false;
            }
            entries.push_back({w[i], n});
        }
        out.Preallocate(entries);
        return true;
    }
    if (c == "create") {
        std::size_t at = 1;
        // The optional word moves the id and the class one place on, and `at` keeps the rest of
        // the branch the same for both forms.
        bool persistent = w.size() > 1 && w[1] == "persistent";
        if (persistent) ++at;
        if (w.size() < at + 2 || !idAt(at)) {
            if (error.empty()) error = "create takes [persistent] ID CLASS [ATTR ...]";
            return false;
        }
        AttributePacketWriter packet;
        // The class section comes first and the id second. ScriptLine looks for exactly this order
        // when it turns a create chunk back into a line, so the two have to change together.
        packet.Section(w[at + 1]).InstanceId(id);
        for (std::size_t i = at + 2; i < w.size(); ++i)
            if (!AddAttribute(packet, w[i], error)) return false;
        out.CreateInstance(persistent, packet.Bytes());
        return true;
    }
    if (c == "attributes") {
        if (w.size() < 2 || !idAt(1)) {
            if (error.empty()) error = "attributes takes ID [SECTION] [ATTR ...]";
            return false;
        }
        // An attribute record belongs to a section, and the id written first does not open one, so
        // the first word after the id must be [SECTION].
        if (w.size() > 2 && w[2].front() != '[') {
            error = "attributes need a [SECTION] before the first attribute";
            return false;
        }
        AttributePacketWriter packet;
        packet.InstanceId(id);
        for (std::size_t i = 2; i < w.size(); ++i)
            if (!AddAttribute(packet, w[i], error)) return false;
        out.SetAttributes(packet.Bytes());
        return true;
    }
    // Both commands take a single id and differ in the writer call they end in.
    if (c == "delete" || c == "unload-resource") {
        if (!need(2, 2) || !idAt(1)) return false;
        if (c == "delete")
            out.DeleteInstance(id);
        else
            out.UnloadResource(id);
        return true;
    }
    if (c == "event") {
        if (!need(2, 2)) return false;
        out.SendEvent(w[1]);
        return true;
    }
    if (c == "load-resource" || c == "load-streamed") {
        bool streamed = c == "load-streamed";
        bool keep = w.back() == "keep";
        std::size_t words = w.size() - (keep ? 1 : 0);
        if (streamed ? words != 5 : (words < 5 || words > 6)) {
            error = streamed ? "load-streamed takes ID NAME TYPE DATA-FILE [keep]"
                             : "load-resource takes ID NAME TYPE FILE [PATH] [keep]";
            return false;
        }
        if (!idAt(1)) return false;
        ResourceHeaderSpec h;
        h.id = id;
        h.name = w[2];
        h.type = w[3];
        h.keep = keep ? 1 : 0;
        if (!streamed) {
            h.file = w[4];
            if (words == 6) h.path = w[5];
            out.LoadResource(h);
            return true;
        }
        CmdBytes data;
        // A relative name is looked up under the script's base folder; an absolute one, or any
        // name when the base is empty, is used unchanged.
        std::string path = base.empty() || w[4].front() == '/' ? w[4] : base + "/" + w[4];
        if (!ReadHostFile(path, data)) {
            error = "cannot read " + path;
            return false;
        }
        out.LoadResourceStreamed(h, data);
        return true;
    }
    // need runs first, so w[1] and w[2] exist by the time they are parsed; its own message is kept
    // if it fails.
    if (c == "ignored") {
        std::uint32_t a, b;
        if (!need(3, 3) || !ParseNumber(w[1], a) || !ParseNumber(w[2], b)) {
            if (error.empty()) error = "ignored takes two numbers";
            return false;
        }
        out.IgnoredPair(a, b);
        return true;
    }
    if (c == "discard") {
        std::uint32_t n;
        if (!need(2, 2) || !ParseNumber(w[1], n)) {
            if (error.empty()) error = "discard takes a byte count";
            return false;
        }
        // The script gives just a length, and the payload is that many zero bytes. For this reason
        // the dump names a discard chunk when its payload is all zeros, and otherwise writes it as
        // hex.
        out.Discard(CmdBytes(n, 0));
        return true;
    }
    // The general form for any command number; the payload may be left out for an empty chunk. The
    // dump falls back to it when no named line gives the same bytes.
    if (c == "chunk") {
        std::uint32_t command;
        CmdBytes payload;
        if (!need(2, 3) || !ParseNumber(w[1], command) || (w.size() == 3 && !ParseHex(w[2], payload))) {
            if (error.empty()) error = "chunk takes a command number and its payload in hex";
            return false;
        }
        out.Chunk(command, payload);
        return true;
    }
    // Hands bytes to the writer without a command number. The dump uses it for nested records that
    // follow a game data chunk outside its stated size.
    if (c == "raw") {
        CmdBytes bytes;
        if (!need(2, 2) || !ParseHex(w[1], bytes)) {
            if (error.empty()) error = "raw takes bytes in hex";
            return false;
        }
        out.Raw(bytes);
        return true;
    }
    error = "unknown command '" + c + "'";
    return false;
}

// Gives the name for the comment above each chunk, or null for an unknown number, which the dump
// counts as damage. For commands without arguments ScriptLine uses the name as the script line
// itself, so those must match the words BuildLine accepts. 1796 and 1819 share a name, but 1819
// has no script line and is dumped as a chunk.
const char* CommandName(std::uint32_t id) {
    switch (id) {
        case 1792: return "reset";
        case 1796: return "create";
        case 1797: return "attributes";
        case 1798: return "frozen-mode";
        case 1799: return "running-mode";
        case 1803: return "start-system";
        case 1804: return "stop-system";
        case 1805: return "delete";
        case 1806: return "delete-all";
        case 1807: return "unload-resource";
        case 1810: return "event";
        case 1813: return "load-resource";
        case 1814: return "load-streamed";
        case 1817: return "game-data";
        case 1818: return "ignored";
        case 1819: return "create";
        case 1820: return "preallocate";
        case 1821: return "clear-level";
        case 2047: return "discard";
        default: return nullptr;
    }
}

// Copies the bytes because a field in the stream may lie at an unaligned address. The word is read
// in the host's byte order, and the caller must have checked that four bytes are there.
std::uint32_t Get32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The attribute lets GCC and Clang check the arguments against the format, which is parameter 2,
// with the values starting at parameter 3.
void Appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Appendf(std::string& out, const char* format, ...) {
    // One call adds at most 511 characters and cuts the rest, so text of open length is better
    // added in pieces, as HexOf does. A script line shortened here no longer builds the same
    // bytes, and the dump then uses the hex form.
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    out += buffer;
}

// A string that lies inside [p, end), or none.
std::string Bounded(const std::uint8_t* p, std::size_t n, bool* ok) {
    const void* nul = std::memchr(p, 0, n);
    *ok = nul != nullptr;
    // Building the string from the bare pointer stops at the first zero, which the search has just
    // found inside the range.
    return nul ? std::string(reinterpret_cast<const char*>(p)) : std::string();
}

// Text the script form carries as one word: no blank, no comment mark.
bool IsPlainWord(const std::string& s) {
    // An empty word would vanish when the line is split, and the words after it would move up one
    // place.
    if (s.empty()) return false;
    for (char c : s)
        if (c <= ' ' || c > '~' || c == '#') return false;
    return true;
}

std::string HexOf(const std::uint8_t* p, std::size_t n) {
    std::string out;
    // Two digits for each byte, with a leading zero, because ParseHex reads fixed pairs: 5 must
    // become 05.
    for (std::size_t i = 0; i < n; ++i) Appendf(out, "%02x", p[i]);
    return out;
}

// Needs 16 readable bytes at `p`. The dotted decimal form is the one ParseId takes back.
std::string IdText(const std::uint8_t* p) {
    std::string out;
    Appendf(out, "%u.%u.%u.%u", Get32(p), Get32(p + 4), Get32(p + 8), Get32(p + 12));
    return out;
}

// The problems a dump finds; the text still covers every byte it can.
struct DumpState {
    std::string out;
    // Cleared by Note on a line marked '!' and by the dump loop for damage it finds itself;
    // nothing sets it back to true, so one problem marks the whole stream.
    bool wellFormed = true;
};

// Decoded lines of a payload the script form cannot name, kept as comments;
// a line starting with '!' is damage.
void Note(DumpState& d, const std::string& lines) {
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        std::size_t text = line.find_first_not_of(' ');
        if (text != std::string::npos && line[text] == '!') d.wellFormed = false;
        // The # makes BuildScriptLine drop the line, so a dump with its notes can be fed back as a
        // script.
        d.out += "#" + line + "\n";
    }
}

// Lists the records of an attribute packet for a reader. A record is a size, an id and a payload,
// where the size includes its 8 header bytes; size 0 ends the packet. Problems are written as '!'
// lines and end the listing, and Note later turns them into the damage flag.
void DumpPacket(std::string& out, const std::uint8_t* p, std::size_t n) {
    std::size_t at = 0;
    for (;;) {
        if (n - at < 4) {
            out += "    ! the packet ends before its last record\n";
            return;
        }
        std::uint32_t size = Get32(p + at);
        if (size == 0) return;
        // A size below 8 would not cover the record's own header, and `size - 8` would wrap to a
        // huge length. The last test keeps `at` within `n`, so `n - at` cannot wrap either.
        if (size < 8 || size % 4 != 0 || size > n - at) {
            Appendf(out, "    ! malformed record of size %u at packet offset %zu\n", size, at);
            return;
        }
        std::uint32_t id = Get32(p + at + 4);
        const std::uint8_t* payload = p + at + 8;
        std::size_t len = size - 8;
        bool ok = false;
        if (id == kCmdAttrSection) {
            std::string name = Bounded(payload, len, &ok);
            // Both formats take one text, so the same argument fits either; in the failing case it
            // is empty.
            Appendf(out, ok ? "    [%s]\n" : "    ! unterminated section name%s\n", name.c_str());
        } else if (id == kCmdAttrInstanceId && len >= 16) {
            out += "    id " + IdText(payload) + "\n";
        } else if (id == kCmdAttrSkipped) {
            Appendf(out, "    (skipped record, %zu bytes)\n", len);
        } else {
            // The packet does not say what type a value has, so the first four bytes are shown
            // both as a number and as a float.
            Appendf(out, "    %u: %zu bytes", id, len);
            if (len >= 4) {
                float f;
                std::memcpy(&f, payload, 4);
                Appendf(out, " (u32 %u, f32 %g)", Get32(payload), static_cast<double>(f));
            }
            out += "\n";
        }
        at += size;
    }
}

// Walks the header in stored order: name, id, type, file, path, keep. Each text has its length in
// front, and a length of 0 means an empty text with no bytes at all, not even a terminating zero.
void DumpResourceHeader(std::string& out, const std::uint8_t* p, std::size_t n) {
    std::size_t at = 0;
    const char* labels[] = {"name", "type", "file", "path"};
    for (int i = 0; i < 4; ++i) {
        if (n - at < 4) {
            out += "    ! the header is cut short\n";
            return;
        }
        std::uint32_t len = Get32(p + at);
        at += 4;
        // Compared with the bytes left, not as `at + len > n`, so a huge length cannot overflow
        // the sum.
        if (len > n - at) {
            out += "    ! a string runs past the header\n";
            return;
        }
        bool ok = len == 0;
        std::string s = len ? Bounded(p + at, len, &ok) : std::string();
        Appendf(out, ok ? "    %s \"%s\"\n" : "    ! %s unterminated%s\n", labels[i], s.c_str());
        at += len;
        // The 16-byte id stands between the name and the type, so it is read right after the first
        // text.
        if (i == 0) {
            if (n - at < 16) {
                out += "    ! the header ends inside the id\n";
                return;
            }
            out += "    id " + IdText(p + at) + "\n";
            at += 16;
        }
    }
    // A missing last word is passed over here, while ScriptLine insists on it, so such a header is
    // dumped as a chunk.
    if (n - at >= 4) Appendf(out, "    keep %u\n", Get32(p + at));
}

// The readable decode of a payload, as the comments above a `chunk` line.
std::string DecodePayload(std::uint32_t id, const std::uint8_t* p, std::uint32_t size) {
    std::string out;
    bool ok = false;
    switch (id) {
        case 1796:
        case 1819:
            if (size < 4) {
                out += "    ! no persistence word\n";
                break;
            }
            // The word in front of the packet tells whether the instance is persistent; the packet
            // itself starts 4 bytes in.
            Appendf(out, "    persistent %u\n", Get32(p));
            DumpPacket(out, p + 4, size - 4);
            break;
        case 1797:
        case 1805:
            DumpPacket(out, p, size);
            break;
        case 1807:
            if (size >= 16) out += "    id " + IdText(p) + "\n";
            break;
        case 1810: {
            std::string name = Bounded(p, size, &ok);
            Appendf(out, ok ? "    \"%s\"\n" : "    ! unterminated name%s\n", name.c_str());
            break;
        }
        case 1813:
            DumpResourceHeader(out, p, size);
            break;
        case 1814:
            // The payload holds a header length, the header, a data length and the data. The size
            // is tested first because `size - 4` would wrap for a payload shorter than 4 bytes.
            if (size < 4 || Get32(p) > size - 4) {
                out += "    ! the header runs past the payload\n";
                break;
            }
            {
                std::uint32_t n = Get32(p);
                DumpResourceHeader(out, p + 4, n);
                if (size - 4 - n >= 4) Appendf(out, "    data %u bytes\n", Get32(p + 4 + n));
            }
            break;
        case 1818:
            if (size >= 8) Appendf(out, "    %u %u\n", Get32(p), Get32(p + 4));
            break;
        case 1820:
            if (size >= 4) {
                std::uint32_t n = Get32(p);
                std::size_t q = 4;
                for (std::uint32_t i = 0; i < n; ++i) {
                    std::string name = q < size ? Bounded(p + q, size - q, &ok) : std::string();
                    // Length of the name with its zero, rounded up to 4: "abc" takes 4 bytes and
                    // "abcd" takes 8.
                    std::size_t padded = (name.size() + 4) & ~std::size_t{3};
                    // At the end of the payload no name is read and `ok` may still be true from
                    // the entry before. The length test then stops the loop, since at least 8
                    // bytes are needed and none are left.
                    if (!ok || padded + 4 > size - q) {
                        out += "    ! an entry runs past the payload\n";
                        break;
                    }
                    Appendf(out, "    %s %u\n", name.c_str(), Get32(p + q + padded));
                    q += padded + 4;
                }
            }
            break;
        default:
            break;
    }
    return out;
}

// A padded string record payload ("text", NUL, zeros to a multiple of 4).
bool PaddedWord(const std::uint8_t* p, std::size_t n, std::string& out) {
    bool ok = false;
    out = Bounded(p, n, &ok);
    // Accepts text of exactly the padded length. The padding bytes are not looked at here; if they
    // are not zero, the rebuilt chunk differs and the dump shows hex.
    return ok && IsPlainWord(out) && ((out.size() + 4) & ~std::size_t{3}) == n;
}

// One attribute record as a script word.
std::string AttributeWord(std::uint32_t id, const std::uint8_t* payload, std::size_t len) {
    std::string text;
    if (id == kCmdAttrSection && PaddedWord(payload, len, text)) return "[" + text + "]";
    std::string out;
    Appendf(out, "%u=", id);
    // Four-byte payloads are taken as numbers before text is tried, so the three letters abc
    // appear as u32:6513249. The bytes are the same either way.
    if (len == 4) {
        const std::uint32_t bits = Get32(payload);
        // Takes the 8 exponent bits without the sign, so negative floats are treated like positive
        // ones. 1.0 has exponent 127 and is shown as f32:1, while a small integer such as 5 has
        // exponent 0 and stays u32:5. The range below covers sizes from 2^-20 up to just under
        // 2^25.
        const std::uint32_t exponent = bits >> 23 & 0xFF;
        // Words that read as ordinary floats are shown as floats.
        if (exponent >= 107 && exponent <= 151) {
            float f;
            std::memcpy(&f, payload, 4);
            // Nine significant digits are enough for ParseFloat to get the same 32 bits back.
            Appendf(out, "f32:%.9g", static_cast<double>(f));
        } else {
            Appendf(out, "u32:%u", bits);
        }
        return out;
    }
    if (PaddedWord(payload, len, text)) return out + "str:" + text;
    return out + "hex:" + HexOf(payload, len);
}

// The records of an attribute packet as script words, or false when the
// packet does not end in its terminator exactly at its end.
bool PacketWords(const std::uint8_t* p, std::size_t n, std::vector<std::string>& words) {
    std::size_t at = 0;
    for (;;) {
        // The terminator is two words, so fewer than 8 bytes can hold neither it nor a record.
        // This is stricter than DumpPacket, which stops at a zero size and ignores what follows.
        if (n - at < 8) return false;
        std::uint32_t size = Get32(p + at);
        if (size == 0) return Get32(p + at + 4) == 0 && n - at == 8;
        if (size < 8 || size % 4 != 0 || size > n - at) return false;
        // On a later failure the words found so far stay in the vector, so the caller must discard
        // them.
        words.push_back(AttributeWord(Get32(p + at + 4), p + at + 8, size - 8));
        at += size;
    }
}

// The script line that stands for a chunk, when there is one; the caller
// checks that it builds the same bytes.
std::string ScriptLine(std::uint32_t id, const std::uint8_t* p, std::uint32_t size) {
    std::vector<std::string> words;
    std::string line;
    // Adds the remaining record words. `from` skips the records that the line has already written
    // in its own form, such as the id.
    auto join = [&](std::size_t from) {
        for (std::size_t i = from; i < words.size(); ++i) line += " " + words[i];
    };
    bool ok = false;
    switch (id) {
        case 1792: case 1798: case 1799: case 1803: case 1804: case 1806: case 1821:
            return CommandName(id);
        case 1796: {
            // [persistent] ID CLASS: the packet opens with the class section and the id.
            if (size < 4 || Get32(p) > 1 || !PacketWords(p + 4, size - 4, words) || words.size() < 2) return "";
            // PacketWords has checked the sizes and found at least two records, so both can be
            // read here without further range tests.
            const std::uint8_t* r = p + 4;
            std::string cls;
            if (Get32(r + 4) != kCmdAttrSection || !PaddedWord(r + 8, Get32(r) - 8, cls)) return "";
            const std::uint8_t* idRecord = r + Get32(r);
            // An id record has 24 bytes: 8 of header and 16 of id.
            if (Get32(idRecord) != 24 || Get32(idRecord + 4) != kCmdAttrInstanceId) return "";
            line = std::string("create") + (Get32(p) ? " persistent " : " ") + IdText(idRecord + 8) + " " + cls;
            join(2);
            return line;
        }
        case 1797: {
            if (!PacketWords(p, size, words) || words.empty() || Get32(p) != 24 ||
                Get32(p + 4) != kCmdAttrInstanceId)
                return "";
            line = "attributes " + IdText(p + 8);
            join(1);
            return line;
        }
        case 1805:
            // The id record of 24 bytes and the terminator of 8 make 32, so a delete chunk with
            // anything more is left to the hex form.
            if (size != 32 || Get32(p) != 24 || Get32(p + 4) != kCmdAttrInstanceId) return "";
            return "delete " + IdText(p + 8);
        case 1807:
            return size == 16 ? "unload-resource " + IdText(p) : "";
        case 1810: {
            std::string name = Bounded(p, size, &ok);
            return ok && IsPlainWord(name) ? "event " + name : "";
        }
        case 1813: {
            // name, id, type, file, path, keep
            std::size_t at = 0;
            std::string s[4];
            for (int i = 0; i < 4; ++i) {
                if (size - at < 4) return "";
                std::uint32_t len = Get32(p + at);
                at += 4;
                if (len > size - at) return "";
                if (len) s[i] = Bounded(p + at, len, &ok);
                if (len && (!ok || !IsPlainWord(s[i]))) return "";
                at += len;
                if (i == 0) {
                    if (size - at < 16) return "";
                    line = IdText(p + at);
                    at += 16;
                }
            }
            // Words in the script are told apart by position, so name, type and file must all be
            // present; the path comes last and may be missing. Exactly the keep word must be left
            // over.
            if (size - at != 4 || s[0].empty() || s[1].empty() || s[2].empty()) return "";
            line = "load-resource " + line + " " + s[0] + " " + s[1] + " " + s[2];
            if (!s[3].empty()) line += " " + s[3];
            // Any value but 0 gives "keep", which is built again as 1. A header with 2 here
            // therefore fails the comparison and is written as a chunk.
            if (Get32(p + at)) line += " keep";
            return line;
        }
        case 1818:
            if (size != 8) return "";
            Appendf(line, "ignored %u %u", Get32(p), Get32(p + 4));
            return line;
        case 1820: {
            // A count of 0 gives the bare word, which BuildLine refuses for lack of a pair, so
            // that chunk also ends up as hex.
            if (size < 4) return "";
            line = "preallocate";
            std::size_t q = 4;
            for (std::uint32_t i = 0, n = Get32(p); i < n; ++i) {
                std::string name = q < size ? Bounded(p + q, size - q, &ok) : std::string();
                std::size_t padded = (name.size() + 4) & ~std::size_t{3};
                if (!ok || !IsPlainWord(name) || padded + 4 > size - q) return "";
                Appendf(line, " %s %u", name.c_str(), Get32(p + q + padded));
                q += padded + 4;
            }
            return line;
        }
        case 2047:
            for (std::uint32_t i = 0; i < size; ++i)
                if (p[i]) return "";
            Appendf(line, "discard %u", size);
            return line;
        default:
            // An empty line means there is no script form. Streamed resources and game data come
            // here even though CommandName knows them.
            return "";
    }
}

// Where the record group that starts at `at` ends: its header and body, then
// the records its header announces, each with its own group. False when the
// bytes end first.
bool GroupEnd(const CmdBytes& s, std::size_t at, int depth, std::size_t& end) {
    // The fixed part of a record, which is also its smallest valid length.
    constexpr std::size_t kHeader = 28;
    // The depth limit bounds the recursion when damaged data announces group inside group.
    if (depth > 64 || s.size() - at < kHeader) return false;
    // The count is 9 bits wide, starting at bit 12 of the word at offset 12: a word of 0x3000
    // means 3.
    const std::uint32_t length = Get32(&s[at + 8]), count = Get32(&s[at + 12]) >> 12 & 0x1FF;
    // With a length of at least 28 the walk moves forward at each record, and the second test
    // keeps `at` inside the bytes.
    if (length < kHeader || length > s.size() - at) return false;
    at += length;
    // The count includes the record itself, so the loop starts at 1: a count of 3 means two nested
    // groups, and 0 or 1 means none.
    for (std::uint32_t i = 1; i < count; ++i)
        if (!GroupEnd(s, at, depth + 1, at)) return false;
    end = at;
    return true;
}

// Builds one line of the script form into `out`.
bool BuildScriptLine(std::string line, const std::string& base, CommandStreamWriter& out, std::string& error) {
    // A # starts a comment wherever it stands, even inside a word, which is why IsPlainWord
    // refuses text that contains one.
    std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    // Blank and comment lines succeed without adding anything, and this also gives BuildLine the
    // first word it relies on.
    return w.empty() || BuildLine(w, base, out, error);
}

}  // namespace

// Builds the lines in order into one writer and stops at the first that fails, with its number,
// counted from 1, in front of the reason. `out` is assigned after the last line, so a failed
// script leaves it as it was.
bool BuildCommandStreamFromScript(const std::string& script, const std::string& baseFolder, CmdBytes& out,
                                  std::string& error) {
    CommandStreamWriter writer;
    std::istringstream lines(script);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // A new, empty text for each line, since BuildLine tests whether a message has already
        // been set.
        std::string why;
        if (!BuildScriptLine(line, baseFolder, writer, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
    }
    out = writer.Bytes();
    return true;
}

// Returns whether the stream was free of damage; `text` is filled in either case, up to the point
// where the walk had to stop. An unknown command or a different version stamp marks the stream but
// lets the walk go on, because the size still leads to the next chunk.
bool DumpCommandStream(const CmdBytes& s, std::string& text) {
    DumpState d;
    std::size_t at = 0;
    while (at < s.size()) {
        // A chunk header is three words: command, payload size and version stamp.
        if (s.size() - at < 12) {
            Appendf(d.out, "# %zu: ! truncated chunk header (%zu bytes)\n", at, s.size() - at);
            d.wellFormed = false;
            break;
        }
        const std::uint32_t id = Get32(&s[at]), size = Get32(&s[at + 4]), stamp = Get32(&s[at + 8]);
        const char* name = CommandName(id);
        Appendf(d.out, "# %zu: %u %s, %u bytes\n", at, id, name ? name : "unknown", size);
        // Twelve bytes are known to be there, so the subtraction cannot wrap. Past this test the
        // payload may be read freely up to `size`.
        if (size > s.size() - at - 12) {
            Appendf(d.out, "# ! the payload runs %zu bytes past the end\n", size - (s.size() - at - 12));
            d.wellFormed = false;
            break;
        }
        if (!name) Note(d, "! unknown command");
        if (stamp != kCmdStreamVersionStamp) Note(d, "! version stamp " + std::to_string(stamp) + ", not the writer's");
        const std::uint8_t* p = s.data() + at + 12;
        const std::string line = ScriptLine(id, p, size);
        // Trial build of the line in a writer of its own. The comparison covers the 12 header
        // bytes as well, so a chunk with a foreign stamp does not pass as a named command.
        CommandStreamWriter rebuilt;
        std::string ignored;
        if (!line.empty() && BuildScriptLine(line, "", rebuilt, ignored) && rebuilt.Bytes().size() == 12 + size &&
            std::equal(rebuilt.Bytes().begin(), rebuilt.Bytes().end(), s.begin() + static_cast<long>(at))) {
            d.out += line + "\n";
        } else {
            Note(d, DecodePayload(id, p, size));
            // An empty payload leaves the second word out, since BuildLine takes a chunk with just
            // its number.
            d.out += "chunk " + std::to_string(id) + (size ? " " + HexOf(p, size) : std::string()) + "\n";
        }
        at += 12 + size;
        // A game data record's nested records follow its chunk, outside its size.
        const std::uint32_t kind = size >= 4 ? Get32(p) : 0;
        // Only kinds 8 and 9 with a full 28-byte header are followed by nested records; for other
        // game data the next chunk starts right after the payload.
        if (id == 1817 && size >= 28 && (kind == 8 || kind == 9)) {
            std::size_t end = 0;
            // `at` already points past the payload, so `at - size` is the start of the record
            // itself, where the group walk has to begin.
            if (!GroupEnd(s, at - size, 0, end)) {
                d.out += "# ! the game data record's nested records run past the end\n";
                d.wellFormed = false;
                break;
            }
            if (end > at) {
                Appendf(d.out, "# %zu bytes of the record's nested records\n", end - at);
                // The nested bytes go out as one raw line and are skipped as a block; read as
                // chunks, their first words would be taken for a command and a size.
                d.out += "raw " + HexOf(s.data() + at, end - at) + "\n";
                at = end;
            }
        }
    }
    text = std::move(d.out);
    return d.wellFormed;
}
