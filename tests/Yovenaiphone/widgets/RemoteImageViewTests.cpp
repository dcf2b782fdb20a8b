// Remote picture views over the shared remote-image manager: memory and disk hits without a
// request, one download per address shared by its views, views reused for another address,
// failures (hostile pictures and answers among them, within bounded time and memory), the
// button's fitting, the blurred view, the portrait, the photo browser's data source, the block
// form; the picture requests' cookies and agent by host.
#include <gtest/gtest.h>

#include <functional>

#include "TMCommon/TMDownload/RemoteImageManager.h"
#include "TMCommon/TMDownload/TMURLRequest.h"
#include "TMCommon/TMDownload/TMWebImageLoader.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/widgets/PHBImageDataSource.h"
#include "Yovenaiphone/widgets/PHBPhotoView.h"
#include "Yovenaiphone/widgets/YVImageButton.h"
#include "Yovenaiphone/widgets/YVImageView.h"
#include "Yovenaiphone/widgets/YVPortraitView.h"
#include "Yovenaiphone/widgets/YVWebImageBlock.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/net/NSHTTPCookieStorage.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImageView.h"
#include "tests/Yovenaiphone/widgets/WidgetTestSupport.h"
#include "tests/support/HostileAnswers.h"
#include "tests/support/Settle.h"
#include "tests/support/TestServer.h"

namespace {
using Reply = testenv::TestServer::Reply;

// The tests tell pictures apart by their size, so each test picks a `w` by `h` that nothing else
// in it uses. A `delay` above 0 keeps the download open long enough to look at the view before the
// picture is in. The blur test also reads the fill colour back, so changing it here breaks that
// check.
Reply pictureReply(int w, int h, double delay = 0) {
    return Reply::text(widgets::png(0xFF3366CC, w, h)).header("Content-Type", "image/png").after(delay);
}

// No picture gives -1 by -1, a size no picture can have, so a wait can compare sizes from the
// start without testing for null first.
CGSize sizeOf(const std::shared_ptr<UIImage>& image) { return image ? image->size() : CGSize{-1, -1}; }

// One kind of remote picture view, driven the same way.
struct ViewKind {
    // Goes into the failure trace and, in several tests, into the address, which keeps one kind's
    // cached picture from serving the next.
    const char* name;
    std::function<std::shared_ptr<UIView>()> make;
    // An address of `std::nullopt` means no picture is wanted, and a null placeholder means none
    // is given.
    std::function<void(UIView&, const std::optional<std::string>&, const std::shared_ptr<UIImage>&)> load;
    // Reads what the view displays at this moment, wherever the kind keeps it: the button's image
    // for the normal state, or the photo page's inner image view.
    std::function<std::shared_ptr<UIImage>(UIView&)> shown;
};

// The table is built once, on first use, and every test that loops over it runs a new entry
// without further change. The casts are to references, so giving an entry a view of another kind
// throws `std::bad_cast` instead of passing quietly.
const std::vector<ViewKind>& kinds() {
    static const std::vector<ViewKind> all = {
        {"YVImageView", [] { return std::make_shared<YVImageView>(CGRectMake(0, 0, 40, 40)); },
         [](UIView& v, const auto& url, const auto& ph) { dynamic_cast<YVImageView&>(v).setImageWithURL(url, ph); },
         [](UIView& v) { return dynamic_cast<YVImageView&>(v).image(); }},
        {"YVImageButton", [] { return std::make_shared<YVImageButton>(CGRectMake(0, 0, 40, 40)); },
         [](UIView& v, const auto& url, const auto& ph) { dynamic_cast<YVImageButton&>(v).setImageWithURL(url, ph); },
         [](UIView& v) { return dynamic_cast<YVImageButton&>(v).imageForState(UIControlStateNormal); }},
        {"YVPortraitView", [] { return YVPortraitView::createWithFrame(CGRectMake(0, 0, 40, 40)); },
         [](UIView& v, const auto& url, const auto& ph) { dynamic_cast<YVPortraitView&>(v).setImageWithURL(url, ph); },
         [](UIView& v) { return dynamic_cast<YVPortraitView&>(v).image(); }},
        {"PHBPhotoView", [] { return std::make_shared<PHBPhotoView>(CGRectMake(0, 0, 300, 400)); },
         [](UIView& v, const auto& url, const auto& ph) { dynamic_cast<PHBPhotoView&>(v).setImageWithURL(url, ph); },
         [](UIView& v) { return dynamic_cast<PHBPhotoView&>(v).imageView()->image(); }},
    };
    return all;
}

// googletest makes a new fixture for each test, so request counts begin at 0 there. Inside a test
// the loop over kinds shares one server and the shared manager, so counts add up from kind to kind
// unless a path of its own is used.
class RemoteImageViews : public testing::Test {
protected:
    // Compared by pointer in the checks: equal means this very object is shown, not a picture that
    // looks like it.
    std::shared_ptr<UIImage> placeholder = UIImage::imageNamed("photoDefault.png");
    testenv::TestServer server;
};
}  // namespace

