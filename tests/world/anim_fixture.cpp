/*
 * Sets up and clears away what the animation tests share, and turns writer descriptions into live
 * banks and models. Each helper writes its description to bytes and reads them back through the
 * game's own parser, so a test works on parsed data. The fixture records the heap banks, buffers
 * and models it hands out and keeps them alive until TearDown.
 */
#include "anim_fixture.h"

#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rw_stream.h"
#include "world/animation/anim_banks.h"
#include "world/animation/anim_clump_hierarchy.h"
#include "world/animation/anim_scheme.h"
#include "world/animation/anim_system.h"
#include "world/banks/model_ext_plugin.h"
#include "world/banks/model_helpers.h"

void AnimTest::AttachPlugins() {
    EntityTest::AttachPlugins();
    ASSERT_TRUE(ModelExtPluginAttach());
}

void AnimTest::SetUp() {
    EntityTest::SetUp();
    AnimSchemesReset();
    AnimSystemStart();
    AnimBanksInit();
}

// Goes from user to used: models give back their interpolators while the animation system still
// runs, then the heap banks go, then the slots and the system itself.
void AnimTest::TearDown() {
    for (RpClump* clump : m_models) {
        AnimReleaseHierarchyInterpolator(ClumpGetAnimHierarchy(clump));
        RpClumpDestroy(clump);
    }
    for (AnimBank* bank : m_heapBanks) AnimBankFree(bank);
    AnimBanksShutdown();
    AnimSystemStop();
    EntityTest::TearDown();
}

AnimBank* AnimTest::HeapBank(const animwriter::Bank& bank) {
    const std::vector<std::uint8_t> bytes = animwriter::WriteBank(bank);
    GodMemoryStream in(bytes.data(), bytes.size());
    AnimBank* parsed = AnimBankParse(in, nullptr, 0);
    if (parsed) m_heapBanks.push_back(parsed);
    return parsed;
}

AnimBank* AnimTest::BufferBank(const animwriter::Bank& bank, std::uint32_t size, bool* ok) {
    const std::vector<std::uint8_t> bytes = animwriter::WriteBank(bank);
    // The 16 spare bytes pay for the alignment: data at 0x1008 gives a base of 0x1010, and at most
    // 15 bytes are lost. Growing m_buffers moves the inner vectors without moving their storage,
    // so earlier banks stay where they are.
    auto& buffer = m_buffers.emplace_back(size + 16, 0xEE);
    // 16-byte aligned, as slot buffers are.
    auto* base = reinterpret_cast<std::uint8_t*>((reinterpret_cast<std::uintptr_t>(buffer.data()) + 15) & ~std::uintptr_t{15});
    GodMemoryStream in(bytes.data(), bytes.size());
    const bool parsed = AnimBankParse(in, base, size) != nullptr;
    if (ok) *ok = parsed;
    // Comes back non-null even when the parse failed; only ok tells the two apart.
    return reinterpret_cast<AnimBank*>(base);
}

RpClump* AnimTest::Model(const animwriter::ModelContainer& model, bool* ok) {
    const std::vector<std::uint8_t> bytes = animwriter::WriteModelContainer(model);
    bool complete = false;
    RpClump* clump = ReadChunk(bytes, kModelContainerChunk,
                               [&](RwStream* s, RwUInt32) { return AttachPointsStreamRead(s, &complete); });
    if (ok) *ok = complete;
    if (clump) m_models.push_back(clump);
    return clump;
}

animwriter::ModelContainer AnimTest::ChainModel(int n, const std::vector<std::int32_t>& ids) {
    animwriter::ModelContainer m;
    m.clump.frames.clear();
    // For n = 3 and no ids the parents are -1, 0, 1, the ids 1, 2, 3 and the y offsets 0, 10, 10.
    // Ids missing from a short list are filled in as i + 1.
    for (int i = 0; i < n; ++i) {
        rwwriter::FrameDesc f;
        f.parent = i - 1;
        f.nodeId = i < static_cast<int>(ids.size()) ? ids[i] : i + 1;
        f.pos = RwV3d{0, i ? 10.0f : 0.0f, 0};
        m.clump.frames.push_back(f);
    }
    for (int i = 0; i < n; ++i)
        m.clump.frames[0].hierarchy.push_back({*m.clump.frames[i].nodeId, static_cast<std::uint32_t>(i == n - 1 ? 1 : 0)});
    m.clump.geometries.push_back(rwwriter::BoxGeometry(1.0f));
    m.clump.atomics.push_back(rwwriter::AtomicDesc{0, 0, 5});
    return m;
}

RpHAnimHierarchy* AnimTest::Hierarchy(RpClump* clump) { return ClumpGetAnimHierarchy(clump); }

std::uint32_t AnimKey(const std::string& name) {
    char cut[kAnimNameBytes];
    return AnimBankNameHash(name.c_str(), name.size(), cut);
}
