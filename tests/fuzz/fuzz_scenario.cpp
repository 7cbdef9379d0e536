// The scenario driver's reader over a running player: any text, each run held to a budget of ticks.
#include <cstdint>
#include <sstream>
#include <string>

#include "runtime/host/Host.h"
#include "tests/fuzz/fuzz_player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find("shot") != std::string::npos) return 0;  // it writes files wherever it is told
    auto root = fuzz::startPlayer(size % 2 == 1);
    // A long wait ends the run as the exit button would: the driver stops at the first tick after it.
    constexpr int64_t kBudget = 150;
    fuzz::loop().stage().addEventListener(rt::ev::EnterFrame, "budget", [](rt::Event&) {
        if (fuzz::loop().tickCount() >= kBudget) rt::Runtime::current().application().exit();
    });
    std::ostringstream out;
    rt::runScenarioText(text, out);
    root.reset();
    fuzz::endPlayer();
    return 0;
}