TEST_F(RemoteImageViews, APictureInMemoryShowsAtOnceWithoutARequest) {
    for (const ViewKind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        const std::string url = server.url("/mem.png");
        // One value per pixel is needed: 7 × 5 = 35.
        auto held = UIImage::imageWithPixels(7, 5, std::vector<uint32_t>(35, 0xFF00FF00));
        yv::RemoteImageManager::sharedManager()->storeImage(held, url);
        auto view = kind.make();
        kind.load(*view, url, placeholder);
        EXPECT_EQ(kind.shown(*view), held);  // the very picture, not the placeholder first
        // A request would only go out after the load call returns, so the loop must be given time
        // before a count of 0 means anything.
        testenv::settle();
        EXPECT_EQ(server.requestCount(), 0u);
    }
}

TEST_F(RemoteImageViews, APictureOnDiskShowsAtOnceWithoutARequest) {
    server.on("/disk.png", pictureReply(6, 4));
    const std::string url = server.url("/disk.png");
    {
        // An earlier session downloaded it into the "image" cache.
        auto first = std::make_shared<YVImageView>(CGRectMake(0, 0, 40, 40));
        // This view ends with the block, so it no longer holds the picture when memory is cleared
        // below and the later loads have only the disk to find it on.
        first->setImageWithURL(url, placeholder);
        ASSERT_TRUE(widgets::waitFor([&] { return sizeOf(first->image()) == CGSizeMake(6, 4); }));
    }
    ASSERT_EQ(server.requestCount(), 1u);
    for (const ViewKind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        // Needed on every pass: the previous kind's load may have brought the picture back into
        // memory, and then only the first kind would test the disk.
        yv::RemoteImageManager::sharedManager()->clearMemory();
        auto view = kind.make();
        kind.load(*view, url, placeholder);
        EXPECT_EQ(sizeOf(kind.shown(*view)), CGSizeMake(6, 4));
        testenv::settle();
        // The 1 is the download made by the first view above. A second request would mean the disk
        // copy was missed.
        EXPECT_EQ(server.requestCount(), 1u);
    }
}

TEST_F(RemoteImageViews, ThreeViewsOfOneAddressShareOneDownload) {
    for (const ViewKind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        const std::string path = std::string("/shared-") + kind.name + ".png";
        // The delay keeps the download unfinished while all three views ask for it. Without it a
        // later view could find the finished picture and the sharing would go untested.
        server.on(path, pictureReply(8, 6, 0.2));
        std::vector<std::shared_ptr<UIView>> views;
        for (int i = 0; i < 3; ++i) {
            views.push_back(kind.make());
            kind.load(*views.back(), server.url(path), placeholder);
            EXPECT_EQ(kind.shown(*views.back()), placeholder);
        }
        // Checked before the loop runs again: three waiting views stand behind one address, and
        // the single request is confirmed after the wait.
        EXPECT_EQ(yv::RemoteImageManager::sharedManager()->waitingCount(server.url(path)), 3u);
        ASSERT_TRUE(widgets::waitFor([&] {
            for (auto& v : views)
                if (sizeOf(kind.shown(*v)) != CGSizeMake(8, 6)) return false;
            return true;
        }));
        // Counted for this path alone, since the server still remembers the requests of the kinds
        // before.
        EXPECT_EQ(server.requestCountTo(path), 1u);
    }
}

