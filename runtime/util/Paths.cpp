/*
 * These functions hold no state: each forwards to the current Runtime, so the folders set and read
 * here belong to that runtime.
 */
#include "runtime/util/Paths.h"

#include "runtime/Runtime.h"

namespace rt {

void setAppDir(const std::string& dir) { Runtime::current().setAppDir(dir); }
const std::string& appDir() { return Runtime::current().appDir(); }
std::string appPath(const std::string& relative) { return Runtime::current().appPath(relative); }

void setDataDir(const std::string& dir) { Runtime::current().setDataDir(dir); }
const std::string& dataDir() { return Runtime::current().dataDir(); }

}  // namespace rt
