// Loading a text file of the app's folder whole, off the main thread.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "runtime/io/Xml.h"

namespace rt {

class Runtime;

// Reads appPath(relativePath) whole on the runtime's loader worker; `done` gets the bytes as they are in
// the file and runs on the main thread in the completion step of a tick, no earlier than the loop's load latency.
// A missing or unreadable file never completes (one line on standard error). Several loads may be in
// flight; they complete in the order they were requested.
void loadText(Runtime& rt, const std::string& relativePath, std::function<void(const std::string&)> done);
// In the current runtime (the app's handlers have none at hand).
void loadText(const std::string& relativePath, std::function<void(const std::string&)> done);

// As loadText, for an XML document: the file is read and parsed on the loader worker, so that the main
// thread only takes the outcome, a document the parser refused included. A file of more than `maxBytes`
// is not read, and never completes (one line on standard error).
void loadXml(Runtime& rt, const std::string& relativePath, size_t maxBytes,
             std::function<void(const xml::Parsed&)> done);
void loadXml(const std::string& relativePath, size_t maxBytes, std::function<void(const xml::Parsed&)> done);

}  // namespace rt
