#pragma once
// Writes parsed node-tree files: version, schema id, string table, then the
// root's node block (children depth first, then values). Names and string
// components go into the string table, each distinct text once.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class cParsedFileType;

struct ParsedWriterComponent {
    std::uint32_t kind;
    std::uint32_t payload;  // integer, float bits, or a raw string index
    std::string text;       // for kinds 1 and 2 unless rawIndex is set
    bool rawIndex = false;

    static ParsedWriterComponent String(const std::string& text, std::uint32_t kind = 1);
    static ParsedWriterComponent Int(std::int32_t value);
    static ParsedWriterComponent Float(float value);
    static ParsedWriterComponent Raw(std::uint32_t kind, std::uint32_t payload);
};

struct ParsedWriterValue {
    std::string typeName;
    std::uint32_t hash;
    std::vector<ParsedWriterComponent> components;
};

class ParsedWriterNode {
public:
    // Children and values, in file order.
    ParsedWriterNode& AddChild(const std::string& typeName, std::optional<std::string> name = std::nullopt);
    // A value of the type, with its hash.
    ParsedWriterNode& AddValue(const cParsedFileType& type, std::vector<ParsedWriterComponent> components = {});
    // A value with any name and hash.
    ParsedWriterNode& AddRawValue(const std::string& typeName, std::uint32_t hash,
                                  std::vector<ParsedWriterComponent> components = {});

    std::string typeName;
    std::optional<std::string> name;
    std::vector<std::unique_ptr<ParsedWriterNode>> children;
    std::vector<ParsedWriterValue> values;
};

class ParsedWriter {
public:
    explicit ParsedWriter(std::uint32_t id) : schemaId(id) {}

    ParsedWriterNode& Root() { return m_root; }
    // Adds a string to the table (once) and gives its index.
    std::uint32_t Intern(const std::string& text);

    std::uint32_t version = 2000;
    std::uint32_t schemaId;
    // Stored in place of the true string count or text size, when set.
    std::optional<std::uint32_t> stringCountOverride;
    std::optional<std::uint32_t> textSizeOverride;
    // Stored in place of the offset of the string of that index.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> offsetOverrides;
    // Text bytes added after the strings (none terminated).
    std::string trailingText;

    std::vector<std::uint8_t> Build();

private:
    void InternTree(const ParsedWriterNode& node);
    void WriteBlock(const ParsedWriterNode& node, std::vector<std::uint8_t>& out);

    ParsedWriterNode m_root;
    std::vector<std::string> m_strings;
};
