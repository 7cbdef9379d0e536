// What the player tells the runtime about itself: its name, its stage, its frame rate and its fonts.
#pragma once

#include <string>

#include "runtime/Runtime.h"

namespace shell {

// The app's one frame rate and its landscape stage.
inline constexpr int kFrameRate = 24;
inline constexpr double kStageWidth = 960, kStageHeight = 640;

// The runtime's settings for the player, with the app's folder at `appDir`.
rt::RuntimeConfig runtimeConfig(const std::string& appDir);

}  // namespace shell
