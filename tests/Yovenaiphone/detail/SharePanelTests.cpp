// The share panel (links and texts per target with their fallbacks, a device without WeChat,
// collecting with its parameters per mode, the first-time hint and the later toasts, login in
// the middle, closing) and the quiet adopter, against a test server.
#include <gtest/gtest.h>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/providers/YVAdoptProvider.h"
#include "Yovenaiphone/detail/YVAdoptManager.h"
#include "Yovenaiphone/detail/YVShareViewController.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "platform/clients/OutsideApplication.h"
#include "platform/clients/QQShareClient.h"
#include "platform/clients/WeChatClient.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/Yovenaiphone/detail/DetailTestSupport.h"
#include "tests/support/Settle.h"

namespace {

using Panel = YVShareViewController;
using testenv::TestServer;

// Counts the calls to the delegate, so a test can tell a panel that has not closed yet from one
// that reported its closing twice.
class Dismissed : public NSObject, public YVShareViewControllerDelegate {
public:
    void YVShareViewControllerDismiss() override { ++count; }
    int count = 0;
};

// Each test starts with both applications installed and the collecting hint not yet shown. The
// server and the navigation stack come from ServedStack.
class SharePanel : public ::testing::Test, protected detailtest::ServedStack {
protected:
    SharePanel() {
        // The clients keep what was sent in static state, so messages of an earlier test would
        // otherwise be counted in this one. The registrations follow the resets.
        yv::WeChatClient::resetForTesting();
        yv::WeChatClient::registerApp("wxdemo");
        yv::QQShareClient::resetForTesting();
        qqClient = std::make_shared<yv::QQShareClient>("100000001");
        yv::OutsideApplication::setInstalled(yv::OutsideApplication::App::WeChat, true);
        yv::OutsideApplication::setInstalled(yv::OutsideApplication::App::QQ, true);
        // With the flag cleared, the first successful collect of a test brings the alert and not
        // the toast.
        NSUserDefaults::standardUserDefaults().setBool(false, Panel::kCollectShownKey);
        // Collecting also reloads the list of collections, so this path needs an answer in each
        // test that collects.
        server.on("/front/favorite", TestServer::Reply::text("<yovena><result><status>0</status></result></yovena>"));
    }

    // Gives the panel its data first, then hangs it on the top controller, both as a child
    // controller and as a subview, and shows it. The wait lets it finish sliding in. Links and
    // texts can still be changed on the returned panel, because they are read when a target is
    // used.
    std::shared_ptr<Panel> open(int64_t mode = 0) {
        auto panel = std::make_shared<Panel>("YVShareViewController");
        panel->setShareMode(mode);
        panel->setDelegate(dismissed);
        panel->setShareUrl("http://127.0.0.1/view/question?id=1");
        panel->setQuestionId("1");
        panel->setTitleStr("我分享了以下问题");
        panel->setDescriptionStr("西湖哪几个景点最值得看？");
        nav->topViewController()->addChildViewController(panel);
        nav->topViewController()->view()->addSubview(panel->view());
        panel->showShare();
        testenv::settle(1.5);
        return panel;
    }
    // Sets the answer for the collects that follow, so a test can call it again before each case.
    void collectAnswers(const std::string& xml) { server.on("/front/addfavorite", TestServer::Reply::text(xml)); }
    // Looks at the first collect on record, not the latest: a test with several cases has to clear
    // the requests between them. The result is empty both when nothing was collected and when the
    // parameter was not sent.
    std::optional<std::string> collected(const std::string& key) const {
        for (auto& r : server.requests())
            if (r.path == "/front/addfavorite") return r.queryValue(key);
        return std::nullopt;
    }

