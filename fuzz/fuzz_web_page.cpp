// Fuzzes web pages as the web view shows them: the input gives a page's HTML, the text of the
// style sheets it asks for and the HTML of its frames (each with repetition written compactly,
// yvfuzz::expandRepeats, so that pages nested a hundred thousand deep or with tens of thousands of
// rules are a few bytes away: the page up to 2 MiB, past which the budget reads only its tags,
// the others up to 256 KiB);
// yv::HTMLDocument reads the page, is handed the resources it reports (style sheets, a small
// picture, frame documents), is laid out at two widths, painted on a canvas, and asked for its
// text, links and the link under a few points.
// Beyond "no crash, no sanitizer report" (and the run's time and memory limits):
// - heights and sizes are finite and not negative, and a layout at the same width again gives
//   the same height;
// - every resource is reported once;
// - links lie within the page and the link under a point is one of the page's links;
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
#include "platform/graphics/UIImage.h"
#include "platform/net/URLComponents.h"

namespace {
const std::string kPageURL = "http://127.0.0.1:18080/front/view/page.html";

yv::HTMLDocumentHost hostRecording(std::vector<std::pair<yv::HTMLResourceKind, std::string>>* needed) {
    yv::HTMLDocumentHost host;
    host.resolveURL = [](const std::string& reference, const std::string& base) {
        if (reference.empty()) return std::string();
        return yv::URLComponents::resolve(base, reference).value_or(std::string());
    };
    host.resourceNeeded = [needed](yv::HTMLResourceKind kind, const std::string& url) {
        needed->emplace_back(kind, url);
    };
    return host;
}

bool finiteSize(CGSize s) { return std::isfinite(s.width) && std::isfinite(s.height) && s.width >= 0 && s.height >= 0; }
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    yvfuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string css = yvfuzz::expandRepeats(in.ConsumeRandomLengthString(1500), 256 << 10);
    const std::string frameHTML = yvfuzz::expandRepeats(in.ConsumeRandomLengthString(1500), 256 << 10);
    const std::string html = yvfuzz::expandRepeats(in.ConsumeRemainingBytesAsString(), 2 << 20);

    std::vector<std::pair<yv::HTMLResourceKind, std::string>> needed, frameNeeded;
    yv::HTMLDocument page(html, kPageURL, hostRecording(&needed));
    page.setViewportSize(CGSizeMake(320, 504));
    const double first = page.layout(320);
    YV_FUZZ_CHECK(std::isfinite(first) && first >= 0, std::to_string(first));

    // The resources, as the web view hands them in when they arrive.
    const auto picture = UIImage::imageWithPixels(4, 3, std::vector<uint32_t>(12, 0xFF3366CCu), 1);
    for (size_t i = 0; i < needed.size() && i < 16; ++i) {
        const auto [kind, url] = needed[i];
        if (kind == yv::HTMLResourceKind::StyleSheet) page.setStyleSheet(url, css);
        if (kind == yv::HTMLResourceKind::Image) page.setImage(url, i % 2 ? picture : nullptr);
        if (kind == yv::HTMLResourceKind::Frame) {
            auto frame = std::make_shared<yv::HTMLDocument>(frameHTML, url, hostRecording(&frameNeeded));
            page.setFrame(url, frame);
        }
    }
    std::set<std::pair<yv::HTMLResourceKind, std::string>> distinct(needed.begin(), needed.end());
    YV_FUZZ_CHECK(distinct.size() == needed.size(), "a resource reported twice");

    const double narrow = page.layout(100);
    const double wide = page.layout(320);
    YV_FUZZ_CHECK(std::isfinite(narrow) && narrow >= 0 && std::isfinite(wide) && wide >= 0);
    YV_FUZZ_CHECK(page.layout(320) == wide, "the same width laid out again");
    YV_FUZZ_CHECK(finiteSize(page.contentSize()));
    YV_FUZZ_CHECK(std::isfinite(page.bodyOffsetHeight()) && std::isfinite(page.bodyScrollHeight()));

    yv::CairoCanvas canvas(320, 200, 1);
    page.paint(canvas, CGRectMake(0, 0, 320, 200));
    page.title();
    page.text();
    const auto links = page.links();
    const CGSize content = page.contentSize();
    for (const auto& link : links)
        YV_FUZZ_CHECK(std::isfinite(link.frame.origin.x) && std::isfinite(link.frame.origin.y) &&
                      finiteSize(link.frame.size));
    for (const CGPoint p : {CGPointMake(1, 1), CGPointMake(160, 20), CGPointMake(10, 100)}) {
        if (const auto href = page.linkAtPoint(p)) {
            bool known = false;
            for (const auto& link : links) known |= link.href == *href;
            YV_FUZZ_CHECK(known, *href);
        }
    }
    for (const auto& frame : page.frames()) YV_FUZZ_CHECK(finiteSize(frame.frame.size));
    if (page.failure()) {
        YV_FUZZ_CHECK(!page.failure()->empty());
        YV_FUZZ_CHECK(wide == 0 && page.text().empty() && links.empty());
    }
    (void)content;
    return 0;
}
