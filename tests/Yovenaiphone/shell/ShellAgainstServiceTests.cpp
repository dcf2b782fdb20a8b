// The shell's requests against the in-process demo service: the uploads at launch, the device
// requests of push registration and the QQ reminder switch, each answered as the application
// expects.
#include <filesystem>
#include <nlohmann/json.hpp>

#include "TMCommon/TMModel/TMFormDataSubmiter.h"
#include "Yovenaiphone/data/UncaughtExceptionHandler.h"
#include "Yovenaiphone/data/YVStatisticsDataSubmitter.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/YVStatisticsProvider.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/providers/YVPushProvider.h"
#include "Yovenaiphone/data/providers/YVUserInfoProvider.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/services/YVPushManager.h"
#include "Yovenaiphone/services/YVQQNotificationManager.h"
#include "Yovenaiphone/usercenter/YVQQNotificationBarOpenButton.h"
#include "Yovenaiphone/usercenter/YVQQNotificationBarView.h"
#include "platform/clients/PlatformClients.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/NSHTTPCookieStorage.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "tests/e2e/EndToEndSupport.h"
#include "tests/support/Settle.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Puts the shell's process-wide objects back to their starting state on top of the service
// fixture. Results are checked in two places: in the application's own state, and through device()
// in what the service recorded.
class ShellAgainstService : public e2e::ServiceTest {
protected:
    void SetUp() override {
        e2e::ServiceTest::SetUp();
        // These objects outlive a single test, so a token, provider or page log left by the test
        // before would otherwise be taken for this one's result.
        UIApplication::resetForTesting();
        yv::PlatformClients::resetForTesting();
        YVStatisticsManager::resetForTesting();
        YVPushManager::resetForTesting();
        YVQQNotificationManager::resetForTesting();
    }
    // The service's record of a device token.
    nlohmann::json device(const std::string& token) const {
        // Reads the service's state file in the sandbox instead of asking over HTTP, so the check
        // does not depend on the request code under test.
        auto text = yv::Files::read(testenv::sandbox() + "/demo-service/state.json");
        if (!text) return nullptr;
        // With exceptions off, malformed text gives a discarded value, which is not an object. It
        // therefore ends as null below, like a missing file or an unknown token.
        auto state = nlohmann::json::parse(*text, nullptr, false);
        if (!state.is_object() || !state.contains("devices") || !state["devices"].contains(token)) return nullptr;
        return state["devices"][token];
    }
};

}  // namespace

TEST_F(ShellAgainstService, TheUploadsAtLaunchAreAccepted) {
    auto& defaults = NSUserDefaults::standardUserDefaults();
    // The last upload is dated now and the clock then moves 86401 seconds, one second more than a
    // day, so the date is over a day old when launchWork() runs. The page entry and the crash file
    // give the launch something to send.
    defaults.setDate(NSDateNow(), YVStatisticsManager::kLastUploadKey);
    YVStatisticsManager::enterPageExtra("YVHomePage", std::nullopt);
    UncaughtExceptionHandler::createDirectory();
    yv::Files::writeAtomically(UncaughtExceptionHandler::getFilePath() + "/ios_crash_20260101080000000.log",
                               YVStatisticsManager::getFileHeadString() + "reason:\nSignal 11 was raised.\n");
    testenv::clock()->advance(86401);

    auto stats = YVStatisticsManager::defaultManager();
    stats->launchWork();
    // Held as copies so that the wait below can go on asking all three, whatever the manager does
    // with its own pointers meanwhile.
    auto launch = stats->launchProvider;
    auto crash = stats->uncaughtExceptionProvider;
    auto log = stats->locolStatisticsProvider;
    ASSERT_TRUE(launch && crash && log);
    ASSERT_TRUE(testenv::settle(0, [&] { return !launch->isLoading() && !crash->isLoading() && !log->isLoading(); }));
    // The accepted uploads show in what is gone from the disk: the crash report and the usage log.
    // The upload date must also have moved on to the present.
    EXPECT_TRUE(UncaughtExceptionHandler::reportFiles().empty());
    EXPECT_FALSE(std::filesystem::exists(yv::Sandbox::documents() + "/" + YVStatisticsManager::kLogFileName));
    EXPECT_EQ(NSDateSeconds(*defaults.dateForKey(YVStatisticsManager::kLastUploadKey)), NSDateSeconds(NSDateNow()));
}

