/*
 * Brings up the asset database, texture lists and model banks on top of the entity fixture, and
 * feeds them records or bank bytes from memory. LoadModel requests an id, writes the model's
 * records and passes them to Deliver, which reads them group by group. Teardown empties the banks
 * before the asset pools, and checks for leaks once the base fixture has finished.
 */
#include "model_fixture.h"

#include "framework/anim_textures.h"
#include "framework/tex_dict_list.h"
#include "god/god_memory_stream.h"
#include "god/god_record_header.h"
#include "platform/rw/rp_uv_anim.h"
#include "platform/rw/rt_dict.h"
#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "world/banks/bank_memory.h"
#include "world/banks/clump_banks.h"
#include "world/banks/model_ext_plugin.h"
#include "world/banks/model_records.h"
#include "world/banks/weapon_banks.h"

void ModelTest::AttachPlugins() {
    EntityTest::AttachPlugins();
    ASSERT_TRUE(ModelExtPluginAttach());
    ASSERT_TRUE(RpUVAnimPluginAttach());
}

void ModelTest::SetUp() {
    EntityTest::SetUp();
    ModelRegisterGodRecords();
    PendingLoadSteps = 0;
    GodAssetPoolsInit();
    TexDictListInit();
    AnimTexturesInit();
    ClumpBanks::Init();
    WeaponBanks::Init();
}

void ModelTest::TearDown() {
    ClumpBanks::Reset();
    WeaponBanks::Shutdown();
    SetBankMemory(nullptr);
    GodAssetPoolsShutdown();
    AnimTexturesShutdown();
    TexDictListShutdown();
    RwTexDictionarySetCurrent(nullptr);
    RtDictSchemaSetCurrentDict(RpUVAnimGetDictSchema(), nullptr);
    // The range points into m_bankMemory, so it is withdrawn before that buffer goes away with the
    // fixture.
    RwEngineSetIgnoredFreeRange(nullptr, 0);
    m_disc.reset();
    EntityTest::TearDown();
    ExpectNothingAlive();
}

int ModelTest::Deliver(const std::vector<std::uint8_t>& bytes) {
    GodMemoryStream stream(bytes.data(), bytes.size());
    int good = 0;
    GodRecordHeader header;
    while (GodReadRecordHeader(stream, &header)) {
        // A group that fails ends the whole delivery, so groups after it are neither read nor
        // counted.
        if (!GodAssetReadRecords(stream, header)) break;
        ++good;
    }
    return good;
}

GodClump* ModelTest::LoadModel(const bankwriter::ModelDesc& model) {
    // The request comes before the delivery, so the model is already wanted when its records
    // arrive.
    GodAssetRequest(bankwriter::ModelId(model), GodClump::kType, nullptr, nullptr, nullptr);
    std::vector<std::uint8_t> bytes;
    GodWriteRecord(bankwriter::ModelRecords(model), bytes);
    Deliver(bytes);
    return GodAsClump(GodAssetFind(bankwriter::ModelId(model)));
}

TempDisc& ModelTest::Disc() {
    if (!m_disc) m_disc = std::make_unique<TempDisc>();
    return *m_disc;
}

void ModelTest::GiveBankMemory(std::uint32_t clumpKb, std::uint32_t weaponKb) {
    ClumpBanks::SetWindowSize(clumpKb * 1024);
    WeaponBanks::SetBudget(weaponKb * 1024);
    // Sized after both budgets are set. Assigning may move the buffer, so its address is taken
    // only afterwards.
    m_bankMemory.assign(static_cast<std::size_t>(BankMemoryBytes()) * 4 + 64, 0);
    // The level block's frees are ignored; so are this one's.
    RwEngineSetIgnoredFreeRange(m_bankMemory.data(), m_bankMemory.size());
    SetBankMemory(m_bankMemory.data());
}

void ModelTest::ReadClumpBank(const std::vector<std::uint8_t>& bytes, int bank) {
    RwStream* stream = OpenMemory(bytes);
    ClumpBanks::Read(stream, bank);
    RwStreamClose(stream, nullptr);
}

void ModelTest::ReadWeaponBank(const std::vector<std::uint8_t>& bytes, int slot, int bank) {
    RwStream* stream = OpenMemory(bytes);
    WeaponBanks::Read(stream, slot, bank);
    RwStreamClose(stream, nullptr);
}