TEST_F(RemoteImageViews, AViewReusedForAnotherAddressNeverShowsTheFirstPicture) {
    for (const ViewKind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        const std::string first = std::string("/first-") + kind.name;
        const std::string second = std::string("/second-") + kind.name;
        const std::string third = std::string("/third-") + kind.name;
        // The first address answers after the second one, and a second view still waits for it.
        server.on(first, pictureReply(9, 9, 0.25));
        server.on(second, pictureReply(5, 5));
        server.on(third, pictureReply(3, 3, 0.25));
        auto reused = kind.make();
        auto other = kind.make();
        // Both views join the same slow download before one of them leaves it. The one that stays
        // makes sure the answer is still delivered, so a stale callback to the reused view would
        // have its chance to show.
        kind.load(*reused, server.url(first), placeholder);
        kind.load(*other, server.url(first), placeholder);
        kind.load(*reused, server.url(second), nullptr);
        // Waiting on the other view proves that the slow 9 × 9 answer has arrived. Only then does
        // a 5 × 5 picture in the reused view show that the late answer passed it by.
        ASSERT_TRUE(widgets::waitFor([&] { return sizeOf(kind.shown(*other)) == CGSizeMake(9, 9); }));
        EXPECT_EQ(sizeOf(kind.shown(*reused)), CGSizeMake(5, 5));

        // Reused for no picture while its next one is on its way (and another view wants it).
        kind.load(*reused, server.url(third), placeholder);
        kind.load(*other, server.url(third), nullptr);
        kind.load(*reused, std::nullopt, placeholder);
        ASSERT_TRUE(widgets::waitFor([&] { return sizeOf(kind.shown(*other)) == CGSizeMake(3, 3); }));
        // The other view has its 3 × 3 picture by now, so the third answer was delivered and still
        // did not replace the placeholder of the view that had given up its address.
        EXPECT_EQ(kind.shown(*reused), placeholder);
        // One request for each of the three addresses: two views wanting the same one did not
        // double it, and a view leaving did not start it again.
        EXPECT_EQ(server.requestCountTo(first) + server.requestCountTo(second) + server.requestCountTo(third), 3u);
    }
}

TEST_F(RemoteImageViews, AFailedDownloadKeepsThePlaceholder) {
    struct Case {
        const char* what;
        Reply reply;
    } cases[] = {
        {"not found", Reply::text("no such picture", 404)},
        {"an error page", Reply::text("<html><body>busy</body></html>").header("Content-Type", "text/html")},
        {"truncated bytes", Reply::text(widgets::png(0xFF000000, 20, 20).substr(0, 40))},
        {"a dropped connection", Reply::closing()},
    };
    int n = 0;
    for (const Case& c : cases) {
        for (const ViewKind& kind : kinds()) {
            SCOPED_TRACE(std::string(c.what) + " / " + kind.name);
            // The number runs on over cases and kinds, 4 × 4 = 16 paths in all, so no load can be
            // answered by what an earlier one left behind.
            const std::string path = "/broken" + std::to_string(++n) + ".png";
            server.on(path, c.reply);
            auto view = kind.make();
            kind.load(*view, server.url(path), placeholder);
            // Asks for at least one request, so trying a failed address again is allowed here.
            ASSERT_TRUE(widgets::waitFor([&] { return server.requestCountTo(path) >= 1; }));
            // The server sees the request before the view has dealt with the answer. As the
            // placeholder is shown from the start, checking without this pause would pass even if
            // a broken picture were put up a moment later.
            testenv::settle();
            EXPECT_EQ(kind.shown(*view), placeholder);
            // A failed download has to leave the running list too, or later views of that address
            // would wait on something that never ends.
            EXPECT_EQ(yv::RemoteImageManager::sharedManager()->runningDownloadCount(), 0u);
        }
    }
}

namespace {
// What one hostile picture may cost the process above its memory before the picture was asked for.
constexpr uint64_t kHostilePictureMemoryBudget = 200ull << 20;
}  // namespace

