/*
 * Builds the tree by recursive descent while checking it against the schema. Each block lists
 * children, then values; a child must match a child schema of its parent, and its own block is
 * checked against that match. Names and texts point into the shared string table, which must live
 * as long as the nodes are used, while a node owns its children and values. The first error
 * returns false through every level, and deleting the root then frees what was attached.
 */
#include "core/parsed_file_node.h"

#include "core/file_in.h"
#include "core/parsed_file_string_table.h"

#include <cstring>
#include <new>

cParsedFileComponent cParsedFileComponent::FromString(std::uint32_t kind, const char* text) {
    cParsedFileComponent c;
    c.m_kind = kind;
    c.m_text = text;
    return c;
}

cParsedFileComponent cParsedFileComponent::FromPayload(std::uint32_t kind, std::uint32_t payload) {
    cParsedFileComponent c;
    c.m_kind = kind;
    c.m_payload = payload;
    return c;
}

// Reinterprets the stored bits instead of converting the number: payload 0x3F800000 gives 1.0, not
// 1065353216.0.
float cParsedFileComponent::AsFloat() const {
    float f;
    std::memcpy(&f, &m_payload, sizeof f);
    return f;
}

// Copies without a bound check, so count must be 0 to kMaxComponents; ReadValues checks this
// first.
cParsedFileValue::cParsedFileValue(const cParsedFileType* type, const cParsedFileComponent* components, int count)
    : m_count(count), m_type(type) {
    for (int i = 0; i < count; ++i) m_components[i] = components[i];
}

const cParsedFileComponent& cParsedFileValue::Component(int i) const {
    static const cParsedFileComponent kInvalid;
    return i >= 0 && i < m_count ? m_components[i] : kInvalid;
}

cParsedFileNode::cParsedFileNode(const cParsedFileSchema* schema, cParsedFileNode* parent,
                                 cParsedFileStringTable* strings, const char* name)
    : m_name(name), m_parent(parent), m_strings(strings), m_schema(schema) {}

cParsedFileNode::~cParsedFileNode() {
    for (int i = 0; i < m_childCount; ++i) delete m_children[i];
    for (int i = 0; i < m_valueCount; ++i) delete m_values[i];
}

// Compares addresses, not names or hashes: the caller must pass the very type object registered in
// the schema the file was loaded with.
const cParsedFileValue* cParsedFileNode::FindValue(const cParsedFileType* type) const {
    for (int i = 0; i < m_valueCount; ++i) {
        if (m_values[i]->GetType() == type) return m_values[i];
    }
    return nullptr;
}

// Runs once per node: the limits test the counts read, not what m_children and m_values already
// hold.
bool cParsedFileNode::ReadBlock(cFileIn& in, int depth) { return ReadChildren(in, depth) && ReadValues(in); }

bool cParsedFileNode::ReadChildren(cFileIn& in, int depth) {
    std::uint32_t count = 0;
    if (!in.ReadU32(count) || count > kMaxChildren) return false;
    // The root is at depth 0, so a node may sit at depth 64 but must be childless there; this
    // bounds the recursion.
    if (count > 0 && depth >= kMaxDepth) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t typeIndex = 0;
        std::uint32_t nameIndex = 0;
        if (!in.ReadU32(typeIndex) || !in.ReadU32(nameIndex)) return false;
        bool named = nameIndex != cParsedFileStringTable::kNoString;
        if (typeIndex >= m_strings->Count() || (named && nameIndex >= m_strings->Count())) return false;
        const char* typeName = m_strings->Get(typeIndex);
        const char* nodeName = named ? m_strings->Get(nameIndex) : nullptr;
        if (!typeName || (named && !nodeName)) return false;
        const cParsedFileSchema* schema = m_schema->FindChild(typeName, named);
        if (!schema) return false;
        // The text is already in the table, so this adds nothing; it returns the first equal
        // entry, and equal names share one pointer.
        const char* name = named ? m_strings->Intern(nodeName) : nullptr;
        if (named && !name) return false;
        auto* child = new (std::nothrow) cParsedFileNode(schema, this, m_strings, name);
        if (!child) return false;
        // A child is attached only once complete, so a failed one is deleted here; earlier
        // siblings go with this node.
        if (!child->ReadBlock(in, depth + 1)) {
            delete child;
            return false;
        }
        m_children[m_childCount++] = child;
    }
    return true;
}

bool cParsedFileNode::ReadValues(cFileIn& in) {
    std::uint32_t count = 0;
    if (!in.ReadU32(count) || count > kMaxValues) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t typeIndex = 0;
        std::uint32_t componentCount = 0;
        std::uint32_t hash = 0;
        if (!in.ReadU32(typeIndex) || !in.ReadU32(componentCount) || !in.ReadU32(hash)) return false;
        if (componentCount > cParsedFileValue::kMaxComponents) return false;
        const char* typeName = m_strings->Get(typeIndex);
        if (!typeName) return false;
        cParsedFileComponent components[cParsedFileValue::kMaxComponents];
        bool valid = true;
        for (std::uint32_t c = 0; c < componentCount; ++c) {
            std::uint32_t kind = 0;
            std::uint32_t payload = 0;
            if (!in.ReadU32(kind) || !in.ReadU32(payload)) {
                valid = false;
                continue;
            }
            if (kind == eParsedKindString || kind == eParsedKindIdentifier) {
                const char* text = m_strings->Get(payload);
                components[c] = text ? cParsedFileComponent::FromString(kind, text) : cParsedFileComponent();
            } else if (kind == eParsedKindInteger || kind == eParsedKindFloat) {
                components[c] = cParsedFileComponent::FromPayload(kind, payload);
            }
            // Catches an unknown kind and a text index that did not resolve, as both leave kind 0.
            if (components[c].Kind() == eParsedKindNone) valid = false;
        }
        // Matching the hash too refuses a value whose type was compiled with other kinds.
        const cParsedFileType* type = m_schema->FindType(typeName, hash);
        if (!type || !valid) return false;
        auto* value = new (std::nothrow) cParsedFileValue(type, components, static_cast<int>(componentCount));
        if (!value) return false;
        m_values[m_valueCount++] = value;
    }
    return true;
}
