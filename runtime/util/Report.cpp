#include "runtime/util/Report.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace rt {

void reportOnce(const std::string& what, const std::string& message) {
    static std::mutex m;
    static auto* reported = new std::set<std::string>;
    std::lock_guard<std::mutex> lock(m);
    if (!reported->insert(what).second) return;
    std::fprintf(stderr, "pelumara: %s\n", message.c_str());
}

}  // namespace rt
