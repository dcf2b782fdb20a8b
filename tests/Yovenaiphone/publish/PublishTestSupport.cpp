/*
 * Gives each publish test a clean app on top of the service fixture: shared managers and simulated
 * devices are reset, then a navigation controller with a plain composer becomes the window's root.
 * The helpers build on that state, so they work only between SetUp and TearDown. addBar puts the
 * publish bar into the composer's view, signInLocally fills the shared login manager, and
 * takeAlertMessage reads and closes the visible alert.
 */
#include "tests/Yovenaiphone/publish/PublishTestSupport.h"

#include "KZSpeechRecognizer/KZRecognizerLogItem.h"
#include "KZSpeechRecognizer/KZSpeechRecognizer.h"
#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUI/TMMessageView.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/publish/YVNewPublishBottomView.h"
#include "Yovenaiphone/publish/YVPublishAnswerSuccessAnimationManager.h"
#include "Yovenaiphone/services/YVLocationManager.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/services/YVQQNotificationManager.h"
#include "Yovenaiphone/services/YVUserInfoManager.h"
#include "platform/clients/AudioSession.h"
#include "platform/clients/Microphone.h"
#include "platform/clients/PlatformClients.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/UIImage.h"
#include "platform/net/Reachability.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITouchSimulation.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/KeyWindow.h"

namespace publishtest {

void PublishTest::SetUp() {
    e2e::ServiceTest::SetUp();
    // The resets come before the window and controllers are created, so the new ones are not built
    // on an earlier test's state.
    UIApplication::resetForTesting();
    yv::PlatformClients::resetForTesting();
    yv::UITouchSimulation::reset();
    TMMessageCenter::resetForTesting();
    YVStatisticsManager::resetForTesting();
    YVQQNotificationManager::resetForTesting();
    YVUserInfoManager::resetForTesting();
    YVLocationManager::sharedManager()->resetForTesting();
    KZSpeechRecognizer::resetForTesting();
    yv::Microphone::resetForTesting();
    AVAudioSession::resetForTesting();
    KZRecognizerLogItem::resetForTesting();
    // Forces the network status to WiFi, so tests do not depend on the connection of the machine.
    // TearDown has to clear it again.
    Reachability::setForcedStatus(NetworkStatus::ReachableViaWiFi);
    window = testenv::keyWindow();
    composer = std::make_shared<UIViewController>();
    navigation = std::make_shared<UINavigationController>(composer);
    window->setRootViewController(navigation);
    // Lets the work queued by installing the root controller finish, so a test starts from a
    // settled screen.
    yv::RunLoop::main().runUntilIdle();
}

void PublishTest::TearDown() {
    KZSpeechRecognizer::resetForTesting();
    yv::Microphone::resetForTesting();
    AVAudioSession::resetForTesting();
    KZRecognizerLogItem::resetForTesting();
    YVUserInfoManager::resetForTesting();
    YVLocationManager::sharedManager()->resetForTesting();
    // The fixture gives up its references before the application is reset, so it does not keep the
    // window and controllers alive beyond the test.
    window.reset();
    composer.reset();
    navigation.reset();
    Reachability::clearForcedStatus();
    e2e::ServiceTest::TearDown();
    UIApplication::resetForTesting();
    TMMessageCenter::resetForTesting();
    // Reset last, because the steps above may still use the run loop; work left in it would
    // otherwise run in the next test.
    yv::RunLoop::main().reset();
}

std::shared_ptr<YVNewPublishBottomView> PublishTest::addBar() {
    auto bar = YVNewPublishBottomView::loadFromInterfaceFile();
    CGRect f = bar->frame();
    // Only y is changed; x and size stay as the interface file gives them.
    f.origin.y = 300;
    bar->setFrame(f);
    composer->view()->addSubview(bar);
    return bar;
}

// Signs in without a request by writing the user straight into the shared login manager, replacing
// whoever was there. The id is the same on each call.
void PublishTest::signInLocally(int64_t loginType, int64_t score, bool qqremind) {
    auto user = std::make_shared<YVUserObject>();
    user->dataID = "10001";
    user->score = score;
    user->settings = std::make_shared<YVUserSettingsObject>();
    user->settings->qqremind = qqremind;
    auto login = YVLoginManager::sharedLoginManager();
    login->userObject = user;
    login->loginType = loginType;
}

std::shared_ptr<UIImage> PublishTest::picture(int w, int h) {
    // At scale 1 a point is a pixel, so picture(200, 50) reports a width of 200, which tests use
    // to tell pictures apart.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(w, h), true, 1);
    UIGraphicsGetCurrentContext()->fillRect(CGRectMake(0, 0, w, h), *UIColor::colorWithRed(0.2, 0.5, 0.8));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

std::string PublishTest::takeAlertMessage() {
    auto alert = UIAlertView::visibleAlertView();
    // A fixed word instead of an empty string keeps "no alert" apart from an alert with an empty
    // message.
    if (!alert) return "(none)";
    std::string text = alert->message();
    // The text is copied before the tap closes the alert, and the second on the clock lets the
    // closing finish. A second call then does not read the same alert again.
    alert->tapButtonAtIndex(0);
    yv::RunLoop::main().fastForwardBy(1);
    return text;
}

}  // namespace publishtest
