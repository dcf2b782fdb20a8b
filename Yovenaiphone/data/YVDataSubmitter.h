#pragma once
// An older form post built on the GET provider: the fields and each added (key, bytes) pair go
// as text parts of a multipart POST through a plain request manager of the HTTP client (no
// application user agent, no Accept-Language), and the answer is read and delivered like a
// provider's. No screen uses it.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TMCommon/TMModel/TMDataProvider.h"

class HTTPRequestOperationManager;

class YVDataSubmitter : public TMDataProvider {
public:
    using DataPart = std::pair<std::string, std::vector<uint8_t>>;

    // initWithURI:andParams: — the current server base URL followed by `URI`; the fields copied;
    // the answer class YVStatusContainerObject.
    YVDataSubmitter(const std::string& URI, const TMParams& params);
    // initWithURI:andMutipleParams: — base URL, URI, "?" and the "key=value" texts joined with
    // "&" and escaped as a whole ("&" and "=" stay); no fields.
    static std::shared_ptr<YVDataSubmitter> createWithURIAndMutipleParams(const std::string& URI,
                                                                          const std::vector<std::string>& pairs);

    // addData:forKey:
    void addDataForKey(std::vector<uint8_t> data, const std::string& key);
    const std::vector<DataPart>& dataParams() const { return dataParams_; }

    // Sends the POST (fields in ascending order of their names, then each pair as a text part
    // named by its key) and hands the answer to the provider's reading and delivery.
    void createRequest() override;
    // Both send the POST: a form post has no cached form.
    void startRefresh() override;
    void startRetrieve(bool useCache) override;

private:
    std::vector<DataPart> dataParams_;
    std::shared_ptr<HTTPRequestOperationManager> plainRequest_;
};
