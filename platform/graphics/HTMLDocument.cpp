#include "platform/graphics/HTMLDocument.h"

#include <glib.h>
#include <litehtml/litehtml.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>

#include "platform/foundation/Text.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/FontSystem.h"
#include "platform/graphics/HTMLDisplayList.h"
#include "platform/graphics/HTMLPageBudget.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"

namespace yv::html_internal {
extern const char kDefaultStyleSheet[];
}

namespace yv {
namespace {
constexpr double kHuge = 1e8;
constexpr int kMaxTiles = 4096;

UIColor colorOf(const litehtml::web_color& c) {
    return UIColor(c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
}

CGRect rectOf(const litehtml::position& p) { return CGRectMake(p.x, p.y, p.width, p.height); }

litehtml::context& sharedContext() {
    static auto* ctx = [] {
        auto* c = new litehtml::context();
        c->load_master_stylesheet(html_internal::kDefaultStyleSheet);
        return c;
    }();
    return *ctx;
}

// A line may break around wide characters (html_internal::isBreakableWide). Closing punctuation
// stays with the character before it, opening punctuation with the one after it.
// Every character of a page's text is asked: ASCII from a table, the rest from a short switch.
enum Punctuation : uint8_t { kNotPunctuation, kClosing, kOpening };
Punctuation punctuationOf(gunichar c) {
    static constexpr auto kAscii = [] {
        std::array<Punctuation, 128> t{};
        for (const char p : std::string_view(",.!?;:)]}%")) t[static_cast<unsigned char>(p)] = kClosing;
        for (const char p : std::string_view("([{")) t[static_cast<unsigned char>(p)] = kOpening;
        return t;
    }();
    if (c < 128) return kAscii[c];
    switch (c) {
        case U'，':
        case U'。':
        case U'、':
        case U'！':
        case U'？':
        case U'；':
        case U'：':
        case U'）':
        case U'」':
        case U'』':
        case U'》':
        case U'】':
        case U'〉':
        case U'〕':
        case U'”':
        case U'’':
        case U'…':
        case U'·':
        case U'．':
            return kClosing;
        case U'（':
        case U'「':
        case U'『':
        case U'《':
        case U'【':
        case U'〈':
        case U'〔':
        case U'“':
        case U'‘':
            return kOpening;
        default:
            return kNotPunctuation;
    }
}
bool isClosing(gunichar c) { return punctuationOf(c) == kClosing; }
bool isOpening(gunichar c) { return punctuationOf(c) == kOpening; }
}  // namespace

// ---- the litehtml container ----

class HTMLContainer final : public litehtml::document_container {
public:
    explicit HTMLContainer(HTMLDocument::Impl& owner) : owner_(owner) {}
    ~HTMLContainer() {
        for (auto& f : fonts_)
            if (f.measurer) g_object_unref(f.measurer);
    }

    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr) override {}
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                   litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override { return static_cast<int>(std::lround(pt * 4.0 / 3.0)); }
    int get_default_font_size() const override { return 16; }
    const litehtml::tchar_t* get_default_font_name() const override { return "sans-serif"; }
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) override;
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& drawPos,
                      bool root) override;
    void set_caption(const litehtml::tchar_t* caption) override;
    void set_base_url(const litehtml::tchar_t* base_url) override;
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
    void set_cursor(const litehtml::tchar_t*) override {}
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& radius, bool valid_x,
                  bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag_name,
                                                      const litehtml::string_map& attributes,
                                                      const std::shared_ptr<litehtml::document>& doc) override;
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
        language = "zh";
        culture = "CN";
    }
    void split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                    const std::function<void(const litehtml::tchar_t*)>& on_space) override;

    // Painting.
    void beginPaint(HTMLDisplayList* list) {
        canvas_ = list;
        clipDepth_ = 0;
    }
    void endPaint() {
        flushText();
        while (clipDepth_ > 0) del_clip();
        canvas_ = nullptr;
    }
    void paintFrame(litehtml::uint_ptr hdc, const std::string& url, const litehtml::position& box);
    std::string resolve(const char* reference, const char* base) const;
    void registerFrame(const std::string& url);

private:
    struct Font {
        UIFontRef font;
        unsigned decoration = 0;
        double ascent = 0, descent = 0;
        PangoLayout* measurer = nullptr;
    };
    struct PendingText {
        litehtml::uint_ptr font = 0;
        litehtml::web_color color;
        int x = 0, y = 0, endX = 0, height = 0;
        std::string text;
    };
    const Font* fontFor(litehtml::uint_ptr h) const { return h >= 1 && h <= fonts_.size() ? &fonts_[h - 1] : nullptr; }
    void flushText();

    HTMLDocument::Impl& owner_;
    std::vector<Font> fonts_;
    std::unordered_map<std::string, int> widths_;
    HTMLDisplayList* canvas_ = nullptr;
    int clipDepth_ = 0;
    PendingText pending_;
};

// What the page says when it cannot be shown.
constexpr const char* kPageTooComplex = HTMLDocument::kTooComplex;
constexpr const char* kPageUnreadable = "无法显示此页面。";

