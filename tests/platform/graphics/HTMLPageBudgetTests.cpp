// The budget of a web page before the page library sees it: pages as real sites write them pass
// untouched (unclosed items, cells and paragraphs, misnested formatting, indentation), while
// nesting past the depth, tables past their nesting, elements, text and work past their counts,
// style rules past their share, scripts and NUL bytes are left out or cut; the parse rehearsal
// refuses what its own budget cannot hold; and the document built from a page keeps every
// exception of the page library and every layout beyond its budget to that page. The
// rehearsal's memory holds its budget of bytes, reuses what the parser frees and gives everything
// back.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/graphics/HTMLDocument.h"
#include "platform/graphics/HTMLPageBudget.h"
#include "platform/graphics/HTMLParseArena.h"

#if defined(__SANITIZE_ADDRESS__)
#define YV_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define YV_TEST_ASAN 1
#endif
#endif
#ifdef YV_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace yv::html_internal {
extern const char kDefaultStyleSheet[];
}

namespace {
using yv::HTMLPageBudget;

std::string budgetRepeat(const std::string& unit, size_t times) {
    std::string out;
    out.reserve(unit.size() * times);
    for (size_t i = 0; i < times; ++i) out += unit;
    return out;
}

yv::HTMLDocumentHost budgetHost() {
    yv::HTMLDocumentHost h;
    h.resolveURL = [](const std::string& r, const std::string& base) {
        return r.find("://") != std::string::npos ? r : base.substr(0, base.rfind('/') + 1) + r;
    };
    return h;
}

const HTMLPageBudget& budget() { return HTMLPageBudget::standard(); }

using yv::html_internal::ParseArena;

// Blocks of `size` bytes, each written whole, until the arena leaves to its escape; how many it
// gave.
size_t blocksUntilEscape(ParseArena& arena, size_t size) {
    std::jmp_buf escape;
    arena.setEscape(&escape);
    volatile size_t given = 0;
    if (setjmp(escape) == 0) {
        for (;;) {
            void* block = ParseArena::allocate(&arena, size);
            if (reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t) != 0) return SIZE_MAX;
            std::memset(block, 0xAB, size);
            given = given + 1;
        }
    }
    return given;
}

// What malloc has handed out and not had back (nothing under AddressSanitizer, whose allocator
// glibc does not see: LeakSanitizer checks it there).
size_t mallocHeld() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}
}  // namespace

