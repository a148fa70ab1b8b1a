/*
 * Delivers nested records and checks the tables they fill piece by piece. A surface list sizes the
 * level's surface table and then asks for the materials, and each material writes its own row once
 * its number is known. A particle event table instead allocates rows through pointers that its
 * owner sets beforehand. Records are requested before they are delivered, and their parts may come
 * in a different order or not at all, so unfilled fields must keep their empty values.
 */
#include "god_fixture.h"

#include "framework/run_state.h"
#include "god/god_database.h"
#include "god/god_level_surface_table.h"
#include "god/god_material_list.h"
#include "god/god_particle_event_row.h"
#include "god/god_particle_event_table.h"
#include "god/god_surface_list.h"
#include "god/god_surface_material.h"
#include "god/god_value_array.h"

#include "core/heap_layer.h"

#include <cmath>
#include <cstring>

namespace {

using GodSurfaceTest = GodTest;

constexpr const char* kList = "Surfaces+List";

// The value lies two steps away: the reference record under key+"+Ref" names the value record and
// carries it nested. Negative numbers travel as their unsigned bits.
GodRecordTree WordRef(const std::string& key, std::int32_t value) {
    GodRecordTree ref = GodRecords::Ref(GodKey(key + "+Ref"), GodKey(key));
    ref.Nest(GodRecords::Value(GodKey(key), static_cast<std::uint32_t>(value)));
    return ref;
}

// A material of one group: number, two words and a float, each arriving in
// its own records; numberLast puts the number's records after the values.
GodRecordTree Material(const std::string& key, std::int32_t number, std::int32_t v2, std::int32_t v3, float v4,
                       bool numberLast) {
    // The kind of a reference selects the field: 1 is the row number, 2 to 4 are the values. The
    // float is named directly, without a reference record between.
    GodRecordTree m(GodKey(key), GodBodies::Refs({{1, GodKey(key + "+Number+Ref")},
                                                  {2, GodKey(key + "+Two+Ref")},
                                                  {3, GodKey(key + "+Three+Ref")},
                                                  {4, GodKey(key + "+Four")}}));
    if (!numberLast) m.Nest(WordRef(key + "+Number", number));
    m.Nest(WordRef(key + "+Two", v2));
    m.Nest(WordRef(key + "+Three", v3));
    m.Nest(GodRecords::FloatValue(GodKey(key + "+Four"), v4));
    if (numberLast) m.Nest(WordRef(key + "+Number", number));
    return m;
}

TEST_F(GodSurfaceTest, ListBuildsTheTableAndAsksForTheMaterials) {
    PendingLoadSteps = 2;
    GodAssetRequestByName(kList, GodSurfaceList::kType, nullptr, nullptr, nullptr);
    // The highest number, 7, decides the size: 8 rows for the numbers 0 to 7, although only two
    // are listed.
    Deliver({GodRecords::SurfaceList(kList, {3, 7})});
    // Taken by reference, so the same table shows the rows that the second delivery fills in.
    const LevelSurfaceTable& table = GetLevelSurfaceTable();
    ASSERT_EQ(table.rowCount, 8);
    EXPECT_EQ(table.listedCount, 2);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(table.rows[i].value2, -1);
        EXPECT_EQ(table.rows[i].value3, -1);
        EXPECT_EQ(table.rows[i].value4, -1);
    }
    // The finished list takes one step off the load, from 2 to 1, and leaves the material list
    // pending.
    EXPECT_EQ(PendingLoadSteps, 1);
    EXPECT_NE(GodAssetFindPending(GodKey(GodSurfaceList::kMaterialsKey)), nullptr);

    GodRecordTree materials(GodKey(GodSurfaceList::kMaterialsKey), GodBodies::Refs({{1, GodKey("Group")}}));
    GodRecordTree group(GodKey("Group"), GodBodies::Refs({{1, GodKey("Stone")}, {1, GodKey("Mud")}, {1, GodKey("Far")}}));
    group.Nest(Material("Stone", 3, 11, 12, 2.75f, false));
    group.Nest(Material("Mud", 7, 21, 22, -1.5f, true));
    group.Nest(Material("Far", 9, 31, 32, 1.0f, false));  // outside the table: ignored
    materials.Nest(std::move(group));
    Deliver({materials});

    EXPECT_EQ(table.rows[3].value2, 11);
    EXPECT_EQ(table.rows[3].value3, 12);
    // 2.75 becomes 2. In row 7, -1.5 becomes -1, which equals the empty value, so it is the 21 in
    // value2 that proves the row was written.
    EXPECT_EQ(table.rows[3].value4, 2);
    EXPECT_EQ(table.rows[7].value2, 21);
    EXPECT_EQ(table.rows[7].value4, -1) << "floats truncate toward 0";
    for (int i : {0, 1, 2, 4, 5, 6}) EXPECT_EQ(table.rows[i].value2, -1) << i;
}

TEST_F(GodSurfaceTest, ALateNumberWritesTheRowWhenItArrives) {
    GodAssetRequestByName(kList, GodSurfaceList::kType, nullptr, nullptr, nullptr);
    Deliver({GodRecords::SurfaceList(kList, {2})});
    auto* material =
        static_cast<GodSurfaceMaterial*>(GodAssetRequest(GodKey("Late"), GodSurfaceMaterial::kType, nullptr, nullptr, nullptr));
    // Deliver the material and its values, but not yet its number.
    GodRecordTree m = Material("Late", 2, 5, 6, 7.9f, true);
    // With numberLast set, the number's records are the last nested ones. Taking them out here
    // allows them to be delivered on their own later.
    GodRecordTree number = std::move(m.nested.back());
    m.nested.pop_back();
    Deliver({m});
    // Three of the four parts have arrived. They wait in the material, because the row to write is
    // not known yet.
    EXPECT_EQ(material->arrived, 3);
    EXPECT_EQ(GetLevelSurfaceTable().rows[2].value2, -1) << "not before the number is known";
    Deliver({number});
    EXPECT_EQ(GetLevelSurfaceTable().rows[2].value2, 5);
    EXPECT_EQ(GetLevelSurfaceTable().rows[2].value4, 7);
}

