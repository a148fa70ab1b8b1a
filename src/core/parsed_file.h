#pragma once
// A binary node-tree file (version 2000): the schema hash it was compiled
// against, its string table and the tree of nodes below a root.

#include "core/heap_object.h"
#include "core/parsed_file_node.h"
#include "core/parsed_file_schema.h"
#include "core/parsed_file_string_table.h"

#include <cstdint>

class cParsedFile : public cHeapObject {
public:
    static constexpr std::uint32_t kVersion = 2000;

    // Reads the file against the schema. On success out holds a new file
    // owned by the caller; on any failure out is none and nothing is kept.
    static void Load(const char* path, const cParsedFileSchema& schema, cParsedFile*& out);
    ~cParsedFile();
    cParsedFile(const cParsedFile&) = delete;
    cParsedFile& operator=(const cParsedFile&) = delete;

    cParsedFileNode* GetRoot() const { return m_root; }
    cParsedFileNode* Root() const { return m_root; }
    const cParsedFileStringTable* Strings() const { return m_strings; }

private:
    cParsedFile(cParsedFileStringTable* strings, cParsedFileNode* root) : m_strings(strings), m_root(root) {}

    cParsedFileStringTable* m_strings;
    cParsedFileNode* m_root;
};
