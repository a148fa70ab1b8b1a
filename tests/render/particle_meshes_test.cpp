// The level's particle mesh block: names are taken only with their models,
// lookups ignore case and add ".rp2", and what does not fit the table is
// dropped without shifting the names of the models after it.

#include "render/particles.h"

#include "platform/rw/rw_stream.h"
#include "rwwriter/clump_writer.h"
#include "rwwriter/particle_mesh_writer.h"
#include "support/rw_engine_fixture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

class ParticleMeshesTest : public RwEngineTest {
protected:
    void TearDown() override {
        ClearParticleMeshes();
        RwEngineTest::TearDown();
    }
    static rwwriter::ParticleMeshDesc Mesh(const std::string& name) {
        rwwriter::ParticleMeshDesc mesh = rwwriter::TracerMesh();
        mesh.name = name;
        return mesh;
    }
    static void Read(std::vector<std::uint8_t> bytes) {
        RwMemory memory{bytes.data(), static_cast<RwUInt32>(bytes.size())};
        RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
        ASSERT_NE(stream, nullptr);
        ReadParticleMeshes(stream);
        RwStreamClose(stream, nullptr);
    }
};

TEST_F(ParticleMeshesTest, ModelsAreFoundByNameWithAFrameOfTheirOwn) {
    Read(rwwriter::WriteParticleMeshes({Mesh("tracer.rp2"), Mesh("Shell.RP2")}));
    RpAtomic* tracer = FindParticleMesh("TRACER");
    ASSERT_NE(tracer, nullptr);
    EXPECT_NE(FindParticleMesh("shell"), nullptr);
    EXPECT_NE(FindParticleMesh("shell"), tracer);
    EXPECT_EQ(FindParticleMesh("shell.rp2"), nullptr) << "the table's names carry the suffix, asked names do not";
    EXPECT_EQ(FindParticleMesh(nullptr), nullptr);
}

TEST_F(ParticleMeshesTest, WhatDoesNotFitIsDroppedAndTheRestKeepTheirNames) {
    // A name of 20 characters with its suffix does not fit; the model after it keeps its own name.
    Read(rwwriter::WriteParticleMeshes({Mesh("abcdefghijklmnop.rp2"), Mesh("spark.rp2")}));
    EXPECT_EQ(FindParticleMesh("abcdefghijklmnop"), nullptr);
    EXPECT_NE(FindParticleMesh("spark"), nullptr);
}

TEST_F(ParticleMeshesTest, ABlockShorterThanItsCountsReadsWhatIsThere) {
    // A count the name table cannot hold reads nothing.
    std::vector<std::uint8_t> bytes = rwwriter::WriteParticleMeshes({Mesh("tracer.rp2")});
    bytes[0] = 0xFF;
    bytes[1] = 0xFF;
    Read(bytes);
    EXPECT_EQ(FindParticleMesh("tracer"), nullptr);

    // Two names and one model: the first name goes with the model, the second waits for none.
    std::vector<std::uint8_t> two = rwwriter::WriteParticleMeshes({Mesh("first.rp2"), Mesh("second.rp2")});
    const std::vector<std::uint8_t> one = rwwriter::WriteParticleMeshes({Mesh("first.rp2")});
    const std::size_t modelBytes = one.size() - 4 - 44;
    two.resize(two.size() - modelBytes);
    Read(two);
    EXPECT_NE(FindParticleMesh("first"), nullptr);
    EXPECT_EQ(FindParticleMesh("second"), nullptr);
}

}  // namespace
