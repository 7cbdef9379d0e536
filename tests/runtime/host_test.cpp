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

TEST_F(HostCommandLine, AWindowWithoutADisplayFailsAtOnceNamingTheHeadlessRun) {
    struct Case {
        const char* env;
        const char* what;
    };
    const Case cases[] = {
        {"-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "no display at all"},
        {"-u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:7391", "a display that nobody serves"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun r = runProgram(c.env, common(), 60);
        EXPECT_NE(r.status, 0) << r.output;
        // 124 is not zero either, so the check above alone would accept a host that hung until the
        // timeout.
        EXPECT_NE(r.status, 124) << "it kept running, with nothing to show";
        EXPECT_NE(r.output.find("cannot open a window"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("--headless --scenario FILE"), std::string::npos) << r.output;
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

}  // namespace
