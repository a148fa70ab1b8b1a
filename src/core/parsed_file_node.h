#pragma once
// The tree of a parsed file: nodes with typed values whose components are
// strings, identifiers, integers or floats.

#include "core/heap_object.h"
#include "core/parsed_file_schema.h"

#include <cstdint>

class cFileIn;
class cParsedFileStringTable;

class cParsedFileComponent {
public:
    cParsedFileComponent() = default;
    static cParsedFileComponent FromString(std::uint32_t kind, const char* text);
    static cParsedFileComponent FromPayload(std::uint32_t kind, std::uint32_t payload);

    std::uint32_t Kind() const { return m_kind; }
    // The text of a string or identifier; the empty string for any other kind.
    const char* AsString() const { return m_text ? m_text : ""; }
    std::int32_t AsInt() const { return static_cast<std::int32_t>(m_payload); }
    float AsFloat() const;

private:
    std::uint32_t m_kind = eParsedKindNone;
    std::uint32_t m_payload = 0;
    const char* m_text = nullptr;
};

class cParsedFileValue : public cHeapObject {
public:
    static constexpr int kMaxComponents = 8;

    cParsedFileValue(const cParsedFileType* type, const cParsedFileComponent* components, int count);

    int ComponentCount() const { return m_count; }
    const char* TypeName() const { return m_type->GetName(); }
    const cParsedFileType* GetType() const { return m_type; }
    // Beyond the count: an invalid component (kind 0, empty text).
    const cParsedFileComponent& Component(int i) const;

private:
    cParsedFileComponent m_components[kMaxComponents];
    int m_count;
    const cParsedFileType* m_type;
};

class cParsedFileNode : public cHeapObject {
public:
    static constexpr int kMaxChildren = 64;
    static constexpr int kMaxValues = 32;
    static constexpr int kMaxDepth = 64;

    cParsedFileNode(const cParsedFileSchema* schema, cParsedFileNode* parent, cParsedFileStringTable* strings,
                    const char* name);
    ~cParsedFileNode();
    cParsedFileNode(const cParsedFileNode&) = delete;
    cParsedFileNode& operator=(const cParsedFileNode&) = delete;

    // Reads this node's block: its children (depth first) and its values.
    bool ReadBlock(cFileIn& in, int depth);

    const char* GetName() const { return m_name; }
    const cParsedFileSchema* GetSchema() const { return m_schema; }
    cParsedFileNode* GetParent() const { return m_parent; }
    int ChildCount() const { return m_childCount; }
    cParsedFileNode* GetChild(int i) const { return m_children[i]; }
    int ValueCount() const { return m_valueCount; }
    const cParsedFileValue* GetValue(int i) const { return m_values[i]; }
    // The first value of exactly that type object, or none.
    const cParsedFileValue* FindValue(const cParsedFileType* type) const;

private:
    bool ReadChildren(cFileIn& in, int depth);
    bool ReadValues(cFileIn& in);

    cParsedFileNode* m_children[kMaxChildren] = {};
    int m_childCount = 0;
    cParsedFileValue* m_values[kMaxValues] = {};
    int m_valueCount = 0;
    const char* m_name;
    cParsedFileNode* m_parent;
    cParsedFileStringTable* m_strings;
    const cParsedFileSchema* m_schema;
};
