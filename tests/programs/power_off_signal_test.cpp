// SIGTERM is the console's power button: the running multiplayer program
// logs the power-off request and ends with status 0.

#include "disctool/demo_level.h"
#include "disctool/startup_files.h"
#include "support/temp_disc.h"
#include "support/test_folders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

TEST(PowerOffSignal, SigtermLogsTheRequestAndEndsCleanly) {
    TempDisc disc;
    std::string error;
    ASSERT_TRUE(WriteStartupFiles(disc.Root(), error)) << error;
    ASSERT_TRUE(WriteDemoLevel(disc.Root(), error)) << error;
    const std::string program = std::string(GameBinaryDir()) + "/bin/mpgame";
    const std::string log = disc.Root() + "/run.log";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::freopen("/dev/null", "w", stdout);
        // Any free port: tests run beside each other.
        execl(program.c_str(), program.c_str(), "--disc", disc.Root().c_str(), "--net-port", "0", "--clock", "real", "--frames",
              "1000000", "--log", log.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Until the game runs its frames (the handler starts with the IOP).
    for (int i = 0; i < 200 && ReadAll(log).find("frame") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(child, SIGTERM);
    int status = 0;
    pid_t done = 0;
    for (int i = 0; i < 200 && (done = waitpid(child, &status, WNOHANG)) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "still running after SIGTERM";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(ReadAll(log).find("power off request has come."), std::string::npos);
}
