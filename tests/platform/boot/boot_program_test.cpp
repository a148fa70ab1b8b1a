/*
 * Runs the boot program against a host record file in a private temporary folder and checks what
 * is placed in memory, what is written back and how the process ends. BootStartHost loads the file
 * and publishes its address through the host word; a test may then change the record in place and
 * call HandBack, which wakes the boot thread to write the file and exit. Since that ends the
 * process, those tests run the hand-back in a death-test child, and the parent judges it by its
 * exit code and the files it left.
 */
#include "platform/boot/boot_program.h"

#include "platform/kernel/kernel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The size can be wrong on purpose, so the level index is set only if bytes 16 to 19 exist; an
// empty vector would otherwise be written past its end. The index is a little-endian word: 37 in
// byte 16, zeros above it.
std::vector<std::uint8_t> Record(std::uint8_t fill, std::size_t size = kHostRecordSize) {
    std::vector<std::uint8_t> r(size, fill);
    if (size >= 20) {
        r[16] = 37;  // a level index
        r[17] = r[18] = r[19] = 0;
    }
    return r;
}

void WriteFile(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The process id and the test name in the folder's name keep parallel runs apart. The boot state
// is global, so it is reset on both sides of a test.
class BootProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("boot_test_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        path = dir / "record";
        BootReset();
    }
    void TearDown() override {
        BootReset();
        fs::remove_all(dir);
    }
    // What the program does at its hand-back.
    static void HandBack() {
        std::int32_t thread = 0;
        std::memcpy(&thread, BootResolveAddress(BootReadHostWord(), 4), 4);
        WakeupThread(thread);
        SleepThread();
    }
    fs::path dir, path;
};

TEST_F(BootProgramTest, WithoutHostTheWordIsZero) {
    BootStartWithoutHost();
    EXPECT_EQ(BootReadHostWord(), 0u);
    EXPECT_EQ(BootResolveAddress(kHostRecordAddress, 4), nullptr);
    EXPECT_EQ(BootThreadId(), 0);
}

// The loader overwrites the first four bytes with its thread's id and leaves the rest as the file
// had them, down to byte 451, the last one.
TEST_F(BootProgramTest, PlacesTheRecordBelowTheLoadAddressWithItsThread) {
    WriteFile(path, Record(0x11));
    std::string error;
    ASSERT_EQ(BootStartHost(path.string(), &error), kBootHosting) << error;
    EXPECT_EQ(BootReadHostWord(), 0x00100000u);
    EXPECT_LT(kHostRecordAddress + kHostRecordSize, kProgramLoadAddress);
    auto* rec = static_cast<std::uint8_t*>(BootResolveAddress(BootReadHostWord(), kHostRecordSize));
    ASSERT_NE(rec, nullptr);
    std::int32_t thread = 0;
    std::memcpy(&thread, rec, 4);
    EXPECT_EQ(thread, BootThreadId());
    EXPECT_GT(thread, 0);
    EXPECT_EQ(rec[16], 37);
    EXPECT_EQ(rec[451], 0x11);
    // Byte 52 is the cheat word; the range ends with the record.
    EXPECT_EQ(BootResolveAddress(kHostRecordAddress + 52, 4), rec + 52);
    // A range is refused unless it fits whole: 449 + 4 is 453, one byte past the 452 of the
    // record.
    EXPECT_EQ(BootResolveAddress(kHostRecordAddress + 449, 4), nullptr);
    EXPECT_EQ(BootResolveAddress(kHostRecordAddress - 4, 4), nullptr);
}

// One byte short, one byte long, empty and far too long are all refused, and the error names the
// expected size. A missing file has a status of its own. In each case the host word stays 0, so
// nothing looks hosted.
TEST_F(BootProgramTest, RefusesAFileThatIsNotARecord) {
    for (std::size_t size : {std::size_t{0}, std::size_t{451}, std::size_t{453}, std::size_t{4096}}) {
        WriteFile(path, Record(0, size));
        std::string error;
        EXPECT_EQ(BootStartHost(path.string(), &error), kBootNotARecord) << size;
        EXPECT_NE(error.find("452"), std::string::npos);
        EXPECT_EQ(BootReadHostWord(), 0u);
    }
    std::string error;
    EXPECT_EQ(BootStartHost((dir / "missing").string(), &error), kBootUnreadable);
    EXPECT_EQ(BootReadHostWord(), 0u);
}

// The child changes byte 16 from 37 to 38 in memory only, so the parent can find 38 in the file
// only if the write-back ran. Byte 451 shows that the tail was kept, and the absent temporary file
// that the write was completed.
TEST_F(BootProgramTest, WokenItWritesTheRecordBackAndExits) {
    WriteFile(path, Record(0x22));
    const std::string file = path.string();
    EXPECT_EXIT(
        {
            BootStartHost(file, nullptr);
            auto* rec = static_cast<std::uint8_t*>(BootResolveAddress(BootReadHostWord(), kHostRecordSize));
            rec[16] = 38;
            HandBack();
            std::_Exit(5);  // never reached: the boot program ends the run
        },
        ::testing::ExitedWithCode(0), "");
    const std::vector<std::uint8_t> back = ReadFile(path);
    ASSERT_EQ(back.size(), kHostRecordSize);
    EXPECT_EQ(back[16], 38);
    EXPECT_EQ(back[451], 0x22);
    EXPECT_FALSE(fs::exists(dir / "record.tmp"));
}

// Standard output is redirected inside the child, before the boot program starts, so the parent's
// own output is untouched. Exit code 7 tells a failed redirection from a failed hand-back.
TEST_F(BootProgramTest, PrintsItsHandBackLine) {
    WriteFile(path, Record(0));
    const std::string file = path.string();
    const std::string out = (dir / "stdout").string();
    EXPECT_EXIT(
        {
            if (!std::freopen(out.c_str(), "w", stdout)) std::_Exit(7);
            BootStartHost(file, nullptr);
            HandBack();
        },
        ::testing::ExitedWithCode(0), "");
    const std::vector<std::uint8_t> printed = ReadFile(out);
    EXPECT_EQ(std::string(printed.begin(), printed.end()), "handback: " + file + "\n");
}

// A kill at any step of the write-back leaves the old record or the new one,
// never a torn one.
TEST_F(BootProgramTest, AKillAtEachStepLeavesTheOldOrTheNewRecord) {
    const std::vector<std::uint8_t> before = Record(0x33);
    const std::string file = path.string();
    // Each pass starts from the old record again. Bytes 100 to 299 are changed and both ends of
    // that range are compared, so a half-written file matches neither pattern. Kills after steps 1
    // and 2 must leave 0x33, and after step 3 the new 0x44 is in place. Exit code 9 proves that
    // the kill happened, as a finished hand-back exits with 0.
    for (int step = 1; step <= 3; ++step) {
        WriteFile(path, before);
        EXPECT_EXIT(
            {
                BootStartHost(file, nullptr);
                BootKillAfterWriteStep(step);
                auto* rec = static_cast<std::uint8_t*>(BootResolveAddress(BootReadHostWord(), kHostRecordSize));
                std::memset(rec + 100, 0x44, 200);
                HandBack();
            },
            ::testing::ExitedWithCode(9), "");
        const std::vector<std::uint8_t> after = ReadFile(path);
        ASSERT_EQ(after.size(), kHostRecordSize) << step;
        const bool old = after[100] == 0x33 && after[299] == 0x33;
        const bool fresh = after[100] == 0x44 && after[299] == 0x44;
        EXPECT_TRUE(step < 3 ? old : fresh) << step;
    }
}

}  // namespace
