// The floor of the launch benchmark: the least a program showing the application's first
// screen must do. It loads the libraries that drawing needs (Cairo, Pango, fontconfig), sets up
// the same private font configuration over the bundled font, decodes the same launch picture,
// draws one 640 × 1136 frame with it and a line of text, reports "first frame after <ms> ms"
// (from its entry, as the application does) and exits. bench_launch runs it beside the
// application.
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <chrono>
#include <cstdio>
#include <string>

int main() {
    const auto started = std::chrono::steady_clock::now();
    FcConfig* fc = FcConfigCreate();
    const char* config = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <match target="pattern">
    <edit name="family" mode="assign_replace" binding="strong"><string>WenQuanYi Micro Hei</string></edit>
  </match>
</fontconfig>
)";
    FcConfigParseAndLoadFromMemory(fc, reinterpret_cast<const FcChar8*>(config), FcTrue);
    FcConfigAppFontAddFile(fc, reinterpret_cast<const FcChar8*>("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"));
    PangoFontMap* fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap), fc);
    FcConfigDestroy(fc);
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(fontMap), 72);
    PangoContext* context = pango_font_map_create_context(fontMap);

    cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 1136);
    cairo_t* cr = cairo_create(frame);
    cairo_surface_t* launch = cairo_image_surface_create_from_png(YV_RENDERED_PICTURES_DIR "/Default-568h@2x.png");
    cairo_set_source_surface(cr, launch, 0, 0);
    cairo_paint(cr);
    cairo_scale(cr, 2, 2);
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_text(layout, "悠维 Yovena", -1);
    PangoFontDescription* font = pango_font_description_from_string("WenQuanYi Micro Hei 17px");
    pango_layout_set_font_description(layout, font);
    cairo_move_to(cr, 20, 20);
    pango_cairo_show_layout(cr, layout);
    cairo_surface_flush(frame);
    std::fprintf(stderr, "floor: first frame after %.1f ms\n",
                 std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_surface_destroy(launch);
    cairo_destroy(cr);
    cairo_surface_destroy(frame);
    g_object_unref(context);
    g_object_unref(fontMap);
    return 0;
}
