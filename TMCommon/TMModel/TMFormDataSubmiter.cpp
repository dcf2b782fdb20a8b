#include "TMCommon/TMModel/TMFormDataSubmiter.h"

#include <string_view>

#include "TMCommon/TMHelpers/TMLog.h"
#include "TMCommon/TMModel/TMDataProvider.h"
#include "TMCommon/TMSerialization/TMSerializable.h"
#include "TMCommon/TMSerialization/TMXMLSerializer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"

namespace {
std::mutex& sourceMutex() {
    static std::mutex m;
    return m;
}
TMFormDataSubmiter::ServerBaseURLSource& sourceSlot() {
    static TMFormDataSubmiter::ServerBaseURLSource source;
    return source;
}

constexpr const char* kStatusContainerClassName = "YVStatusContainerObject";
// The list-of-pairs form escapes like a parameter value but keeps "&" and "=".
constexpr std::string_view kPairsCharactersToEscape = "!*'();:@+$,/?%#[]";

}  // namespace

void TMFormDataSubmiter::setServerBaseURLSource(ServerBaseURLSource source) {
    std::lock_guard lk(sourceMutex());
    sourceSlot() = std::move(source);
}

TMFormDataSubmiter::ServerBaseURLSource TMFormDataSubmiter::serverBaseURLSource() {
    std::lock_guard lk(sourceMutex());
    return sourceSlot();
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
    return URI + "?" + yv::Text::percentEscape(joined, "&=", kPairsCharactersToEscape);
}

std::shared_ptr<TMFormDataSubmiter> TMFormDataSubmiter::createWithURIAndMutipleParams(
    const std::string& URI, const std::vector<std::string>& pairs) {
    return std::make_shared<TMFormDataSubmiter>(URIWithMutipleParams(URI, pairs), std::nullopt,
                                                std::vector<std::string>{},
                                                TMClassRegistry::classNamed(kStatusContainerClassName));
}

void TMFormDataSubmiter::addDataForKey(std::vector<uint8_t> data, const std::string& key) {
    std::lock_guard lk(mu_);
    dataParams_.emplace_back(key, std::move(data));
}

void TMFormDataSubmiter::addDataPathForKey(const std::string& path, const std::string& key) {
    std::lock_guard lk(mu_);
    dataPathParams_.emplace_back(key, path);
}

void TMFormDataSubmiter::appendMsgData(std::vector<uint8_t> bytes) {
    std::lock_guard lk(mu_);
    msgDataParams_.push_back(std::move(bytes));
}

std::string TMFormDataSubmiter::URLEncodedURLByURIAndParams(const std::string& URI, const TMParams& params) {
    return TMDataProvider::URLEncodedURLByURIAndParams(URI, params);
}

void TMFormDataSubmiter::createRequest() {
    auto source = serverBaseURLSource();
    const std::string base = source ? source() : std::string();
    setFullURL(base + URLEncodedURLByURIAndParams(URI(), {}));
    auto manager = TMHTTPRequestOperationManager::manager();
    manager->setupManager();
    setRequest(std::move(manager));
}

void TMFormDataSubmiter::startRefresh() {
    auto self = this->self<TMFormDataSubmiter>();
    if (!self) return;  // only submitters owned by a shared_ptr can outlive their start
    createRequest();
    setIsLoading(true);

    std::vector<DataPart> dataParts;
    std::vector<PathPart> pathParts;
    std::vector<std::vector<uint8_t>> msgParts;
    std::optional<std::string> partName;
    {
        std::lock_guard lk(mu_);
        dataParts = dataParams_;
        pathParts = dataPathParams_;
        msgParts = msgDataParams_;
        partName = name_;
    }
    auto body = [&](MultipartFormData& form) {
        for (const auto& [key, bytes] : dataParts) form.appendPartWithFileData(bytes, key, key, "*/*");
        for (const auto& [key, path] : pathParts) form.appendPartWithFileURL(path, key);
        if (partName)
            for (const auto& bytes : msgParts) form.appendPartWithFormData(bytes, *partName);
    };
    const std::string url = fullURL();
    request()->POST(
        url, params(), body,
        [self, url](const std::shared_ptr<HTTPRequestOperation>&, const std::vector<uint8_t>& bytes) {
            TMLogDebug("XML data to parse:%s", std::string(TMBytesAsText(bytes)).c_str());
            if (bytes.empty()) {
                self->callDelegateFinishLoadWithError(TMZeroByteResourceError(url));
                return;
            }
            yv::runInBackground([self, bytes] { self->parseXML(bytes); });
        },
        [self](const std::shared_ptr<HTTPRequestOperation>&, const NSError& error) {
            self->callDelegateFinishLoadWithError(error);
        });
}

void TMFormDataSubmiter::parseXML(const std::vector<uint8_t>& bytes) {
    const std::string_view text = TMBytesAsText(bytes);
    TMLogDebug("XML data to parse:%s", std::string(text).c_str());
    std::optional<NSError> error;
    auto object = TMReadAnswer(dataObjectClass(), text, dateFormatter(), error);
    if (error) {
        callDelegateFinishLoadWithError(*error);
        return;
    }
    callDelegateFinishLoadWithData(std::move(object));
}

