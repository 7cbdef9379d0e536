// One line on standard error for a fault of outside input, under the app's name; reportOnce says it once
// per thing that is at fault, so that a file missing at every verse change does not fill the log.
#pragma once

#include <mutex>
#include <set>
#include <string>

namespace rt {

// What the current runtime has said once already (any thread).
class Reporter {
public:
    explicit Reporter(std::string prefix) : prefix_(std::move(prefix)) {}
    void say(const std::string& message) const;
    void sayOnce(const std::string& what, const std::string& message);

private:
    std::string prefix_;
    std::mutex m_;
    std::set<std::string> said_;
};

// Prints "<app name>: <message>"; without a runtime, the message alone. Thread-safe.
void report(const std::string& message);
// As report, the first time `what` is reported in this runtime.
void reportOnce(const std::string& what, const std::string& message);

}  // namespace rt
