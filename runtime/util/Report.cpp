#include "runtime/util/Report.h"

#include <cstdio>

#include "runtime/Runtime.h"

namespace rt {

void Reporter::say(const std::string& message) const {
    if (prefix_.empty()) std::fprintf(stderr, "%s\n", message.c_str());
    else std::fprintf(stderr, "%s: %s\n", prefix_.c_str(), message.c_str());
}

void Reporter::sayOnce(const std::string& what, const std::string& message) {
    {
        std::lock_guard<std::mutex> lock(m_);
        if (!said_.insert(what).second) return;
    }
    say(message);
}

void report(const std::string& message) {
    if (Runtime* r = Runtime::active()) r->reporter().say(message);
    else Reporter("").say(message);
}

void reportOnce(const std::string& what, const std::string& message) {
    if (Runtime* r = Runtime::active()) r->reporter().sayOnce(what, message);
    else Reporter("").say(message);
}

}  // namespace rt
