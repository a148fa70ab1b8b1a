#pragma once
// What a parsed node-tree file may hold, built in code once by each reader:
// value types (a name and up to eight component kinds) and node types
// (schemas: the child node types and value types allowed under a node).
// Every file stores the hash of the schema it was compiled against, and
// every value the hash of its type.

#include <cstdint>
#include <initializer_list>

enum eParsedKind : std::uint32_t {
    eParsedKindNone = 0,
    eParsedKindString = 1,
    eParsedKindIdentifier = 2,
    eParsedKindInteger = 3,
    eParsedKindFloat = 4,
};

enum eParsedNaming : std::uint32_t {
    eParsedNamingNone = 0,      // a node of this type has no name
    eParsedNamingOptional = 1,  // any value but 0 and 2
    eParsedNamingRequired = 2,
};

class cParsedFileType {
public:
    static constexpr int kMaxKinds = 8;

    // Takes the kinds up to the first 0. A type without kinds is a flag.
    cParsedFileType(const char* name, std::initializer_list<std::uint32_t> kinds = {});
    cParsedFileType(const cParsedFileType&) = delete;
    cParsedFileType& operator=(const cParsedFileType&) = delete;

    void AddKind(std::uint32_t kind);
    const char* GetName() const { return m_name; }
    std::uint32_t GetHash() const { return m_hash; }
    int KindCount() const { return m_kindCount; }
    std::uint32_t Kind(int i) const { return i >= 0 && i < m_kindCount ? m_kinds[i] : eParsedKindNone; }

    // The hash of a value type with these kinds and this name.
    static std::uint32_t HashOf(const char* name, const std::uint32_t* kinds, int count);

private:
    void Rehash();

    const char* m_name;
    std::uint32_t m_kinds[kMaxKinds] = {};
    int m_kindCount = 0;
    std::uint32_t m_hash = 0;
};

class cParsedFileSchema {
public:
    static constexpr int kMaxChildren = 32;
    static constexpr int kMaxTypes = 32;

    // A root schema: no name, naming rule 0.
    cParsedFileSchema();
    cParsedFileSchema(const char* name, const char* closingKeyword, std::uint32_t namingRule);
    cParsedFileSchema(const cParsedFileSchema&) = delete;
    cParsedFileSchema& operator=(const cParsedFileSchema&) = delete;

    // False when the schema is full. Neither is owned.
    bool AddType(const cParsedFileType* type);
    bool AddChild(cParsedFileSchema* child);
    // Appends every child schema and value type of the other schema.
    void Merge(const cParsedFileSchema& other);
    // Stores the hash (here and in every child); call after the last change.
    std::uint32_t ComputeHash();

    std::uint32_t GetHash() const { return m_hash; }
    const char* GetName() const { return m_name; }
    const char* GetClosingKeyword() const { return m_closing; }
    std::uint32_t GetNamingRule() const { return m_namingRule; }
    int ChildCount() const { return m_childCount; }
    cParsedFileSchema* GetChild(int i) const { return m_children[i]; }
    int TypeCount() const { return m_typeCount; }
    const cParsedFileType* GetType(int i) const { return m_types[i]; }

    // The first child schema of that name whose naming rule allows the case.
    const cParsedFileSchema* FindChild(const char* typeName, bool named) const;
    // The first value type with that name and hash.
    const cParsedFileType* FindType(const char* typeName, std::uint32_t hash) const;

private:
    cParsedFileSchema* m_children[kMaxChildren] = {};
    int m_childCount = 0;
    const cParsedFileType* m_types[kMaxTypes] = {};
    int m_typeCount = 0;
    const char* m_name;
    const char* m_closing;
    std::uint32_t m_hash = 0;
    std::uint32_t m_namingRule;
};
