#include "TMCommon/TMDownload/TMWebImageLoader.h"

#include "TMCommon/TMDownload/TMURLCache.h"
#include "platform/net/URLComponents.h"

TMWebImageLoader::TMWebImageLoader(std::optional<std::string> URI, double cacheDuration)
    : URI_(std::move(URI)), cacheDuration_(cacheDuration) {}

TMWebImageLoader::~TMWebImageLoader() {
    if (request_) request_->clearDelegatesAndCancel();
}

void TMWebImageLoader::reset() {
    if (!request_) return;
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
    auto keepAlive = self<TMWebImageLoader>();  // the delegate may drop the loader
    image_ = UIImage::imageWithData(request->responseData());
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