    std::shared_ptr<yv::QQShareClient> qqClient;  // registers the application with QQ
    // Shared by the panels a test opens one after another, so loops that check the count set it
    // back to zero first.
    std::shared_ptr<Dismissed> dismissed = std::make_shared<Dismissed>();
};

// The optional fields are what the panel is given, where an empty one means not set; the plain
// strings are what must come out.
struct LinkCase {
    const char* name;
    std::optional<std::string> weixinUrl, weixinFCUrl, weixinFCTitle, friendDescription;
    // Expected: WeChat chat, WeChat moments (link, title, description), QQ chat description.
    std::string chatUrl, momentsUrl, momentsTitle, chatDescription;
};

}  // namespace

TEST_F(SharePanel, TargetsUseTheirLinksAndTextsWithFallbacks) {
    const std::string page = "http://127.0.0.1/view/question?id=1";
    const LinkCase cases[] = {
        {"only the page link", {}, {}, {}, {}, page, page, "我分享了以下问题", "西湖哪几个景点最值得看？"},
        {"a chat link only",
         "http://wx/chat",
         {},
         "",
         {},
         "http://wx/chat",
         "http://wx/chat",
         "我分享了以下问题",
         "西湖哪几个景点最值得看？"},
        {"own moments link, title and friend text", "http://wx/chat", "http://wx/fc", "朋友圈标题", "给朋友的话",
         "http://wx/chat", "http://wx/fc", "朋友圈标题", "给朋友的话"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The list of QQ messages grows from case to case. The second case starts at 2, so its own
        // messages are entries 2 and 3.
        const size_t before = yv::QQShareClient::sent().size();
        auto panel = open();
        panel->setWeixinUrl(c.weixinUrl);
        panel->setWeixinFCUrl(c.weixinFCUrl);
        panel->setWeixinFCTitle(c.weixinFCTitle);
        panel->setDescriptionStrSpecialForFirend(c.friendDescription);

        panel->weixinShare();
        // Taken as a copy, because the moments share below replaces the last message, and the two
        // scenes are compared afterwards.
        auto chat = yv::WeChatClient::lastMessageRequest();
        ASSERT_TRUE(chat.message.mediaObject);
        EXPECT_EQ(chat.message.mediaObject->webpageUrl, c.chatUrl);
        EXPECT_EQ(chat.message.description, c.chatDescription);
        panel->weixinFCShare();
        auto moments = yv::WeChatClient::lastMessageRequest();
        ASSERT_TRUE(moments.message.mediaObject);
        EXPECT_EQ(moments.message.mediaObject->webpageUrl, c.momentsUrl);
        EXPECT_EQ(moments.message.title, c.momentsTitle);
        EXPECT_EQ(moments.message.description, "西湖哪几个景点最值得看？");
        EXPECT_NE(chat.scene, moments.scene);

        panel->qqShare();
        panel->qqZoneShare();
        const auto& sent = yv::QQShareClient::sent();
        ASSERT_EQ(sent.size(), before + 2);
        // The casts give null for another kind of message, so the check below also proves that
        // both were sent as news links.
        auto qq = std::dynamic_pointer_cast<yv::QQNewsObject>(sent[before].message);
        auto zone = std::dynamic_pointer_cast<yv::QQNewsObject>(sent[before + 1].message);
        ASSERT_TRUE(qq && zone);
        EXPECT_EQ(qq->url, page) << "QQ always shares the page link";
        EXPECT_EQ(zone->url, page);
        EXPECT_EQ(qq->description, c.chatDescription);
        EXPECT_EQ(zone->description, "西湖哪几个景点最值得看？");
        EXPECT_TRUE(panel->view()->superview()) << "the panel waits for the share's answer";
        // Shares leave the panel open, so it is closed by hand and given time to go before the
        // next case opens another on the same controller.
        panel->hideShare();
        testenv::settle(2);
    }
}

TEST_F(SharePanel, WithoutWeChatBothWeChatButtonsAreGreyAndTheRestWorks) {
    // Done before the panel opens, so that it is built and shown with WeChat missing.
    yv::OutsideApplication::setInstalled(yv::OutsideApplication::App::WeChat, false);
    auto panel = open();
    EXPECT_FALSE(panel->weixinBtn->isEnabled());
    EXPECT_FALSE(panel->weixinFCBtn->isEnabled());
    EXPECT_TRUE(panel->qqBtn->isEnabled());
    EXPECT_TRUE(panel->collectBtn->isEnabled());
    // The first caption belongs to WeChat and turns grey with its button; the third belongs to QQ
    // and keeps the normal colour.
    EXPECT_TRUE(sameColor(panel->shareLabel1->textColor(), colorFromHexString("#999999")));
    EXPECT_TRUE(sameColor(panel->shareLabel3->textColor(), colorFromHexString("#333333")));
}

// The targets shown fill the row evenly, with or without collecting: equal slots from edge to
// edge, each caption under its own picture, so the row keeps equal margins at both ends.
TEST_F(SharePanel, TheTargetsShownSpreadEvenlyOverTheRow) {
    for (bool hideCollect : {false, true}) {
        SCOPED_TRACE(hideCollect ? "collecting hidden" : "with collecting");
        auto panel = open(hideCollect ? 4 : 0);
        // Called on a panel already on screen, so the remaining four targets have to be laid out
        // again.
        if (hideCollect) panel->HideCollectMethod(true);
        const double width = panel->bottomView->bounds().size.width;
        // Listed from left to right: the position among the targets shown is what gives each its
        // expected slot.
        const std::pair<UIButton*, UILabel*> targets[] = {
            {panel->weixinBtn.get(), panel->shareLabel1.get()},  {panel->weixinFCBtn.get(), panel->shareLabel2.get()},
            {panel->qqBtn.get(), panel->shareLabel3.get()},      {panel->qqZoneBtn.get(), panel->shareLabel4.get()},
            {panel->collectBtn.get(), panel->shareLabel5.get()},
        };
        std::vector<CGRect> shown;
        for (auto [button, caption] : targets) {
            EXPECT_EQ(button->isHidden(), caption->isHidden());
            // A hidden target takes up no slot, so it must not count towards the width of the
            // others.
            if (button->isHidden()) continue;
            shown.push_back(button->frame());
            EXPECT_DOUBLE_EQ(caption->frame().origin.x, button->frame().origin.x);
            EXPECT_DOUBLE_EQ(caption->frame().size.width, button->frame().size.width);
        }
        ASSERT_EQ(shown.size(), hideCollect ? 4u : 5u);
        // For a row 320 wide, five targets get 64 each and the third starts at 128; with four they
        // get 80 and it starts at 160.
        const double slot = width / double(shown.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            // A small tolerance, because the width need not divide evenly.
            EXPECT_NEAR(shown[i].origin.x, slot * double(i), 0.01) << "target " << i;
            EXPECT_NEAR(shown[i].size.width, slot, 0.01) << "target " << i;
        }
        panel->hideShare();
        testenv::settle(2);
    }
}

// A target's caption is part of its tap area, as its picture is: a tap on either shares (or
// collects); without WeChat a tap on a WeChat caption does nothing.
TEST_F(SharePanel, ATapOnACaptionOrAPictureReachesItsTarget) {
    // Signed out, the tap on collect would bring the login screen and send nothing.
    detailtest::signIn();
    collectAnswers("<yovena><result><status>0</status></result></yovena>");
    // WeChat and QQ answer at once instead of showing their screens over the application.
    yv::WeChatClient::script().answer = yv::WeChatClient::Answer::Send;
    yv::QQShareClient::script().answer = yv::QQShareClient::Answer::Sent;
    struct Effects {
        size_t wechat, qq, collects;
    };
    // Reads running totals, which keep growing over the cases. A tap is therefore judged by the
    // difference between a reading before it and one after it.
    auto effects = [&] {
        size_t collects = 0;
        for (auto& r : server.requests()) collects += r.path == "/front/addfavorite" ? 1 : 0;
        return Effects{yv::WeChatClient::sentKinds().size(), yv::QQShareClient::sent().size(), collects};
    };
    struct Case {
        const char* name;
        bool weChatInstalled;
        // Pointers to members and not to controls: each pass opens a new panel, and the case picks
        // the caption or button out of that one.
        std::shared_ptr<UILabel> Panel::*caption;
        std::shared_ptr<UIButton> Panel::*button;
        Effects more;  // what one tap adds
    } cases[] = {
        {"WeChat chat", true, &Panel::shareLabel1, &Panel::weixinBtn, {1, 0, 0}},
        {"WeChat moments", true, &Panel::shareLabel2, &Panel::weixinFCBtn, {1, 0, 0}},
        {"QQ chat", true, &Panel::shareLabel3, &Panel::qqBtn, {0, 1, 0}},
        {"QZone", true, &Panel::shareLabel4, &Panel::qqZoneBtn, {0, 1, 0}},
        {"collect", true, &Panel::shareLabel5, &Panel::collectBtn, {0, 0, 1}},
        {"WeChat chat without WeChat", false, &Panel::shareLabel1, &Panel::weixinBtn, {0, 0, 0}},
        {"WeChat moments without WeChat", false, &Panel::shareLabel2, &Panel::weixinFCBtn, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        yv::OutsideApplication::setInstalled(yv::OutsideApplication::App::WeChat, c.weChatInstalled);
        // The caption and the picture each get a fresh panel, since the first tap may already have
        // closed or covered the one it hit.
        for (bool onCaption : {true, false}) {
            SCOPED_TRACE(onCaption ? "the caption" : "the picture");
            auto panel = open();
            const Effects before = effects();
            // The image view inside the button is aimed at, so the tap lands on the picture itself
            // and not just somewhere on the button.
            const UIView& target = onCaption ? static_cast<const UIView&>(*((*panel).*c.caption))
                                             : static_cast<const UIView&>(*((*panel).*c.button)->imageView());
            ASSERT_TRUE(yv::UITouchSimulation::tapView(target));
            testenv::settle(2);
            const Effects after = effects();
            EXPECT_EQ(after.wechat - before.wechat, c.more.wechat);
            EXPECT_EQ(after.qq - before.qq, c.more.qq);
            EXPECT_EQ(after.collects - before.collects, c.more.collects);
            // A finished share or the first collect can leave an alert behind. The loop after the
            // wait dismisses whatever is up, so that it does not cover the next panel.
            panel->hideShare();
            testenv::settle(2);
            while (auto alert = UIAlertView::visibleAlertView()) alert->dismissWithClickedButtonIndex(0, false);
        }
    }
}

TEST_F(SharePanel, ClosersSlideThePanelOutThenTellTheDelegateOnce) {
    enum How { Cancel, Dimmed, ShareCancelled, AlertButton };
    // Four ways to close one panel must end alike: one call to the delegate, after the slide, and
    // the panel detached.
    for (How how : {Cancel, Dimmed, ShareCancelled, AlertButton}) {
        SCOPED_TRACE(how);
        dismissed->count = 0;
        auto panel = open();
        switch (how) {
            case Cancel:
                panel->cancelBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
                break;
            case Dimmed:
                panel->hideShare();
                break;
            case ShareCancelled:
                // The panel hears of the cancelled share only through the notification, as it
                // would after an answer from WeChat or QQ.
                NSNotificationCenter::defaultCenter().postNotificationName("shareCancelNoti");
                break;
            case AlertButton: {
                NSNotificationCenter::defaultCenter().postNotificationName("shareFinishNoti");
                // The alert has to be up as soon as the notification is posted. Without it there
                // is no button to tap, so the test stops here.
                auto alert = UIAlertView::visibleAlertView();
                ASSERT_TRUE(alert);
                EXPECT_EQ(alert->title(), "分享成功");
                alert->tapButtonAtIndex(0);
                break;
            }
        }
        panel->hideShare();  // a second closer changes nothing
        EXPECT_EQ(dismissed->count, 0) << "told only once the slide is over";
        testenv::settle(2);
        EXPECT_EQ(dismissed->count, 1);
        // Both ties made when the panel was opened must be undone, the subview as well as the
        // child controller.
        EXPECT_FALSE(panel->view()->superview());
        EXPECT_FALSE(panel->parentViewController());
    }
}

TEST_F(SharePanel, CollectSendsTheModesParameters) {
    collectAnswers("<yovena><result><status>0</status></result></yovena>");
    detailtest::signIn();
    // An empty expected value means the parameter must be absent from the request. Mode 0
    // identifies the item by question id, modes 1 and 2 by the page link. Tags go along only when
    // a poem has them.
    struct Case {
        int64_t mode;
        std::optional<std::string> poemTag;
        std::optional<std::string> type, qid, url, tags;
    } cases[] = {
        {0, {}, "question", "1", {}, {}},
        {1, {}, "article", {}, "http://127.0.0.1/view/question?id=1", {}},
        {2, "春,西湖", "poem", {}, "http://127.0.0.1/view/question?id=1", "春,西湖"},
        {2, {}, "poem", {}, "http://127.0.0.1/view/question?id=1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Without this, the lookup would find the first case's request again and report "question"
        // for every mode.
        server.clearRequests();
        auto panel = open(c.mode);
        panel->setPoemTag(c.poemTag);
        panel->collect();
        testenv::settle(2);
        EXPECT_EQ(collected("type"), c.type);
        EXPECT_EQ(collected("qid"), c.qid);
        EXPECT_EQ(collected("url"), c.url);
        EXPECT_EQ(collected("tags"), c.tags);
        // Each matching request overwrites the value, so the last reload of the collections
        // decides.
        bool refreshed = false;
        for (auto& r : server.requests())
            if (r.path == "/front/favorite") refreshed = r.queryValue("offset") == "0";
        EXPECT_TRUE(refreshed) << "the collections list is refreshed from its start";
    }
}

TEST_F(SharePanel, CollectOutcomesHintFirstThenToast) {
    detailtest::signIn();
    // The order of the cases matters: the first success uses up the hint, which is why the same
    // answer in the second case must give a toast. Status 4 has its own text and the server's "重复"
    // is not shown; for status 7 the server's message is shown, or a general text when it is
    // empty.
    struct Case {
        const char* name;
        std::string answer;
        std::string text;
        bool alert;
    } cases[] = {
        {"first success", "<yovena><result><status>0</status></result></yovena>", "已收藏", true},
        {"second success", "<yovena><result><status>0</status></result></yovena>", "已收藏", false},
        {"collected before", "<yovena><result><status>4</status><message>重复</message></result></yovena>",
         "您收藏过啦", false},
        {"refused", "<yovena><result><status>7</status><message>请稍后再试</message></result></yovena>", "请稍后再试",
         false},
        {"refused without a message", "<yovena><result><status>7</status><message></message></result></yovena>",
         "收藏失败", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        collectAnswers(c.answer);
        dismissed->count = 0;
        auto panel = open();
        panel->collect();
        // Long enough for the answer to arrive, yet short enough to find the toast still on
        // screen.
        testenv::settle(1.2);
        auto alert = UIAlertView::visibleAlertView();
        if (c.alert) {
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->title(), c.text);
            EXPECT_EQ(alert->message(), "您可以在我的收藏里\n查看所有收藏");
            EXPECT_EQ(alert->buttonTitleAtIndex(0), "知道啦");
            alert->tapButtonAtIndex(0);
        } else {
            EXPECT_FALSE(alert);
            EXPECT_EQ(detailtest::toast(), c.text);
        }
        // Lets the slide and the toast run out, so that the count is final and the next case reads
        // its own toast.
        testenv::settle(7);
        EXPECT_EQ(dismissed->count, 1) << "the panel closes on an answer";
    }

    // A transport failure, or an answer that does not say the item was collected, keeps the
    // panel open and says the collecting failed.
    for (auto reply : {TestServer::Reply::text("busy", 503), TestServer::Reply::text("<yovena></yovena>")}) {
        SCOPED_TRACE(reply.body);
        server.on("/front/addfavorite", reply);
        auto panel = open();
        panel->collect();
        testenv::settle(1.2);
        EXPECT_EQ(detailtest::toast(), "收藏失败");
        EXPECT_FALSE(UIAlertView::visibleAlertView());
        EXPECT_TRUE(panel->view()->superview());
        testenv::settle(7);
        // Nothing has closed this panel, so the test takes it down itself, in both places where
        // opening attached it.
        panel->view()->removeFromSuperview();
        panel->removeFromParentViewController();
    }
}

TEST_F(SharePanel, SignedOutCollectWaitsForItsOwnLogin) {
    collectAnswers("<yovena><result><status>0</status></result></yovena>");
    auto panel = open();
    // A sign-in the panel did not ask for collects nothing.
    detailtest::signIn();
    NSNotificationCenter::defaultCenter().postNotificationName(YVLoginManager::kLoginNotification);
    testenv::settle(1.2);
    // Each mode sends a type, so an empty one means that no collect was sent at all.
    EXPECT_FALSE(collected("type"));

    // Undoes the sign-in above, so that the collect below meets a signed-out user and has to ask
    // for a login.
    YVLoginManager::sharedLoginManager()->resetForTesting();
    panel->collect();
    testenv::settle(2);
    EXPECT_FALSE(collected("type")) << "nothing is sent while signed out";
    // Either the panel or the controller it sits on may present the login screen.
    EXPECT_TRUE(panel->presentedViewController() || nav->topViewController()->presentedViewController())
        << "the login screen";
    detailtest::signIn();
    NSNotificationCenter::defaultCenter().postNotificationName(YVLoginManager::kLoginNotification);
    // Posted twice on purpose: the first login uses up the waiting collect, so the second must
    // find nothing left to send.
    NSNotificationCenter::defaultCenter().postNotificationName(YVLoginManager::kLoginNotification);
    testenv::settle(1.2);
    size_t sent = 0;
    for (auto& r : server.requests()) sent += r.path == "/front/addfavorite";
    EXPECT_EQ(sent, 1u) << "collected once, for that login";
}

// ---- the quiet adopter ---------------------------------------------------------------------------

TEST_F(SharePanel, QuietAdopterToastsAndPostsNothing) {
    detailtest::signIn();
    int announced = 0;
    auto listener = std::make_shared<NSObject>();
    // The handler counts into a local variable by reference, so it is removed at the end, before
    // that variable goes out of scope.
    NSNotificationCenter::defaultCenter().addObserver(listener, "adoptSuccessNoti",
                                                      [&](const NSNotification&) { ++announced; });
    // A refusal shows the server's message, and a fixed text when the answer has none.
    struct Case {
        const char* name;
        std::string answer;
        std::string toast;
    } cases[] = {
        {"adopted", "<yovena><result><status>0</status></result></yovena>", "采纳成功"},
        {"refused with a message",
         "<yovena><result><status>3</status><message>已经采纳过了</message></result></yovena>", "已经采纳过了"},
        {"refused without one", "<yovena><result><status>3</status></result></yovena>", "服务器数据错误"},
    };
    size_t before = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("/front/select", TestServer::Reply::text(c.answer));
        // The same two ids in each pass: an answer taken from a cache would leave the number of
        // requests where it was, while it has to go 1, 2, 3.
        YVAdoptManager::sharedManager()->sendAdoptInfoByQidAid("1", "7");
        testenv::settle(1.2);
        EXPECT_EQ(detailtest::toast(), c.toast);
        size_t sent = 0;
        for (auto& r : server.requests()) sent += r.path == "/front/select";
        EXPECT_EQ(sent, before + 1) << "the same adoption again goes to the service, never to the cache";
        before = sent;
        // Gives this toast time to disappear, so the next case does not read it as its own.
        testenv::settle(7);
    }
    EXPECT_EQ(announced, 0);
    NSNotificationCenter::defaultCenter().removeObserver(listener.get());
}