// The work of laying the tree out once, as HTMLPageBudget::maxLayoutWork counts it (up to
// `limit`, where the count stops). A box's lines are laid out through every inline element it lies
// in up to the nearest block, which costs some sixteen times what a block around it costs; and a
// table lays each cell's content out some three times, so a box's work grows threefold with each
// cell around it.
uint64_t layoutWorkOf(const litehtml::element::ptr& root, uint64_t limit) {
    struct Box {
        litehtml::element* element;
        uint64_t depth, inlines, cells;
    };
    std::vector<Box> todo{{root.get(), 1, 0, 0}};
    uint64_t work = 0;
    while (!todo.empty() && work <= limit) {
        const Box box = todo.back();
        todo.pop_back();
        if (!box.element) continue;
        uint64_t w = box.depth + HTMLPageBudget::kWorkPerBox + HTMLPageBudget::kInlineWeight * box.inlines;
        for (uint64_t k = 0; k < box.cells && w <= limit; ++k) w *= 3;
        work += w;
        const litehtml::style_display display = box.element->get_display();
        const uint64_t inlines = display == litehtml::display_inline ? box.inlines + 1 : 0;
        const uint64_t cells = box.cells + (display == litehtml::display_table_cell ? 1 : 0);
        for (size_t i = 0; i < box.element->get_children_count(); ++i)
            todo.push_back({box.element->get_child(static_cast<int>(i)).get(), box.depth + 1, inlines, cells});
    }
    return work;
}

namespace {
bool htmlStyleSheetReads(std::string_view css);
}  // namespace

struct HTMLDocument::Impl {
    std::string html;
    std::string documentURL, baseURL;
    HTMLDocumentHost host;
    std::string title;
    std::vector<std::pair<HTMLResourceKind, std::string>> resources;
    std::set<std::pair<HTMLResourceKind, std::string>> known;
    std::map<std::string, std::string> styleSheets;
    // The sizes of the pictures handed in (none: the picture did not arrive), and the pictures
    // themselves where they were handed in whole (painting in this process).
    std::map<std::string, std::optional<CGSize>> imageSizes;
    std::map<std::string, std::shared_ptr<UIImage>> images;
    std::map<std::string, std::shared_ptr<HTMLDocument>> frames;
    CGSize viewport{320, 480};
    std::unique_ptr<HTMLContainer> container;
    litehtml::document::ptr doc;
    bool rebuild = true, relayout = true;
    int laidWidth = -1;
    // The page as shaped to its budget (once), and the selectors its linked style sheets may
    // bring: what is left of them while a build reads them. A page whose own style keeps it from
    // being shown goes without style, linked style sheets included.
    bool shaped = false, unstyled = false;
    uint64_t sheetSelectors = 0, selectorsLeft = 0;
    // The style sheets a build may still import (@import, linked sheets): a sheet that imports
    // itself, or a chain of them, is read this many times at most.
    int importsLeft = 0;
    // The style sheets named to the asker (HTMLPageBudget::maxStyleSheets at most).
    size_t sheetsNamed = 0;
    // Style sheets handed in since the last build that held, and those left out because the
    // page could not be built or laid out with them.
    std::set<std::string> newSheets, refusedSheets;
    std::optional<std::string> failure;

