#pragma once
// Clump bank and weapon bank files: an 8-byte header (the model count, a
// word not used), a 16-byte entry per model (its id, the length of its data,
// a word not used), then each model's data (bankwriter::BankModel).

#include "bankwriter/model_writer.h"

#include <optional>

namespace bankwriter {

struct BankFileDesc {
    std::vector<ModelDesc> models;
    // Written instead of the real count and lengths (for malformed files).
    std::optional<std::uint32_t> count;
    std::vector<std::optional<std::uint32_t>> lengths;
};

Bytes WriteBankFile(const BankFileDesc& bank);
Bytes WriteBankFile(const std::vector<ModelDesc>& models);

// "Clumps/cbank_NN.bin" below a level's folder, and
// "WPNBANK/0_25/wbank_NN.bin" (26_50 above bank 25) below the disc's root.
std::string ClumpBankFileName(int bank);
std::string WeaponBankFileName(int bank);

// A single texture dictionary file (".txd"): the dictionary chunk, after
// leading chunks the reader passes over (of the given payload sizes).
Bytes WriteTxdFile(const std::vector<rwwriter::TextureDesc>& textures, const std::vector<std::uint32_t>& leading = {});

}  // namespace bankwriter
