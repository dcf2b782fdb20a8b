#pragma once
// The account service's base addresses (configuration; each ends in "/") and the request
// addresses built from them. The development server replaces both while the facade's
// isDevMode is on.
#include <string>

class KZARequestHelper {
public:
    static std::string currentDomain();       // the plain-http host
    static std::string httpsCurrentDomain();  // the host for signed requests
    static std::string requestString(const std::string& path);
    static std::string requestStringUseHttps(const std::string& path);
};
