/*
 * Gives widget tests a fresh application state, control over time, sample pictures and two ways to
 * look at drawing. Loading it registers a reset of the shared singletons with the test
 * environment. A test then shows its views in the key window and compares the rendered screen with
 * a golden, or runs one view's drawRect on a recording canvas and reads the calls back.
 */
#include "tests/Yovenaiphone/widgets/WidgetTestSupport.h"

#include "TMCommon/TMDownload/RemoteImageManager.h"
#include "TMCommon/TMDownload/TMNetworkQueue.h"
#include "TMCommon/TMDownload/TMURLCache.h"
#include "TMCommon/TMDownload/TMURLRequest.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "platform/clients/PlatformClients.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/NSHTTPCookieStorage.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIGraphics.h"
#include "tests/support/Golden.h"
#include "tests/support/Settle.h"
#include "tests/support/TestEnvironment.h"

namespace {
// The bool exists only so that its initializer runs at program start and registers the reset; its
// value isn't read.
const bool kResets = [] {
    testenv::addPerTestReset([] {
        UIApplication::resetForTesting();
        yv::PlatformClients::resetForTesting();
        yv::RemoteImageManager::resetSharedManagerForTesting();
        TMNetworkQueue::resetGlobalQueueForTesting();
        TMURLCache::resetSharedCachesForTesting();
        // Drops a source that a test may have put in.
        TMURLRequest::setDeviceIdentifierSource(nullptr);
        YVLoginManager::sharedLoginManager()->resetForTesting();
        NSHTTPCookieStorage::resetSharedHTTPCookieStorage();
    });
    return true;
}();
}  // namespace

namespace widgets {
std::shared_ptr<UIWindow> keyWindow() {
    auto w = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
    w->setBackgroundColor(UIColor::whiteColor());
    w->makeKeyAndVisible();
    return w;
}

void advance(double seconds) {
    yv::RunLoop::main().fastForwardBy(seconds);
    // Runs what the timers queued for right now, so the caller sees it without another step.
    yv::RunLoop::main().runUntilIdle();
}

bool waitFor(const std::function<bool()>& done) {
    // The outcome is stored before the last run, so it tells whether the wait itself succeeded.
    const bool ok = testenv::settle(0, done);
    yv::RunLoop::main().runUntilIdle();
    return ok;
}

std::string png(uint32_t argb, int w, int h) {
    // The cast makes the product a size_t, so large sizes don't overflow int; 4 × 3 gives 12 equal
    // pixels.
    auto bytes = UIImage::imageWithPixels(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, argb))->pngData();
    return std::string(bytes.begin(), bytes.end());
}

std::string jpeg(uint32_t argb, int w, int h) {
    // JPEG is lossy, so decoded pixels may differ a little from argb.
    auto bytes = UIImage::imageWithPixels(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, argb))->jpegData(0.8);
    return std::string(bytes.begin(), bytes.end());
}

std::string compareScreenWithGolden(const std::string& name) {
    auto canvas = yv::UIRender::renderScreen(2);
    if (!canvas) return "nothing rendered";
    return testenv::compareWithGolden(*canvas, "Yovenaiphone/widgets", name, 12, 0.004);
}

std::shared_ptr<UIView> findView(const std::shared_ptr<UIView>& root, const std::string& className) {
    if (!root) return nullptr;
    // The root itself counts, and names must match exactly.
    if (root->className() == className) return root;
    for (const auto& v : root->subviews())
        if (auto found = findView(v, className)) return found;
    return nullptr;
}

// Joins the runs into one entry; the style isn't recorded.
void RecordingCanvas::drawText(const yv::AttributedText& text, const CGRect& r, const yv::TextStyle&) {
    std::string s;
    for (const auto& run : text) s += run.text;
    texts.push_back({s, r});
}

// Both lists grow together, so a rectangle and its colour share an index. The corner radius isn't
// kept.
void RecordingCanvas::fillRect(const CGRect& r, const UIColor& c, double) {
    filledRects.push_back(r);
    fillColors.push_back(c);
}

void RecordingCanvas::strokePolygon(const std::vector<CGPoint>& points, const UIColor& c, double) {
    strokedPolygons.push_back(points);
    strokeColors.push_back(c);
}

RecordingCanvas recordDrawing(UIView& view) {
    RecordingCanvas canvas;
    UIGraphicsPushContext(&canvas);
    view.drawRect(view.bounds());
    // Popped before the return, so the context stack doesn't keep a pointer to the local canvas.
    UIGraphicsPopContext();
    return canvas;
}
}  // namespace widgets
