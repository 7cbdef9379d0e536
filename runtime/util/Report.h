// One line on standard error for a fault of outside input, once per thing that is at fault, so that a
// file missing at every verse change does not fill the log.
#pragma once

#include <string>

namespace rt {

// Prints "pelumara: <message>" the first time `what` is reported; thread-safe.
void reportOnce(const std::string& what, const std::string& message);

}  // namespace rt
