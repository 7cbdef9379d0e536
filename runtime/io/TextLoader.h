// Loading a text file of the app's folder whole, off the main thread.
#pragma once

#include <functional>
#include <string>

namespace rt {

// Reads appPath(relativePath) whole on a worker thread; `done` gets the bytes as they are in the file
// and runs on the main thread in the completion step of a tick, no earlier than the loop's load latency.
// A missing or unreadable file never completes (one line on standard error). Several loads may be in
// flight; they complete in the order they were requested.
void loadText(const std::string& relativePath, std::function<void(const std::string&)> done);

// Reads a whole file into `out`; false with `error` set when it cannot (any thread).
bool readWholeFile(const std::string& path, std::string& out, std::string& error);

}  // namespace rt
