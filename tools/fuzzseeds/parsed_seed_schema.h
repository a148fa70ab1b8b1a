#pragma once
// The schema the parsed file harness loads against, and its seeds are
// written for: a named page holding a title and a flag, widgets (name
// optional) holding a line height and an image, unnamed items below them,
// and a chain of "n" nodes deeper than a file may nest.

#include "core/parsed_file_schema.h"

#include <memory>

struct ParsedSeedSchema {
    static constexpr int kChain = 70;

    const cParsedFileType title{"title", {eParsedKindString, eParsedKindString}};
    const cParsedFileType flag{"innerborder"};
    const cParsedFileType lineHeight{"lineheight", {eParsedKindInteger}};
    const cParsedFileType image{"image", {eParsedKindString, eParsedKindFloat, eParsedKindFloat, eParsedKindFloat,
                                          eParsedKindFloat}};
    const cParsedFileType name{"name", {eParsedKindIdentifier}};

    cParsedFileSchema root;
    cParsedFileSchema page{"page", "end", eParsedNamingRequired};
    cParsedFileSchema widget{"widget", "end", eParsedNamingOptional};
    cParsedFileSchema item{"item", "end", eParsedNamingNone};
    std::unique_ptr<cParsedFileSchema> chain[kChain];

    ParsedSeedSchema() {
        item.AddType(&name);
        item.AddType(&lineHeight);
        widget.AddType(&lineHeight);
        widget.AddType(&image);
        widget.AddChild(&item);
        page.AddType(&title);
        page.AddType(&flag);
        page.AddChild(&widget);
        root.AddChild(&page);
        for (auto& link : chain) link = std::make_unique<cParsedFileSchema>("n", "end", eParsedNamingNone);
        for (int i = 0; i + 1 < kChain; ++i) chain[i]->AddChild(chain[i + 1].get());
        root.AddChild(chain[0].get());
        root.AddType(&name);
        root.ComputeHash();
    }
    ParsedSeedSchema(const ParsedSeedSchema&) = delete;
    ParsedSeedSchema& operator=(const ParsedSeedSchema&) = delete;
};
