/*
 * Checks how disc paths map onto a host folder and how the file manager serves files from it. Each
 * test fills a TempDisc first, and the paths and opens that follow are looked up in that folder.
 */
#include "platform/disc/disc_root.h"
#include "platform/disc/rtfs.h"
#include "support/temp_disc.h"

#include <gtest/gtest.h>

#include <string>

// Letter case, either separator, a device prefix and the ;1 suffix make no difference to a match.
// A path with a parent step is refused even when it would lead back to an existing file.
TEST(DiscRoot, PathsMapIntoTheFolderOnly) {
    TempDisc disc;
    disc.Write("Modules/SIO2MAN.IRX", "irx");
    struct Case {
        const char* path;
        bool found;
    } cases[] = {
        {"cdrom0:\\MODULES\\SIO2MAN.IRX;1", true},
        {"cdrom0:\\modules\\sio2man.irx", true},
        {"dvd:modules/Sio2Man.irx", true},
        {"MODULES\\SIO2MAN.IRX", true},
        {"\\\\MODULES\\.\\SIO2MAN.IRX", true},
        {"cdrom0:\\MODULES\\..\\MODULES\\SIO2MAN.IRX", false},
        {"host:MODULES\\SIO2MAN.IRX", false},
        {"cdrom0:\\MODULES\\SIO2MAN.IRX;x", false},
        {"cdrom0:\\MODULES\\MISSING.IRX", false},
    };
    for (const Case& c : cases) EXPECT_EQ(DiscResolve(c.path).has_value(), c.found) << c.path;
    EXPECT_EQ(DiscNormalise("/etc/passwd").value_or(""), "etc/passwd") << "a leading separator is the disc's root";
}

TEST(DiscFileSystem, ReadOnlyHandlesFromSixAndSlotLimit) {
    TempDisc disc;
    disc.Write("A.BIN", "hello");
    RtFileSystem* fs = RtFSManagerGetDefaultFileSystem();
    ASSERT_NE(fs, nullptr);
    EXPECT_EQ(RtFSManagerFOpen("A.BIN", "wb"), 0u) << "the disc cannot be written";
    RwFileHandle h = RtFSManagerFOpen("dvd:a.bin", "rb");
    // Handles start at 6 here, and 0 means that the open failed.
    ASSERT_GE(h, 6u);
    char buf[8] = {};
    // Eight bytes are asked for and five exist, so the short read also sets the end-of-file state;
    // the seek to 1 clears it. The zeroed buffer ends the string.
    EXPECT_EQ(RtFSManagerFRead(buf, 1, 8, h), 5u);
    EXPECT_STREQ(buf, "hello");
    EXPECT_EQ(RtFSManagerFEof(h), 1);
    EXPECT_EQ(RtFSManagerFSeek(h, 1, SEEK_SET), 0);
    EXPECT_EQ(RtFSManagerFEof(h), 0);
    EXPECT_EQ(RtFSManagerFTell(h), 1);
    EXPECT_EQ(RtFSManagerFClose(h), 0);
    EXPECT_EQ(RtFSManagerFClose(h), -1);
    EXPECT_TRUE(RtFSManagerFExist("cdrom0:\\A.BIN;1"));
    EXPECT_FALSE(RtFSManagerFExist("B.BIN"));
}

TEST(DiscFileSystem, OpenFileSlotsAreLimited) {
    TempDisc disc;
    disc.Write("A.BIN", "a");
    RtFileSystem* two = RtFSDiscFileSystemCreate(2, nullptr, 0, "two:", "two");
    ASSERT_TRUE(RtFSManagerRegister(two));
    RwFileHandle a = RtFSManagerFOpen("two:A.BIN", "rb");
    RwFileHandle b = RtFSManagerFOpen("two:A.BIN", "rb");
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    // Both slots are held, so the third open fails until one is closed.
    EXPECT_EQ(RtFSManagerFOpen("two:A.BIN", "rb"), 0u);
    RtFSManagerFClose(a);
    RwFileHandle c = RtFSManagerFOpen("two:A.BIN", "rb");
    EXPECT_NE(c, 0u);
    RtFSManagerUnregister(two);
    RtFSFileSystemDestroy(two);
}
