/*
 * Covers the records that carry text and those that name a place. Text records pick one language's
 * string as they load, split it at braces and put a number in at the mark; the copy callbacks move
 * strings and words into slots owned by others. Place records answer position and direction
 * queries by their flags, either from an object, a path node or a matrix, and return null where
 * they have none. Most tests request a record, deliver its bytes and then read its fields, while a
 * few create the record directly and must free it themselves.
 */
#include "god_fixture.h"

#include "ai/paths/path_graph_node.h"
#include "core/heap_layer.h"
#include "core/name_hash.h"
#include "core/settings_record.h"
#include "god/god_copy_callbacks.h"
#include "god/god_named_object.h"
#include "god/god_named_point.h"
#include "god/god_set.h"
#include "god/god_string.h"
#include "god/god_string_buffer.h"
#include "god/god_string_pool.h"
#include "god/god_text.h"
#include "god/god_text_list.h"
#include "god/god_value.h"

#include <cmath>
#include <cstring>

namespace {

using GodTextTest = GodTest;

// Kind 11 is language 0 (the default), kind 2 language 10.
GodRecordTree TwoLanguageText(GodID id) {
    // The braces divide the second string into three parts, which AnotherLanguageAndTheSplit
    // checks.
    return GodRecords::Text(id, {{11, "Wave # of 5"}, {2, "Golf # van 5{second}third"}});
}

TEST_F(GodTextTest, TheCurrentLanguagesTextWithItsNumber) {
    GodID id = GodKey("Texts+Wave");
    GodText* text = static_cast<GodText*>(GodAssetRequest(id, GodText::kType, nullptr, nullptr, nullptr));
    Deliver({TwoLanguageText(id)});
    char buffer[64];
    EXPECT_STREQ(text->GetText(buffer, sizeof buffer, 3), "Wave 3 of 5");
    // The number can only be put into a caller's buffer, so here the mark stays.
    EXPECT_STREQ(text->GetText(nullptr, 0, 3), "Wave # of 5") << "without a buffer, the text itself";

    // The other languages' strings are loaded and kept too.
    int kept = 0;
    for (std::uint32_t kind : {11u, 2u}) {
        // Must match the way the text record derives its string ids. The product wraps in 32 bits:
        // for kind 2 it is 0x3C6EF372, which is combined with the first word, and 2 is added to
        // the second.
        GodID stringId{id.first ^ (0x9E3779B9u * kind), id.second + kind};
        if (GodAsString(GodAssetFind(stringId))) ++kept;
    }
    EXPECT_EQ(kept, 2);
}

TEST_F(GodTextTest, AnotherLanguageAndTheSplit) {
    // Set before the delivery, because the parts are read straight from the record afterwards,
    // with no later call that could still choose a language.
    GetSettingsRecord()->language = 10;
    GodID id = GodKey("Texts+Wave");
    GodText* text = static_cast<GodText*>(GodAssetRequest(id, GodText::kType, nullptr, nullptr, nullptr));
    Deliver({TwoLanguageText(id)});
    ASSERT_NE(text->text, nullptr);
    EXPECT_STREQ(text->text, "Golf # van 5");
    EXPECT_STREQ(text->second, "second");
    EXPECT_STREQ(text->third, "third");
}

TEST_F(GodTextTest, AMissingLanguageReadsAsThePlaceholder) {
    GetSettingsRecord()->language = 7;  // kind 14: not in the record
    GodID id = GodKey("Texts+Wave");
    GodText* text = static_cast<GodText*>(GodAssetRequest(id, GodText::kType, nullptr, nullptr, nullptr));
    Deliver({TwoLanguageText(id)});
    char buffer[32];
    // The placeholder has no mark, so the number 1 leaves it unchanged.
    EXPECT_STREQ(text->GetText(buffer, sizeof buffer, 1), "NULL - REPLACE ME");
}

TEST_F(GodTextTest, NumberSubstitution) {
    // Only the first mark is replaced. The size includes the terminator: with 8, "Wave 3 of 5"
    // keeps 7 characters, and with 6 the prefix fills the buffer before the mark is reached.
    struct Case {
        const char* text;
        int number;
        std::size_t size;
        const char* expected;
    } cases[] = {
        {"Wave # of 5", 3, 64, "Wave 3 of 5"},
        {"No mark", 3, 64, "No mark"},
        {"# and #", -12, 64, "-12 and #"},
        {"#", 1234567, 64, "1234567"},
        {"Wave # of 5", 3, 8, "Wave 3 "},  // cut to the buffer
        {"Long prefix #", 42, 6, "Long "},
    };
    GodAsset* record = GodAssetCreate(GodKey("T"), GodText::kType);
    auto* text = static_cast<GodText*>(record);
    for (const Case& c : cases) {
        text->SetText(c.text);
        char buffer[80];
        // The buffer is larger than the biggest size tried, so the byte at index size always
        // exists and shows any write beyond the limit.
        std::memset(buffer, 'Z', sizeof buffer);
        EXPECT_STREQ(text->GetText(buffer, c.size, c.number), c.expected) << c.text;
        EXPECT_EQ(buffer[c.size], 'Z') << "nothing written beyond the buffer";
    }
    text->SetText("A{B}C");
    EXPECT_STREQ(text->text, "A");
    EXPECT_STREQ(text->second, "B");
    EXPECT_STREQ(text->third, "C");
    // The record was created but never registered, so the test releases its text and frees it by
    // hand.
    text->Release();
    GodAssetFreeRecord(record);
}

TEST_F(GodTextTest, TextListLoadsItsTexts) {
    GodID list = GodKey("Texts+List");
    GodID a = GodKey("Texts+A");
    GodID b = GodKey("Texts+B");
    // Only the list is requested; it has to ask for both texts itself when its references arrive.
    GodAssetRequest(list, GodTextList::kType, nullptr, nullptr, nullptr);
    GodRecordTree tree(list, GodBodies::Refs({{1, a}, {1, b}}));
    tree.Nest(GodRecords::Text(a, {{11, "first"}}));
    tree.Nest(GodRecords::Text(b, {{11, "second"}}));
    Deliver({tree});
    GodAsset* ta = GodAssetFind(a);
    GodAsset* tb = GodAssetFind(b);
    ASSERT_TRUE(ta && tb);
    EXPECT_STREQ(static_cast<GodText*>(ta)->text, "first");
    EXPECT_STREQ(static_cast<GodText*>(tb)->text, "second");
}

TEST_F(GodTextTest, StringCopiesAreBounded) {
    GodAsset* record = GodAssetCreate(GodKey("S"), GodString::kType);
    auto* s = static_cast<GodString*>(record);
    std::string forty(40, 'x');
    std::string big(600, 'y');

    // The record borrows memory owned by this test, so its text is swapped freely and set to null
    // before the record is freed.
    s->text = const_cast<char*>(forty.c_str());
    char* dup = nullptr;
    // 40 characters are cut to 31, which with the terminator makes 32 bytes.
    GodStringDup31(s, nullptr, &dup);
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(std::strlen(dup), 31u);
    char* kept = dup;
    s->text = const_cast<char*>("other");
    // The slot is not empty this time. Overwriting it would lose the only pointer to the first
    // copy.
    GodStringDup31(s, nullptr, &dup);
    EXPECT_EQ(dup, kept) << "a slot that holds a text keeps it";
    MemFree(dup);
    char* full = nullptr;
    s->text = const_cast<char*>(forty.c_str());
    GodStringDup(s, nullptr, &full);
    EXPECT_EQ(std::strlen(full), 40u);
    MemFree(full);
    char* none = nullptr;
    s->text = const_cast<char*>("");
    GodStringDup(s, nullptr, &none);
    // A null slot tells the reader that there is no text, so no empty string is allocated.
    EXPECT_EQ(none, nullptr) << "an empty text gives none";

    char* entry = GodAssetStringAlloc();
    // 600 characters meet a pool string of fixed size: the copy stops one short of it to leave
    // room for the terminator.
    s->text = const_cast<char*>(big.c_str());
    GodStringCopy(s, nullptr, entry);
    EXPECT_EQ(std::strlen(entry), kGodAssetStringSize - 1);
    GodAssetStringFree(entry);

    // A writable array, because the hash function turns the text into capitals in place; a string
    // literal must not be modified.
    char mixed[] = "Tiger_Engine";
    std::uint32_t hash = 0;
    s->text = mixed;
    GodStringHash(s, nullptr, &hash);
    EXPECT_STREQ(mixed, "TIGER_ENGINE");
    EXPECT_EQ(hash, Fnv1Hash32("TIGER_ENGINE"));
    s->text = nullptr;
    GodAssetFreeRecord(record);

    // Records of another type copy nothing.
    GodAsset* value = GodAssetCreate(GodKey("V"), GodValue::kType);
    char* untouched = nullptr;
    GodStringDup(value, nullptr, &untouched);
    EXPECT_EQ(untouched, nullptr);
    std::uint16_t low16 = 0;
    std::uint8_t low8 = 0;
    // The narrower copies keep the low bits: 0x5678 for 16 and 0x78 for 8.
    static_cast<GodValue*>(value)->value = 0x12345678;
    GodValueCopy16(value, nullptr, &low16);
    GodValueCopy8(value, nullptr, &low8);
    EXPECT_EQ(low16, 0x5678);
    EXPECT_EQ(low8, 0x78);
    GodAssetFreeRecord(value);
}

TEST_F(GodTextTest, StringBufferRecord) {
    GodID id = GodKey("Buffer");
    GodID text = GodKey("Buffer+Text");
    auto* buffer = static_cast<GodStringBuffer*>(GodAssetRequest(id, GodStringBuffer::kType, nullptr, nullptr, nullptr));
    // Kind 1 names the text. The reference of kind 2 comes first to show that the record goes by
    // kind and not by position.
    GodRecordTree tree(id, GodBodies::Refs({{2, GodKey("Ignored")}, {1, text}}));
    tree.Nest(GodRecords::String(text, "Held text"));
    // Counted after the request and before the delivery, which shows that the pool string is taken
    // when the text arrives and given back on release.
    int freeBefore = GodAssetStringFreeCount();
    Deliver({tree});
    ASSERT_NE(buffer->buffer, nullptr);
    EXPECT_STREQ(buffer->buffer, "Held text");
    EXPECT_EQ(GodAssetStringFreeCount(), freeBefore - 1);
    GodAssetRelease(id);
    EXPECT_EQ(GodAssetStringFreeCount(), freeBefore);
}

TEST_F(GodTextTest, StringBufferWithoutAFreeStringHoldsNothing) {
    std::vector<char*> taken;
    while (char* s = GodAssetStringAlloc()) taken.push_back(s);
    GodID id = GodKey("Buffer");
    auto* buffer = static_cast<GodStringBuffer*>(GodAssetRequest(id, GodStringBuffer::kType, nullptr, nullptr, nullptr));
    GodRecordTree tree(id, GodBodies::Refs({{1, GodKey("Buffer+Text")}}));
    tree.Nest(GodRecords::String(GodKey("Buffer+Text"), "lost"));
    Deliver({tree});
    EXPECT_EQ(buffer->buffer, nullptr);
    // The text must not stay pending just because there is no string to hold it.
    EXPECT_TRUE(GodAssetFindPending(GodKey("Buffer+Text")) == nullptr);
    for (char* s : taken) GodAssetStringFree(s);
}

using GodPlaceTest = GodTest;

// Hands out the addresses of its own members, so it must outlive the pointers that a place returns
// from it.
struct OwnPlace : GodPlaceSource {
    RwV3d position{1, 2, 3};
    RwV3d direction{0, 0, 1};
    const RwV3d* PlacePosition() override { return &position; }
    const RwV3d* PlaceDirection() override { return &direction; }
};

TEST_F(GodPlaceTest, NamedObjectsAnswerByTheirFlags) {
    GodID id = GodKey("Places+Door");
    GodID name = GodKey("Places+Door+Name");
    auto* place = static_cast<GodNamedObject*>(GodAssetRequest(id, GodNamedObject::kType, nullptr, nullptr, nullptr));
    Deliver({GodRecordTree(id, GodBodies::Refs({{1, name}}))});
    EXPECT_EQ(place->nameEntry.id, name);

    EXPECT_EQ(place->GetPosition(), nullptr) << "no flags: no place";
    // The flags decide what target means. For a level object it is not an address, so 0x1234 must
    // not be followed as one.
    place->flags = GodNamedObject::kLevelObject;
    place->target = 0x1234;
    EXPECT_EQ(place->GetPosition(), nullptr);
    EXPECT_EQ(place->GetDirection(), nullptr);

    place->flags = 66;  // an entity's handle; no entity lives yet
    place->target = 0x00010005;
    EXPECT_EQ(place->GetPosition(), nullptr);

    OwnPlace own;
    place->flags = GodNamedObject::kOwnPlace;
    EXPECT_EQ(place->GetPosition(), nullptr) << "no object given";
    place->placeObject = &own;
    // The place passes on the object's own pointers and makes no copy, so changes to the object
    // show at once.
    EXPECT_EQ(place->GetPosition(), &own.position);
    EXPECT_EQ(place->GetDirection(), &own.direction);

    // A node record as the graph holds it: its head, then its quaternion.
    struct {
        PathGraphNode head{};
        // The place gets just the address of the head and reads the quaternion from the memory
        // right behind it. A member placed between the two would shift that read.
        float orientation[4] = {};
        std::uint32_t links = 0;
    } node;
    node.head.position = {5, 6, 7};
    place->flags = GodNamedObject::kPathNode;
    place->target = reinterpret_cast<std::uintptr_t>(&node.head);
    EXPECT_EQ(place->GetPosition(), &node.head.position);
    EXPECT_EQ(place->GetDirection(), nullptr) << "the node has no orientation";
    // The quaternion is used only when the node carries this flag; without it the direction is
    // null even though the position is known.
    node.head.flags = NODE_ORIENTED;
    const float half = std::sqrt(0.5f);
    // Each non-zero part is about 1.414, so the length is 2. After dividing by it, the x of the
    // direction is 2 * 0.707 * 0.707 = 1; without the division it would be 4.
    float q[4] = {0, 2 * half, 0, 2 * half};  // 90 degrees about y, not normalised
    std::memcpy(node.orientation, q, sizeof q);
    const RwV3d* at = place->GetDirection();
    ASSERT_NE(at, nullptr);
    EXPECT_NEAR(at->x, 1.0f, 1e-5f);
    EXPECT_NEAR(at->y, 0.0f, 1e-5f);
    EXPECT_NEAR(at->z, 0.0f, 1e-5f);
    place->target = 0;
    EXPECT_EQ(place->GetPosition(), nullptr);
}

TEST_F(GodPlaceTest, NamedPointMatrix) {
    GodID id = GodKey("Places+Spawn");
    auto* point = static_cast<GodNamedPoint*>(GodAssetRequest(id, GodNamedPoint::kType, nullptr, nullptr, nullptr));
    EXPECT_EQ(point->matrix->flags, 0x20003u);
    // The matrix exists before any data arrives and already faces along z, so the point can be
    // asked at once.
    EXPECT_EQ(point->GetDirection()->z, 1.0f);
    // Row by row: right, up, direction, position. So the direction's x is 1 and the position's y
    // is 20 below.
    const float rows[4][3] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {10, 20, 30}};
    Deliver({GodRecordTree(id, GodBodies::NamedPoint(rows))});
    EXPECT_EQ(point->GetPosition()->y, 20.0f);
    EXPECT_EQ(point->GetDirection()->x, 1.0f);
    EXPECT_EQ(point->matrix->right.z, -1.0f);
}

