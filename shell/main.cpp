#include "runtime/display/Shape.h"
#include "runtime/host/Host.h"
#include "runtime/timeline/Clip.h"

namespace {
// A few frames that show the runtime at work, until the player stands.
class DemoRoot : public rt::Clip {
public:
    DemoRoot() : rt::Clip(48) {
        for (int i = 0; i < 4; ++i) {
            place(i * 12, i * 12 + 11, [i] {
                auto s = rt::make<rt::Shape>();
                s->roundRect(100 + i * 190, 260, 160, 120, 16, rt::Paint::solid(rt::rgb(0xC8501E)));
                s->name = "box" + std::to_string(i);
                return s;
            });
        }
        finishPlacement();
    }
    std::string className() const override { return "DemoRoot"; }
};
}  // namespace

int main(int argc, char** argv) {
    rt::HostOptions options;
    options.appDir = PELUMARA_SOURCE_APP_DIR;
    if (!rt::parseHostOptions(argc, argv, options)) return 2;
    return rt::runHost(options, [] { return std::make_shared<DemoRoot>(); });
}