// A question's picture on its page of the photo browser: whatever the server sends, the page
// stops its spinner and keeps its placeholder within moments of the manual clock, and the
// process's memory stays within the budget.
TEST_F(RemoteImageViews, HostilePicturesFailLikeAnyOtherWithinBoundedMemory) {
    // A real 64 × 64 picture whose header is then made to claim 20000 × 20000. At four bytes a
    // pixel that claim alone would ask for 1,600,000,000 bytes, so the size has to be judged
    // before pixels are allocated.
    const std::string smallJPEG = widgets::jpeg(0xFF3366CC, 64, 64);
    struct Case {
        const char* what;
        testenv::TestServer::Handler answer;
    } cases[] = {
        {"a valid PNG of 16000 × 16000",
         [png = testenv::transparentPNG(16000, 16000)](const auto&) {
             // The body is made once, with the case table, so the work of encoding it falls before
             // `memory.reset()` and stays out of the measured growth. Decoded in full at four
             // bytes a pixel it would take 16000 × 16000 × 4 = 1,024,000,000 bytes.
             return Reply::text(png).header("Content-Type", "image/png");
         }},
        {"a JPEG whose header says 20000 × 20000",
         [jpeg = testenv::jpegClaiming(smallJPEG, 20000, 20000)](const auto&) {
             return Reply::text(jpeg).header("Content-Type", "image/jpeg");
         }},
        {"a declared gigabyte", testenv::hugeDeclaredBody(testenv::kOneGiB, "image/png")},
        {"a gigabyte of zeros gzipped", testenv::gzipBomb(testenv::kOneGiB, "image/png")},
        {"a picture without end", testenv::endlessChunkedBody("image/jpeg")},
    };
    int n = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = "/hostile" + std::to_string(++n) + ".png";
        server.on(path, c.answer);
        testenv::PeakMemory memory;
        // Reset for each case, after the answer is registered and before the page exists, so one
        // case's peak is not charged to the next.
        memory.reset();
        auto page = std::make_shared<PHBPhotoView>(CGRectMake(0, 0, 320, 568));
        page->setImageWithURL(server.url(path), placeholder);
        EXPECT_TRUE(page->spinner()->isAnimating());
        // The spinner stopping is the sign that the page has given up. The body without end never
        // completes, so that case passes only if the download is cut off and not waited for.
        EXPECT_TRUE(testenv::settle(2, [&] { return !page->spinner()->isAnimating(); }));
        EXPECT_EQ(page->imageView()->image(), placeholder);
        EXPECT_EQ(yv::RemoteImageManager::sharedManager()->runningDownloadCount(), 0u);
        EXPECT_LT(memory.growth(), testenv::PeakMemory::budget(kHostilePictureMemoryBudget))
            << memory.growth() / (1 << 20) << " MB";
        // Written to the test report even when the check passes. Shifting right by 20 turns bytes
        // into whole mebibytes.
        RecordProperty(std::string("MB above idle at the peak: ") + c.what, std::to_string(memory.growth() >> 20));
    }
}

// A blurred view makes its copy at the pixels it covers, however large the picture.
TEST_F(RemoteImageViews, BlurredViewsBlurAtTheSizeTheyShow) {
    // 2400 × 1800 has the same 4 : 3 shape as the 160 × 120 view, so the expected 320 × 240 pixels
    // need no cropping or rounding.
    const std::string large = widgets::jpeg(0xFF3366CC, 2400, 1800);
    server.on("/large.jpg", Reply::text(large).header("Content-Type", "image/jpeg"));
    auto view = std::make_shared<YVImageView>(CGRectMake(0, 0, 160, 120));
    view->setBlurImageWithURL(server.url("/large.jpg"), nullptr);
    ASSERT_TRUE(testenv::settle(2, [&] { return view->image() != nullptr; }));
    // The copy is made in the background and handed over on the main loop, so the background is
    // drained first and the loop run after it.
    yv::waitForBackgroundWork();
    testenv::settle();
    ASSERT_TRUE(view->image());
    // 160 × 120 points at scale 2.
    EXPECT_EQ(view->image()->pixelWidth(), 320);
    EXPECT_EQ(view->image()->pixelHeight(), 240);
    // The small copy still reports the width of its source, 2400, while holding only 320 pixels
    // across. Code that lays out by `size()` is unaffected, but `size()` cannot be used to count
    // this picture's pixels.
    EXPECT_NEAR(view->image()->size().width, 2400, 1);
}

