/*
 * Replaces the base provider's request with a multipart POST of its own. Fields come from params()
 * and extra parts from dataParams_, both read when createRequest runs, so they must be added
 * before a start method is called. Answer and error go back through the base class.
 */
#include "Yovenaiphone/data/YVDataSubmitter.h"

#include "TMCommon/TMModel/TMFormDataSubmiter.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "platform/net/HTTPRequestOperationManager.h"

YVDataSubmitter::YVDataSubmitter(const std::string& URI, const TMParams& params)
    : TMDataProvider(YVServerURL::serverBaseURL() + URI, params, &YVStatusContainerObject::classInfo()) {}

std::shared_ptr<YVDataSubmitter> YVDataSubmitter::createWithURIAndMutipleParams(const std::string& URI,
                                                                                const std::vector<std::string>& pairs) {
    auto s = std::make_shared<YVDataSubmitter>(URI, TMParams{});
    // The constructor has already put the base URL in front, so the pairs extend URI() and not the
    // bare argument.
    s->setURI(TMFormDataSubmiter::URIWithMutipleParams(s->URI(), pairs));
    return s;
}

void YVDataSubmitter::addDataForKey(std::vector<uint8_t> data, const std::string& key) {
    // Pairs are only appended: a repeated key gives two parts, and a second start sends them all
    // again.
    dataParams_.emplace_back(key, std::move(data));
}

void YVDataSubmitter::createRequest() {
    auto self = this->self<YVDataSubmitter>();
    if (!self) return;
    // The fields are left out here because they travel in the body.
    const std::string url = URLEncodedURLByURIAndParams(URI(), {});
    setFullURL(url);
    plainRequest_ = HTTPRequestOperationManager::manager();
    plainRequest_->requestSerializer.answerKind = yv::HTTPAnswerKind::UploadAnswer;
    // The block runs inside POST, while the request is built.
    plainRequest_->POST(
        url, params().sortedByKey(),
        [this](MultipartFormData& form) {
            for (const auto& [key, bytes] : dataParams_) form.appendPartWithFormData(bytes, key);
        },
        [self, url](const std::shared_ptr<HTTPRequestOperation>&, const std::vector<uint8_t>& bytes) {
            self->handleAnswer(bytes, url);
        },
        [self](const std::shared_ptr<HTTPRequestOperation>&, const NSError& error) {
            self->callDelegateFinishLoadWithError(error);
        });
}

void YVDataSubmitter::startRefresh() {
    // Without this check createRequest would return unsent and isLoading would still be set.
    if (!self<YVDataSubmitter>()) return;
    createRequest();
    setIsLoading(true);
}

void YVDataSubmitter::startRetrieve(bool) { startRefresh(); }
