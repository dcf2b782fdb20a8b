#pragma once
// Loads one picture from an address through the global request queue and the picture download
// cache ("image", fresh for a week unless told otherwise) and tells its delegate when the
// picture is there or when the load failed.
//
// An answer that is not a picture (an HTML error page, a text, truncated bytes) is a failure
// without an error, never a broken picture; it is not kept in the cache either. A host that
// does not answer times out (30 seconds without traffic, then two more tries) and frees its
// place in the queue.
//
// Loaders are made, started, reset and destroyed on the main thread; callbacks come on the main
// thread. The downloaded bytes are decoded on a worker (yv::ParsePool) and the outcome comes
// back on the main thread in a later pass of the run loop; a reset, a restart or a destroyed
// loader drops a decode still under way. A destroyed loader first clears its request's
// delegate and cancels it, so nothing reaches it afterwards.
#include <memory>
#include <optional>
#include <string>

#include "TMCommon/TMDownload/TMURLRequest.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIImage.h"

class TMWebImageLoader;

class TMWebImageLoaderDelegate {
public:
    virtual ~TMWebImageLoaderDelegate() = default;
    // requestFinished: — the loader's `image` holds the picture.
    virtual void requestFinished(TMWebImageLoader* loader) = 0;
};

// The optional requestFailed: of the delegate protocol. A delegate that does not implement it
// is not told of failures. `error` is the request's error, or nothing when an answer arrived
// that was no picture.
class TMWebImageLoaderFailureDelegate {
public:
    virtual ~TMWebImageLoaderFailureDelegate() = default;
    virtual void requestFailed(const std::optional<NSError>& error) = 0;
};

class TMWebImageLoader : public NSObject, public TMURLRequestDelegate {
public:
    static constexpr double kDefaultCacheDuration = 604800;  // 7 days
    static constexpr int kPictureRetriesOnTimeout = 2;

    // initWithURI: and initWithURI:andCacheDuration: — store the address and the duration;
    // nothing is sent.
    explicit TMWebImageLoader(std::optional<std::string> URI, double cacheDuration = kDefaultCacheDuration);
    ~TMWebImageLoader() override;

    // Starts (or restarts) the download: the running request is cancelled and the picture
    // forgotten first. Nothing is sent, and no callback follows, without a valid address.
    void startLoad();
    // Stops the current request and forgets it and the picture. Without a request nothing
    // changes (a picture loaded earlier stays).
    void reset();

    // TMURLRequestDelegate
    void requestFinished(const std::shared_ptr<TMURLRequest>& request) override;
    void requestFailed(const std::shared_ptr<TMURLRequest>& request) override;

    // ---- properties ----
    std::shared_ptr<TMWebImageLoaderDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<TMWebImageLoaderDelegate>& delegate) { delegate_ = delegate; }
    const std::shared_ptr<TMURLRequest>& request() const { return request_; }
    void setRequest(std::shared_ptr<TMURLRequest> request) { request_ = std::move(request); }
    const std::optional<std::string>& URI() const { return URI_; }
    void setURI(std::optional<std::string> URI) { URI_ = std::move(URI); }
    const std::shared_ptr<UIImage>& image() const { return image_; }
    void setImage(std::shared_ptr<UIImage> image) { image_ = std::move(image); }
    double cacheDuration() const { return cacheDuration_; }
    void setCacheDuration(double seconds) { cacheDuration_ = seconds; }

private:
    void decodeFinished(const std::shared_ptr<UIImage>& image);

    std::weak_ptr<TMWebImageLoaderDelegate> delegate_;
    std::shared_ptr<TMURLRequest> request_;
    std::optional<std::string> URI_;
    std::shared_ptr<UIImage> image_;
    double cacheDuration_;
    yv::CancelScope decoding_;  // the decode of the current request's answer
};
