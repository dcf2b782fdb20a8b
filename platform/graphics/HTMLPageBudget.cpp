#include "platform/graphics/HTMLPageBudget.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/graphics/HTMLParseArena.h"

namespace yv {

bool html_internal::isBreakableWide(uint32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

namespace {

// ---- text ---------------------------------------------------------------------------------------

bool pageBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The code point at `s[at]` and the bytes it takes; a byte that starts no valid sequence is one
// code point of its own.
uint32_t pageCodePoint(std::string_view s, size_t at, size_t& length) {
    const auto b0 = static_cast<unsigned char>(s[at]);
    length = 1;
    if (b0 < 0x80) return b0;
    const size_t need = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 1;
    if (need == 1 || at + need > s.size()) return 0xFFFD;
    uint32_t c = b0 & (0x7F >> need);
    for (size_t i = 1; i < need; ++i) {
        const auto b = static_cast<unsigned char>(s[at + i]);
        if ((b & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (b & 0x3F);
    }
    length = need;
    return c;
}

// Counts the boxes of a text as the page library makes them: each blank, each wide character,
// each run of other characters. Stops (returning false) before the box that would pass `limit`,
// with `end` where the text may be cut and `pieces` the boxes before it.
// Pages of a hostile server bring megabytes of text, and most of it is ASCII: a byte's class comes
// from a table and the rest of an ASCII word is skipped in a tight loop, so that only a blank or a
// byte above 0x7F is looked at more closely.
bool pageCountPieces(std::string_view text, size_t limit, size_t& pieces, size_t& end) {
    enum : uint8_t { kWordByte, kBlankByte, kWideByte };
    static constexpr auto kClass = [] {
        std::array<uint8_t, 256> c{};
        for (int b = 0x80; b < 256; ++b) c[b] = kWideByte;
        for (unsigned char b : {' ', '\t', '\n', '\r', '\f'}) c[b] = kBlankByte;
        return c;
    }();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    bool inWord = false;
    pieces = 0;
    for (size_t at = 0; at < n;) {
        size_t length = 1;
        bool starts;
        switch (kClass[bytes[at]]) {
            case kWordByte:
                starts = !inWord;
                inWord = true;
                break;
            case kBlankByte:
                starts = true;
                inWord = false;
                break;
            default: {
                const bool wide = html_internal::isBreakableWide(pageCodePoint(text, at, length));
                starts = wide || !inWord;
                inWord = !wide;
                break;
            }
        }
        if (starts) {
            if (pieces == limit) {
                end = at;
                return false;
            }
            ++pieces;
        }
        at += length;
        // The rest of an ASCII word adds no box.
        if (inWord)
            while (at < n && kClass[bytes[at]] == kWordByte) ++at;
    }
    end = n;
    return true;
}

// ---- tags ---------------------------------------------------------------------------------------

enum PageTagFlag : uint32_t {
    kVoid = 1 << 0,            // no content, no end tag
    kSpecial = 1 << 1,         // the parser's "special" category
    kFormatting = 1 << 2,      // kept in the list of active formatting elements
    kScopeBoundary = 1 << 3,   // ends the search of an end tag's element
    kRawText = 1 << 4,         // its content is text up to its end tag
    kClosesP = 1 << 5,         // its start tag closes an open <p>
    kTableStructure = 1 << 6,  // part of a table's grid
    kMarker = 1 << 7,          // puts a marker in the list of active formatting elements
    kHeadContent = 1 << 8,     // may stay in <head>
    kForeign = 1 << 9,         // svg and math: "/>" closes their elements
    kTableContext = 1 << 10,   // text and tags directly in it are not in a cell
    kTableScope = 1 << 11,     // ends the search of a table part's end tag
};

uint32_t pageTagFlags(std::string_view name) {
    static const auto* table = [] {
        auto* t = new std::unordered_map<std::string_view, uint32_t>();
        auto add = [t](std::initializer_list<const char*> names, uint32_t flag) {
            for (const char* n : names) (*t)[n] |= flag;
        };
        add({"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "image", "img", "input",
             "keygen", "link", "meta", "param", "source", "track", "wbr"},
            kVoid);
        add({"address",    "applet",  "area",   "article", "aside",     "base",     "basefont", "bgsound",
             "blockquote", "body",    "br",     "button",  "caption",   "center",   "col",      "colgroup",
             "dd",         "details", "dir",    "div",     "dl",        "dt",       "embed",    "fieldset",
             "figcaption", "figure",  "footer", "form",    "frame",     "frameset", "h1",       "h2",
             "h3",         "h4",      "h5",     "h6",      "head",      "header",   "hgroup",   "hr",
             "html",       "iframe",  "img",    "input",   "keygen",    "li",       "link",     "listing",
             "main",       "marquee", "menu",   "meta",    "nav",       "noembed",  "noframes", "noscript",
             "object",     "ol",      "p",      "param",   "plaintext", "pre",      "script",   "section",
             "select",     "source",  "style",  "summary", "table",     "tbody",    "td",       "template",
             "textarea",   "tfoot",   "th",     "thead",   "title",     "tr",       "track",    "ul",
             "wbr",        "xmp"},
            kSpecial);
        add({"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"},
            kFormatting);
        add({"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template"}, kScopeBoundary);
        add({"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "plaintext"}, kRawText);
        add({"address",  "article",    "aside",   "blockquote", "center", "details", "dialog", "dir",  "div", "dl",
             "fieldset", "figcaption", "figure",  "footer",     "header", "hgroup",  "main",   "menu", "nav", "ol",
             "p",        "section",    "summary", "ul",         "h1",     "h2",      "h3",     "h4",   "h5",  "h6",
             "pre",      "listing",    "form",    "plaintext",  "table",  "xmp",     "hr",     "li",   "dd",  "dt"},
            kClosesP);
        add({"tr", "td", "th", "tbody", "thead", "tfoot", "caption", "colgroup", "col"}, kTableStructure);
        add({"applet", "object", "marquee", "td", "th", "caption", "template"}, kMarker);
        add({"base", "basefont", "bgsound", "link", "meta", "title", "noscript", "noframes", "style", "script",
             "template", "head"},
            kHeadContent);
        add({"svg", "math"}, kForeign);
        add({"table", "tbody", "thead", "tfoot", "tr"}, kTableContext);
        add({"html", "table", "template"}, kTableScope);
        return t;
    }();
    auto it = table->find(name);
    return it == table->end() ? 0 : it->second;
}

bool pageHeading(std::string_view name) {
    return name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
}

// One tag as read: where it lies, its name in lower case, what kind it is.
struct PageTag {
    enum Kind { Start, End, Comment, Text } kind = Text;
    size_t begin = 0, end = 0;  // the tag's bytes (for Text: one '<' that starts no tag)
    std::string name;
    bool selfClosing = false;
    // Its name is `n` (the lengths first: tags are compared with many names each).
    bool is(std::string_view n) const { return std::string_view(name) == n; }
    uint64_t attributes = 0;                        // a hash of the attributes' text, to tell repeated formatting apart
    std::vector<std::pair<size_t, size_t>> styles;  // where its style attributes lie
};

uint64_t pageHash(std::string_view s) {
    uint64_t h = 1469598103934665603ull;
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

bool pageAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char pageLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The tag that starts with the '<' at `at`, read as the HTML tokenizer reads it. False when the
// page ends inside it (the parser then drops it).
bool pageReadTag(std::string_view s, size_t at, PageTag& tag) {
    tag = PageTag();
    tag.begin = at;
    const size_t n = s.size();
    size_t i = at + 1;
    if (i >= n) return false;
    if (s.compare(i, 3, "!--") == 0) {
        tag.kind = PageTag::Comment;
        size_t j = i + 3;
        // "<!-->" and "<!--->" are whole (empty) comments.
        if (j < n && s[j] == '>') return tag.end = j + 1, true;
        if (j + 1 < n && s[j] == '-' && s[j + 1] == '>') return tag.end = j + 2, true;
        for (; j + 2 < n; ++j) {
            if (s[j] == '-' && s[j + 1] == '-' && s[j + 2] == '>') return tag.end = j + 3, true;
            if (j + 3 < n && s[j] == '-' && s[j + 1] == '-' && s[j + 2] == '!' && s[j + 3] == '>')
                return tag.end = j + 4, true;
        }
        return false;
    }
    const bool endTag = s[i] == '/';
    if (s[i] == '!' || s[i] == '?' || (endTag && i + 1 < n && !pageAsciiLetter(s[i + 1]) && s[i + 1] != '>')) {
        // A doctype or a bogus comment: up to the next '>'.
        tag.kind = PageTag::Comment;
        const size_t close = s.find('>', i);
        if (close == std::string_view::npos) return false;
        tag.end = close + 1;
        return true;
    }
    if (endTag) {
        ++i;
        if (i >= n) return false;
        if (s[i] == '>') {  // "</>" is dropped: read as an empty comment
            tag.kind = PageTag::Comment;
            tag.end = i + 1;
            return true;
        }
    }
    if (!pageAsciiLetter(s[i])) {
        tag.kind = PageTag::Text;
        tag.end = at + 1;
        return true;
    }
    tag.kind = endTag ? PageTag::End : PageTag::Start;
    while (i < n && !pageBlank(s[i]) && s[i] != '/' && s[i] != '>') tag.name += pageLower(s[i++]);
    const size_t attributesBegin = i;
    // Attributes: names, then values quoted or not.
    while (i < n) {
        const char c = s[i];
        if (c == '>') {
            tag.attributes = pageHash(s.substr(attributesBegin, i - attributesBegin));
            tag.selfClosing = i > at + 1 && s[i - 1] == '/';
            tag.end = i + 1;
            return true;
        }
        if (pageBlank(c) || c == '/') {
            ++i;
            continue;
        }
        // A name (its first character may be '=').
        const size_t nameBegin = i++;
        while (i < n && !pageBlank(s[i]) && s[i] != '/' && s[i] != '>' && s[i] != '=') ++i;
        const bool style = i - nameBegin == 5 && pageLower(s[nameBegin]) == 's' && pageLower(s[nameBegin + 1]) == 't' &&
                           pageLower(s[nameBegin + 2]) == 'y' && pageLower(s[nameBegin + 3]) == 'l' &&
                           pageLower(s[nameBegin + 4]) == 'e';
        size_t attributeEnd = i;
        while (i < n && pageBlank(s[i])) ++i;
        if (i < n && s[i] == '=') {
            ++i;
            while (i < n && pageBlank(s[i])) ++i;
            if (i < n && (s[i] == '"' || s[i] == '\'')) {
                const size_t close = s.find(s[i], i + 1);
                if (close == std::string_view::npos) return false;
                i = close + 1;
            } else {
                while (i < n && !pageBlank(s[i]) && s[i] != '>') ++i;
            }
            attributeEnd = i;
        }
        if (style) tag.styles.emplace_back(nameBegin, attributeEnd);
    }
    return false;
}

// Where the content of a raw text element ends: at "</name" followed by a blank, '/' or '>'
// (any case), or at the end of the page.
size_t pageRawTextEnd(std::string_view s, size_t from, std::string_view name) {
    for (size_t at = s.find("</", from); at != std::string_view::npos; at = s.find("</", at + 2)) {
        const size_t after = at + 2 + name.size();
        if (after > s.size()) break;
        bool same = true;
        for (size_t k = 0; k < name.size() && same; ++k) same = pageLower(s[at + 2 + k]) == name[k];
        if (same && (after == s.size() || pageBlank(s[after]) || s[after] == '/' || s[after] == '>')) return at;
    }
    return s.size();
}

// ---- the model of the parser's elements -----------------------------------------------------------

// The open elements and the active formatting elements as the HTML parser keeps them, closely
// enough to know how deep each element and each piece of text will lie: implied end tags, end
// tags that close what lies above their element or are ignored past a scope's boundary, and the
// formatting elements the parser opens again (and counts again) after a block closed them. It
// models, it does not decide: the parse rehearsal measures the tree the parser really makes.
class PageModel {
public:
    explicit PageModel(const HTMLPageBudget& budget) : budget_(budget) {}

    struct Open {
        uint32_t name;
        uint32_t flags;
        bool emitted;     // given to the page library (not left out)
        bool table;       // an emitted table
        bool leftTable;   // a table left out for its nesting
        uint64_t serial;  // of a formatting element, else 0
    };

    uint32_t nameId(const std::string& name) {
        auto [it, added] = names_.try_emplace(name, static_cast<uint32_t>(names_.size()));
        if (added) {
            open_.push_back(0);
            nameTexts_.push_back(name);
        }
        return it->second;
    }
    const std::string& nameOf(uint32_t id) const { return nameTexts_[id]; }

    // The depth an element opened now would have (html and body are always open).
    size_t depth() const { return emittedDepth_ + 1; }
    size_t tables() const { return tables_; }
    bool insideLeftTable() const { return leftTables_ > 0; }
    bool inForeign() const { return foreign_ > 0; }
    bool isOpen(uint32_t name) const { return open_[name] > 0; }
    const std::vector<Open>& stack() const { return stack_; }
    // Steps taken over the open elements and the formatting list so far.
    uint64_t steps() const { return steps_; }
    void step() const { ++steps_; }
    bool topIs(std::string_view name) const { return !stack_.empty() && nameOf(stack_.back().name) == name; }
    bool topInTableContext() const { return !stack_.empty() && (stack_.back().flags & kTableContext); }

    // Index of the nearest open element named `name` that an end tag reaches (the search stops
    // at `stopFlags` elements, and gives up after a bounded number of them), or -1.
    long find(uint32_t name, uint32_t stopFlags) const {
        if (!open_[name]) return -1;
        const size_t limit = 4 * budget_.maxDepth;
        for (size_t k = 0; k < stack_.size() && k < limit; ++k) {
            ++steps_;
            const size_t i = stack_.size() - 1 - k;
            if (stack_[i].name == name) return static_cast<long>(i);
            if (stack_[i].flags & stopFlags) return -1;
        }
        return -1;
    }

    // Whether the list of active formatting elements holds one named `name` after its last
    // marker.
    bool listed(uint32_t name) const { return listedAt(name) >= 0; }

    void push(uint32_t name, uint32_t flags, bool emitted, uint64_t attributes) {
        Open o{name, flags, emitted, false, false, 0};
        if (emitted) {
            ++emittedDepth_;
            if (std::string_view(nameOf(name)) == "table") o.table = true, ++tables_;
            if (flags & kFormatting) o.serial = addFormatting(name, attributes);
            if (flags & kMarker) formatting_.push_back({0, 0, 0, true});
        } else if (std::string_view(nameOf(name)) == "table") {
            o.leftTable = true;
            ++leftTables_;
        }
        if (flags & kForeign) ++foreign_;
        ++open_[name];
        stack_.push_back(o);
    }

    // Closes every element from the top down to the one at `index`, that one included.
    void popTo(size_t index) {
        while (stack_.size() > index) {
            const Open o = stack_.back();
            stack_.pop_back();
            --open_[o.name];
            if (o.emitted) --emittedDepth_;
            if (o.table) --tables_;
            if (o.leftTable) --leftTables_;
            if (o.flags & kForeign) --foreign_;
            if (o.serial) openFormatting_.erase(o.serial);
            if (o.emitted && (o.flags & kMarker)) clearToMarker();
        }
    }

    // The formatting elements the parser opens again before text or an inline element: each
    // one counted as an element at its depth. Returns how many.
    template <class Admit>
    size_t reconstruct(Admit&& admit) {
        if (formatting_.empty()) return 0;
        size_t first = formatting_.size();
        while (first > 0) {
            ++steps_;
            const Formatting& f = formatting_[first - 1];
            if (f.marker || openFormatting_.count(f.serial)) break;
            --first;
        }
        size_t made = 0;
        for (size_t i = first; i < formatting_.size(); ++i) {
            if (!admit(depth())) break;
            Formatting& f = formatting_[i];
            f.serial = ++serial_;
            openFormatting_.insert(f.serial);
            ++emittedDepth_;
            ++open_[f.name];
            stack_.push_back(Open{f.name, kFormatting, true, false, false, f.serial});
            ++made;
        }
        return made;
    }

    // The end tag of a formatting element (the parser's adoption agency, in short): its element
    // is taken from the list; when a block opened inside it is still open, that block stays open
    // and a copy of the formatting element opens inside it, else the element closes with what
    // lies above it. Returns the elements the parser makes anew.
    size_t adopt(uint32_t name) {
        const long entry = listedAt(name);
        const long index = find(name, kScopeBoundary);
        if (entry < 0) {
            // Not a formatting element in the list: closed as any other element.
            if (index >= 0) popTo(static_cast<size_t>(index));
            return 0;
        }
        const uint64_t serial = formatting_[static_cast<size_t>(entry)].serial;
        formatting_.erase(formatting_.begin() + entry);
        if (index < 0 || stack_[static_cast<size_t>(index)].serial != serial) return 0;
        bool blockAbove = false;
        for (size_t i = static_cast<size_t>(index) + 1; i < stack_.size() && !blockAbove; ++i, ++steps_)
            blockAbove = stack_[i].emitted && (stack_[i].flags & kSpecial);
        if (!blockAbove) {
            popTo(static_cast<size_t>(index));
            return 0;
        }
        // The element leaves the stack where it is; its copy opens on top.
        const Open o = stack_[static_cast<size_t>(index)];
        steps_ += stack_.size() - static_cast<size_t>(index);
        stack_.erase(stack_.begin() + index);
        openFormatting_.erase(o.serial);
        stack_.push_back(Open{o.name, kFormatting, true, false, false, 0});
        return 1;
    }

private:
    long listedAt(uint32_t name) const {
        for (size_t k = 0; k < formatting_.size() && k < kFormattingSearch; ++k) {
            ++steps_;
            const size_t i = formatting_.size() - 1 - k;
            if (formatting_[i].marker) return -1;
            if (formatting_[i].name == name) return static_cast<long>(i);
        }
        return -1;
    }

    struct Formatting {
        uint32_t name;
        uint64_t attributes;
        uint64_t serial;  // of its element
        bool marker;
    };
    // How far back the list is searched, and how long it may grow: the parser's own list is
    // longer only for pages the rehearsal then refuses.
    static constexpr size_t kFormattingSearch = 64;
    static constexpr size_t kFormattingKept = 512;

    uint64_t addFormatting(uint32_t name, uint64_t attributes) {
        // At most three alike after the last marker ("Noah's Ark").
        size_t alike = 0, earliest = 0;
        steps_ += std::min(formatting_.size(), kFormattingSearch);
        for (size_t k = 0; k < formatting_.size() && k < kFormattingSearch; ++k) {
            const size_t i = formatting_.size() - 1 - k;
            if (formatting_[i].marker) break;
            if (formatting_[i].name == name && formatting_[i].attributes == attributes) ++alike, earliest = i;
        }
        if (alike >= 3) formatting_.erase(formatting_.begin() + static_cast<long>(earliest));
        if (formatting_.size() >= kFormattingKept) formatting_.erase(formatting_.begin());
        const uint64_t serial = ++serial_;
        formatting_.push_back({name, attributes, serial, false});
        openFormatting_.insert(serial);
        return serial;
    }

    void clearToMarker() {
        while (!formatting_.empty()) {
            const bool marker = formatting_.back().marker;
            formatting_.pop_back();
            if (marker) break;
        }
    }

    const HTMLPageBudget& budget_;
    std::unordered_map<std::string, uint32_t> names_;
    std::vector<std::string> nameTexts_;
    std::vector<uint32_t> open_;  // open elements per name
    std::vector<Open> stack_;
    std::vector<Formatting> formatting_;
    std::unordered_set<uint64_t> openFormatting_;
    uint64_t serial_ = 0;
    mutable uint64_t steps_ = 0;
    size_t emittedDepth_ = 2;  // html and body
    size_t tables_ = 0, leftTables_ = 0, foreign_ = 0;
};

// ---- shaping a page -------------------------------------------------------------------------------

class PageShaper {
public:
    PageShaper(std::string_view page, const HTMLPageBudget& budget, HTMLPageBudget::Style style,
               const std::function<bool(std::string_view css)>& readable)
        : page_(page),
          budget_(budget),
          model_(budget),
          styled_(style == HTMLPageBudget::Style::Kept),
          readable_(readable) {
        out_.reserve(page.size());
    }

    HTMLPageBudget::BoundedPage run() {
        size_t at = 0;
        while (at < page_.size() && !cut_) {
            const size_t lt = page_.find('<', at);
            const size_t textEnd = lt == std::string_view::npos ? page_.size() : lt;
            if (textEnd > at) text(at, textEnd);
            if (cut_ || lt == std::string_view::npos) break;
            PageTag tag;
            if (!pageReadTag(page_, lt, tag)) {
                // The page ends inside a tag, which the parser drops.
                out_.append(page_.substr(lt));
                break;
            }
            at = this->tag(tag);
        }
        HTMLPageBudget::BoundedPage bounded;
        bounded.trimmed = trimmed_;
        bounded.elements = elements_;
        // Style rules: each element is matched against every selector, so the selectors share
        // what the page's elements leave of the matches; the page's own style elements take
        // theirs first, in order, and the linked style sheets what is left.
        const uint64_t share = budget_.maxSelectorMatches / std::max<uint64_t>(elements_, kFewestElements);
        uint64_t selectors = std::min<uint64_t>(
            kMostSelectors, share > HTMLPageBudget::kDefaultSelectors ? share - HTMLPageBudget::kDefaultSelectors : 0);
        if (styles_.empty()) {
            bounded.html = std::move(out_);
        } else {
            std::string html;
            html.reserve(out_.size());
            size_t from = 0;
            for (auto [begin, end] : styles_) {
                html.append(out_, from, begin - from);
                const std::string_view css(out_.data() + begin, end - begin);
                const std::string kept = HTMLPageBudget::boundStyleSheet(css, selectors);
                bounded.trimmed |= kept.size() != css.size();
                html += kept;
                from = end;
            }
            html.append(out_, from, std::string::npos);
            bounded.html = std::move(html);
        }
        bounded.selectorsLeft = selectors;
        return bounded;
    }

private:
    // The most selectors however few the elements, and the fewest elements they are counted for.
    static constexpr uint64_t kMostSelectors = 10000;
    static constexpr uint64_t kFewestElements = 100;
    // The steps the model may take over its open elements (some tens of milliseconds).
    static constexpr uint64_t kMostModelSteps = 50000000;

    uint64_t workAt(size_t depth) const { return depth + HTMLPageBudget::kWorkPerBox; }

    // Counts one element at `depth`; false (and the page is cut) when it does not fit.
    bool admitElement(size_t depth) {
        const uint64_t work = HTMLPageBudget::kElementWeight * workAt(depth);
        if (elements_ + 1 > budget_.maxElements || work_ + work > budget_.maxWork) return cut();
        ++elements_;
        work_ += work;
        return true;
    }

    bool cut() {
        cut_ = trimmed_ = true;
        return false;
    }

    // Text from `begin` to `end` of the page, in the current element.
    void text(size_t begin, size_t end) {
        std::string_view t = page_.substr(begin, end - begin);
        bool blankOnly = std::all_of(t.begin(), t.end(), pageBlank);
        if (!blankOnly) {
            if (model_.topIs("head")) model_.popTo(model_.stack().size() - 1);
            if (!model_.topInTableContext() && !reconstruct()) return;
        }
        emitText(begin, end);
    }

    void emitText(size_t begin, size_t end) {
        std::string_view t = page_.substr(begin, end - begin);
        const uint64_t perPiece = workAt(model_.depth());
        size_t limit = budget_.maxPieces - pieces_;
        if (budget_.maxWork > work_)
            limit = std::min<uint64_t>(limit, (budget_.maxWork - work_) / perPiece);
        else
            limit = 0;
        size_t counted = 0, fits = 0;
        const bool whole = pageCountPieces(t, limit, counted, fits);
        pieces_ += counted;
        work_ += counted * perPiece;
        out_.append(t.substr(0, fits));
        if (!whole) cut();
    }

    bool reconstruct() {
        model_.reconstruct([this](size_t depth) { return admitElement(depth); });
        return !cut_;
    }

    // A tag read at `tag.begin`; returns where reading goes on.
    size_t tag(const PageTag& tag) {
        if (tag.kind == PageTag::Text) {
            emitText(tag.begin, tag.end);
            return tag.end;
        }
        // The tags given to the page library, and the model's own steps over its elements.
        if (tags_ >= budget_.maxTags || model_.steps() > kMostModelSteps) {
            cut();
            return tag.end;
        }
        if (tag.kind == PageTag::Comment) {
            if (admitElement(model_.depth())) emitTag(tag);
            return tag.end;
        }
        if (tag.kind == PageTag::End) return endTag(tag);
        return startTag(tag);
    }

    void emitTag(const PageTag& tag) {
        ++tags_;
        size_t from = tag.begin;
        if (!styled_)
            for (auto [begin, end] : tag.styles) {
                out_.append(page_.substr(from, begin - from));
                from = end;
            }
        out_.append(page_.substr(from, tag.end - from));
    }

    size_t endTag(const PageTag& tag) {
        const uint32_t flags = pageTagFlags(tag.name);
        if (tag.is("br")) {
            // "</br>" is read as "<br>".
            if (model_.depth() <= budget_.maxDepth && admitElement(model_.depth())) emitTag(tag);
            return tag.end;
        }
        if (tag.is("html") || tag.is("body")) {
            emitTag(tag);
            return tag.end;
        }
        const uint32_t name = model_.nameId(tag.name);
        // A table and its parts close the cells and rows open in them.
        const bool tablePart = tag.is("table") || tag.is("tbody") || tag.is("thead") || tag.is("tfoot") || tag.is("tr");
        const long index = tag.is("table") ? model_.find(name, 0)
                           : tablePart
                               ? model_.find(name, kTableScope)
                               : model_.find(name, (flags & (kSpecial | kFormatting)) ? kScopeBoundary : kSpecial);
        if (tag.is("p") && index < 0) {
            // "</p>" without an open <p> makes an empty one.
            if (model_.depth() <= budget_.maxDepth && admitElement(model_.depth())) emitTag(tag);
            return tag.end;
        }
        if (flags & kFormatting) {
            const bool listed = model_.listed(name);
            if (index < 0 && !listed) return tag.end;  // the parser ignores it: left out
            const bool emitted = index >= 0 ? model_.stack()[static_cast<size_t>(index)].emitted : listed;
            const size_t copies = model_.adopt(name);
            for (size_t k = 0; k < copies; ++k)
                if (!admitElement(model_.depth())) return tag.end;
            if (emitted) emitTag(tag);
            return tag.end;
        }
        if (index < 0) return tag.end;  // the parser ignores it: left out
        const bool emitted = model_.stack()[static_cast<size_t>(index)].emitted;
        model_.popTo(static_cast<size_t>(index));
        if (emitted) emitTag(tag);
        return tag.end;
    }

    // The implied end tags a start tag brings.
    void closeImplied(const PageTag& tag, uint32_t flags) {
        const std::string_view tagName = tag.name;
        if (model_.topIs("head") && !(flags & kHeadContent)) model_.popTo(model_.stack().size() - 1);
        auto closeP = [&] {
            const long p = model_.find(model_.nameId("p"), kScopeBoundary);
            if (p >= 0) model_.popTo(static_cast<size_t>(p));
        };
        if (tagName == "li" || tagName == "dd" || tagName == "dt") {
            // The open item of the same list closes, unless a block other than address, div and
            // p lies between.
            const auto& stack = model_.stack();
            const size_t limit = 4 * budget_.maxDepth;
            for (size_t k = 0; k < stack.size() && k < limit; ++k) {
                model_.step();
                const size_t i = stack.size() - 1 - k;
                const std::string_view n = model_.nameOf(stack[i].name);
                const bool sameKind = tagName == "li" ? n == "li" : (n == "dd" || n == "dt");
                if (sameKind) {
                    model_.popTo(i);
                    break;
                }
                if ((stack[i].flags & kSpecial) && n != "address" && n != "div" && n != "p") break;
            }
        }
        if (flags & kClosesP) closeP();
        if (pageHeading(tagName) && !model_.stack().empty() && pageHeading(model_.nameOf(model_.stack().back().name)))
            model_.popTo(model_.stack().size() - 1);
        if (tagName == "option" || tagName == "optgroup") {
            if (model_.topIs("option")) model_.popTo(model_.stack().size() - 1);
            if (tagName == "optgroup" && model_.topIs("optgroup")) model_.popTo(model_.stack().size() - 1);
        }
        if (tagName == "a" || tagName == "nobr") {
            // A second one inside the first ends the first.
            const uint32_t name = model_.nameId(tag.name);
            if (model_.listed(name) || model_.find(name, kScopeBoundary) >= 0) {
                const size_t copies = model_.adopt(name);
                for (size_t k = 0; k < copies; ++k)
                    if (!admitElement(model_.depth())) return;
            }
        }
        if (tagName == "button" || tagName == "select" || tagName == "form") {
            // Likewise (a form inside a form is dropped, which the model reads alike).
            const long open = model_.find(model_.nameId(tag.name), kScopeBoundary);
            if (open >= 0) model_.popTo(static_cast<size_t>(open));
        }
        // Table parts close the parts they cannot lie in.
        auto popUntilTopIs = [&](std::initializer_list<std::string_view> tops) {
            const long table = model_.find(model_.nameId("table"), 0);
            if (table < 0) return;
            while (model_.stack().size() > static_cast<size_t>(table) + 1) {
                const std::string& top = model_.nameOf(model_.stack().back().name);
                if (std::find(tops.begin(), tops.end(), top) != tops.end()) break;
                model_.popTo(model_.stack().size() - 1);
            }
        };
        if (tagName == "td" || tagName == "th") popUntilTopIs({"tr"});
        if (tagName == "tr") popUntilTopIs({"tbody", "thead", "tfoot"});
        if (tagName == "tbody" || tagName == "thead" || tagName == "tfoot" || tagName == "caption" ||
            tagName == "colgroup")
            popUntilTopIs({});
        if (tagName == "table" && model_.topInTableContext()) {
            const long table = model_.find(model_.nameId("table"), 0);
            if (table >= 0) model_.popTo(static_cast<size_t>(table));
        }
    }

    size_t startTag(const PageTag& tag) {
        const uint32_t flags = pageTagFlags(tag.name);
        if (tag.is("html") || tag.is("body")) {
            // Their attributes join the elements that are always there.
            emitTag(tag);
            return tag.end;
        }
        closeImplied(tag, flags);
        if (cut_) return tag.end;
        // Inline elements and text come after the formatting elements opened again.
        if (!(flags & kSpecial) && !model_.topInTableContext() && !reconstruct()) return tag.end;

        const bool voidElement = (flags & kVoid) || (tag.selfClosing && model_.inForeign());
        // Left out: an element past the depth, and the parts of a table past the nesting.
        bool leftOut = model_.depth() > budget_.maxDepth;
        if (tag.is("table") && model_.tables() >= budget_.maxNestedTables) leftOut = true;
        if ((flags & kTableStructure) && model_.insideLeftTable()) leftOut = true;

        size_t end = tag.end;
        size_t contentEnd = tag.end;
        if ((flags & kRawText) && !voidElement) {
            contentEnd = tag.is("plaintext") ? page_.size() : pageRawTextEnd(page_, tag.end, tag.name);
            PageTag close;
            end = contentEnd;
            if (contentEnd < page_.size() && pageReadTag(page_, contentEnd, close))
                end = close.end;
            else
                end = page_.size();
        }

        if (leftOut) {
            trimmed_ = true;
            // Its text stays (a blank keeps it apart from its neighbours; a row starts a line),
            // the element does not; the content of a raw text element goes with it.
            if (tag.is("tr") && model_.depth() <= budget_.maxDepth) {
                if (admitElement(model_.depth())) out_ += "<br>";
            } else if ((flags & kSpecial) && !out_.empty() && !pageBlank(out_.back())) {
                addBlank();
            }
            if ((flags & kRawText) && !voidElement) return end;
            if (!voidElement) model_.push(model_.nameId(tag.name), flags, false, tag.attributes);
            return tag.end;
        }

        if ((flags & kRawText) && !voidElement) {
            if (!admitElement(model_.depth())) return tag.end;
            std::string_view content = page_.substr(tag.end, contentEnd - tag.end);
            // There is no script engine: a script's text is never read, and is left out; so is a
            // style sheet when the page goes without its style.
            const bool unreadableStyle = tag.is("style") && (!styled_ || (readable_ && !readable_(content)));
            if ((tag.is("script") || unreadableStyle) && !content.empty()) {
                content = {};
                trimmed_ = true;
            }
            const uint64_t perPiece = workAt(model_.depth() + 1);
            const size_t room = std::min<uint64_t>(budget_.maxPieces - pieces_,
                                                   budget_.maxWork > work_ ? (budget_.maxWork - work_) / perPiece : 0);
            size_t counted = 0, fits = 0;
            bool whole = pageCountPieces(content, room, counted, fits);
            if (!whole && tag.is("style")) {
                // A style sheet too large for what is left: the page goes on without it.
                content = {};
                counted = fits = 0;
                whole = true;
                trimmed_ = true;
            }
            pieces_ += counted;
            work_ += counted * perPiece;
            emitTag(tag);
            const size_t contentAt = out_.size();
            out_.append(content.substr(0, fits));
            if (tag.is("style")) styles_.emplace_back(contentAt, out_.size());
            if (!whole) {
                // Shown text (a text area, a listing) as far as it fits, and the page ends there.
                cut();
                return end;
            }
            out_.append(page_.substr(contentEnd, end - contentEnd));
            return end;
        }
        if (!admitElement(model_.depth())) return tag.end;
        emitTag(tag);
        if (!voidElement) model_.push(model_.nameId(tag.name), flags, true, tag.attributes);
        return tag.end;
    }

    // A blank between text that a left-out element kept apart.
    void addBlank() {
        const uint64_t perPiece = workAt(model_.depth());
        if (pieces_ + 1 > budget_.maxPieces || work_ + perPiece > budget_.maxWork) {
            cut();
            return;
        }
        ++pieces_;
        work_ += perPiece;
        out_ += ' ';
    }

    std::string_view page_;
    const HTMLPageBudget& budget_;
    PageModel model_;
    std::string out_;
    std::vector<std::pair<size_t, size_t>> styles_;  // contents of style elements in out_
    size_t elements_ = 3;                            // html, head and body
    size_t pieces_ = 0, tags_ = 0;
    uint64_t work_ = 0;
    bool cut_ = false, trimmed_ = false;
    const bool styled_;
    const std::function<bool(std::string_view css)>& readable_;
};

// ---- rehearsing the parse -----------------------------------------------------------------------

// The figures of the parser's tree, walked without recursion.
HTMLPageBudget::ParseFigures parseFigures(const GumboNode* root) {
    HTMLPageBudget::ParseFigures f;
    std::vector<std::pair<const GumboNode*, size_t>> todo{{root, 0}};
    while (!todo.empty()) {
        auto [node, depth] = todo.back();
        todo.pop_back();
        switch (node->type) {
            case GUMBO_NODE_DOCUMENT:
                for (unsigned i = 0; i < node->v.document.children.length; ++i)
                    todo.emplace_back(static_cast<const GumboNode*>(node->v.document.children.data[i]), depth);
                break;
            case GUMBO_NODE_ELEMENT:
            case GUMBO_NODE_TEMPLATE:
                ++f.elements;
                f.depth = std::max(f.depth, depth + 1);
                f.work += HTMLPageBudget::kElementWeight * (depth + 1 + HTMLPageBudget::kWorkPerBox);
                for (unsigned i = 0; i < node->v.element.children.length; ++i)
                    todo.emplace_back(static_cast<const GumboNode*>(node->v.element.children.data[i]), depth + 1);
                break;
            case GUMBO_NODE_COMMENT:
                ++f.elements;
                f.work += HTMLPageBudget::kElementWeight * (depth + 1 + HTMLPageBudget::kWorkPerBox);
                break;
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_WHITESPACE:
            case GUMBO_NODE_CDATA: {
                const size_t pieces = HTMLPageBudget::textPieces(node->v.text.text ? node->v.text.text : "");
                f.pieces += pieces;
                f.work += pieces * (depth + HTMLPageBudget::kWorkPerBox);
                break;
            }
        }
    }
    return f;
}

// Runs the parser over the page within the arena; false when it was stopped.
bool rehearsalParse(html_internal::ParseArena& arena, std::string_view html, HTMLPageBudget::ParseFigures& figures) {
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &html_internal::ParseArena::allocate;
    options.deallocator = &html_internal::ParseArena::release;
    options.userdata = &arena;
    std::jmp_buf escape;
    arena.setEscape(&escape);
    GumboOutput* output = nullptr;
    // Nothing with a destructor lives between setjmp and the parse's end.
    if (setjmp(escape) != 0) return false;
    output = gumbo_parse_with_options(&options, html.data(), html.size());
    figures = parseFigures(output->document);
    gumbo_destroy_output(&options, output);
    return true;
}

}  // namespace

size_t HTMLPageBudget::textPieces(std::string_view text) {
    size_t pieces = 0, end = 0;
    pageCountPieces(text, SIZE_MAX, pieces, end);
    return pieces;
}

HTMLPageBudget::BoundedPage HTMLPageBudget::boundPage(std::string_view html, const HTMLPageBudget& budget, Style style,
                                                      const std::function<bool(std::string_view css)>& readable) {
    // The page library reads the page as a C string.
    const size_t nul = html.find('\0');
    const bool cutAtNul = nul != std::string_view::npos;
    if (cutAtNul) html = html.substr(0, nul);
    BoundedPage bounded = PageShaper(html, budget, style, readable).run();
    bounded.trimmed |= cutAtNul;
    return bounded;
}

std::optional<HTMLPageBudget::ParseFigures> HTMLPageBudget::rehearseParse(std::string_view html,
                                                                          const HTMLPageBudget& budget) {
    html_internal::ParseArena arena(budget.maxParseBytes, budget.maxParseSeconds);
    ParseFigures figures;
    if (!rehearsalParse(arena, html, figures)) return std::nullopt;
    // The parser adds elements the shaping of the page cannot foresee exactly (implied ones,
    // formatting elements opened again): a quarter more of each is its slack.
    auto slack = [](uint64_t n) { return n + n / 4 + 64; };
    if (figures.depth > budget.maxDepth + 32 || figures.elements > slack(budget.maxElements) ||
        figures.pieces > slack(budget.maxPieces) || figures.work > slack(budget.maxWork))
        return std::nullopt;
    return figures;
}

// ---- style sheets -----------------------------------------------------------------------------------

std::string HTMLPageBudget::boundStyleSheet(std::string_view css, uint64_t& selectorsLeft) {
    const size_t n = css.size();
    size_t at = 0;
    size_t ruleStart = 0;  // where the rule being read began
    int nested = 0;        // open blocks of rules (@media and the like)
    // Skips a comment or a string at `i`; returns where it ends, or `i` when there is none.
    auto skipQuoted = [&](size_t i) -> size_t {
        if (css.compare(i, 2, "/*") == 0) {
            const size_t end = css.find("*/", i + 2);
            return end == std::string_view::npos ? n : end + 2;
        }
        if (css[i] == '"' || css[i] == '\'') {
            const char q = css[i];
            for (size_t j = i + 1; j < n; ++j) {
                if (css[j] == '\\')
                    ++j;
                else if (css[j] == q || css[j] == '\n')
                    return j + 1;
            }
            return n;
        }
        return i;
    };
    // The end of the block whose '{' is at `open` (past its '}').
    auto blockEnd = [&](size_t open) -> size_t {
        int depth = 0;
        for (size_t j = open; j < n;) {
            const size_t skipped = skipQuoted(j);
            if (skipped != j) {
                j = skipped;
                continue;
            }
            if (css[j] == '{') ++depth;
            if (css[j] == '}' && --depth == 0) return j + 1;
            ++j;
        }
        return n;
    };
    auto cutHere = [&](size_t end) {
        std::string kept(css.substr(0, end));
        for (int k = 0; k < nested; ++k) kept += '}';
        selectorsLeft = 0;
        return kept;
    };
    while (at < n) {
        // The prelude of the next rule, up to '{', ';' or '}'.
        while (at < n && (pageBlank(css[at]) || css.compare(at, 2, "/*") == 0)) {
            const size_t skipped = skipQuoted(at);
            at = skipped != at ? skipped : at + 1;
        }
        if (at >= n) break;
        if (css[at] == '}') {
            if (nested > 0) --nested;
            ++at;
            continue;
        }
        ruleStart = at;
        uint64_t selectors = 1;
        int parens = 0;
        size_t i = at;
        char ended = 0;
        while (i < n) {
            const size_t skipped = skipQuoted(i);
            if (skipped != i) {
                i = skipped;
                continue;
            }
            const char c = css[i];
            if (c == '(' || c == '[') ++parens;
            if ((c == ')' || c == ']') && parens > 0) --parens;
            if (c == ',' && parens == 0) ++selectors;
            if (c == '{' || c == ';' || c == '}') {
                ended = c;
                break;
            }
            ++i;
        }
        if (!ended) break;   // an unfinished rule: the style sheet ends there
        if (ended == ';') {  // a statement (@import, @charset) or a stray declaration
            at = i + 1;
            continue;
        }
        if (ended == '}') {
            at = i;
            continue;
        }
        const bool atRule = css[ruleStart] == '@';
        if (atRule) {
            std::string keyword;
            for (size_t j = ruleStart + 1; j < i && !pageBlank(css[j]) && css[j] != '{' && css[j] != '('; ++j)
                keyword += pageLower(css[j]);
            if (keyword == "media" || keyword == "supports" || keyword == "document" || keyword == "-moz-document") {
                // A block of rules: they are counted as they come.
                ++nested;
                at = i + 1;
                continue;
            }
            at = blockEnd(i);  // @font-face, @page, @keyframes: no selectors to match
            continue;
        }
        if (selectors > selectorsLeft) return cutHere(ruleStart);
        selectorsLeft -= selectors;
        at = blockEnd(i);
    }
    return std::string(css);
}

}  // namespace yv
