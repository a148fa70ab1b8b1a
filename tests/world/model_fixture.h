#pragma once
// The model and bank suites' fixture: a started engine and entity system
// with the game's model plug-ins, a fresh database with the model record
// types, the level-wide texture dictionary, empty banks, and (on request) a
// disc and bank memory of the test's own.

#include "bankwriter/model_writer.h"
#include "entity_fixture.h"
#include "god/god_database.h"
#include "support/temp_disc.h"
#include "world/banks/god_clump.h"

#include <memory>
#include <string>
#include <vector>

class ModelTest : public EntityTest {
protected:
    void AttachPlugins() override;
    void SetUp() override;
    void TearDown() override;

    // Reads every record group of the bytes as level data does; answers
    // how many groups ended well.
    static int Deliver(const std::vector<std::uint8_t>& bytes);
    // Asks for the model and delivers its level-data records; the loaded model or none.
    static GodClump* LoadModel(const bankwriter::ModelDesc& model);
    // A disc folder (made on the first call) with its file-function table.
    TempDisc& Disc();
    // Bank memory as the level block would give it: the clump bank window,
    // then the weapon bank windows, in console kilobytes.
    void GiveBankMemory(std::uint32_t clumpKb, std::uint32_t weaponKb);
    // The stream is closed afterwards.
    static void ReadClumpBank(const std::vector<std::uint8_t>& bytes, int bank);
    static void ReadWeaponBank(const std::vector<std::uint8_t>& bytes, int slot, int bank);
    // Whether a record of the id is loaded.
    static bool Loaded(GodID id) { return GodAssetFind(id) != nullptr; }

private:
    std::unique_ptr<TempDisc> m_disc;
    std::vector<std::uint8_t> m_bankMemory;
};
