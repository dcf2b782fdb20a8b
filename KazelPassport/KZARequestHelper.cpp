/*
 * Joins a configured base address and a relative path into a request address, and logs it without
 * its query. The development switch is read on each call, so changing it affects the next address
 * built.
 */
#include "KazelPassport/KZARequestHelper.h"

#include "KazelPassport/KZALog.h"
#include "KazelPassport/KazelPassport.h"
#include "platform/foundation/Config.h"

std::string KZARequestHelper::currentDomain() {
    const auto& config = yv::AppConfig::shared();
    return KazelPassport::sharedInstance()->isDevMode ? config.accountDevServer : config.accountServerURL();
}

std::string KZARequestHelper::httpsCurrentDomain() {
    const auto& config = yv::AppConfig::shared();
    return KazelPassport::sharedInstance()->isDevMode ? config.accountDevServer : config.accountSecureServerURL();
}

std::string KZARequestHelper::requestString(const std::string& path) {
    std::string url = currentDomain() + path;
    // Only the address up to its query: a query may carry a token.
    yv::KZALog::write("requestURL=" + url.substr(0, url.find('?')));
    return url;
}

std::string KZARequestHelper::requestStringUseHttps(const std::string& path) {
    std::string url = httpsCurrentDomain() + path;
    yv::KZALog::write("requestURL >> " + url.substr(0, url.find('?')));
    return url;
}
