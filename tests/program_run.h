// Running the built program from a test, as a shell command line, and taking what it prints.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

struct ProgramRun {
    int status = -1;     // the exit status; -1 when it did not exit by itself
    std::string output;  // standard output and standard error together
};

// Runs `command` (standard error joined to standard output) through the shell.
inline ProgramRun runCommand(const std::string& command) {
    ProgramRun r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}
