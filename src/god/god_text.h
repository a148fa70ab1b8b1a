#pragma once
// Type 50: an in-game text in the current language, with the parts after
// its first '{' and its first '}' (A{B}C reads A, B and C).

#include "god/god_asset.h"

#include <cstddef>

constexpr int kGodTextLanguages = 15;

class GodText final : public GodAsset {
public:
    static constexpr int kType = 50;
    static constexpr const char* kMissing = "NULL - REPLACE ME";

    explicit GodText(GodID assetId) : GodAsset(assetId) {}

    int Read(GodStream& stream, const GodRecordHeader& header) override;
    void Release() override;
    int GetType() const override { return kType; }

    // Without a text: "NULL - REPLACE ME"; without a buffer: the text itself;
    // otherwise the text copied into the buffer (cut to its size) with its
    // first '#' replaced by the number.
    const char* GetText(char* buffer, std::size_t size, int number) const;
    // The second and third texts the same way; none when absent.
    const char* GetText2(char* buffer, std::size_t size, int number) const;
    const char* GetText3(char* buffer, std::size_t size, int number) const;
    // Takes a copy of the text and splits it.
    void SetText(const char* source);

    // The language index that an entry's kind names, or -1.
    static int LanguageOfKind(unsigned kind);

    char* text = nullptr;
    char* second = nullptr;  // after the first '{'
    char* third = nullptr;   // after the first '}'
};

// Request callback for the current language's string (user1: the text).
int GodTextStringArrived(GodAsset* record, void* user1, void* user2);
