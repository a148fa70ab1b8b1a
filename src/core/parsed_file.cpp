/*
 * Loads a binary node tree in file order: version, schema hash, string table, then the root block,
 * which reads everything below it. A failed step skips the later ones, and one cleanup path ends
 * every attempt that opened the file. The schema must outlive the result, since nodes keep
 * pointers into it.
 */
#include "core/parsed_file.h"

#include "core/assert_check.h"
#include "core/file_in.h"

#include <new>

cParsedFile::~cParsedFile() {
    delete m_root;
    delete m_strings;
}

void cParsedFile::Load(const char* path, const cParsedFileSchema& schema, cParsedFile*& out) {
    out = nullptr;
    cFileIn* in = nullptr;
    cFileIn::Open(path, in);
    if (!in) return;
    std::uint32_t version = 0;
    std::uint32_t schemaId = 0;
    bool ok = in->ReadU32(version) && in->ReadU32(schemaId);
    if (ok) {
        // A file compiled against another schema still loads when its records resolve.
        AssertCheck(schemaId == schema.GetHash(), "Shared/fileIO/cParsedFile", 124, "schema id", eAssertFailure);
        ok = version == kVersion;
    }
    cParsedFileStringTable* strings = nullptr;
    cParsedFileNode* root = nullptr;
    if (ok) {
        strings = new (std::nothrow) cParsedFileStringTable;
        ok = strings && strings->Read(*in);
    }
    if (ok) {
        root = new (std::nothrow) cParsedFileNode(&schema, nullptr, strings, nullptr);
        ok = root && root->ReadBlock(*in, 0);
    }
    if (ok) out = new (std::nothrow) cParsedFile(strings, root);
    // Until the new file exists, both parts belong to this call; either may still be null.
    if (!out) {
        delete root;
        delete strings;
    }
    delete in;
}
