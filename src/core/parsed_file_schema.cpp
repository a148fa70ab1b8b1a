/*
 * Describes which nodes and values a file may hold and reduces that to comparable hashes. Types
 * rehash themselves when their kinds change; a schema's hash is stored only by ComputeHash, so
 * register everything first. Schemas hold plain pointers to children and types, which must live as
 * long as the schema is used. FindChild and FindType turn the names in a file into these objects.
 */
#include "core/parsed_file_schema.h"

#include <cstring>

namespace {
constexpr std::uint32_t kHashStart = 0xFFFFFFFF;
}

cParsedFileType::cParsedFileType(const char* name, std::initializer_list<std::uint32_t> kinds) : m_name(name ? name : "") {
    for (std::uint32_t k : kinds) {
        if (k == eParsedKindNone) break;
        if (m_kindCount < kMaxKinds) m_kinds[m_kindCount++] = k;
    }
    Rehash();
}

void cParsedFileType::AddKind(std::uint32_t kind) {
    if (kind == eParsedKindNone || m_kindCount >= kMaxKinds) return;
    m_kinds[m_kindCount++] = kind;
    Rehash();
}

// Each kind takes three bits, so eight fill 24 and the start value's ones remain above them. One
// integer kind (3) gives 0xFFFFFFFB, and a name starting with 'A' (0x41) turns that into
// 0xFFFFFFBA.
std::uint32_t cParsedFileType::HashOf(const char* name, const std::uint32_t* kinds, int count) {
    std::uint32_t h = kHashStart;
    for (int i = 0; i < count; ++i) h = (h << 3) | kinds[i];
    // The first letter enters as a signed byte, sign-extended.
    auto first = static_cast<std::int32_t>(static_cast<signed char>(name && name[0] ? name[0] : 0));
    return h ^ static_cast<std::uint32_t>(first);
}

void cParsedFileType::Rehash() { m_hash = HashOf(m_name, m_kinds, m_kindCount); }

cParsedFileSchema::cParsedFileSchema() : m_name(""), m_closing(""), m_namingRule(eParsedNamingNone) {}

cParsedFileSchema::cParsedFileSchema(const char* name, const char* closingKeyword, std::uint32_t namingRule)
    : m_name(name ? name : ""), m_closing(closingKeyword ? closingKeyword : ""), m_namingRule(namingRule) {}

bool cParsedFileSchema::AddType(const cParsedFileType* type) {
    if (!type || m_typeCount >= kMaxTypes) return false;
    m_types[m_typeCount++] = type;
    return true;
}

bool cParsedFileSchema::AddChild(cParsedFileSchema* child) {
    if (!child || m_childCount >= kMaxChildren) return false;
    m_children[m_childCount++] = child;
    return true;
}

void cParsedFileSchema::Merge(const cParsedFileSchema& other) {
    for (int i = 0; i < other.m_childCount; ++i) AddChild(other.m_children[i]);
    for (int i = 0; i < other.m_typeCount; ++i) AddType(other.m_types[i]);
}

// The sum wraps at 32 bits and ignores order: a single type of hash 0x10 gives 0xF. Children are
// rehashed recursively, so no schema may contain itself, even indirectly.
std::uint32_t cParsedFileSchema::ComputeHash() {
    std::uint32_t h = kHashStart;
    for (int i = 0; i < m_childCount; ++i) h += m_children[i]->ComputeHash();
    for (int i = 0; i < m_typeCount; ++i) h += m_types[i]->GetHash();
    m_hash = h;
    return h;
}

const cParsedFileSchema* cParsedFileSchema::FindChild(const char* typeName, bool named) const {
    for (int i = 0; i < m_childCount; ++i) {
        const cParsedFileSchema* c = m_children[i];
        if (std::strcmp(c->m_name, typeName) != 0) continue;
        // Two schemas can share a name, one for named nodes and one for unnamed; an optional rule
        // passes both tests.
        if (c->m_namingRule == eParsedNamingRequired && !named) continue;
        if (c->m_namingRule == eParsedNamingNone && named) continue;
        return c;
    }
    return nullptr;
}

const cParsedFileType* cParsedFileSchema::FindType(const char* typeName, std::uint32_t hash) const {
    for (int i = 0; i < m_typeCount; ++i) {
        const cParsedFileType* t = m_types[i];
        // Only the first letter of the name enters the hash, so the full name is compared too.
        if (t->GetHash() == hash && std::strcmp(t->GetName(), typeName) == 0) return t;
    }
    return nullptr;
}
