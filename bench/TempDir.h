// A folder of the run's own under the system's temporary folder, gone at the end: benchmarks write
// nothing into the checkout.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace bench {

struct TempDir {
    std::filesystem::path path;
    explicit TempDir(const std::string& prefix = "pelumara-bench") {
        namespace fs = std::filesystem;
        std::string t = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
        path = mkdtemp(t.data()) ? fs::path(t) : fs::temp_directory_path();
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

}  // namespace bench
