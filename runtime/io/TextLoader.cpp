/*
 * Turns a path in the app's folder into an outcome that a callback receives, with a single
 * template carrying both text and XML. The calling thread resolves the path and registers the work
 * with the loop, the worker reads and converts, and the function the job returns carries the
 * outcome to the callback. Text and XML differ in the conversion and the size limit alone.
 */
#include "runtime/io/TextLoader.h"

#include <memory>

#include "runtime/Runtime.h"
#include "runtime/host/FrameLoop.h"
#include "runtime/io/LoadWorker.h"
#include "runtime/util/Files.h"
#include "runtime/util/Report.h"

namespace rt {

namespace {

// Reads the file on the worker and hands its bytes to `use`, also on the worker, whose outcome `done`
// gets on the main thread.
template <class T>
void load(Runtime& rt, const std::string& relativePath, size_t maxBytes, std::function<T(std::string&)> use,
          std::function<void(const T&)> done) {
    std::string path = rt.appPath(relativePath);
    rt.loader().submit(rt.loop().startWork(), [path, maxBytes, use = std::move(use),
                                               done = std::move(done)]() mutable -> std::function<void()> {
        std::string text, error;
        if (!readWholeFile(path, text, error, maxBytes)) {
            reportOnce(path, "cannot read " + path + ": " + error);
            return {};
        }
        // The outcome sits behind a shared pointer because std::function may copy what it holds: a
        // copy then shares the text or parsed document instead of duplicating it. The enclosing
        // lambda is mutable so that `done` can be moved out here.
        auto outcome = std::make_shared<const T>(use(text));
        return [outcome, done = std::move(done)] {
            if (done) done(*outcome);
        };
    });
}

}  // namespace

void loadText(Runtime& rt, const std::string& relativePath, std::function<void(const std::string&)> done) {
    load<std::string>(rt, relativePath, static_cast<size_t>(-1), [](std::string& text) { return std::move(text); },
                      std::move(done));
}

void loadXml(Runtime& rt, const std::string& relativePath, size_t maxBytes,
             std::function<void(const xml::Parsed&)> done) {
    load<xml::Parsed>(rt, relativePath, maxBytes, [](std::string& text) { return xml::parse(text); },
                      std::move(done));
}

// With no runtime at hand (the app's handlers): the current one.
void loadText(const std::string& relativePath, std::function<void(const std::string&)> done) {
    loadText(Runtime::current(), relativePath, std::move(done));
}

void loadXml(const std::string& relativePath, size_t maxBytes, std::function<void(const xml::Parsed&)> done) {
    loadXml(Runtime::current(), relativePath, maxBytes, std::move(done));
}

}  // namespace rt
