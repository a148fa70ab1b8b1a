// Runs mpgame with --window under an X server of the test's own (Xvfb),
// and with the sound device on SDL's file-writing audio driver.

#include "disctool/demo_level.h"
#include "disctool/demo_sounds.h"
#include "disctool/startup_files.h"
#include "support/temp_disc.h"
#include "support/test_folders.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as empty text, which lets WaitForLog poll a log the game has
// not created yet.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// An X server with its screen in a file (XWD) the test can read.
class XServer {
public:
    // Starts Xvfb in a child process and blocks until the server has reported its display number
    // through a pipe (-displayfd), so no number has to be picked here and the server is up when
    // the constructor returns. If anything fails, Display() stays empty, and that is what the
    // tests check.
    explicit XServer(const std::string& folder) : m_folder(folder) {
        std::filesystem::create_directories(folder);
        int fds[2];
        if (pipe(fds) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            const int log = open((folder + "/xvfb.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // The server's error output goes to the file that Log() reads back for failure
            // messages.
            dup2(log, 2);
            // The write end keeps its number across exec, because pipe() does not mark its
            // descriptors close-on-exec.
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-fbdir",
                   folder.c_str(), "-nolisten", "tcp", static_cast<char*>(nullptr));
            // Reached when exec fails. _exit skips the exit handlers and stream buffers the child
            // copied from the test program, and ending the child closes its write end, which wakes
            // the parent's read.
            _exit(127);
        }
        // The parent has to drop its own write end, or the read below would never see the end of
        // the pipe when the server dies without answering.
        close(fds[1]);
        // The server writes the number and its newline apart, and dies of a
        // closed pipe between the two: read up to the newline.
        std::string number;
        // Starts as something other than a newline, so a pipe that closes before the first byte is
        // not taken for a finished number.
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        // The newline proves the number is complete: "99" and a newline give ":99", while "99"
        // followed by the end of the pipe leaves the display empty.
        if (c == '\n' && !number.empty()) m_display = ":" + number;
    }
    // Waits for the server after stopping it, so no zombie is left and the server is gone before
    // TearDown deletes the folder its screen file is in.
    ~XServer() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string& Display() const { return m_display; }
    // Xvfb itself gives this name to the file of screen 0 in its -fbdir folder.
    std::string ScreenFile() const { return m_folder + "/Xvfb_screen0"; }
    std::string Log() const { return ReadText(m_folder + "/xvfb.log"); }

private:
    std::string m_folder;
    pid_t m_pid = -1;
    std::string m_display;
};

// Pixels are stored row by row from the top. A width of 0 means the picture could not be read.
struct Picture {
    int w = 0, h = 0;
    std::vector<std::uint32_t> rgb;  // 0xRRGGBB
};

// Reads a big-endian word. The casts to unsigned bytes stop a byte of 0x80 or more from being
// sign-extended over its neighbours. The caller makes sure that four bytes are there.
std::uint32_t Be32(const std::string& s, std::size_t at) {
    return (static_cast<std::uint8_t>(s[at]) << 24) | (static_cast<std::uint8_t>(s[at + 1]) << 16) |
           (static_cast<std::uint8_t>(s[at + 2]) << 8) | static_cast<std::uint8_t>(s[at + 3]);
}

// A rectangle of the X server's screen (a 32-bit XWD image).
Picture ScreenPart(const std::string& xwd, int x0, int y0, int w, int h) {
    Picture p;
    // The last header word used below ends at byte 80, so 100 bytes are enough for all the Be32
    // calls.
    if (xwd.size() < 100) return p;
    const std::uint32_t header = Be32(xwd, 0), width = Be32(xwd, 16), height = Be32(xwd, 20);
    const std::uint32_t bpp = Be32(xwd, 44), line = Be32(xwd, 48), colours = Be32(xwd, 76);
    // The pixels follow the header and a colour table of 12 bytes an entry: a header of 160 bytes
    // with 256 colours puts them at 160 + 3072 = 3232.
    const std::size_t data = header + 12u * colours;
    // A rectangle that leaves the screen, or a file shorter than its header promises, gives an
    // empty picture, so the copy loop needs no checks of its own.
    if (bpp != 32 || x0 < 0 || y0 < 0 || x0 + w > static_cast<int>(width) || y0 + h > static_cast<int>(height) ||
        data + static_cast<std::size_t>(line) * height > xwd.size())
        return p;
    p.w = w;
    p.h = h;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Rows are `line` bytes apart, which may be more than width times 4. With a line of
            // 5120 bytes, column 10 of row 2 is at data + 10240 + 40.
            const std::size_t at = data + static_cast<std::size_t>(y0 + y) * line + 4u * (x0 + x);
            std::uint32_t v;
            std::memcpy(&v, xwd.data() + at, 4);  // the server's own byte order: this machine's
            // The top byte carries no colour and is masked off, so the value can equal one from
            // ReadPng.
            p.rgb.push_back(v & 0xFFFFFF);
        }
    }
    return p;
}

