// What the application writes is for its user alone: every file in the sandbox is 0600 and
// every folder 0700, whichever store wrote it, and what an earlier version left wider is
// narrowed. Temporary files of interrupted writes are removed when the application starts.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "KZSpeechRecognizer/KZRecognizerLogItem.h"
#include "TMCommon/TMDownload/TMURLCache.h"
#include "Yovenaiphone/data/UncaughtExceptionHandler.h"
#include "Yovenaiphone/services/YVSearchHistory.h"
#include "Yovenaiphone/shell/YVApplicationSetup.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/net/NSURLCache.h"
#include "tests/Yovenaiphone/shell/ShellTestSupport.h"

namespace {
using namespace shelltest;
namespace fs = std::filesystem;

unsigned modeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// Every folder and file under the sandbox whose mode is not the private one.
std::vector<std::string> widerThanPrivate() {
    std::vector<std::string> wide;
    const std::string home = yv::Sandbox::home();
    if (modeOf(home) != 0700) wide.push_back(home);
    for (const auto& entry : fs::recursive_directory_iterator(home)) {
        const unsigned mode = modeOf(entry.path());
        if (mode != (entry.is_directory() ? 0700u : 0600u))
            wide.push_back(entry.path().string() + " " + std::to_string(mode >> 6) + std::to_string((mode >> 3) & 7) +
                           std::to_string(mode & 7));
    }
    return wide;
}

// One write of every store of the application.
void writeEveryStore() {
    YVSearchHistory::write({"悠维", "天气"});
    YVStatisticsManager::enterPageExtra("YVNewAnswerViewController", std::nullopt);
    auto& defaults = NSUserDefaults::standardUserDefaults();
    defaults.setInteger(4, "yvloginType");
    ASSERT_TRUE(defaults.synchronize());
    ASSERT_TRUE(yv::Keychain::setPassword("svc", "acct", "secret"));
    identifierForVendor();
    auto login = YVLoginManager::sharedLoginManager();
    login->uin = "10001";
    login->saveLoginInfo();
    NSHTTPCookie cookie;
    cookie.name = "y_uid";
    cookie.value = "10001";
    cookie.domain = ".127.0.0.1";
    cookie.expiresDate = NSDateNow() + std::chrono::hours(24);
    NSHTTPCookieStorage::sharedHTTPCookieStorage()->setCookie(cookie);
    NSHTTPCookieStorage::sharedHTTPCookieStorage()->flush();  // written now, not a moment later
    {
        NSURLCache cache(1 << 20, 100 << 20, "YVCache");
        NSCachedURLResponse answer;
        answer.response.statusCode = 200;
        answer.response.URL = "http://127.0.0.1/front/big";
        answer.data.assign(100 * 1024, 'x');  // a body file of its own beside the index
        cache.storeCachedResponse(answer, NSURLRequest(answer.response.URL));
    }
    TMURLCache::sharedImageCache()->storeResponse("http://127.0.0.1/p.jpg", 200, {}, std::vector<uint8_t>(10, 1), 3600,
                                                  TMCacheStoragePolicy::Permanent);
    KZRecognizerLogItem::log("recognizer started");
    UncaughtExceptionHandler::createDirectory();
}

class PrivateFiles : public ShellTest {};
}  // namespace

TEST_F(PrivateFiles, EveryFileAndFolderTheApplicationWritesIsForItsUserAlone) {
    writeEveryStore();
    if (HasFatalFailure()) return;
    for (const char* written : {"Documents/his.plist", "Documents/UncaughtExceptionHandler"})
        EXPECT_TRUE(fs::exists(yv::Sandbox::home() + "/" + written)) << written;
    EXPECT_TRUE(fs::exists(documents(YVStatisticsManager::kLogFileName)));
    EXPECT_EQ(widerThanPrivate(), std::vector<std::string>{});
}

// An earlier version left its folders 0755 and its search history and usage log 0644: choosing
// the sandbox narrows the folders, and the next write of each file narrows it.
TEST_F(PrivateFiles, WhatAnEarlierVersionLeftWiderIsNarrowed) {
    writeEveryStore();
    if (HasFatalFailure()) return;
    const std::string home = yv::Sandbox::home();
    for (const auto& entry : fs::recursive_directory_iterator(home))
        ::chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
    ::chmod(home.c_str(), 0755);

    yv::Sandbox::setHome(home);
    YVSearchHistory::write({"悠维"});
    YVStatisticsManager::enterPageExtra("YVHomePage", std::nullopt);
    EXPECT_EQ(modeOf(home), 0700u);
    for (const char* folder : {"Documents", "Library", "Library/Caches", "Library/Preferences", "tmp"})
        EXPECT_EQ(modeOf(home + "/" + folder), 0700u) << folder;
    EXPECT_EQ(modeOf(YVSearchHistory::path()), 0600u);
    EXPECT_EQ(modeOf(documents(YVStatisticsManager::kLogFileName)), 0600u);
}

// Writes cut short by the end of their process leave "<file>.tmp-<pid>-<n>" (and, from earlier
// versions, "<file>.tmp-<pid>"): the start of the application removes those of processes that
// are gone, wherever they are in the sandbox, and leaves a live writer's alone.
TEST_F(PrivateFiles, TheStartRemovesTemporaryFilesOfInterruptedWrites) {
    const std::string home = yv::Sandbox::home();
    const std::string mine = std::to_string(::getpid());
    const std::vector<std::pair<std::string, bool>> files = {
        {"Documents/his.plist.tmp-999999999-3", false},
        {"Library/keychain.json.tmp-999999998-1", false},
        {"Library/Preferences/com.yovena.json.tmp-999999997", false},
        {"Library/Cookies/Cookies.json.tmp-999999996-12", false},
        {"Library/Caches/TMURLCache/x.body.tmp-999999995-2", false},
        {"Documents/his.plist.tmp-1-3", true},  // process 1 still runs
        {"Documents/his.plist.tmp-" + mine + "-9", true},
        {"Documents/his.plist", true},
        {"Documents/notes.tmp-draft", true},
    };
    for (const auto& [name, kept] : files) ASSERT_TRUE(yv::Files::writeAtomically(home + "/" + name, "partial"));
    testing::internal::CaptureStderr();
    YVSetupApplication();
    const std::string log = testing::internal::GetCapturedStderr();
    for (const auto& [name, kept] : files) {
        EXPECT_EQ(fs::exists(home + "/" + name), kept) << name;
        if (!kept) {
            EXPECT_NE(log.find(home + "/" + name + ", left by an interrupted write"), std::string::npos) << log;
        }
    }
    EXPECT_NE(log.find("Keychain: items in " + yv::Keychain::filePath()), std::string::npos) << log;
}
