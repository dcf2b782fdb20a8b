/*
 * Turns optional arguments into request parameters and decides, at start time, between a cached
 * GET and a refresh. start() weighs the rule fixed at construction against the connection or the
 * caller's wish, and startRetrieve() applies the AlwaysSent rule once more for callers that bypass
 * start().
 */
#include "Yovenaiphone/data/providers/YVCatalogueProvider.h"

#include "Yovenaiphone/data/YVNetWorkStatus.h"

const char* YVStartRuleName(YVStartRule rule) {
    switch (rule) {
        case YVStartRule::Refresh:
            return "refresh";
        case YVStartRule::CachedWhenOffline:
            return "cached when offline";
        case YVStartRule::CachedOnRequest:
            return "cached on request";
        case YVStartRule::AlwaysSent:
            return "always sent";
    }
    // Reached only by a value outside the enumerators; with no default case, compilers can warn
    // when a new rule is not handled.
    return "?";
}

TMParams YVParamsUntilAbsent(std::initializer_list<YVParamPair> pairs) {
    TMParams params;
    for (const auto& [name, value] : pairs) {
        // Only an absent value stops the loop; an empty text is still set. For example a=1, b
        // absent, c=3 gives a=1 alone.
        if (!value) break;
        params.set(name, *value);
    }
    return params;
}

std::string YVNumberText(int64_t value) { return std::to_string(value); }

YVCatalogueProvider::YVCatalogueProvider(const std::string& URI, const TMParams& params,
                                         const TMClassInfo* dataObjectClass, YVStartRule startRule)
    : YVDataProvider(URI, params, dataObjectClass), startRule_(startRule) {}

void YVCatalogueProvider::start(bool storedAnswerWanted) {
    bool cached = false;
    switch (startRule_) {
        case YVStartRule::CachedWhenOffline:
            cached = !YVNetWorkStatus::isConnectionAvailable();
            break;
        case YVStartRule::CachedOnRequest:
            // The argument counts under this rule only; the other cases ignore it.
            cached = storedAnswerWanted;
            break;
        case YVStartRule::Refresh:
        case YVStartRule::AlwaysSent:
            break;
    }
    if (cached)
        startRetrieve(true);
    else
        startRefresh();
}

void YVCatalogueProvider::startRetrieve(bool useCache) {
    if (startRule_ == YVStartRule::AlwaysSent) {
        startRefresh();
        return;
    }
    // The qualified name reaches the base version; an unqualified call would come back to this
    // override without end.
    YVDataProvider::startRetrieve(useCache);
}