TEST(HTMLPageBudget, PagesAsSitesWriteThemPassUntouched) {
    const std::string indented =
        "<!DOCTYPE html>\n<html>\n  <head>\n    <meta charset=\"utf-8\">\n"
        "    <title>百科</title>\n    <style>p { margin: 0 } .a, .b > i { color: red }</style>\n"
        "  </head>\n  <body>\n" +
        budgetRepeat(
            "    <div class=\"item\">\n      <p>词条 <a href=\"/x?a=1&amp;b=2\">"
            "链接</a></p>\n    </div>\n",
            300) +
        "  </body>\n</html>\n";
    struct Case {
        const char* name;
        std::string html;
    } cases[] = {
        {"an indented page", indented},
        {"unclosed list items", "<ul>" + budgetRepeat("<li>条目", 3000) + "</ul>"},
        {"unclosed paragraphs", budgetRepeat("<p>段落", 3000)},
        {"unclosed cells and rows", "<table>" + budgetRepeat("<tr>" + budgetRepeat("<td>格", 8), 400) + "</table>"},
        {"unclosed options and terms", "<select>" + budgetRepeat("<option>选项", 500) + "</select><dl>" +
                                           budgetRepeat("<dt>词<dd>义", 500) + "</dl>"},
        {"misnested formatting", budgetRepeat("<b><i>粗斜</b>斜</i> ", 1000)},
        {"unclosed formatting in paragraphs", budgetRepeat("<p><font color=red>红", 500)},
        {"links without their end tags", budgetRepeat("<a href=\"/a\">链接", 1000)},
        {"tables three deep",
         "<table><tr><td><table><tr><td><table><tr><td>深</td></tr></table></td></tr></table>"
         "</td></tr></table>"},
        {"attributes with '>' and quotes", "<div title=\"a > b\" data-x='<p>'>文字</div><img alt=x>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bounded = HTMLPageBudget::boundPage(c.html, budget());
        EXPECT_FALSE(bounded.trimmed);
        const auto differ = std::mismatch(bounded.html.begin(), bounded.html.end(), c.html.begin(), c.html.end());
        EXPECT_TRUE(bounded.html == c.html) << "they differ from byte " << (differ.first - bounded.html.begin());
        EXPECT_TRUE(HTMLPageBudget::rehearseParse(bounded.html, budget()));
        yv::HTMLDocument doc(c.html, "http://h/p.html", budgetHost());
        EXPECT_GT(doc.layout(320), 0);
        EXPECT_FALSE(doc.failure());
    }
}

TEST(HTMLPageBudget, NestingPastTheDepthIsLeftOutWithItsText) {
    struct Case {
        const char* name;
        std::string html;
        const char* shown;  // text that must stay
    } cases[] = {
        {"100,000 nested blocks, closed",
         budgetRepeat("<div>", 100000) + "最深处" + budgetRepeat("</div>", 100000) + "之后", "最深处\n之后"},
        {"100,000 nested blocks, never closed", budgetRepeat("<div>", 100000) + "最深处", "最深处"},
        {"blocks, spans and bold never closed", budgetRepeat("<div><span><b>", 40000) + "最深处", "最深处"},
        {"a script and a style past the depth",
         budgetRepeat("<div>", 300) + "<script>var a = '<p>';</script>"
                                      "<style>p{color:red}</style>文字",
         "文字"},
        {"tables past their nesting", budgetRepeat("<table><tr><td>格", 30) + "最深处", "最深处"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bounded = HTMLPageBudget::boundPage(c.html, budget());
        EXPECT_TRUE(bounded.trimmed);
        const auto figures = HTMLPageBudget::rehearseParse(bounded.html, budget());
        ASSERT_TRUE(figures);
        EXPECT_LE(figures->depth, budget().maxDepth);
        yv::HTMLDocument doc(c.html, "http://h/p.html", budgetHost());
        doc.layout(320);
        EXPECT_FALSE(doc.failure());
        EXPECT_NE(doc.text().find(c.shown), std::string::npos) << doc.text().substr(0, 200);
    }
    // Tables past the third keep their text, a row to a line, without their grid.
    yv::HTMLDocument tables(budgetRepeat("<table><tr><td>", 5) + "<table><tr><td>一<td>二<tr><td>三</table>",
                            "http://h/p.html", budgetHost());
    tables.layout(320);
    EXPECT_NE(tables.text().find("一 二\n三"), std::string::npos) << tables.text();
}

TEST(HTMLPageBudget, ThePageIsCutWhereItsElementsTextOrWorkRunOut) {
    struct Case {
        const char* name;
        std::string html;
    } cases[] = {
        {"elements", budgetRepeat("<p>x</p>", 50000)},
        {"words", "<p>" + budgetRepeat("ab ", 1000000)},
        {"blanks", "<p>a" + std::string(4 << 20, ' ') + "b"},
        {"CJK characters", "<p>" + budgetRepeat("中", 400000)},
        {"work at depth", budgetRepeat("<div>", 200) + budgetRepeat("<span>x</span>", 50000)},
        {"tags", budgetRepeat("<br>", 100000)},
        {"comments", budgetRepeat("<!-- c -->", 100000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bounded = HTMLPageBudget::boundPage(c.html, budget());
        EXPECT_TRUE(bounded.trimmed);
        // What is kept is where the page begins.
        EXPECT_EQ(c.html.compare(0, bounded.html.size(), bounded.html), 0);
        EXPECT_LT(bounded.html.size(), c.html.size());
        const auto figures = HTMLPageBudget::rehearseParse(bounded.html, budget());
        ASSERT_TRUE(figures);
        EXPECT_LE(figures->elements, budget().maxElements + 8);
        EXPECT_LE(figures->pieces, budget().maxPieces);
        EXPECT_LE(figures->work, budget().maxWork + budget().maxWork / 8);
    }
}

TEST(HTMLPageBudget, ScriptsNulBytesAndStyleRulesPastTheirShareAreLeftOut) {
    // No script engine: a script's text is never given to the page library.
    const auto scripted = HTMLPageBudget::boundPage(
        "<p>前</p><script>var s = '" + std::string(100000, 'x') + "';</script><p>后</p>", budget());
    EXPECT_EQ(scripted.html, "<p>前</p><script></script><p>后</p>");
    EXPECT_TRUE(scripted.trimmed);
    // The page library reads a C string.
    const auto nul = HTMLPageBudget::boundPage(std::string("<p>前\0后</p>", 14), budget());
    EXPECT_EQ(nul.html, "<p>前");
    EXPECT_TRUE(nul.trimmed);
    // Elements × selectors within the budget: a page of 2,000 elements keeps 1,872 selectors of
    // its 5,000 rules, and its linked style sheets get none.
    std::string rules;
    for (int i = 0; i < 5000; ++i) rules += ".c" + std::to_string(i) + " p{margin:0}";
    const auto styled =
        HTMLPageBudget::boundPage("<style>" + rules + "</style>" + budgetRepeat("<p>x</p>", 1996), budget());
    EXPECT_TRUE(styled.trimmed);
    EXPECT_EQ(styled.elements, 2000u);
    EXPECT_NE(styled.html.find(".c1871 p{margin:0}</style>"), std::string::npos);
    EXPECT_EQ(styled.html.find(".c1872 "), std::string::npos);
    EXPECT_EQ(styled.selectorsLeft, 0u);
    // A small page leaves its linked style sheets their share.
    EXPECT_EQ(HTMLPageBudget::boundPage("<p>x</p>", budget()).selectorsLeft, 10000u);
}

TEST(HTMLPageBudget, StyleSheetsAreCutAfterTheLastRuleThatFits) {
    struct Case {
        const char* name;
        std::string css;
        uint64_t selectors;
        std::string kept;
        uint64_t left;
    } cases[] = {
        {"all fit", "a, b { x: 1 } c { y: 2 }", 3, "a, b { x: 1 } c { y: 2 }", 0},
        {"a list counts each selector", "a, b { x: 1 } c { y: 2 }", 2, "a, b { x: 1 } ", 0},
        {"commas in brackets and functions are one selector", "a[t=\"1,2\"], :is(b, c) { } d { }", 2,
         "a[t=\"1,2\"], :is(b, c) { } ", 0},
        {"blocks of rules are closed where the cut falls", "@media (max-width: 600px) { a { } b { } } c { }", 1,
         "@media (max-width: 600px) { a { } }", 0},
        {"at-rules without selectors count nothing", "@font-face { src: x } @import 'u.css'; a { }", 1,
         "@font-face { src: x } @import 'u.css'; a { }", 0},
        {"braces in comments and strings", "/* { */ a { content: '}' } b { }", 1, "/* { */ a { content: '}' } ", 0},
        {"selectors left over", "a { }", 10, "a { }", 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint64_t left = c.selectors;
        EXPECT_EQ(HTMLPageBudget::boundStyleSheet(c.css, left), c.kept);
        EXPECT_EQ(left, c.left);
    }
    // The page library's own style sheet stays within the selectors the budget counts for it.
    uint64_t many = 100000;
    HTMLPageBudget::boundStyleSheet(yv::html_internal::kDefaultStyleSheet, many);
    EXPECT_LE(100000 - many, HTMLPageBudget::kDefaultSelectors);
}

TEST(HTMLPageBudget, TheParseRehearsalRefusesWhatItsBudgetCannotHold) {
    // A tree deeper than the depth, handed in as it is.
    EXPECT_FALSE(HTMLPageBudget::rehearseParse(budgetRepeat("<div>", 400), budget()));
    EXPECT_TRUE(HTMLPageBudget::rehearseParse(budgetRepeat("<div>", 250), budget()));
    // A parse that holds more than its memory: stopped, everything it held freed.
    HTMLPageBudget small = budget();
    small.maxParseBytes = 1 << 20;
    const std::string page = budgetRepeat("<p class=\"paragraph\">段落</p>", 10000);
    EXPECT_TRUE(HTMLPageBudget::rehearseParse(page, budget()));
    EXPECT_FALSE(HTMLPageBudget::rehearseParse(page, small));
    // Formatting elements the parser opens again in every paragraph: past the elements.
    std::string reopened = "<p>";
    for (int i = 0; i < 200; ++i) reopened += "<b id=" + std::to_string(i) + ">";
    reopened += budgetRepeat("<p>x", 200);
    EXPECT_FALSE(HTMLPageBudget::rehearseParse(reopened, budget()));
    const auto bounded = HTMLPageBudget::boundPage(reopened, budget());
    EXPECT_TRUE(bounded.trimmed);
    EXPECT_TRUE(HTMLPageBudget::rehearseParse(bounded.html, budget()));
}

TEST(HTMLPageBudget, WhatThePageLibraryFailsOnIsLeftOut) {
    // The page library throws std::out_of_range on this rule: the style element that holds it is
    // left out (its other rules with it), the page's other style stays.
    const std::string rule = "@media (,max-width:200px){p{margin:0}}";
    yv::HTMLDocument page("<style>" + rule +
                              " .h{display:none}</style><style>.g{display:none}</style>"
                              "<p class=\"h\">留下</p><p class=\"g\">隐藏</p>"
                              "<p style=\"display:none\">也隐藏</p><p>正文</p>",
                          "http://h/p.html", budgetHost());
    EXPECT_GT(page.layout(320), 0);
    EXPECT_FALSE(page.failure());
    EXPECT_EQ(page.text(), "留下\n正文");
    // As a linked style sheet, it is left out like one that did not arrive; a later one holds.
    yv::HTMLDocument linked(
        "<link rel=\"stylesheet\" href=\"s.css\"><link rel=\"stylesheet\" href=\"t.css\">"
        "<p class=\"x\">正文</p>",
        "http://h/p.html", budgetHost());
    linked.setStyleSheet("http://h/s.css", rule);
    EXPECT_GT(linked.layout(320), 0);
    EXPECT_FALSE(linked.failure());
    EXPECT_EQ(linked.text(), "正文");
    linked.setStyleSheet("http://h/t.css", ".x { display: none }");
    linked.layout(320);
    EXPECT_EQ(linked.text(), "");
}

TEST(HTMLPageBudget, LayoutsBeyondTheirBudgetGoWithoutTheStyleThatMakesThem) {
    // Cells made by style, nested: each lays out what it holds some three times over.
    const std::string cells = budgetRepeat("<div style=\"display:table-cell\">", 30) + "内容";
    yv::HTMLDocument page(cells, "http://h/p.html", budgetHost());
    EXPECT_GT(page.layout(320), 0);
    EXPECT_FALSE(page.failure());
    EXPECT_EQ(page.text(), "内容");
    // A style sheet that would make them so is left out.
    yv::HTMLDocument styled("<link rel=\"stylesheet\" href=\"s.css\">" + budgetRepeat("<div class=\"c\">", 30) + "内容",
                            "http://h/p.html", budgetHost());
    styled.setStyleSheet("http://h/s.css", ".c { display: table-cell }");
    EXPECT_GT(styled.layout(320), 0);
    EXPECT_FALSE(styled.failure());
    EXPECT_EQ(styled.text(), "内容");
}

TEST(HTMLPageBudget, APageItsBudgetCannotReadShowsNothing) {
    // 60,000 "<body>" tags 250 elements deep: the parser keeps a copy of the open elements for
    // each, past the memory its rehearsal may hold.
    const std::string page = budgetRepeat("<div>", 250) + budgetRepeat("<body>", 60000) + "最深处";
    EXPECT_FALSE(HTMLPageBudget::rehearseParse(HTMLPageBudget::boundPage(page, budget()).html, budget()));
    yv::HTMLDocument doc(page, "http://h/p.html", budgetHost());
    EXPECT_EQ(doc.layout(320), 0);
    ASSERT_TRUE(doc.failure());
    EXPECT_EQ(*doc.failure(), "页面内容过于复杂，无法显示。");
    EXPECT_EQ(doc.text(), "");
}

TEST(HTMLPageBudget, TheRehearsalsMemoryHoldsItsBudgetOfBytes) {
    // Every class, the bounds between them and blocks past the largest: the arena gives blocks
    // aligned as malloc's until the next would take the bytes held past the budget, counting what
    // each really takes.
    for (const size_t size : {size_t{0}, size_t{1}, size_t{16}, size_t{17}, size_t{100}, size_t{4096}, size_t{32768},
                              size_t{32769}, size_t{200000}}) {
        SCOPED_TRACE(size);
        ParseArena arena(1 << 20, 60);
        const size_t given = blocksUntilEscape(arena, size);
        ASSERT_NE(given, SIZE_MAX) << "a block aligned less than malloc aligns";
        EXPECT_GE(ParseArena::footprint(size), size + 16);
        EXPECT_EQ(arena.held(), given * ParseArena::footprint(size));
        EXPECT_LE(arena.held(), 1u << 20);
        EXPECT_GT(arena.held() + ParseArena::footprint(size), 1u << 20);
    }
    // A block larger than the whole budget is refused at once.
    ParseArena small(4096, 60);
    EXPECT_EQ(blocksUntilEscape(small, SIZE_MAX / 2), 0u);
    EXPECT_EQ(small.held(), 0u);
}

TEST(HTMLPageBudget, TheRehearsalsMemoryReusesWhatIsFreed) {
    ParseArena arena(1 << 20, 60);
    std::jmp_buf escape;
    arena.setEscape(&escape);
    if (setjmp(escape) != 0) FAIL() << "the budget ran out";
    void* a = ParseArena::allocate(&arena, 100);
    void* b = ParseArena::allocate(&arena, 100);
    ParseArena::release(&arena, a);
    EXPECT_EQ(arena.held(), ParseArena::footprint(100));
    // The next block of its class is the one freed.
    void* c = ParseArena::allocate(&arena, 128);
    EXPECT_EQ(c, a);
    // A vector grown by doubling as the parser grows its own (a block twice the size, the old one
    // freed), again and again: after the first round nothing more is taken from malloc.
    auto grow = [&] {
        void* v = nullptr;
        for (size_t n = 8; n <= (1 << 17); n *= 2) {
            void* w = ParseArena::allocate(&arena, n);
            if (v) std::memcpy(w, v, n / 2);
            ParseArena::release(&arena, v);
            v = w;
        }
        ParseArena::release(&arena, v);
    };
    grow();
    const size_t reserved = arena.reserved();
    for (int round = 0; round < 100; ++round) grow();
    EXPECT_EQ(arena.reserved(), reserved);
    EXPECT_EQ(arena.held(), 2 * ParseArena::footprint(100));
#ifdef YV_TEST_ASAN
    // AddressSanitizer sees the parser's blocks as malloc's: the bytes asked for and no more, and
    // nothing of a freed block.
    ParseArena::release(&arena, b);
    EXPECT_TRUE(__asan_address_is_poisoned(b));
    EXPECT_FALSE(__asan_address_is_poisoned(static_cast<char*>(c) + 127));
    EXPECT_TRUE(__asan_address_is_poisoned(static_cast<char*>(c) + 128));
    EXPECT_TRUE(__asan_address_is_poisoned(static_cast<char*>(c) - 1));
    for (const size_t size : {size_t{13}, size_t{40000} + 3}) {
        char* odd = static_cast<char*>(ParseArena::allocate(&arena, size));
        EXPECT_FALSE(__asan_address_is_poisoned(odd + size - 1));
        EXPECT_TRUE(__asan_address_is_poisoned(odd + size));
    }
#else
    (void)b;
#endif
}

TEST(HTMLPageBudget, TheRehearsalGivesBackEverythingItHeld) {
    // Stopped at its budget (the parser keeps a copy of the open elements for each "<body>") or
    // run to its end, the rehearsal leaves malloc as it found it.
    HTMLPageBudget small = budget();
    small.maxParseBytes = 1 << 20;
    struct Case {
        const char* name;
        std::string html;
        const HTMLPageBudget& budget;
        bool read;
    } cases[] = {
        {"stopped by its memory", budgetRepeat("<div>", 250) + budgetRepeat("<body>", 2000), small, false},
        {"read whole", budgetRepeat("<p class=\"paragraph\">段落</p>", 2000), budget(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = mallocHeld();
        const bool read = HTMLPageBudget::rehearseParse(c.html, c.budget).has_value();
        const size_t after = mallocHeld();
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(after, before);
    }
}

TEST(HTMLPageBudget, TheRehearsalMeasuresPagesAsBefore) {
    // Figures of the rehearsal on pages of every kind, shaped to the budget first as the web view
    // shapes them, as the rehearsal with a block of malloc for each of the parser's blocks
    // measured them.
    std::string reopened = "<p>";
    for (int i = 0; i < 200; ++i) reopened += "<b id=" + std::to_string(i) + ">";
    reopened += budgetRepeat("<p>x", 200);
    struct Case {
        const char* name;
        std::string html;
        size_t depth, elements, pieces;
        uint64_t work;
    } cases[] = {
        {"paragraphs", budgetRepeat("<p class=\"paragraph\">段落</p>", 10000), 3, 10003, 20000, 1900424},
        {"nested blocks", budgetRepeat("<div>", 250), 252, 253, 0, 287424},
        {"formatting opened again", reopened, 203, 4024, 19, 3831777},
        {"unclosed cells", "<table>" + budgetRepeat("<tr>" + budgetRepeat("<td>格", 8), 400) + "</table>", 6, 3605,
         3200, 701536},
        {"body tags deep", budgetRepeat("<div>", 250) + budgetRepeat("<body>", 3000) + "x", 252, 253, 1, 287692},
        {"words", "<p>" + budgetRepeat("ab ", 70000), 3, 4, 140000, 2660576},
        {"comments", budgetRepeat("<!-- c -->", 15000), 2, 15003, 0, 2040424},
        {"misnested formatting", budgetRepeat("<b><i>粗斜</b>斜</i> ", 1000), 4, 3003, 4000, 541424},
        {"attributes", budgetRepeat("<div title=\"a > b\" data-x='<p>' class=c id=d>文字</div>", 3000), 3, 3003, 6000,
         570424},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto figures = HTMLPageBudget::rehearseParse(HTMLPageBudget::boundPage(c.html, budget()).html, budget());
        ASSERT_TRUE(figures);
        EXPECT_EQ(figures->depth, c.depth);
        EXPECT_EQ(figures->elements, c.elements);
        EXPECT_EQ(figures->pieces, c.pieces);
        EXPECT_EQ(figures->work, c.work);
    }
}
