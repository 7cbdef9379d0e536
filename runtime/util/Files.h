// Reading a file whole, safely, from any thread; holding a folder for one process at a time.
#pragma once

#include <cstddef>
#include <string>

namespace rt {

// Reads a whole regular file into `out`; false with `error` set when it cannot, when the path names
// anything else (a folder, a FIFO, a device), or when the file holds more than `maxBytes`. Never blocks
// waiting for a writer. Any thread.
bool readWholeFile(const std::string& path, std::string& out, std::string& error,
                   size_t maxBytes = static_cast<size_t>(-1));

// Takes an exclusive lock on the file at `path` (made if need be) for the rest of the process's life: the
// system lets it go when the process ends, however it ends. InUse when another process holds it;
// Unavailable (with `error`) when the file cannot be had at all.
enum class FileLock { Held, InUse, Unavailable };
FileLock lockForLife(const std::string& path, std::string& error);

}  // namespace rt
