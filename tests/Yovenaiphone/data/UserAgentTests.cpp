#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Yovenaiphone/data/YVUserAgentManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIWebView.h"

TEST(UserAgentManager, UserAgentStringIsTheWebViewsAgent) {
    EXPECT_EQ(YVUserAgentManager::userAgentString(), UIWebView::defaultUserAgent());
    // The launch registers "<agent> YovenaApp"; web views made afterwards, this one's included,
    // answer with it. Nothing is cached: each call asks a new web view.
    NSUserDefaults::standardUserDefaults().registerDefaults(
        {{"UserAgent", YVUserAgentManager::userAgentString() + " " + YVUserAgentManager::kApplicationName}});
    EXPECT_EQ(YVUserAgentManager::userAgentString(), UIWebView::defaultUserAgent() + " YovenaApp");
}
