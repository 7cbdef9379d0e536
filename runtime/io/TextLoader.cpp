/*
 * Resolves the path on the calling thread, then gives the loader worker a job that reads the file
 * and returns the completion to run later; a failed read returns an empty function, so `done` is
 * not called.
 */
#include "runtime/io/TextLoader.h"

#include <memory>

#include "runtime/Runtime.h"
#include "runtime/host/FrameLoop.h"
#include "runtime/io/LoadWorker.h"
#include "runtime/util/Files.h"
#include "runtime/util/Report.h"

namespace rt {

void loadText(const std::string& relativePath, std::function<void(const std::string&)> done) {
    Runtime& rt = Runtime::current();
    std::string path = rt.appPath(relativePath);
    rt.loader().submit(rt.loop().startWork(), [path, done = std::move(done)]() mutable -> std::function<void()> {
        // Shared, so copies of the completion copy a pointer and not the text.
        auto text = std::make_shared<std::string>();
        std::string error;
        if (!readWholeFile(path, *text, error)) {
            reportOnce(path, "cannot read " + path + ": " + error);
            return {};
        }
        return [text, done = std::move(done)] {
            if (done) done(*text);
        };
    });
}

}  // namespace rt
