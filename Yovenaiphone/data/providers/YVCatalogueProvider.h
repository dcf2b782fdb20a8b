#pragma once
// What every provider of the request catalogue shares: how its initialiser builds the
// parameters, and how screens start it.
//
// Parameters. Most initialisers build one ordered list of name and value pairs that ends at
// the first pair whose value is absent: that pair and every later one are left out, the
// earlier ones are sent (so without a device token "user" by id sends "id" only). The few that
// set their pairs one by one say so.
//
// Starting. Each initialiser fixes a start rule (see YVStartRule); `start` starts the request the
// way the screens do. A request that changes data on the service (an agreement, an adoption,
// feedback, favourites, device registration, red-envelope shares) is always sent: even a cached
// GET asked of it goes to the network, so it is never answered by an earlier stored answer.
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Yovenaiphone/data/YVDataProvider.h"

enum class YVStartRule {
    Refresh,            // startRefresh
    CachedWhenOffline,  // startRefresh, or the cached GET (startRetrieve(true)) when there is no connection
    CachedOnRequest,    // startRefresh, or the cached GET when the screen asks for the stored answer
    AlwaysSent,         // changes data: startRefresh, whatever start is asked for
};

const char* YVStartRuleName(YVStartRule rule);

// The pairs up to (not including) the first absent value.
using YVParamPair = std::pair<std::string, std::optional<std::string>>;
TMParams YVParamsUntilAbsent(std::initializer_list<YVParamPair> pairs);

// Decimal integer text.
std::string YVNumberText(int64_t value);

class YVCatalogueProvider : public YVDataProvider {
public:
    // A text argument; an absent one ends a parameter list.
    using OptionalText = std::optional<std::string>;

    YVCatalogueProvider(const std::string& URI, const TMParams& params, const TMClassInfo* dataObjectClass,
                        YVStartRule startRule);

    YVStartRule startRule() const { return startRule_; }

    // Starts the request as the screens do: the cached GET when the rule allows it and there is
    // no connection (CachedWhenOffline) or `storedAnswerWanted` is set (CachedOnRequest);
    // startRefresh otherwise.
    void start(bool storedAnswerWanted = false);
    // A request that changes data is sent even when a cached GET is asked for.
    void startRetrieve(bool useCache) override;

private:
    const YVStartRule startRule_;
};
