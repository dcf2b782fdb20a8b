/*
 * Checks how command-line arguments become launch options and when a URL reaches the application
 * delegate. The first test looks at the parsing alone. The others set a recording delegate, drive
 * the shared application through its simulate calls and compare the whole log, so the order of the
 * callbacks and the application state at each URL count as well.
 */
#include <gtest/gtest.h>

#include "tests/platform/clients/ClientsTestSupport.h"

using clientstest::RecordingAppDelegate;

namespace {
// Refuses the launch, so the platform hands no launch URL on.
class RefusingAppDelegate : public RecordingAppDelegate {
public:
    // The base class runs first, so "launch" and the options are still recorded; the refusal lies
    // in the return value alone.
    bool applicationDidFinishLaunchingWithOptions(UIApplication* app, const nlohmann::json& options) override {
        RecordingAppDelegate::applicationDidFinishLaunchingWithOptions(app, options);
        return false;
    }
};

nlohmann::json optionsOf(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    // The closing null is not counted: {"yovena", "--open-url"} gives argc 2 with argv[2] null, as
    // main would receive it.
    argv.push_back(nullptr);
    return UIApplication::launchOptionsFromArguments(static_cast<int>(args.size()), argv.data());
}
}  // namespace

TEST(ApplicationEntry, CommandLineLaunchOptions) {
    struct Case {
        std::vector<std::string> args;
        nlohmann::json options;
    };
    const Case cases[] = {
        {{"yovena"}, nullptr},
        {{"yovena", "--tour", "dir"}, nullptr},
        {{"yovena", "--open-url", "yovena://poemgame"}, {{UIApplicationLaunchOptionsURLKey, "yovena://poemgame"}}},
        {{"yovena", "--open-url", "wx1://oauth?code=1", "--source-application", "demo.wechat.client"},
         {{UIApplicationLaunchOptionsURLKey, "wx1://oauth?code=1"},
          {UIApplicationLaunchOptionsSourceApplicationKey, "demo.wechat.client"}}},
        {{"yovena", "--open-url"}, nullptr},  // no value: nothing
    };
    // The count narrows a failure down: 5 is the case with a source application, while 3 fits two
    // cases.
    for (const auto& c : cases) EXPECT_EQ(optionsOf(c.args), c.options) << c.args.size();
}

TEST(ApplicationEntry, ALaunchURLReachesTheDelegateAfterLaunchingAndBeforeBecomingActive) {
    auto delegate = std::make_shared<RecordingAppDelegate>();
    auto app = UIApplication::sharedApplication();
    app->setDelegate(delegate);
    app->simulateLaunch(optionsOf(
        {"yovena", "--open-url", "yovena://qudetail?qid=7", "--source-application", "com.apple.mobilesafari"}));
    EXPECT_EQ(delegate->log,
              (std::vector<std::string>{"launch", "open:yovena://qudetail?qid=7 from com.apple.mobilesafari@inactive",
                                        "active"}));

    // A launch the delegate refuses gets no URL.
    clientstest::resetAll();
    auto refusing = std::make_shared<RefusingAppDelegate>();
    app->setDelegate(refusing);
    app->simulateLaunch(optionsOf({"yovena", "--open-url", "yovena://poemgame"}));
    // Refusing withholds the URL but does not stop the launch, so "active" still follows.
    EXPECT_EQ(refusing->log, (std::vector<std::string>{"launch", "active"}));
}

TEST(ApplicationEntry, AURLFromAnotherApplicationBringsTheApplicationBack) {
    auto delegate = clientstest::launchedApplication();
    auto app = UIApplication::sharedApplication();
    EXPECT_TRUE(app->simulateOpenURL("yovena://a", "demo.qq.client"));
    app->simulateEnterBackground();
    // Coming from the background, the URL is handed over between "foreground" and "active", hence
    // the state inactive in its entry.
    EXPECT_TRUE(app->simulateOpenURL("yovena://b", "demo.wechat.client"));
    EXPECT_EQ(delegate->log,
              (std::vector<std::string>{"open:yovena://a from demo.qq.client@active", "background", "foreground",
                                        "open:yovena://b from demo.wechat.client@inactive", "active"}));
    app->setDelegate(nullptr);
    EXPECT_FALSE(app->simulateOpenURL("yovena://c", "x")) << "nobody to take it";
}