    void addResource(HTMLResourceKind kind, const std::string& url) {
        if (url.empty() || known.count({kind, url})) return;
        if (kind == HTMLResourceKind::StyleSheet && sheetsNamed++ >= HTMLPageBudget::standard().maxStyleSheets) return;
        known.insert({kind, url});
        resources.emplace_back(kind, url);
        if (host.resourceNeeded) host.resourceNeeded(kind, url);
    }
    // The page cannot be shown: it shows nothing from now on.
    void fail(const char* why) {
        if (!failure) failure = why;
        doc.reset();
    }
    void ensureDocument() {
        if (failure || (doc && !rebuild)) return;
        rebuild = false;
        relayout = true;
        if (!shaped) {
            // The first build: of the page as it arrived, shaped to its budget.
            shaped = true;
            const std::string source = std::move(html);
            const char* problem = shape(source, HTMLPageBudget::Style::Kept);
            if (!problem && !(problem = build())) return;
            // The page library fails on the page: without the style elements it cannot read (each
            // read alone), as without linked style sheets it cannot read.
            if (problem == kPageUnreadable &&
                !shape(source, HTMLPageBudget::Style::Kept,
                       [](std::string_view css) { return htmlStyleSheetReads(css); }) &&
                !build())
                return;
            // Its own style is what the page library fails on, or what makes its layout too
            // costly: it is shown without (unless it has none).
            const std::string styled = std::move(html);
            if (const char* unstyledProblem = shape(source, HTMLPageBudget::Style::LeftOut))
                return fail(unstyledProblem);
            if (html == styled) return fail(problem);
            if ((problem = build())) return fail(problem);
            return;
        }
        // A style sheet that keeps the page from being built, or laid out within its budget, is
        // left out as one that did not arrive.
        for (;;) {
            const char* problem = build();
            if (!problem) break;
            if (newSheets.empty()) return fail(problem);
            refusedSheets.insert(newSheets.begin(), newSheets.end());
            newSheets.clear();
        }
        newSheets.clear();
    }
    // Shapes the page to its budget and rehearses its parse; what keeps it from being shown (then
    // nothing of it is kept), or nothing.
    const char* shape(std::string_view source, HTMLPageBudget::Style style,
                      const std::function<bool(std::string_view css)>& readable = {}) {
        const HTMLPageBudget& budget = HTMLPageBudget::standard();
        HTMLPageBudget::BoundedPage bounded = HTMLPageBudget::boundPage(source, budget, style, readable);
        html.clear();
        if (!HTMLPageBudget::rehearseParse(bounded.html, budget)) return kPageTooComplex;
        html = std::move(bounded.html);
        sheetSelectors = bounded.selectorsLeft;
        unstyled = style == HTMLPageBudget::Style::LeftOut;
        return nullptr;
    }
    // Builds the page's tree; what keeps it from being shown, or nothing.
    const char* build() {
        baseURL = documentURL;
        doc.reset();
        container = std::make_unique<HTMLContainer>(*this);
        selectorsLeft = sheetSelectors;
        importsLeft = static_cast<int>(HTMLPageBudget::standard().maxStyleSheets);
        // The page library's exceptions (std::out_of_range from a style rule it cannot read,
        // std::bad_alloc) fail this page only.
        try {
            doc = litehtml::document::createFromUTF8(html.c_str(), container.get(), &sharedContext());
        } catch (const std::exception&) {
            doc.reset();
            return kPageUnreadable;
        }
        const uint64_t limit = HTMLPageBudget::standard().maxLayoutWork;
        if (doc && doc->root() && layoutWorkOf(doc->root(), limit) > limit) {
            doc.reset();
            return kPageTooComplex;
        }
        return nullptr;
    }
    void ensureLayout(double width) {
        ensureDocument();
        int w = std::max(1, static_cast<int>(std::lround(width)));
        if (!doc || (!relayout && w == laidWidth)) return;
        relayout = false;
        laidWidth = w;
        try {
            doc->render(w);
        } catch (const std::exception&) {
            fail(kPageUnreadable);
        }
    }
};

namespace {
// Whether the page library reads a style sheet without failing: read alone, in an empty page.
bool htmlStyleSheetReads(std::string_view css) {
    HTMLDocument::Impl probe;
    probe.container = std::make_unique<HTMLContainer>(probe);
    try {
        const std::string page = "<style>" + std::string(css) + "</style>";
        litehtml::document::createFromUTF8(page.c_str(), probe.container.get(), &sharedContext());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
}  // namespace

// A frame box: its own element kind so that it can show the frame's document.
class HTMLFrameElement : public litehtml::html_tag {
public:
    explicit HTMLFrameElement(const std::shared_ptr<litehtml::document>& doc) : litehtml::html_tag(doc) {}
    void parse_attributes() override {
        litehtml::html_tag::parse_attributes();
        auto* c = static_cast<HTMLContainer*>(get_document()->container());
        if (const char* src = get_attr("src")) {
            url_ = c->resolve(src, nullptr);
            c->registerFrame(url_);
        }
        for (const char* dimension : {"width", "height"})
            if (const char* v = get_attr(dimension)) {
                std::string value = v;
                if (!value.empty() && std::all_of(value.begin(), value.end(), ::isdigit)) value += "px";
                m_style.add_property(dimension, value.c_str(), nullptr, false, this);
            }
    }
    void draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) override {
        litehtml::html_tag::draw(hdc, x, y, clip);
        litehtml::position box = m_pos;
        box.x += x;
        box.y += y;
        if (!url_.empty()) static_cast<HTMLContainer*>(get_document()->container())->paintFrame(hdc, url_, box);
    }
    const std::string& url() const { return url_; }

private:
    std::string url_;
};

std::string HTMLContainer::resolve(const char* reference, const char* base) const {
    std::string ref = reference ? reference : "";
    std::string b = base && *base ? base : owner_.baseURL;
    ref = yv::Text::trim(ref);
    if (ref.empty()) return {};
    return owner_.host.resolveURL ? owner_.host.resolveURL(ref, b) : ref;
}

void HTMLContainer::registerFrame(const std::string& url) { owner_.addResource(HTMLResourceKind::Frame, url); }

litehtml::uint_ptr HTMLContainer::create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                              litehtml::font_style, unsigned int decoration,
                                              litehtml::font_metrics* fm) {
    // Every family maps to the bundled font; only size and weight matter.
    Font f;
    f.font = weight >= 600 ? UIFont::boldSystemFontOfSize(size) : UIFont::systemFontOfSize(size);
    f.decoration = decoration;
    {
        std::lock_guard lk(FontSystem::lock());
        f.measurer = pango_layout_new(FontSystem::context());
        PangoFontDescription* d = FontSystem::describe(f.font.get());
        pango_layout_set_font_description(f.measurer, d);
        pango_font_description_free(d);
        pango_layout_set_text(f.measurer, "x", 1);
        PangoRectangle ink, logical;
        pango_layout_get_extents(f.measurer, &ink, &logical);
        f.ascent = pango_layout_get_baseline(f.measurer) / double(PANGO_SCALE);
        f.descent = logical.height / double(PANGO_SCALE) - f.ascent;
        if (fm) {
            fm->ascent = static_cast<int>(std::lround(f.ascent));
            fm->descent = static_cast<int>(std::lround(f.descent));
            fm->height = fm->ascent + fm->descent;
            fm->x_height = static_cast<int>(std::lround(-ink.y / double(PANGO_SCALE)));
            fm->draw_spaces = decoration != litehtml::font_decoration_none;
        }
    }
    fonts_.push_back(f);
    return fonts_.size();
}

int HTMLContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) {
    const Font* f = fontFor(hFont);
    if (!f || !text || !*text) return 0;
    std::string key = std::to_string(hFont);
    key += '\x1f';
    key += text;
    if (auto it = widths_.find(key); it != widths_.end()) return it->second;
    // A word is one box, however long: a page of one word of hundreds of kilobytes made Pango
    // take tens of seconds over it (its line breaking is not linear in a run's length) and keep a
    // shaping buffer as large as the word (some 40 bytes a character) for the rest of the
    // process. Longer words are measured in pieces cut between characters; what kerning across a
    // cut would change is below a pixel per piece.
    constexpr size_t kMeasuredPiece = 4096;
    const std::string_view whole(text);
    std::lock_guard lk(FontSystem::lock());
    int64_t units = 0;
    for (size_t at = 0; at < whole.size();) {
        size_t end = std::min(whole.size(), at + kMeasuredPiece);
        while (end < whole.size() && (static_cast<unsigned char>(whole[end]) & 0xC0) == 0x80) ++end;
        pango_layout_set_text(f->measurer, whole.data() + at, static_cast<int>(end - at));
        PangoRectangle logical;
        pango_layout_get_extents(f->measurer, nullptr, &logical);
        units += logical.width;
        at = end;
    }
    const int w = static_cast<int>(std::lround(units / double(PANGO_SCALE)));
    widths_.emplace(std::move(key), w);
    return w;
}

// Words that continue one another on a line are drawn as one text: far fewer layouts to make.
void HTMLContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                              litehtml::web_color color, const litehtml::position& pos) {
    if (!canvas_ || !text || !*text) return;
    const int w = text_width(text, hFont);
    bool continues = !pending_.text.empty() && pending_.font == hFont && pending_.y == pos.y &&
                     pending_.endX == pos.x && pending_.color.red == color.red && pending_.color.green == color.green &&
                     pending_.color.blue == color.blue && pending_.color.alpha == color.alpha;
    if (!continues) {
        flushText();
        pending_.font = hFont;
        pending_.color = color;
        pending_.x = pos.x;
        pending_.y = pos.y;
        pending_.height = pos.height;
    }
    pending_.text += text;
    pending_.endX = pos.x + w;
}

void HTMLContainer::flushText() {
    if (!canvas_ || pending_.text.empty()) return;
    const Font* f = fontFor(pending_.font);
    std::string text;
    text.swap(pending_.text);
    if (!f) return;
    UIColor color = colorOf(pending_.color);
    canvas_->text(std::move(text),
                  CGRectMake(pending_.x, pending_.y, pending_.endX - pending_.x, std::max(pending_.height, 1)),
                  f->font->pointSize(), f->font->isBold(), color);
    const double thickness = std::max(1.0, f->font->pointSize() / 16);
    const double width = pending_.endX - pending_.x;
    if (!f->decoration) return;
    if (f->decoration & litehtml::font_decoration_underline) {
        double y = pending_.y + f->ascent + thickness * 1.5;
        canvas_->line({double(pending_.x), y}, {pending_.x + width, y}, color, thickness);
    }
    if (f->decoration & litehtml::font_decoration_linethrough) {
        double y = pending_.y + f->ascent * 0.65;
        canvas_->line({double(pending_.x), y}, {pending_.x + width, y}, color, thickness);
    }
    if (f->decoration & litehtml::font_decoration_overline)
        canvas_->line({double(pending_.x), pending_.y + thickness / 2},
                      {pending_.x + width, pending_.y + thickness / 2}, color, thickness);
}

void HTMLContainer::draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker& marker) {
    if (!canvas_) return;
    flushText();
    UIColor c = colorOf(marker.color);
    CGRect r = rectOf(marker.pos);
    switch (marker.marker_type) {
        case litehtml::list_style_type_none:
            break;
        case litehtml::list_style_type_circle:
            canvas_->strokeRect(CGRectInset(r, 0.5, 0.5), c, 1, r.size.width / 2);
            break;
        case litehtml::list_style_type_square:
            canvas_->fillRect(r, c);
            break;
        case litehtml::list_style_type_disc:
            canvas_->fillEllipse(r, c);
            break;
        default: {
            // Numbered markers: the number and a full stop, right-aligned before the item.
            const Font* f = fontFor(marker.font);
            if (!f || marker.index < 0) {
                canvas_->fillEllipse(r, c);
                break;
            }
            std::string label = std::to_string(marker.index) + ".";
            int w = text_width(label.c_str(), marker.font);
            double baseline = r.origin.y + r.size.height;
            canvas_->text(label,
                          CGRectMake(r.origin.x + r.size.width - w, baseline - f->ascent, w, f->ascent + f->descent),
                          f->font->pointSize(), f->font->isBold(), c);
        }
    }
}

void HTMLContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) {
    owner_.addResource(HTMLResourceKind::Image, resolve(src, baseurl));
}

void HTMLContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) {
    auto it = owner_.imageSizes.find(resolve(src, baseurl));
    if (it == owner_.imageSizes.end() || !it->second) {
        sz.width = sz.height = 0;
        return;
    }
    CGSize s = *it->second;
    sz.width = static_cast<int>(std::lround(s.width));
    sz.height = static_cast<int>(std::lround(s.height));
}

void HTMLContainer::draw_background(litehtml::uint_ptr, const litehtml::background_paint& bg) {
    if (!canvas_) return;
    flushText();
    CGRect clip = rectOf(bg.clip_box);
    const double radius = bg.border_radius.top_left_x;
    if (bg.color.alpha > 0) canvas_->fillRect(clip, colorOf(bg.color), radius);
    if (bg.image.empty()) return;
    const std::string url = resolve(bg.image.c_str(), bg.baseurl.c_str());
    auto it = owner_.imageSizes.find(url);
    if (it == owner_.imageSizes.end() || !it->second) return;
    const CGSize size = *it->second;
    double w = bg.image_size.width > 0 ? bg.image_size.width : size.width;
    double h = bg.image_size.height > 0 ? bg.image_size.height : size.height;
    if (w <= 0 || h <= 0) return;
    canvas_->save();
    canvas_->clip(clip, radius);
    const bool repeatX =
        bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
    const bool repeatY =
        bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
    double x0 = bg.position_x, y0 = bg.position_y;
    if (repeatX)
        while (x0 > clip.origin.x) x0 -= w;
    if (repeatY)
        while (y0 > clip.origin.y) y0 -= h;
    // A picture tiles its box at most kMaxTiles times (a tiny picture repeated over a large box
    // would otherwise be drawn millions of times).
    int tiles = 0;
    for (double y = y0; y < CGRectGetMaxY(clip) && tiles < kMaxTiles; y += h) {
        for (double x = x0; x < CGRectGetMaxX(clip) && tiles < kMaxTiles; x += w, ++tiles) {
            canvas_->picture(url, CGRectMake(x, y, w, h));
            if (!repeatX) break;
        }
        if (!repeatY) break;
    }
    canvas_->restore();
}

void HTMLContainer::draw_borders(litehtml::uint_ptr, const litehtml::borders& b, const litehtml::position& drawPos,
                                 bool) {
    if (!canvas_) return;
    flushText();
    auto visible = [](const litehtml::border& s) {
        return s.width > 0 && s.style != litehtml::border_style_none && s.style != litehtml::border_style_hidden;
    };
    CGRect r = rectOf(drawPos);
    auto same = [](const litehtml::border& a, const litehtml::border& o) {
        return a.width == o.width && a.style == o.style && a.color.red == o.color.red &&
               a.color.green == o.color.green && a.color.blue == o.color.blue && a.color.alpha == o.color.alpha;
    };
    if (visible(b.top) && same(b.top, b.left) && same(b.top, b.right) && same(b.top, b.bottom) &&
        b.radius.top_left_x > 0) {
        double w = b.top.width;
        canvas_->strokeRect(CGRectInset(r, w / 2, w / 2), colorOf(b.top.color), w,
                            std::max(0.0, b.radius.top_left_x - w / 2));
        return;
    }
    if (visible(b.top))
        canvas_->fillRect(CGRectMake(r.origin.x, r.origin.y, r.size.width, b.top.width), colorOf(b.top.color));
    if (visible(b.bottom))
        canvas_->fillRect(CGRectMake(r.origin.x, CGRectGetMaxY(r) - b.bottom.width, r.size.width, b.bottom.width),
                          colorOf(b.bottom.color));
    if (visible(b.left))
        canvas_->fillRect(CGRectMake(r.origin.x, r.origin.y, b.left.width, r.size.height), colorOf(b.left.color));
    if (visible(b.right))
        canvas_->fillRect(CGRectMake(CGRectGetMaxX(r) - b.right.width, r.origin.y, b.right.width, r.size.height),
                          colorOf(b.right.color));
}

void HTMLContainer::set_caption(const litehtml::tchar_t* caption) { owner_.title = caption ? caption : ""; }

void HTMLContainer::set_base_url(const litehtml::tchar_t* base_url) {
    std::string resolved = resolve(base_url, owner_.documentURL.c_str());
    if (!resolved.empty()) owner_.baseURL = resolved;
}

void HTMLContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
    if (tt == litehtml::text_transform_uppercase) text = yv::Text::toUpper(text);
    if (tt == litehtml::text_transform_lowercase) text = yv::Text::toLower(text);
    if (tt == litehtml::text_transform_capitalize && !text.empty()) text[0] = static_cast<char>(::toupper(text[0]));
}

void HTMLContainer::import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) {
    std::string resolved = resolve(url.c_str(), baseurl.c_str());
    owner_.addResource(HTMLResourceKind::StyleSheet, resolved);
    auto it = owner_.styleSheets.find(resolved);
    const bool kept = it != owner_.styleSheets.end() && !owner_.refusedSheets.count(resolved) && !owner_.unstyled &&
                      owner_.importsLeft-- > 0;
    // Its rules within what the page's elements leave of the style rules' budget.
    text = kept ? HTMLPageBudget::boundStyleSheet(it->second, owner_.selectorsLeft) : std::string();
    baseurl = resolved;
}

void HTMLContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses& radius, bool valid_x,
                             bool valid_y) {
    if (!canvas_) return;
    flushText();
    CGRect r = rectOf(pos);
    if (!valid_x) {
        r.origin.x = -kHuge;
        r.size.width = 2 * kHuge;
    }
    if (!valid_y) {
        r.origin.y = -kHuge;
        r.size.height = 2 * kHuge;
    }
    canvas_->save();
    canvas_->clip(r, radius.top_left_x);
    ++clipDepth_;
}

void HTMLContainer::del_clip() {
    if (!canvas_ || clipDepth_ == 0) return;
    flushText();
    canvas_->restore();
    --clipDepth_;
}

void HTMLContainer::get_client_rect(litehtml::position& client) const {
    client = litehtml::position(0, 0, static_cast<int>(std::lround(owner_.viewport.width)),
                                static_cast<int>(std::lround(owner_.viewport.height)));
}

std::shared_ptr<litehtml::element> HTMLContainer::create_element(const litehtml::tchar_t* tag_name,
                                                                 const litehtml::string_map&,
                                                                 const std::shared_ptr<litehtml::document>& doc) {
    if (tag_name && litehtml::t_strcasecmp(tag_name, "iframe") == 0) return std::make_shared<HTMLFrameElement>(doc);
    return nullptr;
}

void HTMLContainer::get_media_features(litehtml::media_features& media) const {
    media.type = litehtml::media_type_screen;
    media.width = static_cast<int>(std::lround(owner_.viewport.width));
    media.height = static_cast<int>(std::lround(owner_.viewport.height));
    media.device_width = media.width;
    media.device_height = media.height;
    media.color = 8;
    media.monochrome = 0;
    media.color_index = 256;
    media.resolution = 96;
}

void HTMLContainer::split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                               const std::function<void(const litehtml::tchar_t*)>& on_space) {
    std::string word;
    bool holdOpening = false;  // the word ends in opening punctuation: keep the next character
    auto flush = [&] {
        if (!word.empty()) on_word(word.c_str());
        word.clear();
        holdOpening = false;
    };
    for (const char* p = text; *p;) {
        gunichar c = g_utf8_get_char_validated(p, -1);
        const char* next = g_utf8_next_char(p);
        if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {  // invalid byte: keep it
            word.push_back(*p);
            ++p;
            continue;
        }
        std::string ch(p, next);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            flush();
            on_space(ch.c_str());
        } else if (html_internal::isBreakableWide(c) || isOpening(c)) {
            if (isClosing(c) || holdOpening) {
                word += ch;
            } else {
                flush();
                word = ch;
            }
            holdOpening = isOpening(c);
            if (!holdOpening && !isClosing(c)) {
                // A breakable character is a word of its own, unless closing punctuation follows.
                const char* q = next;
                gunichar after = *q ? g_utf8_get_char_validated(q, -1) : 0;
                if (!(after && isClosing(after))) flush();
            }
        } else {
            if (!word.empty() && !holdOpening) {
                gunichar last = g_utf8_get_char(g_utf8_prev_char(word.c_str() + word.size()));
                if (html_internal::isBreakableWide(last) && !isClosing(c)) flush();
            }
            word += ch;
            holdOpening = false;
            // The ASCII characters after it that are neither blanks nor opening punctuation join
            // the word as it did (the character before each is no wide one): taken in one go.
            while (static_cast<unsigned char>(*next) < 0x80 && *next && *next != ' ' && *next != '\t' &&
                   *next != '\n' && *next != '\r' && *next != '\f' && punctuationOf(*next) != kOpening)
                ++next;
            word.append(p + ch.size(), next);
        }
        p = next;
    }
    flush();
}

void HTMLContainer::paintFrame(litehtml::uint_ptr hdc, const std::string& url, const litehtml::position& box) {
    auto it = owner_.frames.find(url);
    if (it == owner_.frames.end() || !it->second || !canvas_) return;
    flushText();
    auto& frame = *it->second;
    frame.setViewportSize({double(box.width), double(box.height)});
    frame.layout(box.width);
    canvas_->save();
    canvas_->clip(rectOf(box), 0);
    canvas_->translate(box.x, box.y);
    frame.record(*canvas_, CGRectMake(0, 0, box.width, box.height));
    canvas_->restore();
}

