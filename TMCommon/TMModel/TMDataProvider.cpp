#include "TMCommon/TMModel/TMDataProvider.h"

#include <cassert>
#include <string_view>
#include <utility>

#include "TMCommon/TMHelpers/TMLog.h"
#include "TMCommon/TMSerialization/TMSerializable.h"
#include "TMCommon/TMSerialization/TMXMLSerializer.h"
#include "platform/foundation/ParsePool.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/NSURLCache.h"
#include "platform/net/NSURLError.h"

namespace {
// Characters escaped in parameter values on top of everything that is not a letter, a digit
// or "-_.~".
constexpr std::string_view kValueCharactersToEscape = "!*'();:@&=+$,/?%#[]";

// A small answer read on the transfer loop before its delivery (HTTPRequestOperation's answer
// preparer), with what identifies the bytes it was read from and how it was read.
struct PreparedAnswer {
    const uint8_t* data;
    size_t size;
    size_t hash;
    const TMClassInfo* cls;
    const yv::DateFormatter* dateFormatter;
    std::shared_ptr<TMSerializable> object;
    std::optional<NSError> error;
};

size_t hashOf(const std::vector<uint8_t>& bytes) { return std::hash<std::string_view>{}(TMBytesAsText(bytes)); }

// Reads on the transfer loop's thread what the answer's delivery then brings along: a request
// and its reading share one trip to the main thread instead of three trips between threads.
HTTPRequestOperation::AnswerPreparer answerReader(const TMClassInfo* cls,
                                                  std::shared_ptr<yv::DateFormatter> dateFormatter) {
    return [cls, dateFormatter = std::move(dateFormatter)](const std::vector<uint8_t>& bytes) {
        auto prepared = std::make_shared<PreparedAnswer>();
        prepared->data = bytes.data();
        prepared->size = bytes.size();
        prepared->hash = hashOf(bytes);
        prepared->cls = cls;
        prepared->dateFormatter = dateFormatter.get();
        const std::string_view text = TMBytesAsText(bytes);
        TMLogDebug("XML data to parse:%.*s", static_cast<int>(text.size()), text.data());
        if (!bytes.empty()) prepared->object = TMReadAnswer(cls, TMBytesAsText(bytes), dateFormatter, prepared->error);
        return std::shared_ptr<void>(std::move(prepared));
    };
}

// The prepared answer of the delivery under way, from the success block to parseXML, which
// takes it when it is handed exactly the bytes read. Main thread only: it is set and cleared
// around one synchronous call, so an override of parseXML that reads later, or other bytes,
// finds nothing and reads as before.
std::shared_ptr<PreparedAnswer> gPreparedForParse;

// The success block of a provider's GET: `handle` gets the bytes with their prepared answer in
// gPreparedForParse for the time of the call.
template <class Handle>
HTTPRequestOperation::Success withPreparedAnswer(Handle handle) {
    return [handle = std::move(handle)](const std::shared_ptr<HTTPRequestOperation>& op, std::vector<uint8_t>& bytes) {
        gPreparedForParse = std::static_pointer_cast<PreparedAnswer>(op->preparedAnswer());
        handle(std::move(bytes));
        gPreparedForParse = nullptr;
    };
}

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

void TMReadAnswerInBackground(const TMClassInfo* cls, std::shared_ptr<yv::DateFormatter> dateFormatter,
                              std::vector<uint8_t> bytes, std::function<void(TMAnswer)> done) {
    yv::ParsePool::shared().post(
        [cls, dateFormatter = std::move(dateFormatter), bytes = std::move(bytes), done = std::move(done)]() mutable {
            const std::string_view text = TMBytesAsText(bytes);
            // Logged here, off the main thread, and without a copy of the answer.
            TMLogDebug("XML data to parse:%.*s", static_cast<int>(text.size()), text.data());
            TMAnswer answer;
            answer.object = TMReadAnswer(cls, text, std::move(dateFormatter), answer.error);
            answer.bytes = std::move(bytes);
            yv::RunLoop::main().post(
                [answer = std::move(answer), done = std::move(done)]() mutable { done(std::move(answer)); });
        });
}

NSError TMZeroByteResourceError(const std::string& url) {
    return NSURLErrorMake(kTMURLErrorZeroByteResource, url, "服务器返回了空的响应。");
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
    fullURL_ = URLEncodedURLByURIAndParams(URI_, params_);
    request_ = TMHTTPRequestOperationManager::manager();
    request_->setupManager();
}

void TMDataProvider::handleAnswer(std::vector<uint8_t> bytes, const std::string& URL) {
    if (bytes.empty()) {
        TMLogWarn("Request succeeded but no response data got.");
        callDelegateFinishLoadWithError(TMZeroByteResourceError(URL));
        return;
    }
    parseXML(std::move(bytes));
}

void TMDataProvider::startRefresh() {
    assert(yv::RunLoop::main().isMainThread());
    auto self = this->self<TMDataProvider>();
    if (!self) return;  // only providers owned by a shared_ptr can outlive their start
    createRequest();
    const std::string url = fullURL_;
    // Given before the request goes out: a quick answer must not find the operation without it.
    request_->answerPreparer = answerReader(dataObjectClass_, dateFormatter_);
    request_->GET(url, {}, withPreparedAnswer([self, url](std::vector<uint8_t> bytes) {
                      self->handleAnswer(std::move(bytes), url);
                  }),
                  [self](const std::shared_ptr<HTTPRequestOperation>&, const NSError& error) {
                      self->callDelegateFinishLoadWithError(error);
                  });
    isLoading_ = true;
}

void TMDataProvider::startRetrieve(bool useCache) {
    assert(yv::RunLoop::main().isMainThread());
    auto self = this->self<TMDataProvider>();
    if (!self) return;
    createRequest();
    const std::string url = fullURL_;
    request_->answerPreparer = answerReader(dataObjectClass_, dateFormatter_);
    request_->GETWithCache(
        url, {},
        withPreparedAnswer([self, url](std::vector<uint8_t> bytes) { self->handleAnswer(std::move(bytes), url); }),
        [self, useCache](const std::shared_ptr<HTTPRequestOperation>& operation, const NSError& error) {
            if (useCache) {
                auto cached = NSURLCache::sharedURLCache()->cachedResponseForRequest(operation->request());
                if (cached && !cached->data.empty()) {
                    self->parseXML(std::move(cached->data));
                    return;
                }
            }
            self->callDelegateFinishLoadWithError(error);
        });
    isLoading_ = true;
}

void TMDataProvider::parseXML(std::vector<uint8_t> bytes) {
    assert(yv::RunLoop::main().isMainThread());
    auto self = this->self<TMDataProvider>();
    if (!self) return;
    auto prepared = std::exchange(gPreparedForParse, nullptr);
    // Taken only as parseXML would read now: the same bytes, answer class and date format.
    if (prepared && prepared->data == bytes.data() && prepared->size == bytes.size() &&
        prepared->cls == dataObjectClass_ && prepared->dateFormatter == dateFormatter_.get() &&
        prepared->hash == hashOf(bytes)) {
        // Read already, off the main thread: told in a later turn, as an answer read now would be.
        yv::RunLoop::main().post([self, prepared = std::move(prepared), bytes = std::move(bytes)]() mutable {
            self->data_ = std::move(bytes);
            self->finishLoad(prepared->error, prepared->object);
        });
        return;
    }
    TMReadAnswerInBackground(dataObjectClass_, dateFormatter_, std::move(bytes), [self](TMAnswer answer) {
        self->data_ = std::move(answer.bytes);
        self->finishLoad(answer.error, answer.object);
    });
}

void TMDataProvider::callDelegateFinishLoadWithError(const NSError& error) {
    auto self = this->self<TMDataProvider>();
    if (!self) return;
    yv::RunLoop::main().post([self, error] { self->finishLoad(error, nullptr); });
}

void TMDataProvider::callDelegateFinishLoadWithData(std::shared_ptr<TMSerializable> object) {
    auto self = this->self<TMDataProvider>();
    if (!self) return;
    yv::RunLoop::main().post([self, object = std::move(object)] { self->finishLoad(std::nullopt, object); });
}

void TMDataProvider::finishLoad(const std::optional<NSError>& error, const std::shared_ptr<TMSerializable>& object) {
    assert(yv::RunLoop::main().isMainThread());
    isLoading_ = false;
    auto delegate = this->delegate();
    if (!delegate) return;
    if (error)
        delegate->modelDidFinishLoadWithError(this, *error);
    else
        delegate->modelDidFinishLoadWithResult(this, object);
}