Picture ReadPng(const std::string& path) {
    Picture p;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
    // Asks libpng to convert whatever the file holds to three bytes a pixel. It has to be set
    // before PNG_IMAGE_SIZE, which works from the format: 512x448 needs 688128 bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    // A file that is cut short fails here and gives an empty picture, which the caller treats as a
    // shot that does not match.
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return p;
    p.w = static_cast<int>(image.width);
    p.h = static_cast<int>(image.height);
    for (std::size_t i = 0; i + 2 < bytes.size(); i += 3)
        p.rgb.push_back((bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2]);
    return p;
}

// mpgame in the background, its standard output into a file.
pid_t StartMpGame(const std::string& env, const std::string& args, const std::string& out) {
    // With exec the shell is replaced by env and env by the game, so the pid returned is the
    // game's own and the signals sent to it do not stop at a shell. Error output gets a file of
    // its own, because tests compare standard output as a whole.
    const std::string cmd = "exec env " + env + " " + std::string(GameBinaryDir()) + "/bin/mpgame --net-port 0 " +
                            args + " >" + out + " 2>" + out + ".err";
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Gives -1 for a game ended by a signal, so a crash cannot pass for an exit status.
int Wait(pid_t pid) {
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Waits (up to two minutes) for the log to hold the text; gives up at once
// if the game has ended. On failure the game is stopped and what it wrote to
// its error output is given with the log, so a loaded machine's failure says
// why.
::testing::AssertionResult WaitForLog(pid_t pid, const std::string& log, const std::string& text,
                                      const std::string& out) {
    for (int i = 0; i < 1200; ++i) {
        if (ReadText(log).find(text) != std::string::npos) return ::testing::AssertionSuccess();
        int st = 0;
        // This also reaps the game. After either kind of failure the pid is used up, and the
        // caller must not signal it or wait for it again.
        if (waitpid(pid, &st, WNOHANG) == pid) {
            return ::testing::AssertionFailure()
                   << "the game ended (status " << (WIFEXITED(st) ? WEXITSTATUS(st) : -1) << ") before \"" << text
                   << "\"\nlog:\n" << ReadText(log) << "\nerrors:\n" << ReadText(out + ".err");
        }
        // 1200 rounds of 100 ms make the two minutes.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return ::testing::AssertionFailure() << "no \"" << text << "\" within two minutes\nlog:\n" << ReadText(log)
                                         << "\nerrors:\n" << ReadText(out + ".err");
}

// SDL's system libraries (D-Bus, the X libraries it loads) keep what they
// allocate to the end; the sanitizer's leak check is for our code.
const char* const kEnv = "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy";

// Gives a test a temporary disc with the startup files and the demo level, and a scratch folder
// named after the process id so that test programs running side by side do not share one. SetUp
// does not create the folder: XServer does, or a test without a server does it itself.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = (std::filesystem::temp_directory_path() / ("window-test-" + std::to_string(getpid()))).string();
        m_disc = std::make_unique<TempDisc>();
        std::string error;
        ASSERT_TRUE(WriteStartupFiles(m_disc->Root(), error)) << error;
        ASSERT_TRUE(WriteDemoLevel(m_disc->Root(), error)) << error;
    }
    void TearDown() override {
        m_disc.reset();
        std::filesystem::remove_all(m_dir);
    }
    std::string m_dir;
    std::unique_ptr<TempDisc> m_disc;
};

// Lets the game play 120 frames, freezes it, cuts the window's rectangle out of the server's
// screen file and looks for a frame shot with exactly the same pixels.
TEST_F(WindowTest, TheWindowShowsTheFramesTheShotsAreWrittenFrom) {
    XServer x(m_dir + "/screen");
    ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start (the test command installs it)";
    const std::string log = m_dir + "/run.log", shots = m_dir + "/shots", out = m_dir + "/out.txt";
    const pid_t pid = StartMpGame(std::string(kEnv) + " DISPLAY=" + x.Display(),
                                  "--disc " + m_disc->Root() + " --window --scale 1 --frames 120 --shots " + shots +
                                      " --log " + log,
                                  out);
    ASSERT_TRUE(WaitForLog(pid, log, "host: 120 frames played", out)) << "X server:\n" << x.Log();
    // While the game is stopped, neither the window nor the shots folder changes under the reads
    // below. It has to be continued before Wait, which would otherwise never return.
    kill(pid, SIGSTOP);
    const std::string text = ReadText(log);
    int wx = -1, wy = -1;
    // The log tells where the window was placed, and the screen is cut at that position.
    const std::size_t at = text.find("display: window 512x448 at ");
    ASSERT_NE(at, std::string::npos) << text;
    ASSERT_EQ(std::sscanf(text.c_str() + at, "display: window 512x448 at %d,%d", &wx, &wy), 2);
    const Picture screen = ScreenPart(ReadText(x.ScreenFile()), wx, wy, 512, 448);
    // The newest shot may be one the window has not shown yet, or still
    // being written: the window shows one of the last few.
    int newest = 0;
    // Directory order is not defined, so the largest number is searched for: "frame_00120.png"
    // gives 120.
    for (const auto& e : std::filesystem::directory_iterator(shots)) {
        int n = 0;
        if (std::sscanf(e.path().filename().c_str(), "frame_%d.png", &n) == 1 && n > newest) newest = n;
    }
    bool same = false;
    // With 120 as the newest, shots 120, 119 and 118 are tried, ending at the first match.
    for (int n = newest; n > newest - 3 && n > 0 && !same; --n) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame_%05d.png", n);
        const Picture shot = ReadPng(shots + name);
        // The size is compared too, so an unreadable shot and an unread screen, both empty, do not
        // count as equal.
        same = shot.w == 512 && shot.h == 448 && shot.rgb == screen.rgb;
    }
    kill(pid, SIGCONT);
    // The comparison is judged after the game has resumed and ended, so a mismatch leaves no
    // stopped process behind.
    EXPECT_EQ(Wait(pid), 0);
    EXPECT_EQ(ReadText(out), "exec: cdrom0:\\SLUS_999.01;1 re\n");
    ASSERT_EQ(screen.w, 512) << "the screen was read";
    EXPECT_TRUE(same) << "the window shows the pixels of one of the last frame shots, up to " << newest;
}