TEST_F(RemoteImageViews, NoAddressShowsThePlaceholderAndNoPlaceholderKeepsThePicture) {
    server.on("/late.png", pictureReply(4, 4, 0.2));
    auto view = std::make_shared<YVImageView>(CGRectMake(0, 0, 40, 40));
    view->setImageWithURL(std::nullopt, placeholder);
    EXPECT_EQ(view->image(), placeholder);
    EXPECT_EQ(yv::RemoteImageManager::sharedManager()->runningDownloadCount(), 0u);
    // setImageWithURL: without a placeholder keeps the picture shown until the new one is in.
    view->setImageWithURL(server.url("/late.png"));
    // The answer is held back by 0.2, so this sees the state in between: the picture from the
    // first call is still up, not an empty view.
    EXPECT_EQ(view->image(), placeholder);
    ASSERT_TRUE(widgets::waitFor([&] { return sizeOf(view->image()) == CGSizeMake(4, 4); }));
}

TEST_F(RemoteImageViews, TheDelegateHearsDownloadedPicturesOnly) {
    struct Listener : YVImageDelegate {
        std::vector<CGSize> heard;
        void didGetImage(const std::shared_ptr<UIImage>& image) override { heard.push_back(image->size()); }
    };
    server.on("/heard.png", pictureReply(6, 2));
    auto listener = std::make_shared<Listener>();
    auto view = std::make_shared<YVImageView>(CGRectMake(0, 0, 40, 40));
    view->setDelegate(listener);
    view->setImageWithURL(server.url("/heard.png"), placeholder);
    ASSERT_TRUE(widgets::waitFor([&] { return !listener->heard.empty(); }));
    view->setImageWithURL(server.url("/heard.png"), placeholder);  // now from memory
    // The second load is answered within the call, so a wrong second report would already be in
    // the list here.
    EXPECT_EQ(listener->heard, std::vector<CGSize>{CGSizeMake(6, 2)});
}

TEST_F(RemoteImageViews, BlurredViewsShowBlurredCopiesUntilTheNextSharpLoad) {
    server.on("/sharp.png", pictureReply(12, 12));
    auto view = std::make_shared<YVImageView>(CGRectMake(0, 0, 40, 40));
    view->setBlurImageWithURL(std::nullopt, placeholder);
    EXPECT_TRUE(view->blured());
    EXPECT_FALSE(view->image()) << "the blurred copy is made off the main thread";
    ASSERT_TRUE(widgets::waitFor([&] { return view->image() != nullptr; }));
    // Three checks together: another object, of the same size, with different pixels. An unblurred
    // copy would pass the first two.
    EXPECT_NE(view->image(), placeholder);
    EXPECT_EQ(view->image()->size(), placeholder->size());
    EXPECT_NE(view->image()->pixels(), placeholder->pixels());

    // A sharp load replaces a blur still being made: the late copy is never shown.
    view->setBlurImageWithURL(std::nullopt, placeholder);
    view->setImageWithURL(server.url("/sharp.png"), placeholder);
    EXPECT_FALSE(view->blured());
    EXPECT_EQ(view->image(), placeholder);
    ASSERT_TRUE(widgets::waitFor([&] { return sizeOf(view->image()) == CGSizeMake(12, 12); }));
    // A late blurred copy could still be on its way after the sharp picture is in. Draining the
    // background and then the main loop gives it every chance to land before the pixel is read.
    yv::waitForBackgroundWork();
    yv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(view->image()->pixels()[0], 0xFF3366CCu);
}

