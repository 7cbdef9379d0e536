// The least a window of SDL, Cairo and Pango can hold: one line of text drawn into the window's surface once,
// then events polled at 24 ticks a second. The window usage script compares the app's memory with this.
#include <SDL.h>
#include <cairo.h>
#include <pango/pangocairo.h>

int main() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 640, 0);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface) return 1;
    cairo_surface_t* view = cairo_image_surface_create_for_data(static_cast<unsigned char*>(surface->pixels),
                                                                CAIRO_FORMAT_RGB24, surface->w, surface->h, surface->pitch);
    cairo_t* cr = cairo_create(view);
    cairo_set_source_rgb(cr, 1, 0.95, 0.85);
    cairo_paint(cr);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Sans 28");
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, "dīnaṃ māṃ pālaya", -1);
    cairo_set_source_rgb(cr, 0.2, 0.05, 0.05);
    cairo_move_to(cr, 80, 280);
    pango_cairo_show_layout(cr, layout);
    cairo_surface_flush(view);
    SDL_UpdateWindowSurface(window);
    bool quit = false;
    while (!quit) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) quit = true;
        SDL_Delay(1000 / 24);
    }
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(view);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
