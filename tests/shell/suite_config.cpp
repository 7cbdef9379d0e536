// The app's tests run on the player's own settings, with the repository's app folder.
#include "shell/App.h"
#include "tests/support/runtime_fixture.h"

rt::RuntimeConfig suiteConfig() { return shell::runtimeConfig(PELUMARA_SOURCE_DIR "/app"); }
