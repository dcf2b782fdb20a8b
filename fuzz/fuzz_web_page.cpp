// Fuzzes web pages as the page helper process lays them out for the web view, with the helper's
// engine in this process (yv::HTMLPageEngine: no process of its own here, so that a run makes
// many inputs a second): the input gives a page's HTML, the text of the style sheets it asks for
// and the HTML of its frames (each with repetition written compactly, yvfuzz::expandRepeats, so
// that pages nested a hundred thousand deep or with tens of thousands of rules are a few bytes
// away: the page up to 512 KiB, which holds every limit of the page budget (150,000 text boxes
// are 150 KB of blanks, 60,000 tags 240 KB of end tags, the rehearsal's 64 MB a few thousand tags
// 250 deep) while larger pages only made inputs slower; the others up to 256 KiB). The engine
// opens the page, is asked for its snapshot at 320 points, is handed the resources the snapshot
// names (style sheets, a picture's size, frame documents), and is asked again at 100 and 320
// points (whole at 320: text, links, the display list drawn on a canvas); every answer is read
// back as the web view reads it, and the whole input is read as a snapshot too (what a broken
// helper could send).
// Beyond "no crash, no sanitizer report" (and the run's time and memory limits):
// - every answer reads back as a snapshot;
// - heights and sizes are finite and not negative, and a layout at the same width again gives
//   the same height;
// - every resource is named once;
// - links lie within the page's numbers and the link under a point is one of the page's links;
// - a page that cannot be shown says why, and shows nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/HTMLDocument.h"
#include "platform/graphics/HTMLPageEngine.h"
#include "platform/net/URLComponents.h"

namespace {
const std::string kPageURL = "http://127.0.0.1:18080/front/view/page.html";

bool finiteSize(CGSize s) { return std::isfinite(s.width) && std::isfinite(s.height) && s.width >= 0 && s.height >= 0; }
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    yvfuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Whatever a helper could answer is read within what it holds.
    yv::HTMLPageSnapshot::parse(std::string_view(reinterpret_cast<const char*>(data), size));

    FuzzedDataProvider in(data, size);
    const std::string css = yvfuzz::expandRepeats(in.ConsumeRandomLengthString(1500), 256 << 10);
    const std::string frameHTML = yvfuzz::expandRepeats(in.ConsumeRandomLengthString(1500), 256 << 10);
    const std::string html = yvfuzz::expandRepeats(in.ConsumeRemainingBytesAsString(), 512 << 10);

    static yv::HTMLPageEngine engine(yv::URLComponents::resolveInPage);
    constexpr uint64_t kPage = 1;
    auto ask = [&](yv::HTMLPageRequest& r, uint64_t doc, double width, bool paint) {
        r.describe(doc, {width, 504}, width, paint);
        auto s = yv::HTMLPageSnapshot::parse(engine.handle(r.bytes()));
        YV_FUZZ_CHECK(s.has_value(), "an answer that does not read back");
        YV_FUZZ_CHECK(s->status == yv::HTMLPageSnapshot::Status::Described);
        YV_FUZZ_CHECK(std::isfinite(s->height) && s->height >= 0, std::to_string(s->height));
        YV_FUZZ_CHECK(finiteSize(s->contentSize));
        return std::move(*s);
    };

    yv::HTMLPageRequest first(kPage);
    first.open(kPage, kPageURL, html);
    const yv::HTMLPageSnapshot opened = ask(first, kPage, 320, false);
    std::set<std::pair<yv::HTMLResourceKind, std::string>> distinct(opened.resources.begin(), opened.resources.end());
    YV_FUZZ_CHECK(distinct.size() == opened.resources.size(), "a resource named twice");

    // The resources, as the web view hands them in when they arrive.
    yv::HTMLPageRequest resources(kPage);
    uint64_t nextFrame = 2;
    for (size_t i = 0; i < opened.resources.size() && i < 16; ++i) {
        const auto& [kind, url] = opened.resources[i];
        if (kind == yv::HTMLResourceKind::StyleSheet) resources.styleSheet(kPage, url, css);
        if (kind == yv::HTMLResourceKind::Image)
            resources.imageSize(kPage, url, i % 2 ? std::optional<CGSize>(CGSizeMake(4, 3)) : std::nullopt);
        if (kind == yv::HTMLResourceKind::Frame) {
            resources.open(nextFrame, url, frameHTML);
            resources.frame(kPage, url, nextFrame++);
        }
    }
    const yv::HTMLPageSnapshot narrow = ask(resources, kPage, 100, false);
    yv::HTMLPageRequest again(kPage);
    const yv::HTMLPageSnapshot wide = ask(again, kPage, 320, true);
    yv::HTMLPageRequest same(kPage);
    const yv::HTMLPageSnapshot wideAgain = ask(same, kPage, 320, false);
    YV_FUZZ_CHECK(wideAgain.height == wide.height, "the same width laid out again");
    YV_FUZZ_CHECK(std::isfinite(wide.bodyOffsetHeight) && std::isfinite(wide.bodyScrollHeight));

    yv::CairoCanvas canvas(320, 200, 1);
    wide.display.draw(canvas, CGRectMake(0, 0, 320, 200), nullptr);
    for (const auto& link : wide.links)
        YV_FUZZ_CHECK(std::isfinite(link.frame.origin.x) && std::isfinite(link.frame.origin.y) &&
                      finiteSize(link.frame.size));
    for (const CGPoint p : {CGPointMake(1, 1), CGPointMake(160, 20), CGPointMake(10, 100)}) {
        if (const auto href = yv::HTMLDocument::linkAt(wide.links, p)) {
            bool known = false;
            for (const auto& link : wide.links) known |= link.href == *href;
            YV_FUZZ_CHECK(known, *href);
        }
    }
    for (const auto& frame : wide.frames) YV_FUZZ_CHECK(finiteSize(frame.frame.size));
    if (wide.failure) {
        YV_FUZZ_CHECK(!wide.failure->empty());
        YV_FUZZ_CHECK(wide.height == 0 && wide.text.empty() && wide.links.empty() && wide.display.empty());
    }
    (void)narrow;

    yv::HTMLPageRequest close(kPage);
    for (uint64_t doc = 1; doc < nextFrame; ++doc) close.close(doc);
    engine.handle(close.bytes());
    YV_FUZZ_CHECK(engine.documentCount() == 0, "a document left open");
    return 0;
}
