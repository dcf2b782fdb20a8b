#include "TMCommon/TMModel/TMDataProvider.h"

#include <string_view>

#include "TMCommon/TMHelpers/TMLog.h"
#include "TMCommon/TMSerialization/TMSerializable.h"
#include "TMCommon/TMSerialization/TMXMLSerializer.h"
#include "platform/foundation/ParsePool.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/net/NSURLCache.h"
#include "platform/net/NSURLError.h"

namespace {
// Characters escaped in parameter values on top of everything that is not a letter, a digit
// or "-_.~".
constexpr std::string_view kValueCharactersToEscape = "!*'();:@&=+$,/?%#[]";

}  // namespace

std::string_view TMBytesAsText(const std::vector<uint8_t>& bytes) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::shared_ptr<TMSerializable> TMReadAnswer(const TMClassInfo* cls, std::string_view xml,
                                             std::shared_ptr<yv::DateFormatter> dateFormatter,
                                             std::optional<NSError>& error) {
    std::shared_ptr<TMSerializable> object = (cls && cls->create) ? cls->create() : nullptr;
    if (!cls || !object) return object;
    if (auto serializer = TMXMLSerializer::createWithRootObjectClass(*cls)) {
        if (dateFormatter) serializer->setTmDateFormatter(std::move(dateFormatter));
        error = serializer->deserializeIntoObject(xml, *object);
    }
    return object;
}

NSError TMZeroByteResourceError(const std::string& url) {
    return NSURLErrorMake(kTMURLErrorZeroByteResource, url, "The server returned an empty answer.");
}

TMDataProvider::TMDataProvider(std::string URI, TMParams params, const TMClassInfo* dataObjectClass)
    : URI_(std::move(URI)), params_(std::move(params)), dataObjectClass_(dataObjectClass) {}

TMDataProvider::~TMDataProvider() = default;

std::string TMDataProvider::URLEncodedURLByURIAndParams(const std::string& URI, const TMParams& params) {
    if (params.empty()) return URI;
    std::string query;
    for (const auto& [key, value] : params) {
        if (!query.empty()) query += "&";
        query += key + "=" + yv::Text::percentEscape(value, "", kValueCharactersToEscape);
    }
    return URI + "?" + query;
}

void TMDataProvider::createRequest() {
    setFullURL(URLEncodedURLByURIAndParams(URI(), params()));
    auto manager = TMHTTPRequestOperationManager::manager();
    manager->setupManager();
    setRequest(std::move(manager));
}

void TMDataProvider::handleAnswer(const std::vector<uint8_t>& bytes, const std::string& URL) {
    if (bytes.empty()) {
        TMLogWarn("Request succeeded but no response data got.");
        callDelegateFinishLoadWithError(TMZeroByteResourceError(URL));
        return;
    }
    parseInBackground(bytes);
}

void TMDataProvider::parseInBackground(std::vector<uint8_t> bytes) {
    auto self = this->self<TMDataProvider>();
    if (!self) return;
    yv::ParsePool::shared().post([self, bytes = std::move(bytes)] { self->parseXML(bytes); });
}

void TMDataProvider::startRefresh() {
    auto self = this->self<TMDataProvider>();
    if (!self) return;  // only providers owned by a shared_ptr can outlive their start
    createRequest();
    auto manager = request();
    const std::string url = fullURL();
    manager->GET(
        url, {},
        [self, url](const std::shared_ptr<HTTPRequestOperation>&, const std::vector<uint8_t>& bytes) {
            self->handleAnswer(bytes, url);
        },
        [self](const std::shared_ptr<HTTPRequestOperation>&, const NSError& error) {
            self->callDelegateFinishLoadWithError(error);
        });
    setIsLoading(true);
}

