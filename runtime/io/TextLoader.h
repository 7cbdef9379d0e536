// Loading a text file of the app's folder whole, off the main thread.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace rt {

// Reads appPath(relativePath) whole on a worker thread; `done` gets the bytes as they are in the file
// and runs on the main thread in the completion step of a tick, no earlier than the loop's load latency.
// A missing or unreadable file never completes (one line on standard error). Several loads may be in
// flight; they complete in the order they were requested.
void loadText(const std::string& relativePath, std::function<void(const std::string&)> done);

// Reads a whole regular file into `out`; false with `error` set when it cannot, when the path names
// anything else (a folder, a FIFO, a device), or when the file holds more than `maxBytes`. Never blocks
// waiting for a writer. Any thread.
bool readWholeFile(const std::string& path, std::string& out, std::string& error,
                   size_t maxBytes = static_cast<size_t>(-1));

}  // namespace rt
