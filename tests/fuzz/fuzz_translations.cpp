// The translations file as the player reads it at a verse load, and the panel's two boxes laid out and drawn
// with what it gave them.
#include <cairo.h>

#include <cstdint>
#include <string>

#include "runtime/text/RichText.h"
#include "tests/fuzz/fuzz_player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto root = [] {
        auto r = fuzz::startPlayer(false);
        fuzz::tick(14);  // the first fade and the first read are over
        return r;
    }();
    static cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 960, 640);
    static unsigned runs = 0;
    ++runs;
    root->currentGalleryItem = static_cast<int32_t>(1 + runs % 16);
    root->slelected_btn = (runs / 16) % 2 ? "hindi_btn" : "eng_btn";
    root->showData(std::string(reinterpret_cast<const char*>(data), size));

    cairo_t* cr = cairo_create(surface);
    rt::RenderContext rc{cr, 1.0 + (runs % 3) * 0.5};
    for (const char* path : {"scrollmc.myScrollElement.eng_trans.eng_t_box",
                             "scrollmc.myScrollElement.hin_trans.hindi_t_box"}) {
        if (auto* box = root->obj<rt::RichText>(path)) {
            box->render(rc);
            (void)box->textWidth();
        }
    }
    cairo_destroy(cr);
    return 0;
}
