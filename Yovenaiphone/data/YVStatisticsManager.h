#pragma once
// Usage statistics, the device identifier and the uploads at launch.
//
// The device identifier is the vendor identifier taken once and kept in the keychain, so it
// survives reinstallation even if the vendor identifier changes.
//
// The usage log, Documents/ios_statistics.log: a head line describing the device, then one line
// per page view, click or action, appended (file opened, appended, closed) by the class
// operations that screens call. A missing value is written as "(null)". The log is capped at
// kMaxLogBytes: when a line would pass the cap, the oldest event lines are dropped first (the
// head line stays).
//
// Uploads at launch (launchWork), each a multipart post to "report":
// - the crash reports (UncaughtExceptionHandler) at every launch, as parts "file1", "file2", ...,
//   oldest first; after an answer with status 0 the files that were sent are deleted;
// - the usage log when the last successful upload (or the first launch) lies more than 86,400
//   seconds back. The log is first renamed to a snapshot (kSnapshotFileName), which is what is
//   sent, so lines written during the upload go to a new log. Status 0 deletes the snapshot and
//   stores the date; a refused or failed upload puts the snapshot's lines back in front of the
//   new log's, so nothing is lost and the next launch tries again.
//
// The files themselves are YVUsageLog's (its budget for reading them included).
//
// Dates in file names and the head line's time stamp read "yyyyMMddHHmmssSSS" (calendar year,
// 24-hour clock), so they sort by time.
//
// Main thread only; the shared instance is made on first use.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "TMCommon/TMModel/TMFormDataSubmiterDelegate.h"
#include "TMCommon/TMModel/TMParams.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSObject.h"

class YVStatisticsProvider;
class YVStatisticsDataSubmitter;

class YVStatisticsManager : public NSObject, public TMDataProviderDelegate, public TMFormDataSubmiterDelegate {
public:
    using OptionalText = std::optional<std::string>;

    static constexpr const char* kKeychainService = "com.yovena.yv";
    static constexpr const char* kKeychainAccount = "user";
    static constexpr const char* kLogFileName = "ios_statistics.log";
    static constexpr const char* kSnapshotFileName = "ios_statistics.log.sending";
    static constexpr const char* kLastUploadKey = "LastStatisticsProviderTime";
    static constexpr const char* kUserAgentKey = "UserAgent";
    static constexpr const char* kFinishPostCrashLogFileNotification = "finishPostCrashLogFile";
    static constexpr double kUploadInterval = 86400.0;
    static constexpr size_t kMaxLogBytes = 512 * 1024;
    static constexpr const char* kDatePattern = "yyyyMMddHHmmssSSS";

    static std::shared_ptr<YVStatisticsManager> defaultManager();
    // A new shared instance for the next test.
    static void resetForTesting();

    // ---- usage events (any screen; no instance needed) ----
    // enterPage:extra: — "page;page:<page>;isLogin:<true|false>;extra:<extra>".
    static void enterPageExtra(const OptionalText& page, const OptionalText& extra);
    // buttonClicked:atPage:extra: — the click line with no target page.
    static void buttonClickedAtPageExtra(const OptionalText& button, const OptionalText& page,
                                         const OptionalText& extra);
    // buttonClicked:atPage:toPage:extra: —
    // "click;clickButton:<button>;fromA:<page>;toA:<target>;isLogin:<true|false>;extra:<extra>".
    static void buttonClickedAtPageToPageExtra(const OptionalText& button, const OptionalText& page,
                                               const OptionalText& toPage, const OptionalText& extra);
    // action:extra: — "action;action:<action>;isLogin:<true|false>;extra:<extra>".
    static void actionExtra(const OptionalText& action, const OptionalText& extra);
    // The head line ("logstart;..."), built anew on every call.
    static std::string getFileHeadString();
    // The present local time as "yyyyMMddHHmmssSSS".
    static std::string getCurrentDate();
    // The date read with "yyyy-MM-dd HH:mm:ss" in the device's time zone.
    static std::optional<NSDate> dateFromString(const std::string& text);

    // ---- device identifier ----
    std::string generateUUID() const;
    void saveUUIDtoKeyChain(const std::string& uuid) const;
    // The stored identifier, or nothing before one was stored (or when it cannot be read).
    std::optional<std::string> getUUIDfromKeyChain() const;
    void deleteUUID() const;
    // The identifier for use: the stored one, or a new one generated and stored now.
    std::optional<std::string> ensureDeviceIdentifier() const;

    // ---- launch work and uploads ----
    // Device identifier and device fields of the login manager, then the launch report, the
    // crash-report upload and the usage-log upload side by side, last the web view's agent.
    void launchWork();
    // writeFile:data: — appends the bytes to Documents/<name>, creating the file with the head
    // line first; the log's cap applies. A file that cannot be written loses the bytes.
    void writeFileData(const std::string& name, const std::string& bytes);
    void postUncaughtExceptionhandlerFile();
    void postLocolStatisticsFile();
    // Online event report: action 0 "ask", 1 "ask_again", 2 "answer", 3 "answer_again", else "";
    // subtype 10 "display", 11 "submit", 12 "success", else "".
    void statisticsForActionWithSubTypeWithLogin(int64_t action, int64_t subtype, bool login);
    void statisticsForHomepageQuery(const OptionalText& query);
    // Abandons the instant report in flight.
    void stopRealTimeStatistics();

    void modelDidFinishLoadWithResult(TMDataProvider*, const std::shared_ptr<TMSerializable>&) override {}
    void modelDidFinishLoadWithError(TMDataProvider*, const NSError&) override {}
    // Completes an upload: only an answer whose result status is 0 removes what was sent.
    void submitterDidFinishLoadWithResult(TMFormDataSubmiter* submitter,
                                          const std::shared_ptr<TMSerializable>& result) override;
    // A failed upload keeps everything.
    void submitterDidFinishLoadWithError(TMFormDataSubmiter* submitter, const NSError& error) override;

    TMParams getDic;  // the launch report's parameters
    std::shared_ptr<YVStatisticsProvider> launchProvider;
    std::shared_ptr<YVStatisticsDataSubmitter> uncaughtExceptionProvider;
    std::shared_ptr<YVStatisticsDataSubmitter> locolStatisticsProvider;

private:
    void startInstantReport(const TMParams& params);
    void finishLogUpload(bool sent);
    void finishCrashUpload(bool sent);

    std::vector<std::string> sentReports_;
};
