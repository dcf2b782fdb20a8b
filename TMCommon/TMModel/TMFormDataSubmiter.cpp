/*
 * Sends one multipart form POST and turns its outcome into a delegate call. startRefresh has
 * createRequest work out the address and make a new request manager, adds the stored parts while
 * the POST is being built, and leaves the rest to two callbacks. An answer with bytes goes through
 * parseXML to a background reader; an empty answer or a failed request goes to
 * callDelegateFinishLoadWithError. Both paths end in finishLoad on the main thread. The callbacks
 * hold a shared_ptr to the submitter, so it stays alive until the outcome arrives, even if its
 * owner lets go of it earlier.
 */
#include "TMCommon/TMModel/TMFormDataSubmiter.h"

#include <cassert>
#include <string_view>
#include <utility>

#include "TMCommon/TMHelpers/TMLog.h"
#include "TMCommon/TMModel/TMDataProvider.h"
#include "TMCommon/TMSerialization/TMSerializable.h"
#include "TMCommon/TMSerialization/TMXMLSerializer.h"
#include "platform/foundation/Locked.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"

namespace {
using ServerBaseURLSource = TMFormDataSubmiter::ServerBaseURLSource;
// The static inside the function is built on first use, so a source can be set at any point of
// start-up.
yv::Locked<ServerBaseURLSource>& sourceSlot() {
    static yv::Locked<ServerBaseURLSource> source;
    return source;
}

constexpr const char* kStatusContainerClassName = "YVStatusContainerObject";
// The list-of-pairs form escapes like a parameter value but keeps "&" and "=".
constexpr std::string_view kPairsCharactersToEscape = "!*'();:@+$,/?%#[]";

}  // namespace

void TMFormDataSubmiter::setServerBaseURLSource(ServerBaseURLSource source) {
    sourceSlot().withLocked([&](ServerBaseURLSource& slot) { slot = std::move(source); });
}

// Hands out a copy, so the caller runs the source after withLocked has returned, and a replacement
// set meanwhile does not disturb that run.
TMFormDataSubmiter::ServerBaseURLSource TMFormDataSubmiter::serverBaseURLSource() {
    return std::as_const(sourceSlot()).withLocked([](const ServerBaseURLSource& slot) { return slot; });
}

TMFormDataSubmiter::TMFormDataSubmiter(std::string URI, std::optional<std::string> postBodyKeyName,
                                       std::vector<std::string> msgParams, const TMClassInfo* dataObjectClass)
    : URI_(std::move(URI)),
      dataObjectClass_(dataObjectClass),
      name_(std::move(postBodyKeyName)),
      msgParams_(std::move(msgParams)) {}

TMFormDataSubmiter::~TMFormDataSubmiter() = default;

std::shared_ptr<TMFormDataSubmiter> TMFormDataSubmiter::createWithURIAndParams(const std::string& URI,
                                                                               const TMParams& params) {
    // The class is looked up here, once, so it must be registered before this call; otherwise the
    // submitter keeps a null answer class.
    auto s = std::make_shared<TMFormDataSubmiter>(URI, std::nullopt, std::vector<std::string>{},
                                                  TMClassRegistry::classNamed(kStatusContainerClassName));
    s->setParams(params);
    return s;
}

std::string TMFormDataSubmiter::URIWithMutipleParams(const std::string& URI, const std::vector<std::string>& pairs) {
    std::string joined;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (i) joined += "&";
        joined += pairs[i];
    }
    // The pairs "a=1" and "b=x/y" join to "a=1&b=x/y" and give URI?a=1&b=x%2Fy. An empty list
    // still leaves the "?" at the end.
    return URI + "?" + yv::Text::percentEscape(joined, "&=", kPairsCharactersToEscape);
}

std::shared_ptr<TMFormDataSubmiter> TMFormDataSubmiter::createWithURIAndMutipleParams(
    const std::string& URI, const std::vector<std::string>& pairs) {
    return std::make_shared<TMFormDataSubmiter>(URIWithMutipleParams(URI, pairs), std::nullopt,
                                                std::vector<std::string>{},
                                                TMClassRegistry::classNamed(kStatusContainerClassName));
}

void TMFormDataSubmiter::addDataForKey(std::vector<uint8_t> data, const std::string& key) {
    dataParams_.emplace_back(key, std::move(data));
}

void TMFormDataSubmiter::addDataPathForKey(const std::string& path, const std::string& key) {
    dataPathParams_.emplace_back(key, path);
}

