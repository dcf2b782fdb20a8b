/*
 * Makes fonts that share the bundled family and differ in name, size and weight, and answers
 * questions about them through Pango and fontconfig. The line measures come from metricsAt, which
 * asks Pango once per weight and scales the kept result. The resolved file and family come from
 * patternString, which loads the font at each call. Both use the shared Pango context under
 * FontSystem's lock; metricsAt takes its own mutex before that one, an order to keep.
 */
#include "platform/graphics/UIFont.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-font.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/graphics/FontSystem.h"

namespace {
// In pixels: for a font of size 1 while cached, for the requested size once metricsAt returns
// them.
struct Metrics {
    double ascent = 0, descent = 0, height = 0;
};

// Metrics scale linearly with the size, so they are read once per face at a reference size.
Metrics metricsAt(bool bold, double size) {
    static std::mutex mu;
    // Keyed by weight alone, which is enough because the face measured is always the bundled
    // family's; size and font name play no part.
    static std::map<bool, Metrics> perPixel;
    std::lock_guard lk(mu);
    auto it = perPixel.find(bold);
    if (it == perPixel.end()) {
        constexpr double ref = 1000;
        UIFont f(bold ? "System-Bold" : "System", yv::FontSystem::bundledFamily(), ref, bold);
        Metrics m;
        {
            std::lock_guard pl(yv::FontSystem::lock());
            PangoFontDescription* d = yv::FontSystem::describe(&f);
            PangoFontMetrics* pm = pango_context_get_metrics(yv::FontSystem::context(), d, nullptr);
            // Pango counts in units of 1/PANGO_SCALE pixel, so the first division gives pixels at
            // size 1000 and the second pixels per unit of size. An ascent of 880 pixels is kept as
            // 0.88 and gives 14.96 at size 17.
            m.ascent = pango_font_metrics_get_ascent(pm) / double(PANGO_SCALE) / ref;
            m.descent = pango_font_metrics_get_descent(pm) / double(PANGO_SCALE) / ref;
            m.height = pango_font_metrics_get_height(pm) / double(PANGO_SCALE) / ref;
            // Pango reports 0 when the font has no line height of its own.
            if (m.height <= 0) m.height = m.ascent + m.descent;
            pango_font_metrics_unref(pm);
            pango_font_description_free(d);
        }
        it = perPixel.emplace(bold, m).first;
    }
    // A copy, so that scaling leaves the cached entry as it was for the next size.
    Metrics m = it->second;
    m.ascent *= size;
    m.descent *= size;
    m.height *= size;
    return m;
}

bool nameMeansBold(const std::string& name) {
    std::string lower(name);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // the bytes of a non-ASCII name can be.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* w : {"bold", "black", "heavy"})
        if (lower.find(w) != std::string::npos) return true;
    return false;
}

// Returns an empty string when no font loads, when it is not a fontconfig one, or when its pattern
// lacks the property.
std::string patternString(const UIFont& font, const char* object) {
    std::lock_guard pl(yv::FontSystem::lock());
    PangoFontDescription* d = yv::FontSystem::describe(&font);
    PangoFont* pf = pango_context_load_font(yv::FontSystem::context(), d);
    pango_font_description_free(d);
    std::string out;
    if (pf && PANGO_IS_FC_FONT(pf)) {
        FcChar8* value = nullptr;
        // Index 0 takes the first value where a property has several. The string belongs to the
        // pattern, so it is copied into out before the font is released.
        if (FcPatternGetString(pango_fc_font_get_pattern(PANGO_FC_FONT(pf)), object, 0, &value) == FcResultMatch &&
            value)
            out = reinterpret_cast<const char*>(value);
    }
    if (pf) g_object_unref(pf);
    return out;
}
}  // namespace

std::shared_ptr<UIFont> UIFont::systemFontOfSize(double size) {
    return std::make_shared<UIFont>("System", yv::FontSystem::bundledFamily(), size, false);
}

std::shared_ptr<UIFont> UIFont::boldSystemFontOfSize(double size) {
    return std::make_shared<UIFont>("System-Bold", yv::FontSystem::bundledFamily(), size, true);
}

std::shared_ptr<UIFont> UIFont::fontWithName(const std::string& name, double size) {
    if (name.empty()) return nullptr;
    return std::make_shared<UIFont>(name, yv::FontSystem::bundledFamily(), size, nameMeansBold(name));
}

// The weight is carried over rather than read from the name again.
std::shared_ptr<UIFont> UIFont::fontWithSize(double size) const {
    return std::make_shared<UIFont>(name_, family_, size, bold_);
}

double UIFont::lineHeight() const { return metricsAt(bold_, size_).height; }
double UIFont::ascender() const { return metricsAt(bold_, size_).ascent; }
// Pango gives the descent as a positive distance below the baseline, hence the sign change.
double UIFont::descender() const { return -metricsAt(bold_, size_).descent; }

std::string UIFont::resolvedFontFile() const { return patternString(*this, FC_FILE); }
std::string UIFont::resolvedFamily() const { return patternString(*this, FC_FAMILY); }
