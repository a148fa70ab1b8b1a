// A layout file read through the toolkit's vocabulary: whatever the tree
// holds, the section, flag and default readers of every node stay inside it.

#include "core/parsed_file.h"
#include "core/parsed_file_node.h"
#include "fuzz_disc.h"
#include "fuzzseeds/layout_seed_schema.h"
#include "input_balance.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Built on the first call and then kept for the whole process, so later inputs parse against the
// same root without rebuilding it.
const LayoutSeedSchema& TheSchema() {
    static const LayoutSeedSchema schema;
    return schema;
}

// Adds up string lengths and values over the node and, by recursion, its whole subtree. The total
// means nothing in itself: strlen walks each string to its terminator, so one without an end would
// be read past its storage here.
std::size_t Read(const cParsedFileNode& node) {
    std::size_t sum = 0;
    const layout::sComponentSection images = layout::ReadComponentSection(node);
    const layout::sFontSetSection fonts = layout::ReadFontSetSection(node);
    for (int s = 0; s < kUiStateCount; ++s) {
        // A state can lack an image or a font, so each pointer is tested first; a colour counts
        // only beside its font.
        if (images.images[s]) sum += std::strlen(images.images[s]);
        if (fonts.fonts[s]) sum += std::strlen(fonts.fonts[s]) + fonts.colours[s];
    }
    std::int32_t w = 0, h = 0;
    layout::CaretSize(node, &w, &h);
    sum += static_cast<std::size_t>(w + h + layout::MaxChars(node) + layout::CycleMode(node));
    sum += static_cast<std::size_t>(layout::Alignment(node, layout::kAlignLeft, layout::kAlignRight));
    for (const layout::sNavigateKey& key : layout::kNavigateKeys) {
        if (const char* link = layout::StringOf(node, *key.type)) sum += std::strlen(link);
    }
    for (int i = 0; i < node.ChildCount(); ++i) sum += Read(*node.GetChild(i));
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const InputBalance balance;
    FuzzDiscWrite("UI/PAGE.LAYOUT", data, size);
    cParsedFile* file = nullptr;
    cParsedFile::Load("ui\\page.layout", TheSchema().root, file);
    if (file) {
        // The volatile store keeps the compiler from dropping the walk as unused work.
        volatile std::size_t sum = Read(*file->GetRoot());
        (void)sum;
        delete file;
    }
    return 0;
}
