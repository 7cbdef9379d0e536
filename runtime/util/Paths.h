// Where the app's own files and the user's data live: the current runtime's folders, for the app and
// its tests, which have no runtime at hand. The runtime's own parts ask the runtime they hold.
#pragma once

#include <string>

namespace rt {

// The app's folder, against which assets and data files are found.
void setAppDir(const std::string& dir);
const std::string& appDir();
std::string appPath(const std::string& relative);

// The folder of the local store (created on first use); empty when the user has none that can be used.
void setDataDir(const std::string& dir);
const std::string& dataDir();

}  // namespace rt
