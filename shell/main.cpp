/*
 * Starts the player. The runtime is built around the app folder first, then the options are read,
 * and bad ones end the program with status 2. The host gets two callbacks, one making the root
 * clip and one saving at the end; main and the state report hold that clip only weakly, so neither
 * prolongs its life.
 */
#include <filesystem>

#include "runtime/Runtime.h"
#include "runtime/host/Host.h"
#include "shell/App.h"
#include "shell/RootClip.h"
#include "shell/Symbols.h"

namespace {
// The app's folder: beside the binary when installed, else the repository's.
std::string defaultAppDir(const char* argv0) {
    std::error_code ec;
    auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    if (ec) exe = std::filesystem::absolute(argv0, ec);
    auto beside = exe.parent_path() / "app";
    // An error here counts as not found, so the source folder is the answer unless plm.xml is seen
    // beside the binary.
    if (std::filesystem::exists(beside / "plm.xml", ec)) return beside.string();
    return PELUMARA_SOURCE_APP_DIR;
}
}  // namespace

int main(int argc, char** argv) {
    rt::Runtime runtime(shell::runtimeConfig(defaultAppDir(argv[0])));
    rt::HostOptions options;
    if (!rt::parseHostOptions(argc, argv, options)) return 2;
    shell::registerLibrary();
    std::weak_ptr<shell::RootClip> player;
    return rt::runHost(
        runtime, options,
        [&runtime, &player] {
            auto root = std::make_shared<shell::RootClip>();
            std::weak_ptr<shell::RootClip> weak = root;
            player = root;
            runtime.reports().state = [weak] {
                auto r = weak.lock();
                return r ? r->stateReport() : rt::Json::object();
            };
            return root;
        },
        // However the app ends, the favourites it shows are kept.
        [&player] {
            if (auto root = player.lock()) root->saveOnExit();
        });
}
