#include "runtime/util/Paths.h"

#include <SDL.h>

#include <filesystem>

namespace rt {

namespace {
std::string& appDirRef() {
    static std::string dir = "app";
    return dir;
}
std::string& dataDirRef() {
    static std::string dir;
    return dir;
}
}  // namespace

void setAppDir(const std::string& dir) { appDirRef() = dir; }
const std::string& appDir() { return appDirRef(); }
std::string appPath(const std::string& relative) { return appDirRef() + "/" + relative; }

void setDataDir(const std::string& dir) { dataDirRef() = dir; }

const std::string& dataDir() {
    std::string& d = dataDirRef();
    if (d.empty()) {
        if (char* pref = SDL_GetPrefPath("pelumara", "pelumara")) {
            d = pref;
            SDL_free(pref);
        } else {
            d = ".";
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(d, ec);
    return d;
}

}  // namespace rt
