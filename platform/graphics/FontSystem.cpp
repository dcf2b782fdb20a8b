#include "platform/graphics/FontSystem.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <future>
#include <utility>

#include "platform/foundation/Locked.h"
#include "platform/graphics/UIFont.h"

namespace yv::FontSystem {
namespace {
constexpr const char* kFontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr const char* kFamily = "WenQuanYi Micro Hei";

// The characters the bundled font maps to an empty outline, blanks and format characters
// aside: its charset claims them, so without more they are drawn as nothing ("℃" of a weather
// page, the third-tone vowels of pinyin). They are taken out of its charset, and the fallback
// font draws them.
constexpr char32_t kEmptyInBundledFont[] = {
    0x01CE, 0x01D0, 0x01D2, 0x01D4, 0x01D8, 0x01DA, 0x01DC,  // ǎ ǐ ǒ ǔ ǘ ǚ ǜ
    0x02CA, 0x02CB,                                          // ˊ ˋ
    0x203E,                                                  // ‾
    0x2103, 0x2109, 0x212B,                                  // ℃ ℉ Å
    0x2164, 0x2169,                                          // Ⅴ Ⅹ
    0x223C,                                                  // ∼
};

std::string emptyCharsetText() {
    std::string out;
    for (char32_t c : kEmptyInBundledFont) out += "<int>" + std::to_string(static_cast<uint32_t>(c)) + "</int>";
    return out;
}

std::string makeConfigText() {
    std::string family = kFamily;
    // Only the bundled file and the fallback file are added (by the code below, not by a
    // <dir>), every family asked for is replaced by the bundled one (the fallback serves only
    // what the bundled font cannot draw), and the rendering options are fixed so that glyph
    // outlines and advances are the same on every machine.
    return R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <match target="scan">
    <test name="file"><string>)" +
           std::string(kFontFile) + R"(</string></test>
    <edit name="charset" mode="assign">
      <minus><name>charset</name><charset>)" +
           emptyCharsetText() + R"(</charset></minus>
    </edit>
  </match>
  <match target="pattern">
    <edit name="family" mode="assign_replace" binding="strong"><string>)" +
           family + R"(</string></edit>
  </match>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
    <edit name="hinting" mode="assign"><bool>false</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintnone</const></edit>
    <edit name="autohint" mode="assign"><bool>false</bool></edit>
    <edit name="rgba" mode="assign"><const>none</const></edit>
    <edit name="lcdfilter" mode="assign"><const>lcdnone</const></edit>
    <edit name="embeddedbitmap" mode="assign"><bool>false</bool></edit>
  </match>
  <match target="font">
    <test name="weight" compare="less"><const>demibold</const></test>
    <test target="pattern" name="weight" compare="more_eq"><const>bold</const></test>
    <edit name="embolden" mode="assign"><bool>true</bool></edit>
    <edit name="weight" mode="assign"><const>bold</const></edit>
  </match>
</fontconfig>
)";
}

FcConfig* makeConfig(const std::string& file, const std::string& config) {
    FcConfig* fc = FcConfigCreate();
    if (!FcConfigParseAndLoadFromMemory(fc, reinterpret_cast<const FcChar8*>(config.c_str()), FcTrue))
        std::fprintf(stderr, "graphics: the private font configuration did not load\n");
    FcConfigAppFontAddFile(fc, reinterpret_cast<const FcChar8*>(file.c_str()));
    FcConfigAppFontAddFile(fc, reinterpret_cast<const FcChar8*>(kFallbackFontFile));
    FcConfigSetRescanInterval(fc, 0);
    return fc;
}

// What prepareInBackground started, for the state to take over: the font map (whose making
// starts Pango's own set-up of fontconfig on a thread) and the private configuration, being
// built on a thread of its own.
struct Early {
    bool stateMade = false;
    PangoFontMap* fontMap = nullptr;
    std::future<FcConfig*> config;
};

yv::Locked<Early>& early() {
    static auto* e = new yv::Locked<Early>();  // the future may still be running at exit
    return *e;
}

struct State {
    std::string file = kFontFile;
    std::string config = makeConfigText();
    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;

    State() {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec))
            std::fprintf(stderr, "graphics: the bundled font %s is missing (install fonts-wqy-microhei)\n",
                         file.c_str());
        if (!std::filesystem::is_regular_file(kFallbackFontFile, ec))
            std::fprintf(stderr, "graphics: the fallback font %s is missing (install fonts-dejavu-core)\n",
                         kFallbackFontFile);
        std::future<FcConfig*> madeEarly;
        fontMap = early().withLocked([&](Early& e) {
            e.stateMade = true;
            madeEarly = std::move(e.config);
            return std::exchange(e.fontMap, nullptr);
        });
        // Waited for outside the lock: the configuration's thread takes no lock of ours.
        FcConfig* fc = madeEarly.valid() ? madeEarly.get() : nullptr;
        if (!fc) fc = makeConfig(file, config);
        if (!fontMap) fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap), fc);
        FcConfigDestroy(fc);  // the font map holds its own reference
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(fontMap), 72);

        context = pango_font_map_create_context(fontMap);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(context, 72);
        pango_context_set_round_glyph_positions(context, FALSE);
        pango_context_set_language(context, pango_language_from_string("zh-cn"));
        pango_context_set_base_dir(context, PANGO_DIRECTION_LTR);
    }
};

State& state() {
    static State* s = new State;  // lives for the whole process (Pango keeps pointers into it)
    return *s;
}
}  // namespace

const std::string& fontFile() { return state().file; }
const char* bundledFamily() { return kFamily; }
const std::string& configText() { return state().config; }

std::recursive_mutex& lock() {
    // Never destroyed, as the state it guards: a laid-out text kept by a view that goes at exit
    // takes it to give its Pango layouts up.
    static auto* m = new std::recursive_mutex;
    return *m;
}

PangoContext* context() { return state().context; }

void prepareInBackground() {
    std::lock_guard pango(lock());
    early().withLocked([](Early& e) {
        if (e.stateMade || e.fontMap) return;
        e.fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        e.config = std::async(std::launch::async, [] { return makeConfig(kFontFile, makeConfigText()); });
    });
}

PangoFontDescription* describe(const UIFont* font) {
    PangoFontDescription* d = pango_font_description_new();
    double size = font ? font->pointSize() : 17;
    if (!(size > 0)) size = 0.001;  // a zero-size font takes no room
    pango_font_description_set_family(d, font && !font->fontName().empty() ? font->fontName().c_str() : "System");
    pango_font_description_set_weight(d, font && font->isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(d, std::min(size, kLargestPoints) * PANGO_SCALE);
    return d;
}

int pangoUnits(double points) {
    if (std::isnan(points)) return 0;
    return static_cast<int>(std::lround(std::clamp(points, -kLargestPoints, kLargestPoints) * PANGO_SCALE));
}
}  // namespace yv::FontSystem
