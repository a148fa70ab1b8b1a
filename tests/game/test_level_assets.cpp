#include "test_level_assets.h"

#include "bankwriter/model_writer.h"
#include "god/god_database.h"
#include "god/god_memory_stream.h"
#include "god/god_record_header.h"
#include "scriptasm/script_assembler.h"
#include "world/banks/god_clump.h"

#include <gtest/gtest.h>

std::vector<std::uint8_t> AssembleTestScript(const char* source) {
    scriptasm::Output out;
    std::string error;
    EXPECT_TRUE(scriptasm::Assemble(source, out, error)) << error;
    return out.bytes;
}

void DeliverTestRecords(const GodRecordTree& tree) {
    std::vector<std::uint8_t> bytes;
    GodWriteRecord(tree, bytes);
    GodMemoryStream stream(bytes.data(), bytes.size());
    GodRecordHeader header;
    while (GodReadRecordHeader(stream, &header))
        if (!GodAssetReadRecords(stream, header)) break;
}

GodID LoadTestBoxModel(const std::string& key, float half, const char* texture) {
    const bankwriter::ModelDesc model = bankwriter::BoxModel(key, half, texture);
    GodAssetRequest(bankwriter::ModelId(model), GodClump::kType, nullptr, nullptr, nullptr);
    DeliverTestRecords(bankwriter::ModelRecords(model));
    EXPECT_NE(GodAsClump(GodAssetFind(bankwriter::ModelId(model))), nullptr) << key;
    return bankwriter::ModelId(model);
}