TEST_F(GodPlaceTest, SetTakesTheNameOfItsFirstMember) {
    GodID setId = GodKey("Places+Set");
    GodID a = GodKey("Places+A");
    GodID b = GodKey("Places+B");
    GodID aName = GodKey("Places+A+Name");
    GodID bName = GodKey("Places+B+Name");
    auto* set = static_cast<GodSet*>(GodAssetRequest(setId, GodSet::kType, nullptr, nullptr, nullptr));
    // The third number tells members from other entries: 8 and 0x18 both have bit 8 set, while 3
    // lacks it, and that record is never asked for.
    GodRecordTree tree(setId, GodBodies::Refs({{0, a, 8}, {0, GodKey("NotAMember"), 3}, {0, b, 0x18}}));
    GodRecordTree memberA(a, GodBodies::Refs({{1, aName}}));
    GodRecordTree memberB(b, GodBodies::Refs({{1, bName}}));
    tree.Nest(std::move(memberA));
    tree.Nest(std::move(memberB));
    tree.Nest(GodRecords::String(aName, "A name that is longer than thirty-one characters"));
    tree.Nest(GodRecords::String(bName, "B"));
    Deliver({tree});
    ASSERT_NE(set->name, nullptr);
    // The name is cut to 31 characters, as with GodStringDup31, and the second member's "B" does
    // not replace it. It is a copy, since it remains although the members are gone.
    EXPECT_STREQ(set->name, "A name that is longer than thir");
    EXPECT_EQ(GodAssetFind(a), nullptr) << "members are not kept";
    EXPECT_EQ(GodAssetFindPending(GodKey("NotAMember")), nullptr);
    set->flags = GodNamedObject::kLevelObject;
    EXPECT_EQ(set->GetPosition(), nullptr);
}

}  // namespace