TEST_F(RemoteImageViews, AButtonThatCropsFitsItselfAgainstItsRightEdge) {
    // `setDelegate` takes this listener and, further down, a bare `NSObject`, so the size callback
    // is optional and the button has to find out whether its delegate offers it.
    struct Listener : NSObject, YVImageButtonDelegate {
        std::vector<CGSize> sizes;
        void downloadImgFinishWithWidthHeight(double w, double h) override { sizes.push_back({w, h}); }
    };
    server.on("/wide.png", pictureReply(100, 50));
    auto listener = std::make_shared<Listener>();
    auto button = std::make_shared<YVImageButton>(CGRectMake(40, 30, 200, 200));
    button->needCrop = true;
    button->setDelegate(listener);
    button->setImageWithURL(server.url("/wide.png"), placeholder);
    EXPECT_EQ(button->frame(), CGRectMake(40, 30, 200, 200));  // the placeholder is not fitted
    ASSERT_TRUE(widgets::waitFor([&] { return !listener->sizes.empty(); }));
    // The width stays 200 and the height follows the picture: 200 × 50 / 100 = 100. The left edge
    // moves so that the right one lies at 290: 290 - 200 = 90. The top stays at 30.
    EXPECT_EQ(button->frame(), CGRectMake(90, 30, 200, 100));
    EXPECT_EQ(listener->sizes, std::vector<CGSize>{CGSizeMake(200, 100)});

    // From memory the fitting happens at once; a plain delegate object is not told.
    auto plain = std::make_shared<NSObject>();
    auto again = std::make_shared<YVImageButton>(CGRectMake(0, 10, 50, 50));
    // Has to be set before the load, because a picture in memory is fitted inside the load call
    // itself.
    again->needCrop = true;
    again->setDelegate(plain);
    again->setImageWithURL(server.url("/wide.png"), placeholder);
    // The same rule from another start: height 50 × 50 / 100 = 25, left edge 290 - 50 = 240. The
    // old left edge of 0 plays no part.
    EXPECT_EQ(again->frame(), CGRectMake(240, 10, 50, 25));
}

TEST_F(RemoteImageViews, ThePortraitReloadsTheUsersPhotoOnInfoChanged) {
    server.on("/me.png", pictureReply(10, 10));
    server.on("/me2.png", pictureReply(11, 11));
    auto portrait = yv::loadFromInterfaceFile<YVPortraitView>(CGRectMake(0, 0, 60, 60));
    auto user = std::make_shared<YVUserObject>();
    user->photo = server.url("/me.png");
    YVLoginManager::sharedLoginManager()->userObject = user;
    NSNotificationCenter::defaultCenter().postNotificationName(kYVInfoChangedNotification);
    // The large default avatar stands in while the photo is on its way, so it shows straight after
    // the notification.
    EXPECT_EQ(portrait->image(), UIImage::imageNamed("defaultAvatarLarge.png"));
    ASSERT_TRUE(widgets::waitFor([&] { return sizeOf(portrait->image()) == CGSizeMake(10, 10); }));

    // Only the address inside the same user object changes, so the portrait must read it anew at
    // each notification and not rely on the user being a different object.
    user->photo = server.url("/me2.png");
    NSNotificationCenter::defaultCenter().postNotificationName(kYVInfoChangedNotification);
    ASSERT_TRUE(widgets::waitFor([&] { return sizeOf(portrait->image()) == CGSizeMake(11, 11); }));

    // Signed out: the default avatar; a portrait that is gone is no longer registered.
    YVLoginManager::sharedLoginManager()->userObject = nullptr;
    // Counted while the portrait is still registered, to compare with the count after it is
    // destroyed.
    const size_t observers = NSNotificationCenter::defaultCenter().observerCount();
    NSNotificationCenter::defaultCenter().postNotificationName(kYVInfoChangedNotification);
    EXPECT_EQ(portrait->image(), UIImage::imageNamed("defaultAvatarLarge.png"));
    portrait.reset();
    EXPECT_LT(NSNotificationCenter::defaultCenter().observerCount(), observers);
}

