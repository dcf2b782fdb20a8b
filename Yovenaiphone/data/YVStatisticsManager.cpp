/*
 * Records usage events in a log file, completes the device description at launch and sends reports
 * to the server. The static event methods build one line each and append it through the shared
 * manager. The launch work settles the device identifier first, since the crash report head and
 * the launch report depend on it, and then offers waiting crash reports and the usage log for
 * upload. Both uploads end in the same submitter callbacks, which tell them apart by pointer and
 * then delete or restore the files involved. The device fields and the sign-in state live in
 * YVSession.
 */
#include "Yovenaiphone/data/YVStatisticsManager.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "Yovenaiphone/data/UncaughtExceptionHandler.h"
#include "Yovenaiphone/data/YVDateFormatter.h"
#include "Yovenaiphone/data/YVRemoteNotifications.h"
#include "Yovenaiphone/data/YVSession.h"
#include "Yovenaiphone/data/YVStatisticsDataSubmitter.h"
#include "Yovenaiphone/data/YVStatisticsProvider.h"
#include "Yovenaiphone/data/YVUsageLog.h"
#include "Yovenaiphone/data/YVUserAgentManager.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/providers/YVCatalogueProvider.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/Reachability.h"
#include "platform/uikit/UIApplication.h"

namespace {

std::shared_ptr<YVStatisticsManager>& statisticsInstance() {
    // The holder is returned by reference so that defaultManager can fill it and resetForTesting
    // can empty it; the next call of defaultManager then makes a new manager.
    static std::shared_ptr<YVStatisticsManager> instance;
    return instance;
}

// A missing value is written the way the platform's formatting wrote a missing object.
std::string orNull(const std::optional<std::string>& s) { return s ? *s : "(null)"; }

// Signed in means that a user record is present; the session's uin and ticket are not looked at.
std::string loginFlag() { return YVSession::current().userObject ? "true" : "false"; }

std::string documentsPath(const std::string& name) { return yv::Sandbox::documents() + "/" + name; }

void removeFile(const std::string& path) {
    // With an error code the removal does not throw on a file system error, and a file that is
    // already gone is no error at all.
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

std::optional<std::string> networkType() {
    auto reach = Reachability::reachabilityWithHostName(yv::AppConfig::shared().reachabilityHost);
    switch (reach->currentReachabilityStatus()) {
        case NetworkStatus::ReachableViaWiFi:
            return "WiFi";
        case NetworkStatus::ReachableViaWWAN:
            return "3G";
        case NetworkStatus::NotReachable:
            return "NotReachable";
    }
    // Reached for a status outside the three cases; the head line then shows "(null)" as the
    // network type.
    return std::nullopt;
}

// A null answer, an answer of another class and a container without a result all count as failure,
// because the cast or the null check stops before the status is read.
bool statusIsZero(const std::shared_ptr<TMSerializable>& answer) {
    auto container = std::dynamic_pointer_cast<YVStatusContainerObject>(answer);
    return container && container->result && container->result->status == 0;
}

std::vector<uint8_t> asBytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

}  // namespace

// The limit is declared in both classes; the build stops if one is changed without the other.
static_assert(YVStatisticsManager::kMaxLogBytes == YVUsageLog::kMaxLogBytes);

std::shared_ptr<YVStatisticsManager> YVStatisticsManager::defaultManager() {
    auto& instance = statisticsInstance();
    if (!instance) instance = std::make_shared<YVStatisticsManager>();
    return instance;
}

void YVStatisticsManager::resetForTesting() { statisticsInstance().reset(); }

// ---- usage events ------------------------------------------------------------------------

void YVStatisticsManager::enterPageExtra(const OptionalText& page, const OptionalText& extra) {
    // One event is one line, so the closing newline is part of the format. Page "Home" without an
    // extra, signed out, gives "page;page:Home;isLogin:false;extra:(null)". Values go in
    // unescaped.
    defaultManager()->writeFileData(
        kLogFileName, "page;page:" + orNull(page) + ";isLogin:" + loginFlag() + ";extra:" + orNull(extra) + "\n");
}

void YVStatisticsManager::buttonClickedAtPageExtra(const OptionalText& button, const OptionalText& page,
                                                   const OptionalText& extra) {
    // A click without a target page uses the same line format, with "toA:(null)".
    buttonClickedAtPageToPageExtra(button, page, std::nullopt, extra);
}

void YVStatisticsManager::buttonClickedAtPageToPageExtra(const OptionalText& button, const OptionalText& page,
                                                         const OptionalText& toPage, const OptionalText& extra) {
    defaultManager()->writeFileData(kLogFileName, "click;clickButton:" + orNull(button) + ";fromA:" + orNull(page) +
                                                      ";toA:" + orNull(toPage) + ";isLogin:" + loginFlag() +
                                                      ";extra:" + orNull(extra) + "\n");
}

void YVStatisticsManager::actionExtra(const OptionalText& action, const OptionalText& extra) {
    defaultManager()->writeFileData(
        kLogFileName, "action;action:" + orNull(action) + ";isLogin:" + loginFlag() + ";extra:" + orNull(extra) + "\n");
}

// Static and without parameters, so that writeFileData can hand it to the log as a plain function.
// The values are read when it runs: the uuid comes from the keychain and not from the session,
// while the device name comes from the session and is "(null)" until it has been filled.
std::string YVStatisticsManager::getFileHeadString() {
    YVSession* login = &YVSession::current();
    const auto& device = yv::DeviceProfile::current();
    return "logstart;brand:apple;model:" + device.model + ";device:" + orNull(login->iPhoneName) +
           ";product: ;sdkversion:" + device.systemName + device.systemVersion +
           " ;networktype:" + orNull(networkType()) +
           ";clientversion: ;eid: ;uuid:" + orNull(defaultManager()->getUUIDfromKeyChain()) +
           ";timestamp:" + getCurrentDate() + ";uin:" + orNull(login->lastUserAccount()) +
           ";RemoteNotificationEnable:" + (YVRemoteNotificationsEnabled() ? "true" : "false") + "\n";
}

std::string YVStatisticsManager::getCurrentDate() {
    return yv::DateFormatter::shared(kDatePattern)->format(NSDateNow());
}

std::optional<NSDate> YVStatisticsManager::dateFromString(const std::string& text) {
    return YVDateFormatter::dateFromStr(text);
}

// ---- device identifier -------------------------------------------------------------------

std::string YVStatisticsManager::generateUUID() const { return identifierForVendor(); }

void YVStatisticsManager::saveUUIDtoKeyChain(const std::string& uuid) const {
    yv::Keychain::setPassword(kKeychainService, kKeychainAccount, uuid);
    // The user agent manager keeps the identifier in memory; without this, requests would go on
    // carrying the old one.
    YVUserAgentManager::forgetDeviceIdentifier();
}

std::optional<std::string> YVStatisticsManager::getUUIDfromKeyChain() const {
    return yv::Keychain::password(kKeychainService, kKeychainAccount);
}

void YVStatisticsManager::deleteUUID() const {
    yv::Keychain::remove(kKeychainService, kKeychainAccount);
    YVUserAgentManager::forgetDeviceIdentifier();
}

std::optional<std::string> YVStatisticsManager::ensureDeviceIdentifier() const {
    // An empty stored identifier counts as missing and is replaced.
    if (auto id = getUUIDfromKeyChain(); id && !id->empty()) return id;
    saveUUIDtoKeyChain(generateUUID());
    // Read back instead of returning the generated text, so the caller learns what the keychain
    // really holds.
    return getUUIDfromKeyChain();
}

// ---- launch work ---------------------------------------------------------------------------

void YVStatisticsManager::launchWork() {
    // The order of the steps matters: the identifier comes first, then the session fields, then
    // the parameters built from both, and the reports and uploads last.
    YVSession* login = &YVSession::current();
    std::optional<std::string> identifier = getUUIDfromKeyChain();
    if (identifier && !identifier->empty()) {
        login->deviceUUID = identifier;
    } else {
        const std::string generated = generateUUID();
        saveUUIDtoKeyChain(generated);
        login->deviceUUID = generated;
        // The session keeps the generated identifier in any case, whereas the launch report
        // carries what the keychain gives back.
        identifier = getUUIDfromKeyChain();
    }

    const auto& device = yv::DeviceProfile::current();
    // Fills gaps alone: a field that already has text stays, so running this again does not
    // overwrite the session.
    auto fill = [](std::optional<std::string>& field, const std::string& value) {
        if (!field || field->empty()) field = value;
    };
    fill(login->systemVersion, device.systemVersion);
    fill(login->iPhoneName, device.deviceName);
    fill(login->iPhoneModel, device.model);
    // The localized model name of this device profile is its model name.
    fill(login->localizeModel, device.model);

    // The parameters are kept in a member and handed to the launch report below.
    getDic = YVParamsUntilAbsent({{"uuid", identifier},
                                  {"systemVersion", login->systemVersion},
                                  {"deviceName", login->iPhoneName},
                                  {"deviceModel", login->iPhoneModel},
                                  {"deviceLocalizeModel", login->localizeModel}});

    // The crash handlers were installed before the identifier was known: their head line is
    // built again now.
    UncaughtExceptionHandler::prepareReport();

    startInstantReport(getDic);
    postUncaughtExceptionhandlerFile();
    // Both upload methods return early when nothing is due, so calling them at each launch is
    // harmless.
    postLocolStatisticsFile();

    // Web views made from now on send the application's agent (a registered default, not stored).
    NSUserDefaults::standardUserDefaults().registerDefaults(
        {{"UserAgent", YVUserAgentManager::userAgentString() + " YovenaApp"}});
}

// There is one slot for instant reports: a new report takes the place of the provider held before.
// The delegate is set before the start so that an early answer still finds it.
void YVStatisticsManager::startInstantReport(const TMParams& params) {
    launchProvider = YVStatisticsProvider::createLaunchWorkWithDictionary(params);
    launchProvider->setDelegate(self<YVStatisticsManager>());
    launchProvider->startRefresh();
}

void YVStatisticsManager::statisticsForActionWithSubTypeWithLogin(int64_t action, int64_t subtype, bool login) {
    static const char* const kActions[] = {"ask", "ask_again", "answer", "answer_again"};
    // The range check guards the array index. Action 2 with subtype 11 is sent as "answer" and
    // "submit"; an unknown number is sent as empty text and does not stop the report.
    const std::string actionText = action >= 0 && action < 4 ? kActions[action] : "";
    const std::string subtypeText = subtype == 10   ? "display"
                                    : subtype == 11 ? "submit"
                                    : subtype == 12 ? "success"
                                                    : "";
    startInstantReport({{"type", "userlog_online"},
                        {"os", "ios"},
                        {"action", actionText},
                        {"subtype", subtypeText},
                        {"isLogin", login ? "true" : "false"}});
}

void YVStatisticsManager::statisticsForHomepageQuery(const OptionalText& query) {
    startInstantReport(YVParamsUntilAbsent({{"type", "homePageOperation"}, {"os", "ios"}, {"query", query}}));
}

void YVStatisticsManager::stopRealTimeStatistics() {
    if (!launchProvider) return;
    // The delegate goes first, so that stopping cannot call back into this manager. A second call
    // finds no provider and returns.
    launchProvider->setDelegate(nullptr);
    launchProvider->stopRefresh();
    launchProvider.reset();
}

// ---- the log file --------------------------------------------------------------------------

void YVStatisticsManager::writeFileData(const std::string& name, const std::string& bytes) {
    // The head is passed as a function, not as finished text, so its keychain and network reads
    // are left until the log asks for them.
    YVUsageLog::append(documentsPath(name), &YVStatisticsManager::getFileHeadString, bytes);
}

// ---- uploads -------------------------------------------------------------------------------

void YVStatisticsManager::postUncaughtExceptionhandlerFile() {
    if (uncaughtExceptionProvider && uncaughtExceptionProvider->isLoading()) return;  // one upload at a time
    const auto reports = UncaughtExceptionHandler::reportsToUpload();
    if (reports.empty()) return;
    uncaughtExceptionProvider = YVStatisticsDataSubmitter::createWithParams({{"type", "crash"}});
    // The paths must match the files of this very upload: finishCrashUpload deletes what is listed
    // here, so a report written while the upload runs is left alone.
    sentReports_.clear();
    for (size_t k = 0; k < reports.size(); ++k) {
        // Part names count from 1: two reports are sent as "file1" and "file2".
        uncaughtExceptionProvider->addDataForKey(asBytes(reports[k].second), "file" + std::to_string(k + 1));
        sentReports_.push_back(reports[k].first);
    }
    uncaughtExceptionProvider->setDelegate(self<YVStatisticsManager>());
    uncaughtExceptionProvider->startRefresh();
}

void YVStatisticsManager::postLocolStatisticsFile() {
    if (locolStatisticsProvider && locolStatisticsProvider->isLoading()) return;  // one upload at a time
    auto& defaults = NSUserDefaults::standardUserDefaults();
    const NSDate now = NSDateNow();
    double elapsed = 0;
    if (auto last = defaults.dateForKey(kLastUploadKey)) {
        // If the clock was set back the difference is negative, and the check below puts the
        // upload off.
        elapsed = NSDateSeconds(now) - NSDateSeconds(*last);
    } else {
        // With no date stored, the waiting time starts now and elapsed stays 0, so the first log
        // upload comes no sooner than one interval after this call.
        defaults.setDate(now, kLastUploadKey);
        defaults.synchronize();
    }
    // An age of exactly one interval still waits.
    if (elapsed <= kUploadInterval) return;

    // A snapshot left behind by an upload that never ended (the process died) goes back first.
    auto bytes = YVUsageLog::takeSnapshot(documentsPath(kLogFileName), documentsPath(kSnapshotFileName));
    // Without a snapshot the stored date stays as it is, so the next call tries again at once.
    if (!bytes) return;
    locolStatisticsProvider = YVStatisticsDataSubmitter::createWithParams({{"type", "userlog_offline"}});
    locolStatisticsProvider->addDataForKey(asBytes(*bytes), "file1");
    locolStatisticsProvider->setDelegate(self<YVStatisticsManager>());
    locolStatisticsProvider->startRefresh();
}

void YVStatisticsManager::submitterDidFinishLoadWithResult(TMFormDataSubmiter* submitter,
                                                           const std::shared_ptr<TMSerializable>& result) {
    // An answer from the server is not enough: the upload counts as sent when its status is 0, and
    // otherwise it ends like a network error.
    const bool sent = statusIsZero(result);
    // The comparison is by identity, so an answer from a submitter that has since been replaced
    // matches neither member and changes nothing.
    if (submitter && submitter == uncaughtExceptionProvider.get()) finishCrashUpload(sent);
    if (submitter && submitter == locolStatisticsProvider.get()) finishLogUpload(sent);
}

void YVStatisticsManager::submitterDidFinishLoadWithError(TMFormDataSubmiter* submitter, const NSError&) {
    if (submitter && submitter == uncaughtExceptionProvider.get()) finishCrashUpload(false);
    if (submitter && submitter == locolStatisticsProvider.get()) finishLogUpload(false);
}

void YVStatisticsManager::finishCrashUpload(bool sent) {
    if (sent) {
        // Observers are called synchronously, before the files are removed, and so can still read
        // them.
        NSNotificationCenter::defaultCenter().postNotificationName(kFinishPostCrashLogFileNotification);
        for (const auto& path : sentReports_) removeFile(path);
    }
    // Cleared after a failure too: that drops the paths but leaves the files on disk.
    sentReports_.clear();
}

void YVStatisticsManager::finishLogUpload(bool sent) {
    if (!sent) {
        // The unsent text goes back into the log, and the upload date is not moved, so the next
        // call may try again without waiting another interval.
        YVUsageLog::restoreSnapshot(documentsPath(kSnapshotFileName), documentsPath(kLogFileName));
        return;
    }
    removeFile(documentsPath(kSnapshotFileName));
    auto& defaults = NSUserDefaults::standardUserDefaults();
    // The next interval runs from the successful end of the upload, not from its start.
    defaults.setDate(NSDateNow(), kLastUploadKey);
    defaults.synchronize();
}
