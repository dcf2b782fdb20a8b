/*
 * Puts an optional canned answer in front of the base provider's network loading. Both start
 * methods ask tryTestData first and reach TMDataProvider only when it returns false. Since
 * testData gives nothing here, the canned path runs only in a subclass that overrides it.
 */
#include "Yovenaiphone/data/YVDataProvider.h"

#include "Yovenaiphone/data/YVServerURL.h"
#include "platform/foundation/RunLoop.h"

namespace {
constexpr double kTestDataDelay = 2.0;
}

YVDataProvider::YVDataProvider(const std::string& URI, const TMParams& params, const TMClassInfo* dataObjectClass)
    : TMDataProvider(YVServerURL::serverBaseURL() + URI, params, dataObjectClass) {
    setDateFormatter(std::make_shared<yv::DateFormatter>(kAnswerDateFormat));
}

std::optional<std::string> YVDataProvider::testData() { return std::nullopt; }

bool YVDataProvider::tryTestData() {
    auto text = testData();
    // Only nullopt falls through to the network; an empty text still counts and is posted as zero
    // bytes.
    if (!text) return false;
    auto self = this->self<YVDataProvider>();
    // Without self no parse is scheduled, yet true still keeps the caller from starting a request.
    if (!self) return true;
    std::vector<uint8_t> bytes(text->begin(), text->end());
    // parseXML reads them off the main thread.
    yv::RunLoop::main().postDelayed(kTestDataDelay,
                                    [self, bytes = std::move(bytes)]() mutable { self->parseXML(std::move(bytes)); });
    return true;
}

void YVDataProvider::startRefresh() {
    if (tryTestData()) return;
    TMDataProvider::startRefresh();
}

void YVDataProvider::startRetrieve(bool useCache) {
    if (tryTestData()) return;
    TMDataProvider::startRetrieve(useCache);
}

void YVDataProvider::createRequest() {
    [[maybe_unused]] const bool bringLoginInfo = autoBringLoginInfo;  // read, without further effect
    TMDataProvider::createRequest();
}