TEST_F(RemoteImageViews, ThePhotoBrowserDataSourceFillsPagesByEntry) {
    // Picture addresses are built from an entry's id and a configured host, so the host is pointed
    // at the test server, port included, before any page is filled.
    yv::AppConfig::shared().pictureHosts = {"127.0.0.1:" + std::to_string(server.port())};
    const std::string id = "abcdefgh1234";
    // The folder is the first seven characters of the id: "abcdefgh1234" is served from
    // "/p/abcdefg/abcdefgh1234".
    server.on("/p/abcdefg/" + id, pictureReply(30, 20, 0.1));
    auto source = std::make_shared<PHBImageDataSource>();
    auto bytes = widgets::png(0xFF112233, 16, 9);
    // One entry of each form: an id to download, encoded bytes to decode, and `std::monostate` for
    // no picture.
    source->images = {id, std::vector<uint8_t>(bytes.begin(), bytes.end()), std::monostate{}};
    EXPECT_EQ(source->numberOfPhotos(), 3);

    std::vector<std::shared_ptr<PHBPhotoView>> pages;
    for (int i = 0; i < 3; ++i) {
        pages.push_back(std::make_shared<PHBPhotoView>(CGRectMake(0, 0, 280, 400)));
        // The data source gets a plain pointer, so `pages` keeps every page alive until the
        // delayed download is in.
        source->imageAtIndexPhotoView(i, pages.back().get());
    }
    EXPECT_EQ(pages[0]->imageView()->image(), UIImage::imageNamed("photoDefault.png"));
    EXPECT_TRUE(pages[0]->spinner()->isAnimating());
    // Bytes are decoded within the call, so nothing is waited for. The empty entry after it leaves
    // the page without a picture, not with the placeholder.
    EXPECT_EQ(sizeOf(pages[1]->imageView()->image()), CGSizeMake(16, 9));
    EXPECT_EQ(pages[2]->imageView()->image(), nullptr);
    ASSERT_TRUE(widgets::waitFor([&] { return sizeOf(pages[0]->imageView()->image()) == CGSizeMake(30, 20); }));
    EXPECT_FALSE(pages[0]->spinner()->isAnimating());
}

TEST_F(RemoteImageViews, TheBlockFormAnswersFromTheCacheOrAfterTheDownload) {
    server.on("/block.png", pictureReply(7, 7));
    auto manager = yv::RemoteImageManager::sharedManager();
    std::vector<std::string> heard;
    // Both callbacks write to the local list by reference, so the test must not return while one
    // is outstanding; the waits below see to that.
    auto success = [&](const std::shared_ptr<UIImage>& image) {
        heard.push_back("ok " + NSStringFromCGSize(image->size()));
    };
    auto failure = [&](const std::optional<NSError>&) { heard.push_back("failed"); };
    setImageWithURLPlaceholderImageSuccessFailure(*manager, server.url("/block.png"), nullptr, success, failure);
    // A picture that has to be downloaded is never reported from within the call itself.
    EXPECT_TRUE(heard.empty());
    ASSERT_TRUE(widgets::waitFor([&] { return !heard.empty(); }));
    setImageWithURLPlaceholderImageSuccessFailure(*manager, server.url("/block.png"), nullptr, success, failure);
    setImageWithURLPlaceholderImageSuccessFailure(*manager, server.url("/missing.png"), nullptr, success, failure);
    setImageWithURLPlaceholderImageSuccessFailure(*manager, std::nullopt, nullptr, success, failure);
    ASSERT_TRUE(widgets::waitFor([&] { return heard.size() == 3; }));
    EXPECT_EQ(heard, (std::vector<std::string>{"ok {7, 7}", "ok {7, 7}", "failed"}));
    EXPECT_EQ(server.requestCountTo("/block.png"), 1u);
}

TEST_F(RemoteImageViews, TheMemoryCacheKeepsTheNewestPicturesWithinItsBudgetAndEmptiesOnAWarning) {
    auto manager = yv::RemoteImageManager::sharedManager();
    auto picture100 = [] { return UIImage::imageWithPixels(10, 10, std::vector<uint32_t>(100, 0xFF000000)); };
    manager->setMemoryBudget(1000);  // two pictures of 400 bytes
    manager->storeImage(picture100(), "a");
    manager->storeImage(picture100(), "b");
    EXPECT_TRUE(manager->imageWithURL("a"));  // "a" is now the newest
    // A third picture makes 1200 bytes against 1000, so the one unused longest goes. That is "b",
    // because reading "a" counted as a use; without that read "a" would have gone. Two pictures of
    // 10 × 10 × 4 bytes remain, 800 in all.
    manager->storeImage(picture100(), "c");
    EXPECT_TRUE(manager->imageWithURL("a"));
    EXPECT_FALSE(manager->imageWithURL("b"));
    EXPECT_TRUE(manager->imageWithURL("c"));
    EXPECT_EQ(manager->memoryCacheBytes(), 800u);
    UIApplication::sharedApplication()->simulateMemoryWarning();
    EXPECT_EQ(manager->memoryCacheCount(), 0u);
}

