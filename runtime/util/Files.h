// Reading a file whole, safely, from any thread.
#pragma once

#include <cstddef>
#include <string>

namespace rt {

// Reads a whole regular file into `out`; false with `error` set when it cannot, when the path names
// anything else (a folder, a FIFO, a device), or when the file holds more than `maxBytes`. Never blocks
// waiting for a writer. Any thread.
bool readWholeFile(const std::string& path, std::string& out, std::string& error,
                   size_t maxBytes = static_cast<size_t>(-1));

}  // namespace rt