// Finds the top-level window called `name` on the display.
Window FindWindow(Display* d, const char* name) {
    // Looks at the root's direct children alone. That is enough here, since XServer starts no
    // window manager that could put the window inside a frame of its own.
    Window root = DefaultRootWindow(d), parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* title = nullptr;
        // A window without a name gives status 0 and is passed over. Xlib allocates the title, so
        // XFree has to release it, as it does the child list.
        if (XFetchName(d, children[i], &title) && title) {
            if (std::strcmp(title, name) == 0) found = children[i];
            XFree(title);
        }
    }
    if (children) XFree(children);
    return found;
}

// Sends the game a close request from a second X connection and checks that it ends in the normal
// way. No frame limit is given, so the request is what ends the run.
TEST_F(WindowTest, ClosingTheWindowIsAPlayersQuitThatEndsInTheHandOver) {
    XServer x(m_dir + "/screen");
    ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start (the test command installs it)";
    const std::string log = m_dir + "/run.log", out = m_dir + "/out.txt";
    const pid_t pid = StartMpGame(std::string(kEnv) + " DISPLAY=" + x.Display(),
                                  "--disc " + m_disc->Root() + " --window --scale 1 --log " + log, out);
    ASSERT_TRUE(WaitForLog(pid, log, "player 0: state", out)) << "the game runs\nX server:\n" << x.Log();
    Display* d = XOpenDisplay(x.Display().c_str());
    ASSERT_NE(d, nullptr);
    const Window w = FindWindow(d, "mpgame");
    ASSERT_NE(w, 0u) << "the window is titled with the program's name";
    // What a window manager sends when the close button is pressed.
    XEvent e{};
    // A close request is a WM_PROTOCOLS client message. Format 32 makes the data an array of
    // longs, with the protocol's atom first and a time after it.
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, which is the game.
    XSendEvent(d, w, False, NoEventMask, &e);
    XFlush(d);
    XCloseDisplay(d);
    EXPECT_EQ(Wait(pid), 0);
    EXPECT_EQ(ReadText(out), "exec: cdrom0:\\SLUS_999.01;1 re\n");
    const std::string text = ReadText(log);
    EXPECT_NE(text.find("display: the window was closed, quitting the game"), std::string::npos) << text;
    EXPECT_NE(text.find("host: the player quit at the window"), std::string::npos) << text;
    EXPECT_NE(text.find("front end: leaving for the boot program"), std::string::npos) << text;
}

TEST_F(WindowTest, WithoutADisplayTheWindowIsRefusedWithStatusTwo) {
    const std::string out = m_dir + "/out.txt";
    // No XServer makes the folder in this test, and the shell's redirection needs it.
    std::filesystem::create_directories(m_dir);
    // Both variables are removed so that the window cannot open on the desktop of whoever runs the
    // test.
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY ASAN_OPTIONS=detect_leaks=0 " +
                            std::string(GameBinaryDir()) + "/bin/mpgame --disc " + m_disc->Root() +
                            " --window --frames 5 >" + out + " 2>&1";
    const int st = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, 2);
    const std::string text = ReadText(out);
    // rfind from position 0 can match at the very start alone. Both output streams go to one file,
    // so a library line printed first would push the message away from position 0.
    EXPECT_EQ(text.rfind("mpgame: --window: no display to open a window on", 0), 0u)
        << "our message alone, no line of the video library's before it:\n" << text;
    EXPECT_EQ(text.find("exec:"), std::string::npos) << "the game did not start";
}