TEST_F(RemoteImageViews, APictureStillShownIsFoundPastTheBudgetWithoutCostingIt) {
    auto manager = yv::RemoteImageManager::sharedManager();
    auto picture100 = [] { return UIImage::imageWithPixels(10, 10, std::vector<uint32_t>(100, 0xFF000000)); };
    manager->setMemoryBudget(1000);  // two pictures of 400 bytes
    auto shown = picture100();       // a view holds it
    manager->storeImage(shown, "shown");
    manager->storeImage(picture100(), "b");
    manager->storeImage(picture100(), "c");  // the budget lets "shown" go
    EXPECT_EQ(manager->memoryCacheBytes(), 800u);
    // The manager can still reach a dropped picture for as long as someone else holds it. Finding
    // it puts it back under the budget as the newest: "b", "c" and "shown" make 1200 bytes, so
    // "b", now the oldest, goes.
    EXPECT_EQ(manager->imageWithURL("shown"), shown);  // the same pixels, not a copy or a download
    EXPECT_FALSE(manager->imageWithURL("b"));          // nothing holds it: gone
    EXPECT_EQ(manager->memoryCacheBytes(), 800u);      // "shown" is the newest again, "b" went
    EXPECT_TRUE(manager->imageWithURL("c"));

    // Once the last holder lets go it is found no more; nor after a memory warning.
    manager->storeImage(picture100(), "d");
    manager->storeImage(picture100(), "e");
    // The read of "c" left "shown" as the oldest, so storing "d" already dropped it and "e"
    // dropped "c". From then on this variable alone kept the picture alive.
    shown.reset();
    EXPECT_FALSE(manager->imageWithURL("shown"));
    auto kept = picture100();
    manager->storeImage(kept, "kept");
    UIApplication::sharedApplication()->simulateMemoryWarning();
    // `kept` still holds the picture, yet it is not found: a warning clears the record of pictures
    // held elsewhere as well as the budgeted ones.
    EXPECT_FALSE(manager->imageWithURL("kept"));
}

TEST_F(RemoteImageViews, PicturesOfOtherHostsCarryNoCookiesNorTheDeviceIdentifier) {
    TMURLRequest::setDeviceIdentifierSource([] { return std::optional<std::string>("DEVICE-1234"); });
    auto store = NSHTTPCookieStorage::sharedHTTPCookieStorage();
    NSHTTPCookie session;
    session.name = "skey";
    session.value = "secret";
    session.domain = yv::AppConfig::shared().cookieDomain;
    store->setCookie(session);
    NSHTTPCookie theirs;
    theirs.name = "theirs";
    theirs.value = "1";
    // This cookie matches the other host by domain, so its absence from the request shows that
    // such hosts get no cookies at all, not merely none of the service's.
    theirs.domain = "localhost";
    store->setCookie(theirs);
    server.on("/host.png", [&](const testenv::TestServer::Request&) {
        return Reply::text(widgets::png(0xFF3366CC)).header("Set-Cookie", "tracker=1; Path=/");
    });

    struct Case {
        std::string host;
        bool service;
    } cases[] = {{"localhost", false}, {"127.0.0.1", true}};
    // Both names reach the same server and differ only in whether they count as the service. The
    // order matters: the service's case stores the tracker cookie, and run first it would make the
    // other case find it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        const std::string url = "http://" + c.host + ":" + std::to_string(server.port()) + "/host.png";
        EXPECT_EQ(TMURLRequest::isServiceURL(url), c.service);
        // Clears the earlier host's request, so `lastRequest()` can only be the one made in this
        // pass.
        server.clearRequests();
        auto view = std::make_shared<YVImageView>(CGRectMake(0, 0, 40, 40));
        view->setImageWithURL(url, placeholder);
        ASSERT_TRUE(widgets::waitFor([&] { return view->image() != placeholder; }));
        const auto request = server.lastRequest();
        const std::string agent = request.header("User-Agent").value_or("");
        EXPECT_EQ(agent.find("DEVICE-1234") != std::string::npos, c.service) << agent;
        EXPECT_EQ(request.header("Cookie").has_value(), c.service);
        if (c.service) {
            EXPECT_EQ(request.cookie("skey"), "secret");
        }
        // Only the service's own hosts may set cookies through a picture.
        bool stored = false;
        for (const auto& cookie : store->cookies()) stored = stored || cookie.name == "tracker";
        EXPECT_EQ(stored, c.service);
    }
}
