/*
 * Checks how asset records are made from numeric type codes and stored in pools of fixed size
 * classes. A code selects a record size, the size selects the smallest class that fits, and a full
 * class passes the request on to the next larger one. Creating a record does not enter it in the
 * database: registering is a separate step, and it decides who has to free the record. Makers for
 * types defined outside the database must be registered while the pools are down.
 */
#include "god_fixture.h"

#include "god/god_asset_factory.h"
#include "god/god_value.h"
#include "world/animation/anim_records.h"
#include "world/animation/god_anim_bank.h"

namespace {

using GodFactoryTest = GodTest;

TEST_F(GodFactoryTest, RecordSizesChooseTheSizeClass) {
    EXPECT_EQ(GodAssetLargestSize(), 88);
    // Code 0 has a size in the table although GodAssetCreate makes nothing for it.
    EXPECT_EQ(GodAssetTypeSize(0), 16);
    EXPECT_EQ(GodAssetTypeSize(3), 88);
    EXPECT_EQ(GodAssetTypeSize(25), 68);
    EXPECT_EQ(GodAssetTypeSize(54), 36);

    GodAsset* model = GodAssetCreate(GodKey("Model"), 3);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(GodAssetSizeClassOf(model), 5) << "88 bytes fit only the largest class";
    GodAssetFreeRecord(model);

    struct Case {
        int type;
        int sizeClass;
    } cases[] = {{1, 0}, {38, 1}, {54, 2}, {44, 3}, {25, 4}, {42, 3}, {57, 1}, {35, 3}};
    for (const Case& c : cases) {
        GodAsset* r = GodAssetCreate(GodKey("Sized"), c.type);
        ASSERT_NE(r, nullptr) << c.type;
        EXPECT_EQ(GodAssetSizeClassOf(r), c.sizeClass) << "type " << c.type;
        // Release lets the record give up what it holds, and GodAssetFreeRecord then returns its
        // storage, after which r must not be used.
        r->Release();
        GodAssetFreeRecord(r);
    }
}

TEST_F(GodFactoryTest, AFullClassSpillsIntoTheNextLarger) {
    std::vector<GodAsset*> values;
    // 2000 records of type 1 use up class 0 exactly. They are never registered, so the test has to
    // free each one itself.
    for (int i = 0; i < 2000; ++i) values.push_back(GodAssetCreate(GodKey("V+" + std::to_string(i)), 1));
    EXPECT_EQ(GodAssetSizeClassFree(0), 0);
    GodAsset* spilled = GodAssetCreate(GodKey("Spilled"), 1);
    ASSERT_NE(spilled, nullptr);
    EXPECT_EQ(GodAssetSizeClassOf(spilled), 1);
    for (GodAsset* v : values) GodAssetFreeRecord(v);
    GodAssetFreeRecord(spilled);
    // The spilled record went back to class 1, where it came from. Had it been returned by its
    // type, class 0 would not come out at exactly 2000.
    EXPECT_EQ(GodAssetSizeClassFree(0), 2000);
}

TEST_F(GodFactoryTest, CodesOutsideTheTableMakeNothing) {
    int before = GodAssetSizeClassFree(0);
    EXPECT_EQ(GodAssetCreate(GodKey("X"), 0), nullptr);
    EXPECT_EQ(GodAssetCreate(GodKey("X"), 60), nullptr);
    EXPECT_EQ(GodAssetCreate(GodKey("X"), -1), nullptr);
    EXPECT_EQ(GodAssetSizeClassFree(0), before);
}

TEST_F(GodFactoryTest, EveryTypeIsMadeEmptyAndAnswersItsType) {
    // Types whose classes keep the base's answer.
    const std::vector<int> answerZero = {16, 17, 18, 21, 22, 23, 24, 41};
    for (int type = 1; type <= 59; ++type) {
        // The type is worked into the id, so each round has its own: type 1 gives 0x101 and type
        // 59 gives 0x13B.
        GodID id{0x100u + static_cast<std::uint32_t>(type), 7};
        GodAsset* r = GodAssetCreate(id, type);
        ASSERT_NE(r, nullptr) << type;
        EXPECT_EQ(r->id, id);
        EXPECT_EQ(r->state, 0);
        EXPECT_EQ(r->referenced, 0);
        bool zero = std::find(answerZero.begin(), answerZero.end(), type) != answerZero.end();
        EXPECT_EQ(r->GetType(), zero ? 0 : type) << "type " << type;
        EXPECT_GE(GodAssetStorageSize(type), sizeof(GodAsset));
        r->Release();
        GodAssetFreeRecord(r);
    }
}

TEST_F(GodFactoryTest, TypesOfTheAreasAboveAreMadeByTheirRegisteredMaker) {
    // The maker can be taken away and put back only between a shutdown and the next init, because
    // the pools are laid out for the types known at that moment.
    GodAssetPoolsShutdown();
    GodAssetUnregisterType(GodAnimBank::kType);
    GodAssetPoolsInit();
    EXPECT_EQ(GodAssetCreate(GodKey("Bank"), GodAnimBank::kType), nullptr) << "no maker, no record";
    EXPECT_FALSE(GodAssetRegisterClass<GodAnimBank>(GodAnimBank::kType)) << "the pools are made already";
    EXPECT_FALSE(GodAssetRegisterClass<GodValue>(GodValue::kType)) << "a type the database makes itself";

    GodAssetPoolsShutdown();
    EXPECT_TRUE(AnimRegisterGodRecords());
    GodAssetPoolsInit();
    // This succeeds with the pools already made because nothing would change, while the class
    // refused above had no maker at the time.
    EXPECT_TRUE(AnimRegisterGodRecords()) << "the same makers again change nothing";
    GodAsset* bank = GodAssetCreate(GodKey("Bank"), GodAnimBank::kType);
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->GetType(), GodAnimBank::kType);
    EXPECT_GE(GodAssetStorageSize(GodAnimBank::kType), sizeof(GodAnimBank));
    GodAssetFreeRecord(bank);
}

TEST_F(GodFactoryTest, RegisterRefusesASecondRecordOfAnId) {
    GodID id = GodKey("Twice");
    GodAsset* a = GodAssetCreate(id, 1);
    GodAsset* b = GodAssetCreate(id, 1);
    EXPECT_TRUE(GodAssetRegister(a));
    EXPECT_FALSE(GodAssetRegister(b));
    EXPECT_EQ(GodAssetFind(id), a);
    EXPECT_EQ(GodAssetFindByName("Twice"), a);
    // The refused record still belongs to the caller and is freed directly. The registered one
    // belongs to the database and goes by its id.
    GodAssetFreeRecord(b);
    GodAssetRelease(id);
    EXPECT_EQ(GodAssetFind(id), nullptr);
}

}  // namespace