void TMDataProvider::startRetrieve(bool useCache) {
    auto self = this->self<TMDataProvider>();
    if (!self) return;
    createRequest();
    auto manager = request();
    const std::string url = fullURL();
    manager->GETWithCache(
        url, {},
        [self, url](const std::shared_ptr<HTTPRequestOperation>&, const std::vector<uint8_t>& bytes) {
            self->handleAnswer(bytes, url);
        },
        [self, useCache](const std::shared_ptr<HTTPRequestOperation>& operation, const NSError& error) {
            if (useCache) {
                auto cached = NSURLCache::sharedURLCache()->cachedResponseForRequest(operation->request());
                if (cached && !cached->data.empty()) {
                    self->parseInBackground(std::move(cached->data));
                    return;
                }
            }
            self->callDelegateFinishLoadWithError(error);
        });
    setIsLoading(true);
}

void TMDataProvider::parseXML(const std::vector<uint8_t>& bytes) {
    const std::string_view text = TMBytesAsText(bytes);
    TMLogDebug("XML data to parse:%s", std::string(text).c_str());
    setData(bytes);
    std::optional<NSError> error;
    auto object = TMReadAnswer(dataObjectClass(), text, dateFormatter(), error);
    if (error) {
        callDelegateFinishLoadWithError(*error);
        return;
    }
    callDelegateFinishLoadWithData(std::move(object));
}

void TMDataProvider::callDelegateFinishLoadWithError(const NSError& error) {
    auto self = this->self<TMDataProvider>();
    if (!self) return;
    yv::RunLoop::main().post([self, error] {
        self->setIsLoading(false);
        if (auto delegate = self->delegate()) delegate->modelDidFinishLoadWithError(self.get(), error);
    });
}

void TMDataProvider::callDelegateFinishLoadWithData(std::shared_ptr<TMSerializable> object) {
    auto self = this->self<TMDataProvider>();
    if (!self) return;
    yv::RunLoop::main().post([self, object = std::move(object)] {
        self->setIsLoading(false);
        if (auto delegate = self->delegate()) delegate->modelDidFinishLoadWithResult(self.get(), object);
    });
}

// ---- fields ----

std::string TMDataProvider::URI() const {
    std::lock_guard lk(mu_);
    return URI_;
}
void TMDataProvider::setURI(std::string URI) {
    std::lock_guard lk(mu_);
    URI_ = std::move(URI);
}
TMParams TMDataProvider::params() const {
    std::lock_guard lk(mu_);
    return params_;
}
void TMDataProvider::setParams(TMParams params) {
    std::lock_guard lk(mu_);
    params_ = std::move(params);
}
const TMClassInfo* TMDataProvider::dataObjectClass() const {
    std::lock_guard lk(mu_);
    return dataObjectClass_;
}
void TMDataProvider::setDataObjectClass(const TMClassInfo* cls) {
    std::lock_guard lk(mu_);
    dataObjectClass_ = cls;
}
std::shared_ptr<TMDataProviderDelegate> TMDataProvider::delegate() const {
    std::lock_guard lk(mu_);
    return delegate_.lock();
}
void TMDataProvider::setDelegate(const std::shared_ptr<TMDataProviderDelegate>& delegate) {
    std::lock_guard lk(mu_);
    delegate_ = delegate;
}
std::vector<uint8_t> TMDataProvider::data() const {
    std::lock_guard lk(mu_);
    return data_;
}
void TMDataProvider::setData(std::vector<uint8_t> data) {
    std::lock_guard lk(mu_);
    data_ = std::move(data);
}
std::shared_ptr<yv::DateFormatter> TMDataProvider::dateFormatter() const {
    std::lock_guard lk(mu_);
    return dateFormatter_;
}
void TMDataProvider::setDateFormatter(std::shared_ptr<yv::DateFormatter> formatter) {
    std::lock_guard lk(mu_);
    dateFormatter_ = std::move(formatter);
}
std::shared_ptr<TMHTTPRequestOperationManager> TMDataProvider::request() const {
    std::lock_guard lk(mu_);
    return request_;
}
void TMDataProvider::setRequest(std::shared_ptr<TMHTTPRequestOperationManager> request) {
    std::lock_guard lk(mu_);
    request_ = std::move(request);
}
std::string TMDataProvider::fullURL() const {
    std::lock_guard lk(mu_);
    return fullURL_;
}
void TMDataProvider::setFullURL(std::string URL) {
    std::lock_guard lk(mu_);
    fullURL_ = std::move(URL);
}
