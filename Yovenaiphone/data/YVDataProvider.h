#pragma once
// The base of the application's GET providers. A feature provider's initialiser fixes the
// relative URI (no leading "/"), the parameters in the order it adds them and the answer class;
// this class puts the server base URL in force at that moment in front of the URI and reads
// dates of the answer as "yyyy-MM-dd HH:mm:ss" in the device's time zone and locale.
#include <memory>
#include <optional>
#include <string>

#include "TMCommon/TMModel/TMDataProvider.h"

class YVDataProvider : public TMDataProvider {
public:
    static constexpr const char* kAnswerDateFormat = "yyyy-MM-dd HH:mm:ss";

    // initWithURI:andParams:andDataObjectClass: — URI = the current server base URL followed by
    // `URI`; the parameters copied; dates in kAnswerDateFormat.
    YVDataProvider(const std::string& URI, const TMParams& params, const TMClassInfo* dataObjectClass);

    // Read when a request is built; it has no other effect.
    bool autoBringLoginInfo = false;

    // A canned answer text instead of the network; none in this application.
    virtual std::optional<std::string> testData();
    // True when testData gave a text: its bytes go to parseXML 2 seconds later (read off the main
    // thread like an answer); no request is made and isLoading is not set.
    bool tryTestData();

    void startRefresh() override;
    void startRetrieve(bool useCache) override;
    void createRequest() override;
};