void TMFormDataSubmiter::callDelegateFinishLoadWithError(const NSError& error) {
    auto self = this->self<TMFormDataSubmiter>();
    if (!self) return;
    yv::RunLoop::main().post([self, error] {
        self->setIsLoading(false);
        if (auto delegate = self->delegate())
            delegate->submitterDidFinishLoadWithError(self.get(), error);
        else
            TMLogWarn("Delegate is Nil whene load finish with error.");
    });
}

void TMFormDataSubmiter::callDelegateFinishLoadWithData(std::shared_ptr<TMSerializable> object) {
    auto self = this->self<TMFormDataSubmiter>();
    if (!self) return;
    yv::RunLoop::main().post([self, object = std::move(object)] {
        self->setIsLoading(false);
        if (auto delegate = self->delegate())
            delegate->submitterDidFinishLoadWithResult(self.get(), object);
        else
            TMLogWarn("Delegate is Nil whene load finish with data.");
    });
}

// ---- fields ----

std::string TMFormDataSubmiter::URI() const {
    std::lock_guard lk(mu_);
    return URI_;
}
void TMFormDataSubmiter::setURI(std::string URI) {
    std::lock_guard lk(mu_);
    URI_ = std::move(URI);
}
const TMClassInfo* TMFormDataSubmiter::dataObjectClass() const {
    std::lock_guard lk(mu_);
    return dataObjectClass_;
}
void TMFormDataSubmiter::setDataObjectClass(const TMClassInfo* cls) {
    std::lock_guard lk(mu_);
    dataObjectClass_ = cls;
}
TMParams TMFormDataSubmiter::params() const {
    std::lock_guard lk(mu_);
    return params_;
}
void TMFormDataSubmiter::setParams(TMParams params) {
    std::lock_guard lk(mu_);
    params_ = std::move(params);
}
std::vector<TMFormDataSubmiter::DataPart> TMFormDataSubmiter::dataParams() const {
    std::lock_guard lk(mu_);
    return dataParams_;
}
void TMFormDataSubmiter::setDataParams(std::vector<DataPart> parts) {
    std::lock_guard lk(mu_);
    dataParams_ = std::move(parts);
}
std::vector<TMFormDataSubmiter::PathPart> TMFormDataSubmiter::dataPathParams() const {
    std::lock_guard lk(mu_);
    return dataPathParams_;
}
void TMFormDataSubmiter::setDataPathParams(std::vector<PathPart> parts) {
    std::lock_guard lk(mu_);
    dataPathParams_ = std::move(parts);
}
std::optional<std::string> TMFormDataSubmiter::name() const {
    std::lock_guard lk(mu_);
    return name_;
}
void TMFormDataSubmiter::setName(std::optional<std::string> name) {
    std::lock_guard lk(mu_);
    name_ = std::move(name);
}
std::vector<std::string> TMFormDataSubmiter::msgParams() const {
    std::lock_guard lk(mu_);
    return msgParams_;
}
void TMFormDataSubmiter::setMsgParams(std::vector<std::string> values) {
    std::lock_guard lk(mu_);
    msgParams_ = std::move(values);
}
std::vector<std::vector<uint8_t>> TMFormDataSubmiter::msgDataParams() const {
    std::lock_guard lk(mu_);
    return msgDataParams_;
}
void TMFormDataSubmiter::setMsgDataParams(std::vector<std::vector<uint8_t>> parts) {
    std::lock_guard lk(mu_);
    msgDataParams_ = std::move(parts);
}
std::shared_ptr<yv::DateFormatter> TMFormDataSubmiter::dateFormatter() const {
    std::lock_guard lk(mu_);
    return dateFormatter_;
}
void TMFormDataSubmiter::setDateFormatter(std::shared_ptr<yv::DateFormatter> formatter) {
    std::lock_guard lk(mu_);
    dateFormatter_ = std::move(formatter);
}
std::shared_ptr<TMFormDataSubmiterDelegate> TMFormDataSubmiter::delegate() const {
    std::lock_guard lk(mu_);
    return delegate_.lock();
}
void TMFormDataSubmiter::setDelegate(const std::shared_ptr<TMFormDataSubmiterDelegate>& delegate) {
    std::lock_guard lk(mu_);
    delegate_ = delegate;
}
std::shared_ptr<TMHTTPRequestOperationManager> TMFormDataSubmiter::request() const {
    std::lock_guard lk(mu_);
    return request_;
}
void TMFormDataSubmiter::setRequest(std::shared_ptr<TMHTTPRequestOperationManager> request) {
    std::lock_guard lk(mu_);
    request_ = std::move(request);
}
std::string TMFormDataSubmiter::fullURL() const {
    std::lock_guard lk(mu_);
    return fullURL_;
}
void TMFormDataSubmiter::setFullURL(std::string URL) {
    std::lock_guard lk(mu_);
    fullURL_ = std::move(URL);
}
