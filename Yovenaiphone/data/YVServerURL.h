#pragma once
// The server base URL: one process-wide text that every request of the data layer starts with.
// At every launch it is the production base (the API server followed by "/front/"); the debug
// panel may switch it to the test base (the same server followed by "/test/front/") for the
// rest of the process. It is never stored.
//
// Providers read it once, when they are made; form submitters and the cookie check read it
// each time they use it.
#include <string>

class YVServerURL {
public:
    // The base in force.
    static std::string serverBaseURL();
    static void setServerBaseURL(const std::string& URL);

    // From the configuration's API server (its scheme included).
    static std::string productionBaseURL();
    static std::string testBaseURL();
    static bool isProductionServer() { return serverBaseURL() == productionBaseURL(); }

    // Back to the production base, as at launch (tests).
    static void resetToProduction();
};
