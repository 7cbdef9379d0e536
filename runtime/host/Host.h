// Starting the app under one of the two hosts: a window, or headless with a scenario file.
#pragma once

#include <functional>
#include <string>

#include "runtime/display/DisplayObject.h"
#include "runtime/util/Json.h"

namespace rt {

class Runtime;

// How the scenario driver renders.
struct ScenarioOptions {
    bool renderEveryTick = false;  // render after every tick, not only for `shot`
    // Renders after every tick and draws the whole stage afresh beside it; the run fails at the first
    // tick where the two differ.
    bool checkDamage = false;
    double scale = 1;  // device pixels a stage unit: the frame is the stage's size times this
};

struct HostOptions {
    bool headless = false;
    std::string scenario;   // headless: the scenario file
    std::string appDir;     // the app's folder
    std::string dataDir;    // where the local store lives
    std::string arch;       // overrides the reported processor architecture
    int loadLatency = 1;    // headless: ticks before a file load completes
    std::string describe;   // a library class to describe, instead of running
    ScenarioOptions driving;  // headless: how the scenario driver renders
};

// Parses the command line; returns false (after one line on standard error) on a bad option.
bool parseHostOptions(int argc, char** argv, HostOptions& out);

// Strict readers of numbers in options and scenario lines: the whole text, or false.
// A count is plain digits, at most `max`; a number is decimal (sign, point, exponent), finite, within
// +-`limit`.
bool parseCount(const std::string& text, long long max, long long& out);
bool parseNumber(const std::string& text, double limit, double& out);

// What the scenario driver reports, filled in by the app and the services; the runtime keeps one.
struct HostReports {
    std::function<Json()> state;  // the root clip's fields
    std::function<Json()> music;  // the track playing, its gain, whether it loops
};

// Runs the app in the current runtime: applies the options, makes the root (after the host has set up
// paths and services) and adds it to the stage. One app runs on a data folder at a time: a second start on
// a folder in use says so and returns 1. `atEnd` runs once however the app ends (its own exit, the window
// closed, the scenario's end, SIGTERM or SIGINT), before the stores' last writes, which are waited for
// about a second at most. After a signal the status is 128 + its number.
int runHost(Runtime& rt, const HostOptions& options, const std::function<DisplayObjectPtr()>& makeRoot,
            const std::function<void()>& atEnd = {});
// The ending signal (SIGTERM or SIGINT) that has come since runHost began, or 0. The hosts end the app at
// the next tick, as on its own exit.
int endSignal();

// Pieces of the headless host, usable from tests.
Json describeClass(const std::string& className);  // null when the class is unknown
Json describeTree(const DisplayObject& o);
// Exit status: 0 when the run went through (or the app exited), 1 when the app could not do what a line
// asks (an unknown or hidden object), 2 for a scenario that cannot be read or holds a malformed line.
// FILE "-" reads standard input line by line, each command run as it arrives (a driving program's pipe).
int runScenario(Runtime& rt, const std::string& file, std::ostream& out, const ScenarioOptions& options = {});
int runScenarioText(Runtime& rt, const std::string& text, std::ostream& out, const ScenarioOptions& options = {});
int runScenarioStream(Runtime& rt, std::istream& in, std::ostream& out, const ScenarioOptions& options = {});
// The same, on the runtime that exists now: for tests and fuzz targets that drive the one they made.
int runScenarioText(const std::string& text, std::ostream& out, const ScenarioOptions& options = {});


}  // namespace rt
