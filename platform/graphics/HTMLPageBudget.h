#pragma once
// What one web page may cost the page library, checked before it sees the page.
//
// litehtml (which parses with gumbo) builds its tree recursively, so nesting deep enough ends the
// process; its work for an element grows with the element's depth and with the style rules it is
// matched against; it lays a table out by laying its cells out several times over, so nested
// tables cost a power of their nesting; and gumbo keeps, for each parse error, a copy of the
// elements open at that point. None of it can be interrupted. So a page is first shaped to its
// budget by a linear reading of its tags (boundPage: nesting past the depth and tables past their
// nesting are left out with their text kept, the page is cut where its elements, text or work run
// out, its style rules where they would cost more than their share), then the parse the page
// library will make of it is rehearsed within a memory budget (rehearseParse: the same parser on
// the same text, so the very tree the page library builds is measured before it is built), and
// once built its layout is weighed (HTMLDocument). Past a budget the page shows what fits (without
// its style, when its style is what the page library fails on or what makes its layout too
// costly), or cannot be shown at all.
//
// Why these figures: docs/decisions/platform.md, "Web page budgets".
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace yv {

struct HTMLPageBudget {
    // Elements nested within one another.
    size_t maxDepth = 256;
    // Elements (with comments, and the ones the parser adds: implied and repeated ones).
    size_t maxElements = 20000;
    // Boxes of text: words, CJK characters and blank characters (the page library makes a box of
    // each blank).
    size_t maxPieces = 150000;
    // Tags given to the page library (start and end tags, comments, doctype).
    size_t maxTags = 60000;
    // The work of building the tree: over pieces, their depth + kWorkPerBox, over elements
    // kElementWeight times that.
    uint64_t maxWork = 4000000;
    // Tables within tables laid out as tables; deeper ones keep their text without their grid.
    size_t maxNestedTables = 3;
    // Style rules matched against elements: elements × selectors of the style sheets (the page
    // library's default one, of at most kDefaultSelectors, included).
    uint64_t maxSelectorMatches = 4000000;
    // The work of one layout (and of painting it): over boxes, (depth + kWorkPerBox +
    // kInlineWeight × the inline elements around them up to their block) × 3 to the power of the
    // table cells around them.
    uint64_t maxLayoutWork = 30000000;
    // Style sheets a page or frame reads (linked and imported, one that imports itself counted each
    // time) and names to its asker: the rest are neither read nor asked for.
    size_t maxStyleSheets = 64;
    // What the parser may hold while it reads the page, and for how long.
    size_t maxParseBytes = 64u << 20;
    double maxParseSeconds = 2;

    static constexpr uint64_t kWorkPerBox = 16;
    static constexpr uint64_t kElementWeight = 8;
    static constexpr uint64_t kDefaultSelectors = 128;
    static constexpr uint64_t kInlineWeight = 16;

    // The budget of every page and frame of the web view.
    static const HTMLPageBudget& standard() {
        static const HTMLPageBudget budget;
        return budget;
    }

    struct BoundedPage {
        std::string html;            // what the page library is given
        size_t elements = 0;         // elements as counted (html, head and body included)
        bool trimmed = false;        // something of the page was left out
        uint64_t selectorsLeft = 0;  // the selectors style sheets linked from it may still bring
    };
    // Whether a page keeps its style (its style elements and attributes), or goes without it:
    // how a page is shown whose style the page library fails on.
    enum class Style { Kept, LeftOut };
    // The page shaped to the budget (`html` itself when it is within it). What the page library
    // reads ends at a NUL byte, and so does the page. With `readable`, a style element whose
    // style sheet it says no to is left out (emptied).
    static BoundedPage boundPage(std::string_view html, const HTMLPageBudget& budget, Style style = Style::Kept,
                                 const std::function<bool(std::string_view css)>& readable = {});

    struct ParseFigures {
        size_t depth = 0, elements = 0, pieces = 0;
        uint64_t work = 0;
    };
    // The tree the page library's parser makes of `html`, measured; nothing when the parse would
    // hold more than maxParseBytes or take longer than maxParseSeconds, or its tree goes beyond
    // the budget (by more than the slack the parser's own elements may need).
    static std::optional<ParseFigures> rehearseParse(std::string_view html, const HTMLPageBudget& budget);

    // `css` up to the last rule whose selectors fit within `selectorsLeft` (lowered by them), its
    // open blocks closed.
    static std::string boundStyleSheet(std::string_view css, uint64_t& selectorsLeft);

    // The boxes the page library makes of a text.
    static size_t textPieces(std::string_view text);
};

namespace html_internal {
// Characters after which (and before which) a line may break although no blank is there: CJK
// ideographs, kana, Hangul and full-width forms. Each is a box of its own.
bool isBreakableWide(uint32_t c);
}  // namespace html_internal

}  // namespace yv
