#include "TMCommon/TMDownload/TMWebImageLoader.h"

#include "TMCommon/TMDownload/TMURLCache.h"
#include "platform/foundation/ParsePool.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/URLComponents.h"

TMWebImageLoader::TMWebImageLoader(std::optional<std::string> URI, double cacheDuration)
    : URI_(std::move(URI)), cacheDuration_(cacheDuration) {}

TMWebImageLoader::~TMWebImageLoader() {
    if (request_) request_->clearDelegatesAndCancel();
}

void TMWebImageLoader::reset() {
    if (!request_) return;
    decoding_.cancel();
    auto request = std::move(request_);
    request_.reset();
    request->clearDelegatesAndCancel();
    image_.reset();
}

void TMWebImageLoader::startLoad() {
    reset();
    if (!URI_ || !yv::URLComponents::parse(*URI_)) return;
    auto request = TMURLRequest::requestWithURL(*URI_);
    if (!request) return;
    request_ = request;
    request->numberOfTimesToRetryOnTimeout = kPictureRetriesOnTimeout;
    request->setDelegate(self<TMWebImageLoader>());
    request->secondsToCache = cacheDuration_;
    request->downloadCache = TMURLCache::sharedImageCache();
    request->startAsynchronous();
}

void TMWebImageLoader::requestFinished(const std::shared_ptr<TMURLRequest>& request) {
    if (!request || request != request_) return;
    // Decoding a downloaded picture takes milliseconds (tens for a cover picture): it is done on
    // a worker, so that a launch's pictures arriving before the first frame do not hold it up.
    // Only the decoded picture crosses back; the request stays on the main thread.
    auto decoded = decoding_.bind(this, &TMWebImageLoader::decodeFinished);
    yv::ParsePool::shared().post([bytes = request->responseData(), decoded = std::move(decoded)]() mutable {
        std::shared_ptr<UIImage> image = UIImage::imageWithData(bytes);
        yv::RunLoop::main().post(
            [decoded = std::move(decoded), image = std::move(image)]() mutable { decoded(image); });
    });
}

void TMWebImageLoader::decodeFinished(const std::shared_ptr<UIImage>& image) {
    // reset() (which a restart and the loader's end go through) cancels the decode: one that
    // arrives is the current request's.
    auto request = request_;
    if (!request) return;
    auto keepAlive = self<TMWebImageLoader>();  // the delegate may drop the loader
    image_ = image;
    if (!image_) {
        // No picture: an error page or a captive portal's answer must not stand in the cache for
        // the picture for a week.
        if (request->downloadCache) request->downloadCache->removeCachedDataForURL(request->URL());
        requestFailed(request);
        return;
    }
    if (auto d = delegate_.lock()) d->requestFinished(this);
}

void TMWebImageLoader::requestFailed(const std::shared_ptr<TMURLRequest>& request) {
    if (!request || request != request_) return;
    auto keepAlive = self<TMWebImageLoader>();
    auto d = delegate_.lock();
    if (auto failure = dynamic_cast<TMWebImageLoaderFailureDelegate*>(d.get()))
        failure->requestFailed(request->error());
}
