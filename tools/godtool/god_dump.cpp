#include "godtool/god_dump.h"

#include "god/god_memory_stream.h"
#include "god/god_record_header.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr std::size_t kShownBytes = 24;
constexpr int kMaxDepth = 32;

std::string Line(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Line(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

bool Dump(GodMemoryStream& stream, const GodBytes& bytes, const GodRecordHeader& h, int depth, std::string& out) {
    std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    out += indent + Line("record %08X:%08X length %u count %u", h.id.first, h.id.second, h.length, h.GroupCount());
    if (h.length4 != h.length) out += Line(" length4 %u", h.length4);
    if (h.VariantKind()) out += Line(" variant %u", h.VariantKind());
    if (h.fileKey) out += Line(" filekey %08X", h.fileKey);
    if (h.kind) out += Line(" kind %u", h.kind);
    out += "\n";
    if (!h.HasValidLength()) {
        out += indent + "  (a length below the 28-byte header: the stream cannot be followed further)\n";
        return false;
    }
    std::size_t at = stream.Position();
    std::size_t body = std::min<std::size_t>(h.BodyLength(), stream.Remaining());
    if (body > 0) {
        out += indent + Line("  body %zu bytes:", body);
        for (std::size_t i = 0; i < std::min(body, kShownBytes); ++i) out += Line(" %02x", bytes[at + i]);
        if (body > kShownBytes) out += " ...";
        out += "\n";
    }
    stream.Skip(body);
    if (body < h.BodyLength()) {
        out += indent + Line("  (cut short: %u body bytes announced)\n", h.BodyLength());
        return false;
    }
    if (depth >= kMaxDepth) {
        out += indent + "  (nested too deep)\n";
        return false;
    }
    for (std::uint32_t i = 1; i < h.GroupCount(); ++i) {
        GodRecordHeader nested;
        if (stream.Remaining() < kGodRecordHeaderSize || !GodReadRecordHeader(stream, &nested)) {
            out += indent + Line("  (the stream ends before nested record %u of %u)\n", i, h.GroupCount() - 1);
            return false;
        }
        if (!Dump(stream, bytes, nested, depth + 1, out)) return false;
    }
    return true;
}

}  // namespace

std::string GodDumpRecords(const GodBytes& bytes) {
    GodMemoryStream stream(bytes.data(), bytes.size());
    std::string out;
    while (stream.Remaining() > 0) {
        GodRecordHeader h;
        if (stream.Remaining() < kGodRecordHeaderSize || !GodReadRecordHeader(stream, &h)) {
            out += Line("(%zu bytes left over, too few for a header)\n", stream.Remaining());
            break;
        }
        if (!Dump(stream, bytes, h, 0, out)) break;
    }
    return out;
}
