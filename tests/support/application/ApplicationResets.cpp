// Every suite that links the application library (tests/CMakeLists.txt links this file into each)
// starts each case with the application's singletons as a fresh process has them: the cases of a
// suite share a process, and a manager made, a client scripted or a button installed by one case
// must not reach the next. Suites add what is theirs alone with testenv::addPerTestReset, which
// runs after this.
#include "KZSpeechRecognizer/KZRecognizerLogItem.h"
#include "KZSpeechRecognizer/KZSpeechRecognizer.h"
#include "KazelPassport/KazelPassport.h"
#include "TMCommon/TMDownload/RemoteImageManager.h"
#include "TMCommon/TMDownload/TMNetworkQueue.h"
#include "TMCommon/TMDownload/TMURLCache.h"
#include "TMCommon/TMDownload/TMURLRequest.h"
#include "TMCommon/TMUI/TMMessageCenter.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/detail/YVAdoptForQuestionDetailManager.h"
#include "Yovenaiphone/detail/YVAdoptManager.h"
#include "Yovenaiphone/detail/YVAppreciateManager.h"
#include "Yovenaiphone/games/YVRiddleGamePlayViewController.h"
#include "Yovenaiphone/publish/YVPublishAnswerSuccessAnimationManager.h"
#include "Yovenaiphone/robot/YVNewQAViewController.h"
#include "Yovenaiphone/services/QLWeiXinLoginManager.h"
#include "Yovenaiphone/services/YVActivityManager.h"
#include "Yovenaiphone/services/YVKZLoginManager.h"
#include "Yovenaiphone/services/YVLocationManager.h"
#include "Yovenaiphone/services/YVLoginHooks.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/services/YVPushManager.h"
#include "Yovenaiphone/services/YVQANavigationManager.h"
#include "Yovenaiphone/services/YVQQNotificationManager.h"
#include "Yovenaiphone/services/YVUpdateManager.h"
#include "Yovenaiphone/services/YVUserInfoManager.h"
#include "Yovenaiphone/services/YVWXBindManager.h"
#include "Yovenaiphone/services/debug/XLDebugBaseView.h"
#include "Yovenaiphone/services/debug/XLDebugManager.h"
#include "Yovenaiphone/services/debug/XLLogView.h"
#include "Yovenaiphone/shell/YVLoginScreenHooks.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "platform/clients/PlatformClients.h"
#include "platform/uikit/UIApplication.h"
#include "tests/support/TestEnvironment.h"

namespace {
void resetApplicationSingletons() {
    // What hangs on the windows goes before the windows.
    XLDebugManager::resetForTesting();
    XLLogView::resetForTesting();
    XLDebugBaseView::resetForTesting();
    UIApplication::resetForTesting();
    yv::PlatformClients::resetForTesting();  // after the application, as it asks

    TMMessageCenter::resetForTesting();
    TMNetworkQueue::resetGlobalQueueForTesting();
    TMURLCache::resetSharedCachesForTesting();
    yv::RemoteImageManager::resetSharedManagerForTesting();
    TMURLRequest::setDeviceIdentifierSource(nullptr);

    KazelPassport::resetForTesting();
    KZSpeechRecognizer::resetForTesting();
    KZRecognizerLogItem::resetForTesting();

    YVLoginManager::sharedLoginManager()->resetForTesting();
    YVLoginHooks::resetForTesting();
    QLWeiXinLoginManager::resetForTesting();
    YVKZLoginManager::resetForTesting();
    YVWXBindManager::resetForTesting();
    YVPublishAnswerSuccessAnimationManager::resetForTesting();
    YVServerURL::resetToProduction();
    YVStatisticsManager::resetForTesting();
    YVLoadingCoverManager::resetForTesting();
    YVPushManager::resetForTesting();
    YVUpdateManager::sharedManager()->resetForTesting();
    YVActivityManager::sharedManager()->resetForTesting();
    YVLocationManager::sharedManager()->resetForTesting();
    YVAppreciateManager::resetForTesting();
    YVAdoptManager::resetForTesting();
    YVAdoptForQuestionDetailManager::resetForTesting();
    YVQANavigationManager::resetForTesting();
    YVNewQAViewController::resetDebugModeForTesting();
    YVRiddleGamePlayViewController::resetTipsCleanupForTesting();
    YVUserInfoManager::resetForTesting();
    YVQQNotificationManager::resetForTesting();
}

const bool applicationResetsRegistered = [] {
    // The login flows' calls into screens, as the application's set-up registers them.
    YVRegisterLoginScreenHooks();
    testenv::addLayerReset(resetApplicationSingletons);
    return true;
}();
}  // namespace
