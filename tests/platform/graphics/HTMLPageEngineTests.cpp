// The page engine as the page helper runs it: requests in, snapshots out, read back as the web view
// reads them; and the helper process itself under its limits.
#include <gtest/gtest.h>
#include <malloc.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/HTMLDocument.h"
#include "platform/graphics/HTMLPageEngine.h"
#include "platform/graphics/HTMLPageProcess.h"
#include "platform/graphics/HTMLWire.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "tests/support/HostileAnswers.h"

namespace {
std::string resolve(const std::string& r, const std::string& base) {
    if (r.find("://") != std::string::npos) return r;
    return base.substr(0, base.rfind('/') + 1) + r;
}

const char* kPage = R"HTML(<title>标题</title><style>a.box{display:block;padding:10px;background:#eee}</style>
<body style="margin:0"><p>第一段 <a href="more.html">更多</a></p><a class="box" href="b.html"><span>框</span></a>
<img src="p.png" style="display:block"><iframe src="f.html" width="200" height="50"></iframe></body>)HTML";

std::vector<uint32_t> pixelsOf(const yv::CairoCanvas& canvas) {
    const uint32_t* p = canvas.pixelData();
    return std::vector<uint32_t>(p, p + canvas.pixelStride() / 4 * canvas.pixelHeight());
}

// Waits on the run loop for the helper's answer (the client posts it there).
std::optional<yv::HTMLPageSnapshot> askHelper(const yv::HTMLPageRequest& r) {
    std::optional<yv::HTMLPageSnapshot> out;
    bool answered = false;
    yv::HTMLPageProcess::shared().send(r, [&](std::optional<yv::HTMLPageSnapshot> s) {
        out = std::move(s);
        answered = true;
    });
    // A generous wall bound: the helper bounds its own processor time.
    EXPECT_TRUE(yv::RunLoop::main().runUntil([&] { return answered; }, 120));
    return out;
}

// The helper's limits for one test, the standard ones again after it.
struct HelperLimits {
    explicit HelperLimits(yv::HTMLPageProcess::Limits limits) { yv::HTMLPageProcess::shared().setLimits(limits); }
    ~HelperLimits() { yv::HTMLPageProcess::shared().setLimits({}); }
};
}  // namespace

// What the web view keeps of a page reads back whole, and its display list paints what the page
// paints in this process.
TEST(HTMLPageEngine, ASnapshotCarriesThePageAndPaintsLikeTheDocument) {
    yv::HTMLPageEngine engine(resolve);
    const auto picture = UIImage::imageWithPixels(30, 20, std::vector<uint32_t>(600, 0xFF3366CCu), 1);
    yv::HTMLPageRequest r(1);
    r.open(1, "http://h/d/page.html", kPage);
    r.open(2, "http://h/d/f.html", "<p>框架里的字</p>");
    r.imageSize(1, "http://h/d/p.png", picture->size());
    r.frame(1, "http://h/d/f.html", 2);
    r.describe(1, {320, 480}, 320, true);
    auto s = yv::HTMLPageSnapshot::parse(engine.handle(r.bytes()));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->status, yv::HTMLPageSnapshot::Status::Described);
    EXPECT_FALSE(s->failure);

    yv::HTMLDocumentHost host;
    host.resolveURL = resolve;
    yv::HTMLDocument doc(kPage, "http://h/d/page.html", host);
    doc.setImage("http://h/d/p.png", picture);
    doc.setFrame("http://h/d/f.html",
                 std::make_shared<yv::HTMLDocument>("<p>框架里的字</p>", "http://h/d/f.html", host));
    doc.setViewportSize({320, 480});
    EXPECT_EQ(s->height, doc.layout(320));
    EXPECT_EQ(s->title, "标题");
    EXPECT_EQ(s->text, doc.text());
    EXPECT_EQ(s->resources, doc.resources());
    ASSERT_EQ(s->links.size(), 2u);
    EXPECT_EQ(s->links[1].href, "http://h/d/b.html");
    EXPECT_EQ(s->links[1].boxes, doc.links()[1].boxes);
    // The block link takes a tap in its padding, the inline one only on its words.
    const CGRect box = s->links[1].frame;
    EXPECT_EQ(yv::HTMLDocument::linkAt(s->links, {box.origin.x + 3, box.origin.y + 3}), "http://h/d/b.html");
    EXPECT_EQ(yv::HTMLDocument::linkAt(s->links, {300, s->links[0].frame.origin.y + 5}), std::nullopt);
    ASSERT_EQ(s->frames.size(), 1u);
    EXPECT_EQ(s->frames[0].frame.size, CGSizeMake(200, 50));

    yv::CairoCanvas inProcess(320, 300, 2), fromList(320, 300, 2);
    doc.paint(inProcess, CGRectMake(0, 0, 320, 300));
    s->display.draw(fromList, CGRectMake(0, 0, 320, 300),
                    [&](const std::string& url) { return url == "http://h/d/p.png" ? picture.get() : nullptr; });
    EXPECT_EQ(pixelsOf(fromList), pixelsOf(inProcess));
}

