/*
 * Turns a tree of nodes and values, built by the caller under the writer's root, into one
 * little-endian byte buffer. Build makes two passes over that tree: the first gathers its strings
 * in the shared table, the second writes the node blocks, in which strings stand as table indices.
 * The table goes out between the two passes, so the first has to meet each string the second asks
 * for. The overrides change stored numbers and leave the data itself as it is, which lets a caller
 * make deliberately inconsistent files.
 */
#include "parsedwriter/parsed_writer.h"

#include "core/parsed_file_schema.h"

#include <cstring>

namespace {

// Shifting fixes the byte order whatever the host's is: 0x01020304 is stored as 04 03 02 01.
void Append(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Stands in the name field of a child without a name. A child named with an empty string is
// different: that string is interned and its index stored.
constexpr std::uint32_t kNoName = 0xFFFFFFFF;

}  // namespace

ParsedWriterComponent ParsedWriterComponent::String(const std::string& text, std::uint32_t kind) {
    return ParsedWriterComponent{kind, 0, text, false};
}

ParsedWriterComponent ParsedWriterComponent::Int(std::int32_t value) {
    return ParsedWriterComponent{3, static_cast<std::uint32_t>(value), "", false};
}

ParsedWriterComponent ParsedWriterComponent::Float(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return ParsedWriterComponent{4, bits, "", false};
}

// Sets rawIndex, so even for kinds 1 and 2 the payload is written unchanged, and an index outside
// the table can be stored.
ParsedWriterComponent ParsedWriterComponent::Raw(std::uint32_t kind, std::uint32_t payload) {
    return ParsedWriterComponent{kind, payload, "", true};
}

// Returns the new child, while the value methods return the node itself. The reference outlives
// later additions of siblings, because the vector holds pointers and a node does not move when it
// grows.
ParsedWriterNode& ParsedWriterNode::AddChild(const std::string& childType, std::optional<std::string> childName) {
    children.push_back(std::make_unique<ParsedWriterNode>());
    children.back()->typeName = childType;
    children.back()->name = std::move(childName);
    return *children.back();
}

ParsedWriterNode& ParsedWriterNode::AddValue(const cParsedFileType& type, std::vector<ParsedWriterComponent> components) {
    return AddRawValue(type.GetName(), type.GetHash(), std::move(components));
}

ParsedWriterNode& ParsedWriterNode::AddRawValue(const std::string& valueType, std::uint32_t hash,
                                                std::vector<ParsedWriterComponent> components) {
    values.push_back(ParsedWriterValue{valueType, hash, std::move(components)});
    return *this;
}

// An index is the string's position, so the table may grow but must not be reordered once an index
// has been handed out.
std::uint32_t ParsedWriter::Intern(const std::string& text) {
    for (std::size_t i = 0; i < m_strings.size(); ++i) {
        if (m_strings[i] == text) return static_cast<std::uint32_t>(i);
    }
    m_strings.push_back(text);
    return static_cast<std::uint32_t>(m_strings.size() - 1);
}

// Must apply the same conditions as WriteBlock. A string first interned there would get an index
// after the table had been written.
void ParsedWriter::InternTree(const ParsedWriterNode& node) {
    for (const auto& child : node.children) {
        Intern(child->typeName);
        if (child->name) Intern(*child->name);
        InternTree(*child);
    }
    for (const ParsedWriterValue& v : node.values) {
        Intern(v.typeName);
        for (const ParsedWriterComponent& c : v.components) {
            if ((c.kind == 1 || c.kind == 2) && !c.rawIndex) Intern(c.text);
        }
    }
}

// The type and name of the node passed in are not written here; its parent's block holds them, so
// the root's own never reach the file.
void ParsedWriter::WriteBlock(const ParsedWriterNode& node, std::vector<std::uint8_t>& out) {
    Append(out, static_cast<std::uint32_t>(node.children.size()));
    for (const auto& child : node.children) {
        Append(out, Intern(child->typeName));
        Append(out, child->name ? Intern(*child->name) : kNoName);
        WriteBlock(*child, out);
    }
    Append(out, static_cast<std::uint32_t>(node.values.size()));
    for (const ParsedWriterValue& v : node.values) {
        Append(out, Intern(v.typeName));
        Append(out, static_cast<std::uint32_t>(v.components.size()));
        Append(out, v.hash);
        for (const ParsedWriterComponent& c : v.components) {
            Append(out, c.kind);
            bool text = (c.kind == 1 || c.kind == 2) && !c.rawIndex;
            Append(out, text ? Intern(c.text) : c.payload);
        }
    }
}

// Strings "a" and "bcd" give offsets 0 and 2 and a text size of 6, terminators included.
std::vector<std::uint8_t> ParsedWriter::Build() {
    InternTree(m_root);
    std::vector<std::uint32_t> offsets;
    std::string text;
    for (const std::string& s : m_strings) {
        offsets.push_back(static_cast<std::uint32_t>(text.size()));
        text += s;
        text.push_back('\0');
    }
    // Counts towards the text size but gets no offset, so no index leads to it.
    text += trailingText;
    for (const auto& [index, offset] : offsetOverrides) {
        if (index < offsets.size()) offsets[index] = offset;
    }
    std::vector<std::uint8_t> out;
    Append(out, version);
    Append(out, schemaId);
    Append(out, stringCountOverride.value_or(static_cast<std::uint32_t>(offsets.size())));
    Append(out, textSizeOverride.value_or(static_cast<std::uint32_t>(text.size())));
    for (std::uint32_t o : offsets) Append(out, o);
    out.insert(out.end(), text.begin(), text.end());
    WriteBlock(m_root, out);
    return out;
}