std::string TMFormDataSubmiter::URLEncodedURLByURIAndParams(const std::string& URI, const TMParams& params) {
    return TMDataProvider::URLEncodedURLByURIAndParams(URI, params);
}

void TMFormDataSubmiter::createRequest() {
    auto source = serverBaseURLSource();
    const std::string base = source ? source() : std::string();
    // The parameters are left empty on purpose: the fields in params_ travel in the form body, not
    // in the query.
    fullURL_ = base + URLEncodedURLByURIAndParams(URI_, {});
    request_ = TMHTTPRequestOperationManager::manager();
    request_->setupManager();
    request_->requestSerializer.answerKind = yv::HTTPAnswerKind::UploadAnswer;
}

void TMFormDataSubmiter::startRefresh() {
    auto self = this->self<TMFormDataSubmiter>();
    if (!self) return;  // only submitters owned by a shared_ptr can outlive their start
    // Must come before the POST below, which uses the fullURL_ and request_ set here. The call is
    // virtual, so an override has to set both as well.
    createRequest();
    isLoading_ = true;
    // The block runs inside POST, on this thread, while the request is built.
    auto body = [this](MultipartFormData& form) {
        for (const auto& [key, bytes] : dataParams_) form.appendPartWithFileData(bytes, key, key, "*/*");
        for (const auto& [key, path] : dataPathParams_) form.appendPartWithFileURL(path, key);
        // Without a key name the message parts are left out, even when msgDataParams_ has entries.
        if (name_)
            for (const auto& bytes : msgDataParams_) form.appendPartWithFormData(bytes, *name_);
    };
    // The callbacks keep their own copy, because fullURL_ may have changed by the time the answer
    // arrives.
    const std::string url = fullURL_;
    request_->POST(
        url, params_, body,
        [self, url](const std::shared_ptr<HTTPRequestOperation>&, std::vector<uint8_t>& bytes) {
            if (bytes.empty()) {
                self->callDelegateFinishLoadWithError(TMZeroByteResourceError(url));
                return;
            }
            // The bytes come by non-const reference, so the buffer is moved on instead of copied;
            // nothing may read it here afterwards.
            self->parseXML(std::move(bytes));
        },
        [self](const std::shared_ptr<HTTPRequestOperation>&, const NSError& error) {
            self->callDelegateFinishLoadWithError(error);
        });
}

void TMFormDataSubmiter::parseXML(std::vector<uint8_t> bytes) {
    assert(yv::RunLoop::main().isMainThread());
    auto self = this->self<TMFormDataSubmiter>();
    if (!self) return;
    // The answer class and date formatter are read now, not at the start, so a change made while
    // the request is under way still affects this answer. The completion calls finishLoad directly
    // and so has to run on the main thread.
    TMReadAnswerInBackground(dataObjectClass_, dateFormatter_, std::move(bytes),
                             [self](TMAnswer answer) { self->finishLoad(answer.error, answer.object); });
}

void TMFormDataSubmiter::callDelegateFinishLoadWithError(const NSError& error) {
    auto self = this->self<TMFormDataSubmiter>();
    if (!self) return;
    // Queued even when the caller is already on the main thread, so the delegate is not called
    // from inside the caller. The error is captured by value because the reference may be gone by
    // then.
    yv::RunLoop::main().post([self, error] { self->finishLoad(error, nullptr); });
}

void TMFormDataSubmiter::callDelegateFinishLoadWithData(std::shared_ptr<TMSerializable> object) {
    auto self = this->self<TMFormDataSubmiter>();
    if (!self) return;
    // A null object still counts as success, since finishLoad chooses the delegate method by the
    // error alone.
    yv::RunLoop::main().post([self, object = std::move(object)] { self->finishLoad(std::nullopt, object); });
}

void TMFormDataSubmiter::finishLoad(const std::optional<NSError>& error,
                                    const std::shared_ptr<TMSerializable>& object) {
    assert(yv::RunLoop::main().isMainThread());
    // Cleared before the delegate is called, so a delegate that starts the submitter again from
    // its callback keeps the flag set by that new start. It is also cleared when no delegate is
    // left.
    isLoading_ = false;
    // The strong pointer keeps the delegate alive for the length of the call.
    auto delegate = this->delegate();
    if (!delegate) {
        if (error)
            TMLogWarn("Delegate is Nil whene load finish with error.");
        else
            TMLogWarn("Delegate is Nil whene load finish with data.");
        return;
    }
    if (error)
        delegate->submitterDidFinishLoadWithError(this, *error);
    else
        delegate->submitterDidFinishLoadWithResult(this, object);
}