// ---- the document ----

namespace {
// The elements of a subtree, depth first.
template <class F>
void walk(const litehtml::element::ptr& el, F&& visit) {
    if (!el) return;
    visit(el);
    for (size_t i = 0; i < el->get_children_count(); ++i) walk(el->get_child(static_cast<int>(i)), visit);
}

// Leaves (text and replaced elements) of a subtree with their boxes in page coordinates.
std::vector<CGRect> leafBoxes(const litehtml::element::ptr& el) {
    std::vector<CGRect> out;
    walk(el, [&](const litehtml::element::ptr& e) {
        if (e->get_children_count() == 0 && e->get_display() != litehtml::display_none) {
            litehtml::position p = e->get_placement();
            if (p.width > 0 && p.height > 0) out.push_back(rectOf(p));
        }
    });
    return out;
}

// Where a link takes a tap, in page coordinates: the boxes of what it holds and, unless it flows
// in a line of text, its own border box (a link laid out as a block or an inline block is
// clickable over all of it, its padding included, as a browser's is).
std::vector<CGRect> linkBoxes(const litehtml::element::ptr& link) {
    std::vector<CGRect> out;
    if (link->get_display() != litehtml::display_inline && link->get_display() != litehtml::display_none) {
        const litehtml::position content = link->get_placement();
        const litehtml::margins padding = link->get_paddings(), border = link->get_borders();
        const CGRect box = CGRectMake(content.x - padding.left - border.left, content.y - padding.top - border.top,
                                      content.width + padding.width() + border.width(),
                                      content.height + padding.height() + border.height());
        if (box.size.width > 0 && box.size.height > 0) out.push_back(box);
    }
    for (const CGRect& leaf : leafBoxes(link)) out.push_back(leaf);
    return out;
}

// The text a link shows, its blanks folded (one blank between words, none at the ends).
std::string linkText(const litehtml::element::ptr& link) {
    std::string raw;
    walk(link, [&](const litehtml::element::ptr& e) {
        if (e->get_children_count() != 0 || e->get_display() == litehtml::display_none) return;
        litehtml::tstring t;
        e->get_text(t);
        raw += t;
    });
    std::string out;
    for (char ch : raw) {
        const bool blank = ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
        if (blank && (out.empty() || out.back() == ' ')) continue;
        out += blank ? ' ' : ch;
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

bool isBlockish(litehtml::style_display d) {
    return d == litehtml::display_block || d == litehtml::display_list_item || d == litehtml::display_table ||
           d == litehtml::display_table_row || d == litehtml::display_table_caption;
}
}  // namespace

HTMLDocument::HTMLDocument(std::string html, std::string documentURL, HTMLDocumentHost host)
    : impl_(std::make_unique<Impl>()) {
    impl_->html = std::move(html);
    impl_->documentURL = std::move(documentURL);
    impl_->baseURL = impl_->documentURL;
    impl_->host = std::move(host);
    impl_->ensureDocument();
}

HTMLDocument::~HTMLDocument() {
    // The document refers to the container: it goes first.
    impl_->doc.reset();
}

const std::string& HTMLDocument::documentURL() const { return impl_->documentURL; }
const std::string& HTMLDocument::baseURL() const { return impl_->baseURL; }
std::string HTMLDocument::title() const { return impl_->title; }
std::vector<std::pair<HTMLResourceKind, std::string>> HTMLDocument::resources() const { return impl_->resources; }
const std::optional<std::string>& HTMLDocument::failure() const { return impl_->failure; }

void HTMLDocument::setStyleSheet(const std::string& url, std::string css) {
    impl_->styleSheets[url] = std::move(css);
    impl_->newSheets.insert(url);
    impl_->rebuild = true;
}

void HTMLDocument::setImage(const std::string& url, std::shared_ptr<UIImage> image) {
    setImageSize(url, image ? std::optional<CGSize>(image->size()) : std::nullopt);
    impl_->images[url] = std::move(image);
}

void HTMLDocument::setImageSize(const std::string& url, std::optional<CGSize> size) {
    if (size && !(std::isfinite(size->width) && std::isfinite(size->height) && size->width >= 0 && size->height >= 0 &&
                  size->width <= kHuge && size->height <= kHuge))
        size.reset();
    impl_->imageSizes[url] = size;
    impl_->relayout = true;
}

void HTMLDocument::setFrame(const std::string& url, std::shared_ptr<HTMLDocument> frame) {
    impl_->frames[url] = std::move(frame);
}

void HTMLDocument::setViewportSize(CGSize size) {
    if (size == impl_->viewport) return;
    impl_->viewport = size;
    impl_->relayout = true;
}

double HTMLDocument::layout(double width) {
    impl_->ensureLayout(width);
    return impl_->doc ? impl_->doc->height() : 0;
}

CGSize HTMLDocument::contentSize() const {
    if (!impl_->doc) return {};
    return {double(impl_->doc->width()), double(impl_->doc->height())};
}

double HTMLDocument::bodyOffsetHeight() const {
    if (!impl_->doc || !impl_->doc->root()) return 0;
    auto body = impl_->doc->root()->select_one(litehtml::tstring("body"));
    if (!body) return 0;
    return body->height() - body->margin_top() - body->margin_bottom();
}

double HTMLDocument::bodyScrollHeight() const { return std::max(contentSize().height, impl_->viewport.height); }

void HTMLDocument::paint(Canvas& canvas, const CGRect& clip) const {
    HTMLDisplayList list;
    record(list, clip);
    // The pictures handed in whole, the page's and its frames'.
    list.draw(canvas, clip, [this](const std::string& url) -> const UIImage* {
        std::vector<const HTMLDocument*> documents{this};
        for (size_t i = 0; i < documents.size(); ++i) {
            const auto& images = documents[i]->impl_->images;
            if (auto it = images.find(url); it != images.end() && it->second) return it->second.get();
            for (const auto& [key, frame] : documents[i]->impl_->frames)
                if (frame) documents.push_back(frame.get());
        }
        return nullptr;
    });
}

void HTMLDocument::record(HTMLDisplayList& list, const CGRect& clip) const {
    if (!impl_->doc) return;
    impl_->ensureLayout(impl_->laidWidth > 0 ? impl_->laidWidth : impl_->viewport.width);
    litehtml::position c(static_cast<int>(std::floor(clip.origin.x)), static_cast<int>(std::floor(clip.origin.y)),
                         static_cast<int>(std::ceil(clip.size.width)) + 1,
                         static_cast<int>(std::ceil(clip.size.height)) + 1);
    if (!impl_->doc) return;
    impl_->container->beginPaint(&list);
    try {
        impl_->doc->draw(reinterpret_cast<litehtml::uint_ptr>(&list), 0, 0, &c);
    } catch (const std::exception&) {
        impl_->fail(kPageUnreadable);
    }
    impl_->container->endPaint();
}

std::vector<HTMLDocument::Link> HTMLDocument::links() const {
    std::vector<Link> out;
    if (!impl_->doc) return out;
    walk(impl_->doc->root(), [&](const litehtml::element::ptr& e) {
        const char* tag = e->get_tagName();
        if (!tag || litehtml::t_strcasecmp(tag, "a") != 0) return;
        const char* href = e->get_attr("href");
        if (!href) return;
        auto boxes = linkBoxes(e);
        Link l;
        l.href = impl_->container->resolve(href, nullptr);
        if (l.href.empty()) return;
        l.text = linkText(e);
        l.frame = boxes.empty() ? rectOf(e->get_placement()) : boxes.front();
        l.boxes = std::move(boxes);
        out.push_back(std::move(l));
    });
    return out;
}

std::optional<std::string> HTMLDocument::linkAtPoint(CGPoint point) const { return linkAt(links(), point); }

std::optional<std::string> HTMLDocument::linkAt(const std::vector<Link>& links, CGPoint point) {
    for (const auto& link : links)
        for (const auto& box : link.boxes)
            if (CGRectContainsPoint(CGRectInset(box, -2, -2), point)) return link.href;
    return std::nullopt;
}

std::vector<HTMLDocument::Frame> HTMLDocument::frames() const {
    std::vector<Frame> out;
    if (!impl_->doc) return out;
    walk(impl_->doc->root(), [&](const litehtml::element::ptr& e) {
        if (auto* f = dynamic_cast<HTMLFrameElement*>(e.get()); f && !f->url().empty())
            out.push_back({f->url(), rectOf(e->get_placement())});
    });
    return out;
}

std::string HTMLDocument::text() const {
    std::string out;
    if (!impl_->doc) return out;
    std::function<void(const litehtml::element::ptr&)> visit = [&](const litehtml::element::ptr& e) {
        if (e->get_display() == litehtml::display_none) return;
        bool block = isBlockish(e->get_display());
        if (block && !out.empty() && out.back() != '\n') out += '\n';
        if (e->get_children_count() == 0) {
            litehtml::tstring t;
            e->get_text(t);
            out += t;
        }
        for (size_t i = 0; i < e->get_children_count(); ++i) visit(e->get_child(static_cast<int>(i)));
        if (block && !out.empty() && out.back() != '\n') out += '\n';
    };
    visit(impl_->doc->root());
    // Runs of blanks as one blank, no blank at a line's ends.
    std::string clean;
    for (char ch : out) {
        if ((ch == ' ' || ch == '\t') && (clean.empty() || clean.back() == ' ' || clean.back() == '\n')) continue;
        if (ch == '\n' && !clean.empty() && clean.back() == ' ') clean.pop_back();
        clean += ch;
    }
    while (!clean.empty() && (clean.back() == '\n' || clean.back() == ' ')) clean.pop_back();
    size_t first = clean.find_first_not_of("\n ");
    return first == std::string::npos ? std::string() : clean.substr(first);
}

}  // namespace yv