TEST_F(WindowTest, WithoutASoundDeviceTheSoundIsRefusedWithOurMessageAlone) {
    // ALSA with a configuration that names no device complains on its own
    // as the sound library probes it.
    const std::string out = m_dir + "/out.txt", config = m_dir + "/no-devices.conf";
    std::filesystem::create_directories(m_dir);
    std::ofstream(config) << "# no devices\n";
    const std::string cmd = "env SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH=" + config + " ASAN_OPTIONS=detect_leaks=0 " +
                            std::string(GameBinaryDir()) + "/bin/mpgame --disc " + m_disc->Root() +
                            " --audio --frames 5 >" + out + " 2>&1";
    const int st = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, 2);
    const std::string text = ReadText(out);
    EXPECT_EQ(text.rfind("mpgame: --audio: no sound device", 0), 0u)
        << "our message alone, no line of the sound library's before it:\n" << text;
    EXPECT_EQ(text.find("exec:"), std::string::npos) << "the game did not start";
}

// Goertzel power of one frequency.
double Power(const std::vector<float>& s, double hz) {
    // w is the angle the tone advances in one sample at 48000 Hz: 440 Hz gives about 0.0576
    // radians. a and b hold the filter's last two outputs, from which the power follows without
    // complex numbers.
    const double w = 2.0 * M_PI * hz / 48000.0, c = 2.0 * std::cos(w);
    double a = 0, b = 0;
    for (float v : s) {
        const double y = v + c * a - b;
        b = a;
        a = y;
    }
    return a * a + b * b - c * a * b;
}

// Joins two bytes, low byte first, into one signed sample: 0x34 0x12 gives 0x1234. An odd byte at
// the end is dropped.
std::vector<std::int16_t> Samples(const std::string& bytes, std::size_t from) {
    std::vector<std::int16_t> s;
    for (std::size_t at = from; at + 2 <= bytes.size(); at += 2)
        s.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                              (static_cast<std::uint8_t>(bytes[at + 1]) << 8)));
    return s;
}

TEST_F(WindowTest, TheSoundDevicePlaysTheSamplesTheWavFileHolds) {
    std::filesystem::create_directories(m_dir);
    const std::string wav = m_dir + "/run.wav", played = m_dir + "/played.raw", out = m_dir + "/out.txt";
    // SDL's disk driver writes what it would play to the named file, which gives the test the
    // device's side of the sound.
    const pid_t pid = StartMpGame("ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + played,
                                  "--disc " + m_disc->Root() + " --audio --clock real --frames 150 --wav " + wav, out);
    EXPECT_EQ(Wait(pid), 0);
    // 44 bytes is the header of a plain PCM WAV file; the disk driver's file is raw samples from
    // its first byte.
    const std::vector<std::int16_t> file = Samples(ReadText(wav), 44), device = Samples(ReadText(played), 0);
    // A slow frame (the sanitizer's build) leaves the device a gap of
    // silence to play; with the silence left out of both, what the device
    // played is what the file holds, from its start.
    std::vector<std::int16_t> heard, written;
    for (std::int16_t v : device) {
        if (v != 0) heard.push_back(v);
    }
    for (std::int16_t v : file) {
        if (v != 0) written.push_back(v);
    }
    ASSERT_GT(written.size(), 2u * 48000u) << "the demo sounds";
    ASSERT_GT(heard.size(), 2u * 24000u) << "the device played half a second of it";
    // std::equal reads as many samples of `written` as `heard` holds, so `written` must not be the
    // shorter one.
    ASSERT_LE(heard.size(), written.size());
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), written.begin())) << "the same samples as the WAV file";
    std::vector<float> left;
    // The channels alternate, so every second sample is taken as one channel.
    for (std::size_t i = 0; i + 1 < heard.size(); i += 2) left.push_back(heard[i]);
    double best = 0, bestHz = 0;
    // Scans 430 to 450 Hz in steps of 0.1 and keeps the strongest. A demo tone moved out of that
    // range would need a new range here as well.
    for (double hz = 430.0; hz <= 450.0; hz += 0.1) {
        const double p = Power(left, hz);
        if (p > best) best = p, bestHz = hz;
    }
    EXPECT_NEAR(bestHz, kDemoLoopHz, 1.0) << "the demo's tone at its frequency";
}

}  // namespace
