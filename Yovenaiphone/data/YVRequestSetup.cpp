#include "Yovenaiphone/data/YVRequestSetup.h"

#include "TMCommon/TMDownload/TMURLRequest.h"
#include "TMCommon/TMModel/TMFormDataSubmiter.h"
#include "TMCommon/TMModel/TMHTTPRequestOperationManager.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/YVUserAgentManager.h"

void YVSetupRequestLayer() {
    TMHTTPRequestOperationManager::setUserAgentSource([] { return YVUserAgentManager::customUserAgentString(); });
    TMFormDataSubmiter::setServerBaseURLSource([] { return YVServerURL::serverBaseURL(); });
    // Picture loads carry the identifier the agents carry, kept in memory as they keep it.
    TMURLRequest::setDeviceIdentifierSource([] { return YVUserAgentManager::deviceIdentifier(); });
}