// A document the engine does not hold (a fresh helper) says so; documents closed are gone; a page
// the page library cannot show says why and carries nothing else.
TEST(HTMLPageEngine, UnknownClosedAndFailedDocuments) {
    yv::HTMLPageEngine engine(resolve);
    yv::HTMLPageRequest unknown(5);
    unknown.describe(5, {320, 480}, 320, true);
    auto s = yv::HTMLPageSnapshot::parse(engine.handle(unknown.bytes()));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->status, yv::HTMLPageSnapshot::Status::UnknownDocument);

    yv::HTMLPageRequest open(5);
    open.open(5, "http://h/", "<p>字</p>");
    open.open(6, "http://h/f", "<p>框</p>");
    EXPECT_EQ(engine.handle(open.bytes()), "");
    EXPECT_EQ(engine.documentCount(), 2u);
    yv::HTMLPageRequest close(5);
    close.close(5);
    close.close(6);
    engine.handle(close.bytes());
    EXPECT_EQ(engine.documentCount(), 0u);

    yv::HTMLPageRequest failing(7);
    failing.open(7, "http://h/", testenv::parseErrorFloodPage());
    failing.describe(7, {320, 480}, 320, true);
    s = yv::HTMLPageSnapshot::parse(engine.handle(failing.bytes()));
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->failure);
    EXPECT_FALSE(s->failure->empty());
    EXPECT_TRUE(s->text.empty() && s->links.empty() && s->display.empty() && s->height == 0);

    // Bytes that are not a request carry nothing out.
    EXPECT_EQ(engine.handle("not a request"), "");
}

// The helper serves page after page within one address space: what the engine (and the libraries
// under it) keep after a page is closed stays bounded, whatever the pages were. Measured as the
// heap in use (glibc's figures; under a sanitizer, whose allocator they do not see, it holds
// trivially). A page of one word of 300 KB left Pango's shaping buffer at some 40 bytes a
// character (12 MB) for the rest of the process.
TEST(HTMLPageEngine, WhatItKeepsAfterItsPagesStaysBounded) {
    auto heapInUse = [] {
        malloc_trim(0);
        const struct mallinfo2 m = mallinfo2();
        return static_cast<double>(m.uordblks + m.hblkhd) / (1 << 20);
    };
    const std::vector<std::string> pages = {
        kPage,
        "<p>" + std::string(300000, 'a') + "</p>",
        "<p>" +
            [] {
                std::string t;
                for (int i = 0; i < 20000; ++i) t += "字 ";
                return t;
            }() +
            "</p>",
        [] {
            std::string t;
            for (int i = 0; i < 200; ++i) t += "<div><b>深";
            return t;
        }(),
    };
    yv::HTMLPageEngine engine(resolve);
    auto showAll = [&] {
        for (const std::string& html : pages) {
            yv::HTMLPageRequest r(1);
            r.open(1, "http://h/p.html", html);
            r.describe(1, {320, 480}, 320, true);
            ASSERT_TRUE(yv::HTMLPageSnapshot::parse(engine.handle(r.bytes())));
            yv::HTMLPageRequest close(1);
            close.close(1);
            engine.handle(close.bytes());
        }
    };
    const double before = heapInUse();
    showAll();
    const double afterFirst = heapInUse();
    EXPECT_LT(afterFirst - before, 4) << "MB kept by the first round of pages";
    for (int round = 0; round < 2; ++round) showAll();
    EXPECT_LT(heapInUse() - afterFirst, 1) << "MB more kept after two rounds more";
    EXPECT_EQ(engine.documentCount(), 0u);
}

