// A folder of the running test's own under the system's temporary folder, named after `tag`, the process
// and the test (its suite and name, a parameter's slash made a dash), so that no two tests share one. It
// starts empty and goes, with all it holds, when the test ends; its owner's rights come back first, should
// the test have taken them away.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

struct ScratchDir {
    explicit ScratchDir(const std::string& tag) : path(std::filesystem::temp_directory_path() / leaf(tag)) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path path;

private:
    static std::string leaf(const std::string& tag) {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "pelumara-" + tag + "-" + std::to_string(::getpid()) + "-" + test->test_suite_name() +
                           "-" + test->name();
        std::replace(name.begin(), name.end(), '/', '-');
        return name;
    }
};
