// The program as started from a command line: bad options and unreadable scenarios are refused before
// anything runs, and the window host without a screen says how to run without one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/program_run.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Runs the program with a shell command line of arguments (and environment settings before it), stopped
// after `seconds` if it has not ended by then (status 124).
ProgramRun runProgram(const std::string& env, const std::string& args, int seconds) {
    // The strings go to a shell unescaped, so callers quote paths themselves. env takes its -u
    // removals and NAME=value settings before the command, and an empty string leaves the
    // environment as it is.
    return runCommand("env " + env + " timeout " + std::to_string(seconds) + " '" + PELUMARA_BINARY + "' " + args);
}

class HostCommandLine : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(dir_ / "data"); }
    // Gives the bare path; callers put the single quotes round it when it goes into a command
    // line.
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // The options every run gets: the repository's app and a data folder of the test's own.
    std::string common() const {
        return std::string("--app-dir '") + PELUMARA_SOURCE_DIR + "/app' --data-dir '" + path("data") + "'";
    }
    const ScratchDir scratch_{"host"};
    // Must stay declared after scratch_, since members are initialised in declaration order and
    // this one reads scratch_.path.
    const fs::path dir_ = scratch_.path;
};

TEST_F(HostCommandLine, BadOptionsAndScenariosThatCannotBeReadRunNothingAndExitTwo) {
    { std::ofstream(path("ok.scn")) << "echo ran\n"; }
    fs::create_directories(path("folder.scn"));
    // Nobody ever writes to this FIFO, so a plain open for reading would wait until the timeout
    // and give status 124 instead of 2.
    ASSERT_EQ(::mkfifo(path("fifo.scn").c_str(), 0600), 0);
    {
        // The inner scope closes the stream, so every byte is in the file before the program looks
        // at its size.
        std::ofstream big(path("big.scn"));
        // 16 * 1048576 + 1 = 16777217 bytes, one more than 16 MiB.
        big << std::string((16u << 20) + 1, '#');
    }
    struct Case {
        std::string args;
        const char* says;
    };
    // A scenario that can be read, so in the latency cases only the latency value can cause the
    // refusal. With no value given, the option is followed by --headless, which is taken as its
    // value: hence "wants", while "needs a value" comes only when nothing follows. 4294967296 is
    // 2^32, which would wrap to 0 in 32 bits.
    const std::string ok = " --headless --scenario '" + path("ok.scn") + "'";
    const Case cases[] = {
        {"--headless --scenario '" + path("folder.scn") + "'", "not a regular file"},
        {"--headless --scenario '" + path("fifo.scn") + "'", "not a regular file"},
        {"--headless --scenario /dev/zero", "not a regular file"},
        {"--headless --scenario '" + path("big.scn") + "'", "larger than"},
        {"--headless --scenario '" + path("missing.scn") + "'", "cannot read scenario"},
        {"--load-latency 12abc" + ok, "--load-latency wants"},
        {"--load-latency 1e3" + ok, "--load-latency wants"},
        {"--load-latency 4294967296" + ok, "--load-latency wants"},
        {"--load-latency 0" + ok, "--load-latency wants"},
        {"--load-latency ' 5'" + ok, "--load-latency wants"},
        {"--load-latency +5" + ok, "--load-latency wants"},
        {"--load-latency" + ok, "--load-latency wants"},
        {ok + " --load-latency", "--load-latency needs a value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        ProgramRun r = runProgram("", common() + " " + c.args, 60);
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_EQ(r.output.find("ran"), std::string::npos) << "nothing ran";
        // The first newline must also be the last character. Empty output would pass here, as both
        // sides are then npos, but the next check refuses it.
        EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << "one line:\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
    // The same scenario with a valid latency does run, which shows that the refusals above came
    // from the values.
    ProgramRun good = runProgram("", common() + " --load-latency 3" + ok, 60);
    EXPECT_EQ(good.status, 0) << good.output;
    EXPECT_EQ(good.output, "ran\n");
}

// One line: why there is no window (for a display that nobody serves, which display it is, and nothing of
// the display libraries' own), and how to run without one.
TEST_F(HostCommandLine, AWindowWithoutADisplayFailsAtOnceNamingTheHeadlessRun) {
    struct Case {
        const char* env;
        const char* what;
        const char* says;
    };
    // The session bus that SDL's video start-up opens keeps what it read: not a leak of this program.
    const std::string noLeakCheck = " ASAN_OPTIONS=detect_leaks=0";
    const Case cases[] = {
        {"-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "no display at all", "no display"},
        {"-u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR DISPLAY=:7391", "a display that nobody serves",
         "cannot open the display \":7391\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun r = runProgram(c.env + noLeakCheck, common(), 60);
        EXPECT_NE(r.status, 0) << r.output;
        EXPECT_NE(r.status, 124) << "it kept running, with nothing to show";
        EXPECT_NE(r.output.find("cannot open a window: "), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("--headless --scenario FILE"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << "one line:\n" << r.output;
    }
}

TEST_F(HostCommandLine, AVideoDriverNamedOnPurposeIsTakenAsAsked) {
    for (const char* driver : {"dummy", "offscreen"}) {
        SCOPED_TRACE(driver);
        // Being stopped is the pass here, so each driver takes the full four seconds.
        ProgramRun r = runProgram(std::string("-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=") + driver, common(), 4);
        EXPECT_EQ(r.status, 124) << "still running when stopped:\n" << r.output;
        EXPECT_EQ(r.output.find("cannot open a window"), std::string::npos) << r.output;
    }
}

// The driver names the fault of a line it refuses: here, a word after the number of frames.
TEST_F(HostCommandLine, TheDriverSaysWhatIsWrongWithALine) {
    { std::ofstream(path("two.scn")) << "frames 13520 5\n"; }
    ProgramRun r = runProgram("", common() + " --headless --scenario '" + path("two.scn") + "'", 60);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << "one line:\n" << r.output;
    EXPECT_NE(r.output.find("frames wants a number of ticks"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("nothing after it, not \"13520 5\""), std::string::npos) << r.output;
}

// A font file missing from the app's folder is said once, in one line naming it, however often the
// screens ask for it: here through the language choice, the player in both scripts and a verse change.
TEST_F(HostCommandLine, AMissingFontIsSaidOnce) {
    const fs::path app = fs::path(PELUMARA_SOURCE_DIR) / "app";
    { std::ofstream(path("play.scn")) << "frames 101\ntap btns.eng_btn\ntap Skip\ntap ply_btn\nframes 20\n"
                                         "tap scrollmc\ntap right\nframes 30\n"; }
    for (const char* missing : {"Sanskrit2003.ttf", "LiberationSans-Bold.ttf", "NotoSerif-Regular.ttf"}) {
        SCOPED_TRACE(missing);
        const fs::path copy = dir_ / (std::string("app-without-") + missing);
        fs::create_directories(copy / "fonts");
        for (const char* sub : {"mp3", "images"}) fs::create_directory_symlink(app / sub, copy / sub);
        fs::copy_file(app / "plm.xml", copy / "plm.xml");
        for (const auto& f : fs::directory_iterator(app / "fonts"))
            if (f.path().filename() != missing) fs::create_symlink(f.path(), copy / "fonts" / f.path().filename());
        ProgramRun r = runProgram("", "--app-dir '" + copy.string() + "' --data-dir '" + path("data") +
                                          "' --headless --scenario '" + path("play.scn") + "'", 60);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << "one line:\n" << r.output;
        EXPECT_NE(r.output.find(missing), std::string::npos) << r.output;
    }
}

}  // namespace