// An answer cut anywhere, or with a count past its bytes, is refused whole.
TEST(HTMLPageEngine, BrokenAnswersAreRefused) {
    yv::HTMLPageEngine engine(resolve);
    yv::HTMLPageRequest r(1);
    r.open(1, "http://h/d/page.html", kPage);
    r.describe(1, {320, 480}, 320, true);
    const std::string answer = engine.handle(r.bytes());
    ASSERT_TRUE(yv::HTMLPageSnapshot::parse(answer));
    for (size_t cut : {size_t(0), size_t(1), size_t(7), answer.size() / 3, answer.size() / 2, answer.size() - 1})
        EXPECT_FALSE(yv::HTMLPageSnapshot::parse(std::string_view(answer).substr(0, cut))) << cut;
    EXPECT_FALSE(yv::HTMLPageSnapshot::parse(answer + "x"));
    std::string huge = answer;
    std::fill(huge.end() - 8, huge.end() - 4, '\xff');  // the display list's string count
    EXPECT_FALSE(yv::HTMLPageSnapshot::parse(huge));
}

// Every count, length and number of an answer has its cap (htmlwire::Caps): a snapshot past one is
// refused whole, before anything is made from its counts; the same snapshot within the caps reads.
// A request or answer of another version of the format is not one.
TEST(HTMLPageEngine, AnswersPastACapOrOutOfRangeAreRefused) {
    using Caps = yv::htmlwire::Caps;
    struct Case {
        const char* name;
        std::function<void(yv::HTMLPageSnapshot&)> make;
    } cases[] = {
        {"a content size of 1e308", [](auto& s) { s.contentSize.height = 1e308; }},
        {"a height that is not a number", [](auto& s) { s.height = std::nan(""); }},
        {"a negative height", [](auto& s) { s.height = -1; }},
        {"an infinite link box",
         [](auto& s) {
             s.links.push_back({"http://h/", "链接", CGRectMake(0, 0, INFINITY, 10), {}});
         }},
        {"links past their cap",
         [](auto& s) {
             s.links.assign(Caps::kLinks + 1, {"http://h/", "", CGRectMake(0, 0, 1, 1), {}});
         }},
        {"resources past their cap",
         [](auto& s) {
             s.resources.assign(Caps::kResources + 1, {yv::HTMLResourceKind::Image, "http://h/p.png"});
         }},
        {"frames past their cap",
         [](auto& s) {
             s.frames.assign(Caps::kFrames + 1, {"http://h/f", CGRectZero});
         }},
        {"a title past a string's bytes", [](auto& s) { s.title.assign(Caps::kStringBytes + 1, 'a'); }},
        {"a failure past its bytes", [](auto& s) { s.failure = std::string(Caps::kFailureBytes + 1, 'a'); }},
        {"strings past their bytes in all",
         [](auto& s) {
             s.text.assign(Caps::kStringBytes, 'a');
             for (int i = 0; i < 4; ++i)
                 s.display.text(std::string(Caps::kStringBytes, 'b'), CGRectZero, 12, false, {});
         }},
        {"items past their cap",
         [](auto& s) {
             for (uint32_t i = 0; i <= Caps::kItems; ++i) s.display.fillRect(CGRectMake(0, 0, 1, 1), {});
         }},
        {"saves past their depth",
         [](auto& s) {
             for (uint32_t i = 0; i <= Caps::kSaveDepth; ++i) s.display.save();
         }},
        {"translations past their depth",
         [](auto& s) {
             for (uint32_t i = 0; i <= Caps::kStateDepth; ++i) s.display.translate(0, 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        yv::HTMLPageSnapshot s;
        s.title = "标题";
        c.make(s);
        std::string bytes;
        s.serialize(bytes);
        EXPECT_FALSE(yv::HTMLPageSnapshot::parse(bytes));
    }
    yv::HTMLPageSnapshot within;
    within.links.assign(Caps::kLinks, {"http://h/", "", CGRectMake(0, 0, 1, 1), {CGRectMake(0, 0, 1, 1)}});
    for (uint32_t i = 0; i < Caps::kSaveDepth; ++i) within.display.save();
    within.contentSize = {Caps::kCoordinate, Caps::kCoordinate};
    std::string bytes;
    within.serialize(bytes);
    EXPECT_TRUE(yv::HTMLPageSnapshot::parse(bytes));

    // The version word leads both ways.
    bytes[0] ^= 1;
    EXPECT_FALSE(yv::HTMLPageSnapshot::parse(bytes));
    yv::HTMLPageEngine engine(resolve);
    yv::HTMLPageRequest r(9);
    r.open(1, "http://h/", "<p>字</p>");
    r.describe(1, {320, 480}, 320, true);
    std::string request = r.bytes();
    ASSERT_EQ(yv::HTMLPageRequest::pageOf(request), 9u);
    request[4] ^= 1;
    EXPECT_EQ(yv::HTMLPageRequest::pageOf(request), 0u);
    EXPECT_EQ(engine.handle(request), "");
}

// The engine keeps an honest page's snapshot within the caps: links past theirs are left out (the
// first ones stay tappable), sizes past the coordinates' range are brought within it.
TEST(HTMLPageEngine, AnHonestPageIsAnsweredWithinTheCaps) {
    using Caps = yv::htmlwire::Caps;
    std::string page = "<div style=\"height:200000000px\">高</div>";
    yv::HTMLPageEngine engine(resolve);
    yv::HTMLPageRequest r(1);
    r.open(1, "http://h/p.html", page);
    r.describe(1, {320, 480}, 320, true);
    auto s = yv::HTMLPageSnapshot::parse(engine.handle(r.bytes()));
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->failure);
    EXPECT_LE(s->contentSize.height, Caps::kCoordinate);
}

// Drawing visits what is in sight: a list of 400,000 lines of text draws the screen it is scrolled
// to by looking at a few dozen items; a list of 400,000 rectangles over the whole screen draws
// within the frame's budget (items visited, area painted), leaving the rest out.
TEST(HTMLDisplayList, AFrameVisitsWhatIsInSightWithinItsBudget) {
    using Budget = yv::HTMLDisplayList::DrawBudget;
    constexpr int kItems = 400000;
    yv::HTMLDisplayList lines;
    for (int i = 0; i < kItems; ++i)
        lines.text("第" + std::to_string(i) + "行", CGRectMake(0, i * 20.0, 100, 20), 14, false, UIColor(0, 0, 0, 1));
    std::string bytes;
    lines.serialize(bytes);
    std::string_view in = bytes;
    auto read = yv::HTMLDisplayList::parse(in, yv::htmlwire::Caps::kStringBytesInAll);
    ASSERT_TRUE(read);
    yv::CairoCanvas canvas(320, 480, 1);
    const CGRect screen = CGRectMake(0, 200000 * 20.0, 320, 480);
    auto work = read->draw(canvas, screen, nullptr);
    EXPECT_EQ(work.drawn, 26u);  // 24 lines in sight and the one on each edge
    EXPECT_LT(work.visited, 200u);
    EXPECT_FALSE(work.cut);

    yv::HTMLDisplayList cover;
    cover.save();
    cover.clip(CGRectMake(0, 0, 320, 480));
    for (int i = 0; i < kItems; ++i) cover.fillRect(CGRectMake(0, 0, 320, 480), UIColor(0, 0, 0, 0.5));
    cover.restore();
    work = cover.draw(canvas, CGRectMake(0, 0, 320, 480), nullptr);
    EXPECT_TRUE(work.cut);
    EXPECT_LE(work.visited, Budget::kVisits + 320 * 480 / Budget::kPointsPerVisit + 1);
    EXPECT_LE(work.drawn, static_cast<uint64_t>(Budget::kAreaTimesClip));
}

// The helper process: it holds only its socket and /dev/null, no new privileges and a seccomp
// filter; a page past its processor time ends it and is answered with nothing, and the next
// request starts a fresh helper that knows no document.
TEST(HTMLPageProcess, TheHelperIsConfinedAndAPagePastItsLimitEndsItAlone) {
    // A quarter of a second a request: the word below takes some 6 s of the helper's processor time
    // here and 8 s under AddressSanitizer, whose helper gets ten times the limit (2.5 s there; at
    // 1 s a page it had 10 s, and the word was shown).
    HelperLimits limits({.cpuSeconds = 0.25, .cpuSecondsPerMB = 0});
    yv::HTMLPageRequest first(11);
    first.open(11, "http://h/", "<p>第一页</p>");
    first.describe(11, {320, 480}, 320, true);
    auto s = askHelper(first);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->text, "第一页");

    const auto figures = yv::HTMLPageProcess::shared().figures();
    ASSERT_GT(figures.runningPid, 0);
    const std::string proc = "/proc/" + std::to_string(figures.runningPid);
    std::vector<int> fds;
    for (const auto& e : std::filesystem::directory_iterator(proc + "/fd")) {
        // A sanitizer's runtime talks to its symbolizer through pipes of its own, opened as it
        // matches a report against its suppressions (ThreadSanitizer's in the font libraries).
        const bool sanitized = testenv::underThreadSanitizer() || testenv::underAddressSanitizer();
        std::error_code ignored;
        if (sanitized && std::filesystem::read_symlink(e.path(), ignored).string().rfind("pipe:", 0) == 0) continue;
        fds.push_back(std::stoi(e.path().filename()));
    }
    std::sort(fds.begin(), fds.end());
    EXPECT_EQ(fds, (std::vector<int>{0, 1, 2, 3}));
    std::ifstream status(proc + "/status");
    std::string line, noNewPrivs, seccomp;
    while (std::getline(status, line)) {
        if (line.rfind("NoNewPrivs:", 0) == 0) noNewPrivs = line.substr(line.find_last_of(" \t") + 1);
        if (line.rfind("Seccomp:", 0) == 0) seccomp = line.substr(line.find_last_of(" \t") + 1);
    }
    EXPECT_EQ(noNewPrivs, "1");
    EXPECT_EQ(seccomp, "2");

    // One word of 7.5 MB: seconds of text measuring.
    yv::HTMLPageRequest endless(12);
    endless.open(12, "http://h/", "<p>" + std::string(7500000, 'a') + "</p>");
    endless.describe(12, {320, 480}, 320, true);
    EXPECT_FALSE(askHelper(endless));
    const auto after = yv::HTMLPageProcess::shared().figures();
    EXPECT_EQ(after.helpersLost, figures.helpersLost + 1);
    EXPECT_EQ(after.lastEnd, SIGPROF);

    // The first page is no longer held; handed over again, it shows.
    yv::HTMLPageRequest again(11);
    again.describe(11, {320, 480}, 320, false);
    s = askHelper(again);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->status, yv::HTMLPageSnapshot::Status::UnknownDocument);
    yv::HTMLPageRequest whole(11);
    whole.open(11, "http://h/", "<p>第一页</p>");
    whole.describe(11, {320, 480}, 320, true);
    s = askHelper(whole);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->text, "第一页");
    EXPECT_EQ(yv::HTMLPageProcess::shared().figures().helpersStarted, after.helpersStarted + 1);
}

