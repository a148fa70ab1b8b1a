// The single-player program's entry when its start-up fails: the program
// leaves with status 1 and hands nothing back, so the host's record stays
// as the boot program wrote it.

#include "game/program_variants.h"
#include "game/single_player_entry.h"
#include "platform/boot/boot_program.h"
#include "platform/rw/rw_engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

class SinglePlayerStartUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("sp-start-up-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        record = (folder / "record").string();
        bytes.assign(kHostRecordSize, 0);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);
        std::ofstream(record, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::vector<char> RecordBytes() const {
        std::ifstream in(record, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::filesystem::path folder;
    std::string record;
    std::vector<char> bytes;
};

// The engine's device does not come up: status 1, the reason in the log,
// and with a host no hand-back (a hand-back would end the child with 0).
TEST_F(SinglePlayerStartUpTest, AFailedStartUpLeavesWithOneAndHandsNothingBack) {
    const std::string file = record;
    // The boot program's thread is started in the child: a fork keeps no
    // other thread.
    EXPECT_EXIT(
        {
            RegisterSinglePlayerVariants();
            std::string error;
            if (BootStartHost(file, &error) != kBootHosting) std::exit(3);
            RwEngineStandInRefuseStart(true);
            std::exit(SinglePlayerMain());
        },
        ::testing::ExitedWithCode(1), "start-up failed: leaving");
    EXPECT_EQ(RecordBytes(), bytes);
    EXPECT_FALSE(std::filesystem::exists(record + ".tmp"));
    // Without a host the same start-up also leaves with 1.
    EXPECT_EXIT(
        {
            RegisterSinglePlayerVariants();
            BootStartWithoutHost();
            RwEngineStandInRefuseStart(true);
            std::exit(SinglePlayerMain());
        },
        ::testing::ExitedWithCode(1), "start-up failed: leaving");
}

}  // namespace
