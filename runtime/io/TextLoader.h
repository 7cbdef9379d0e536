// Loading a text file of the app's folder whole, off the main thread.
#pragma once

#include <functional>
#include <string>

namespace rt {

// Reads appPath(relativePath) whole on the runtime's loader worker; `done` gets the bytes as they are in
// the file and runs on the main thread in the completion step of a tick, no earlier than the loop's load latency.
// A missing or unreadable file never completes (one line on standard error). Several loads may be in
// flight; they complete in the order they were requested.
void loadText(const std::string& relativePath, std::function<void(const std::string&)> done);

}  // namespace rt
