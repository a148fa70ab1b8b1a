// A parsed node-tree file: loading it against a schema never reads past the
// file or its string table, and every node and value of a loaded tree can
// be walked and read.

#include "core/parsed_file.h"
#include "fuzz_disc.h"
#include "fuzzseeds/parsed_seed_schema.h"
#include "input_balance.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Built at the first call and shared by all later inputs.
const ParsedSeedSchema& TheSchema() {
    static const ParsedSeedSchema schema;
    return schema;
}

// Adds up something from each name, value and component, so every one of them has to be read. The
// root is depth 0, and the depth test comes before the node is touched, which also bounds the
// recursion.
std::size_t Walk(const cParsedFileNode* node, int depth) {
    if (depth > cParsedFileNode::kMaxDepth + 1) std::abort();
    std::size_t sum = node->GetName() ? std::strlen(node->GetName()) : 0;
    for (int v = 0; v < node->ValueCount(); ++v) {
        const cParsedFileValue* value = node->GetValue(v);
        // A lookup by type may return another value of the same type, so only a null result is an
        // error.
        if (node->FindValue(value->GetType()) == nullptr) std::abort();
        sum += std::strlen(value->TypeName());
        // The loop runs one past the last index: with two components it asks for 0, 1 and 2, and
        // the last must still give a readable component.
        for (int c = 0; c <= value->ComponentCount(); ++c) {
            const cParsedFileComponent& part = value->Component(c);
            sum += std::strlen(part.AsString()) + static_cast<std::size_t>(part.AsInt() & 1);
            // Compared rather than added, since converting a NaN or a huge float to an integer is
            // undefined.
            if (part.AsFloat() > 0.0f) ++sum;
        }
    }
    for (int i = 0; i < node->ChildCount(); ++i) {
        if (node->GetChild(i)->GetParent() != node) std::abort();
        sum += Walk(node->GetChild(i), depth + 1);
    }
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const InputBalance balance;
    FuzzDiscWrite("UI/PAGE.BIN", data, size);
    cParsedFile* file = nullptr;
    // The name differs from the written one in case and separator. A refused file leaves the
    // pointer null.
    cParsedFile::Load("ui\\page.bin", TheSchema().root, file);
    if (file) {
        // The volatile store keeps the compiler from dropping the walk's result as unused.
        volatile std::size_t sum = Walk(file->GetRoot(), 0);
        (void)sum;
        const cParsedFileStringTable* strings = file->Strings();
        // Also asks for the index equal to the count; a null answer is accepted.
        for (std::uint32_t i = 0; i <= strings->Count(); ++i)
            if (const char* s = strings->Get(i)) (void)std::strlen(s);
        delete file;
    }
    return 0;
}