TEST_F(GodSurfaceTest, NumbersOutsideTheRangeDoNotSizeTheTable) {
    GodAssetRequestByName(kList, GodSurfaceList::kType, nullptr, nullptr, nullptr);
    // Only 4 counts, giving 5 rows. A negative number has no row, and adding 1 to 0x7FFFFFFF would
    // overflow. The listed count still includes all three.
    Deliver({GodRecords::SurfaceList(kList, {4, -3, 0x7FFFFFFF})});
    EXPECT_EQ(GetLevelSurfaceTable().rowCount, 5);
    EXPECT_EQ(GetLevelSurfaceTable().listedCount, 3);
}

TEST_F(GodSurfaceTest, AnEmptyListStillCompletes) {
    PendingLoadSteps = 1;
    GodAssetRequestByName(kList, GodSurfaceList::kType, nullptr, nullptr, nullptr);
    // The body has no references, so no arriving number could ever complete the list; it must do
    // so by itself.
    Deliver({GodRecordTree(GodKey(kList), {})});
    EXPECT_EQ(PendingLoadSteps, 0) << "the load does not wait for numbers that cannot come";
    EXPECT_EQ(GetLevelSurfaceTable().rowCount, 1);
}

TEST(GodTruncate, FloatsToIntegers) {
    EXPECT_EQ(GodTruncateToInt(2.99f), 2);
    EXPECT_EQ(GodTruncateToInt(-2.99f), -2);
    // Converting a float outside the int range, or a NaN, is undefined in C++, so these have to be
    // caught before the cast: the ends of the range for large values, 0 for NaN.
    EXPECT_EQ(GodTruncateToInt(1e20f), 2147483647);
    EXPECT_EQ(GodTruncateToInt(-1e20f), -2147483647 - 1);
    EXPECT_EQ(GodTruncateToInt(std::nanf("")), 0);
}

using GodParticleTest = GodTest;

TEST_F(GodParticleTest, EventTableFillsItsOwnersRows) {
    std::int32_t count = -5;
    ParticleEventRow* rows = nullptr;
    GodID tableId = GodKey("Surfaces+Particles+ParticleEvents+BulletImpact");
    auto* table = static_cast<GodParticleEventTable*>(
        GodAssetRequest(tableId, GodParticleEventTable::kType, nullptr, nullptr, nullptr));
    // Set before the delivery, since the table writes its row count and row array through these
    // pointers. The odd count of -5 shows that it is overwritten.
    table->ownerCount = &count;
    table->ownerTable = &rows;

    GodRecordTree tree(tableId, GodBodies::Refs({{1, GodKey("Row+0")}, {1, GodKey("Row+1")}}));
    GodRecordTree row0(GodKey("Row+0"), GodBodies::Refs({{1, GodKey("Row+0+Value+Ref")}, {2, GodKey("Row+0+Array+Ref")}}));
    row0.Nest(WordRef("Row+0+Value", 42));
    // A row copies its single value, but of the array it keeps just the id, so the array has to
    // stay loaded as an asset of its own.
    GodRecordTree arrayRef = GodRecords::Ref(GodKey("Row+0+Array+Ref"), GodKey("Row+0+Array"));
    GodRecordTree array(GodKey("Row+0+Array"), GodBodies::Refs({{1, GodKey("A0+Ref")}, {1, GodKey("A1+Ref")}}));
    array.Nest(WordRef("A0", 100));
    array.Nest(WordRef("A1", 200));
    arrayRef.Nest(std::move(array));
    row0.Nest(std::move(arrayRef));
    tree.Nest(std::move(row0));
    // Row 1 never arrives: it keeps its empty values.
    Deliver({tree});

    // The size comes from the two references in the body, not from the rows that arrive.
    ASSERT_EQ(count, 2);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows[0].value, 42);
    EXPECT_EQ(rows[0].values, GodKey("Row+0+Array"));
    EXPECT_EQ(rows[1].value, -1);
    EXPECT_TRUE(rows[1].values.IsNone());
    auto* values = static_cast<GodValueArray*>(GodAssetFind(rows[0].values));
    ASSERT_NE(values, nullptr) << "the array is kept and found by id";
    ASSERT_EQ(values->count, 2);
    EXPECT_EQ(values->values[0], 100u);
    EXPECT_EQ(values->values[1], 200u);
    // The row array belongs to the owner, here the test, so it is freed here and not by the table.
    MemFreeArray(rows);
}

TEST_F(GodParticleTest, TableWithoutOwnerIsHarmless) {
    GodID tableId = GodKey("Orphan");
    GodAssetRequest(tableId, GodParticleEventTable::kType, nullptr, nullptr, nullptr);
    Deliver({GodRecordTree(tableId, GodBodies::Refs({{1, GodKey("Row")}}))});
    // Without an owner there is nowhere to store rows, so the row named in the body is not
    // requested at all.
    EXPECT_EQ(GodAssetFindPending(GodKey("Row")), nullptr);
}

}  // namespace