// Started ahead, the helper is running before the first request, which it then serves.
TEST(HTMLPageProcess, AHelperStartedAheadServesTheFirstRequest) {
    auto& process = yv::HTMLPageProcess::shared();
    // New limits: the helper is started again ahead.
    HelperLimits limits({});
    const auto before = process.figures();
    process.startAhead();
    EXPECT_TRUE(yv::RunLoop::main().runUntil(
        [&] { return process.figures().helpersStarted == before.helpersStarted + 1; }, 60));
    EXPECT_NE(process.figures().runningPid, 0);
    yv::HTMLPageRequest r(21);
    r.open(21, "http://h/", "<p>先启动</p>");
    r.describe(21, {320, 480}, 320, true);
    auto s = askHelper(r);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->text, "先启动");
    EXPECT_EQ(process.figures().helpersStarted, before.helpersStarted + 1);
    EXPECT_EQ(process.figures().requests, before.requests + 1);
}

// A helper that stops reading and answering (stopped here) is ended at the request's deadline on
// the wall clock (cut to half a second here), and the requests behind it go to a fresh helper.
TEST(HTMLPageProcess, AStoppedHelperIsEndedAtTheRequestsDeadline) {
    auto& process = yv::HTMLPageProcess::shared();
    {
        HelperLimits limits({.cpuSeconds = 0.1, .cpuSecondsPerMB = 0, .wallTimesCPU = 1, .wallSeconds = 0.4});
        const auto before = process.figures();
        process.startAhead();
        ASSERT_TRUE(yv::RunLoop::main().runUntil(
            [&] { return process.figures().helpersStarted == before.helpersStarted + 1; }, 60));
        const auto pid = process.figures().runningPid;
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGSTOP), 0);
        // Larger than the socket's buffer: the request itself cannot be sent whole.
        yv::HTMLPageRequest stuck(31);
        stuck.open(31, "http://h/", "<p>停住</p>" + std::string(4 << 20, 'a'));
        stuck.describe(31, {320, 480}, 320, true);
        EXPECT_FALSE(askHelper(stuck));
        const auto after = process.figures();
        EXPECT_EQ(after.helpersLost, before.helpersLost + 1);
        EXPECT_EQ(after.lastEnd, SIGKILL);
        EXPECT_EQ(after.runningPid, 0);
    }
    yv::HTMLPageRequest next(32);
    next.open(32, "http://h/", "<p>下一页</p>");
    next.describe(32, {320, 480}, 320, true);
    auto s = askHelper(next);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->text, "下一页");
}
