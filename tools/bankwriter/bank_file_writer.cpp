/*
 * Lays out a bank as a header, a table of entries and the models' data. The table stands before
 * the data whose lengths it gives, so every model is serialized first and the blocks are appended
 * last, in table order. Texture dictionary files take a separate path through one chunk writer.
 */
#include "bankwriter/bank_file_writer.h"

#include <cstdio>

namespace bankwriter {

namespace {

constexpr std::uint32_t kPaddingChunk = 0x01;

}  // namespace

Bytes WriteBankFile(const BankFileDesc& bank) {
    std::vector<Bytes> data;
    for (const ModelDesc& m : bank.models) data.push_back(BankModel(m));
    Bytes out;
    // An overriding count changes only this word: one model with a count of 3 still gets a single
    // 16-byte entry.
    GodPut32(out, bank.count.value_or(static_cast<std::uint32_t>(bank.models.size())));
    GodPut32(out, 0);
    for (std::size_t i = 0; i < bank.models.size(); ++i) {
        const GodID id = ModelId(bank.models[i]);
        std::uint32_t length = static_cast<std::uint32_t>(data[i].size());
        // The list may be shorter than the models; a missing or unset element keeps the real size.
        if (i < bank.lengths.size() && bank.lengths[i]) length = *bank.lengths[i];
        GodPut32(out, id.first);
        GodPut32(out, id.second);
        GodPut32(out, length);
        GodPut32(out, 0);
    }
    for (const Bytes& d : data) out.insert(out.end(), d.begin(), d.end());
    return out;
}

Bytes WriteBankFile(const std::vector<ModelDesc>& models) { return WriteBankFile(BankFileDesc{models, {}, {}}); }

std::string ClumpBankFileName(int bank) {
    char name[32];
    std::snprintf(name, sizeof name, "Clumps/cbank_%02d.bin", bank);
    return name;
}

std::string WeaponBankFileName(int bank) {
    char name[48];
    // Bank 25 gives WPNBANK/0_25/wbank_25.bin, bank 26 gives WPNBANK/26_50/wbank_26.bin.
    std::snprintf(name, sizeof name, "WPNBANK/%s/wbank_%02d.bin", bank <= 25 ? "0_25" : "26_50", bank);
    return name;
}

Bytes WriteTxdFile(const std::vector<rwwriter::TextureDesc>& textures, const std::vector<std::uint32_t>& leading) {
    rwwriter::ChunkWriter w;
    for (std::uint32_t size : leading) {
        w.Begin(kPaddingChunk);
        for (std::uint32_t i = 0; i < size; ++i) w.U8(static_cast<std::uint8_t>(i));
        w.End();
    }
    rwwriter::TexDictionaryDesc d;
    d.textures = textures;
    rwwriter::WriteTexDictionary(w, d);
    return w.Take();
}

}  // namespace bankwriter
