// What a vehicle takes of its type-39 record, read by entry kind, and the
// side-and-class word of each nationality.
#include "actors/vehicles/vehicle_entity.h"
#include "collision_fixture.h"
#include "god/god_id.h"
#include "godwriter/god_writer.h"
#include "world/banks/god_vehicle_def.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::uint32_t Bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

class VehicleEntityTest : public CollisionTest {};

}  // namespace

TEST(VehicleSideWord, ByNationality) {
    struct Case {
        int nationality;
        std::uint32_t word;
    };
    const Case cases[] = {{0, 130}, {2, 130}, {1, 129}, {3, 129}, {4, 129}, {5, 0}, {-1, 0}};
    for (const Case& c : cases) EXPECT_EQ(VehicleEntity::SideWordOf(c.nationality), c.word) << c.nationality;
}

TEST_F(VehicleEntityTest, TheDataRecordIsReadByKind) {
    GodVehicleDef def(GodKey("Test+Vehicle"));
    ASSERT_NE(def.block, nullptr);
    GodVehicleDefBlock& b = *def.block;
    b.values[2] = Bits(12.5f);   // weapon 0's projectile speed
    b.values[8] = Bits(40.0f);   // weapon 3's
    b.values[9] = 7;             // weapon 0's muzzle particle
    b.values[10] = 8;            // and smoke
    b.values[17] = 11;           // weapon 3's muzzle
    b.values[18] = 12;
    b.values[19] = Bits(2.0f);   // weapon 0's reload seconds
    b.values[22] = Bits(0.5f);   // weapon 3's
    b.values[23] = 5;            // weapon 0's clip
    b.values[26] = 9;            // weapon 3's
    b.values[27] = 3;            // nationality
    b.values[28] = 0x1234;       // data word
    b.values[29] = 0x7777;       // not read
    b.refs[GodVehicleDef::RefIndexOfKind(12)].id = GodKey("Test+Shell");
    char name[] = "Halftrack";
    b.name = name;
    const VehicleDataRecord r = VehicleEntity::ReadDataRecord(&def);
    b.name = nullptr;  // not the block's to free
    EXPECT_FLOAT_EQ(r.projectileSpeed[0], 12.5f);
    EXPECT_FLOAT_EQ(r.projectileSpeed[3], 40.0f);
    EXPECT_EQ(r.muzzleParticle[0], 7);
    EXPECT_EQ(r.smokeParticle[0], 8);
    EXPECT_EQ(r.muzzleParticle[3], 11);
    EXPECT_EQ(r.smokeParticle[3], 12);
    EXPECT_FLOAT_EQ(r.reloadSeconds[0], 2.0f);
    EXPECT_FLOAT_EQ(r.reloadSeconds[3], 0.5f);
    EXPECT_EQ(r.clipSize[0], 5);
    EXPECT_EQ(r.clipSize[3], 9);
    EXPECT_EQ(r.nationality, 3);
    EXPECT_EQ(r.dataWord, 0x1234);
    EXPECT_EQ(r.shellModel[2], GodKey("Test+Shell"));
    EXPECT_TRUE(r.shellModel[0].IsNone());
    EXPECT_STREQ(r.name, "Halftrack");
    def.Release();

    // No record: nothing, and an unknown nationality.
    const VehicleDataRecord none = VehicleEntity::ReadDataRecord(nullptr);
    EXPECT_EQ(none.nationality, -1);
    EXPECT_EQ(none.name, nullptr);
}