TEST_F(ShellAgainstService, TheDeviceIsRegisteredBoundAndUnbound) {
    auto push = YVPushManager::sharedPushManager();
    const std::vector<uint8_t> bytes(32, 0x3c);
    push->setupRegister(bytes);
    // The token text exists only once setupRegister() has turned the bytes into it. It is the key
    // of the device's record in the service.
    const std::string token = *push->m_deviceToken;
    ASSERT_TRUE(testenv::settle(0, [&] { return !push->provider->isLoading(); }));
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults().boolForKey(YVPushManager::kTokenRegisteredKey));
    // The fallback is the opposite of the expected value, here and in the checks of "bound" below,
    // so a record without the field fails.
    EXPECT_EQ(device(token).value("registered", false), true);

    const std::string uid = signIn();
    // Binding comes after signing in because the record must then carry the uid that signIn()
    // returned.
    push->bindUser(token);
    ASSERT_TRUE(testenv::settle(0, [&] { return !push->provider->isLoading(); }));
    EXPECT_EQ(device(token).value("uid", ""), uid);
    EXPECT_EQ(device(token).value("bound", false), true);

    push->unBindUser(token);
    ASSERT_TRUE(testenv::settle(0, [&] { return !push->provider->isLoading(); }));
    EXPECT_EQ(device(token).value("bound", true), false);
    // No cookie may be left after unbinding. Each one found is a failure of its own, with its
    // name.
    for (auto& c : NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookies()) ADD_FAILURE() << c.name << " left";
}

TEST_F(ShellAgainstService, TheBarSwitchesTheQQReminderOn) {
    signIn();
    auto login = YVLoginManager::sharedLoginManager();
    login->loginType = YVLoginManager::kLoginTypeQQ;
    auto before = load(YVUserInfoProvider::create());
    auto record = std::dynamic_pointer_cast<YVUserContainerObject>(before.answer);
    ASSERT_TRUE(record && record->user);
    login->userObject = record->user;
    // The service's record may already have the reminder on, and the bar would then have nothing
    // to offer. It is switched off at the service and in the local copy, which is not fetched
    // again.
    if (login->userObject->settings && login->userObject->settings->qqremind) {
        // Switch it off first so that the bar has something to do.
        auto off = e2e::formPost("setuser", {{"qqremind", "false"}});
        ASSERT_EQ(submit(off).status(), 0);
        login->userObject->settings->qqremind = false;
    }
    ASSERT_TRUE(YVQQNotificationBarView::shouldShowForSignedInUser());

    auto bar = YVQQNotificationBarView::createWithFrameInfo(CGRectMake(0, 524, 320, 44), std::string("接收消息更方便"));
    bar->setSuperViewName4Statistic("QuestionDetailViewController");
    // The open button is taken as the bar's last subview; if another view is added after it, the
    // cast gives null and the test stops here.
    auto open = std::dynamic_pointer_cast<YVQQNotificationBarOpenButton>(bar->subviews().back());
    ASSERT_TRUE(open);
    open->button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    auto manager = YVQQNotificationManager::shareManager();
    // The provider is tested for null first, since the manager may have none until the tap has
    // started a request.
    ASSERT_TRUE(testenv::settle(0, [&] { return manager->provider && !manager->provider->isLoading(); }));
    EXPECT_TRUE(open->button->isHidden());
    EXPECT_FALSE(open->label->isHidden());
    ASSERT_TRUE(login->userObject->settings);
    EXPECT_TRUE(login->userObject->settings->qqremind);
    // The same question was answered with yes before the tap; the updated local setting alone now
    // turns it to no.
    EXPECT_FALSE(YVQQNotificationBarView::shouldShowForSignedInUser());
}
