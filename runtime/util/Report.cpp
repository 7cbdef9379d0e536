/*
 * Writes one-line messages to standard error, through the active runtime's Reporter when there is
 * one and without a prefix otherwise. With no runtime nothing is remembered, so reportOnce then
 * prints on every call.
 */
#include "runtime/util/Report.h"

#include <cstdio>

#include "runtime/Runtime.h"

namespace rt {

namespace {
void sayLine(const std::string& prefix, const std::string& message) {
    if (prefix.empty()) std::fprintf(stderr, "%s\n", message.c_str());
    else std::fprintf(stderr, "%s: %s\n", prefix.c_str(), message.c_str());
}
}  // namespace

void Reporter::say(const std::string& message) const { sayLine(prefix_, message); }

void Reporter::sayOnce(const std::string& what, const std::string& message) {
    {
        // Checking and recording are one step under the lock, so of two threads with the same
        // `what` only one prints.
        std::lock_guard<std::mutex> lock(m_);
        if (!said_.insert(what).second) return;
    }
    say(message);
}

void report(const std::string& message) {
    if (Runtime* r = Runtime::active()) r->reporter().say(message);
    else sayLine("", message);
}

void reportOnce(const std::string& what, const std::string& message) {
    if (Runtime* r = Runtime::active()) r->reporter().sayOnce(what, message);
    else sayLine("", message);
}

}  // namespace rt
