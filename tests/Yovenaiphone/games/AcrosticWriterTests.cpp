// The acrostic writer on the loopback test server: the first visit's sample poems, what a
// confirmed text sends, the boards each answer leads to, the collected poem, shakes with their
// sound switch, going back to the input board, the share links' values, replaced requests and
// leaving the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Yovenaiphone/data/YVModelRegistration.h"
#include "Yovenaiphone/data/YVRequestSetup.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/data/models/YVAcrosticObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/providers/YVAcrosticProvider.h"
#include "Yovenaiphone/detail/YVShareViewController.h"
#include "Yovenaiphone/games/YVAcrosticViewController.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/widgets/FCASSnowView.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "platform/clients/SystemSounds.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Text.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/uikit/UIActionSheet.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "tests/Yovenaiphone/games/AcrosticTestSupport.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/Settle.h"
#include "tests/support/TestServer.h"

namespace {
using Lines = std::vector<std::string>;

// Builds an answer of the poem service. The links are numbered from P0 in the order of the poems,
// anew for each answer, so the first poem's link ends in content=P0. Lines go in unescaped and
// must not hold characters that are special in XML.
std::string poemsXML(const std::vector<Lines>& poems, int status = 0) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><yovena><result><status>" + std::to_string(status) +
                      "</status><message></message></result>";
    int n = 0;
    for (const auto& p : poems) {
        xml += "<poem>";
        for (const auto& l : p) xml += "<line>" + l + "</line>";
        xml += "<url>http://127.0.0.1/front/poemview?content=P" + std::to_string(n++) + "</url></poem>";
    }
    return xml + "</yovena>";
}

// The two poems differ in length, 2 lines against 4, so a text in the fourth label can come only
// from kAutumn.
const Lines kSpring = {"_春眠不觉晓", "_风吹花落多"};
const Lines kAutumn = {"_秋风起兮白", "_月照高楼上", "_夜听雨声长", "_明灯照归途"};

// A short 16-bit mono WAV, which the system sounds can play whatever its file is called.
std::string wavBytes() {
    // Writes v with its lowest byte first, as the WAV format wants it: le(400, 4) gives the bytes
    // 90 01 00 00.
    auto le = [](uint32_t v, int bytes) {
        std::string s;
        for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        return s;
    };
    // 400 zero bytes are 200 samples of 16 bits, or 25 ms of silence at 8000 samples a second. The
    // RIFF size leaves out the first 8 bytes of the file, 36 + 400 = 436, and the byte rate is
    // 8000 * 2 = 16000.
    const std::string data(400, '\0');
    return "RIFF" + le(36 + static_cast<uint32_t>(data.size()), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) +
           le(8000, 4) + le(16000, 4) + le(2, 2) + le(16, 2) + "data" + le(static_cast<uint32_t>(data.size()), 4) +
           data;
}

// Runs the screen and its request layer against the loopback server. `reply` is what /front/poem
// answers, and a test changes it before the request goes out. open() puts the screen in place;
// confirm() then takes it from the input board to the board its answer leads to.
class AcrosticWriter : public ::testing::Test {
protected:
    void SetUp() override {
        // The server's address goes into the configuration before the URLs and the request layer
        // are set up, so that they lead to this test's server.
        YVRegisterAllModels();
        yv::AppConfig::shared().apiServer = server.baseURL();
        YVServerURL::resetToProduction();
        YVSetupRequestLayer();
        // The lambda copies `reply` when a request arrives, so a test may change the member after
        // SetUp and the next request gets the new answer.
        server.on("/front/poem", [this](const testenv::TestServer::Request&) { return reply; });
        window = testenv::keyWindow(0, UIColor::whiteColor());
        // With the first-run flag set the screen opens on the input board; the first-visit test
        // takes the flag away again.
        NSUserDefaults::standardUserDefaults().setBool(true, YVAcrosticViewController::kFirstRunKey);
    }
    void TearDown() override {
        // Running requests are cancelled and the run loop is settled while the server and the
        // screen still exist, so that no answer reaches members already destroyed.
        yv::HTTPClient::cancelAllOperations();
        testenv::settle();
        YVLoginManager::sharedLoginManager()->resetForTesting();
        YVServerURL::resetToProduction();
    }
    // Pushes the screen onto a plain root controller, so that closing has something to return to
    // and leaves one controller in nav. It may be called again within a test; the new screen then
    // takes the old one's place in the window.
    void open(std::shared_ptr<YVAcrosticViewController> s = nullptr) {
        screen = s ? s : YVAcrosticViewController::create();
        nav = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
        window->setRootViewController(nav);
        nav->pushViewController(screen, false);
        window->layoutIfNeeded();
        yv::RunLoop::main().runUntilIdle();
    }
    // Types and confirms on the input board, waits for the answer and lets the boards settle.
    void confirm(const std::string& text, int32_t toWhom = 0, int32_t format = 0) {
        screen->menuView->inputView->setText(text);
        choose(toWhom, format);
        screen->menuView->confirmBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
        waitAndSettle();
    }
    // The two choices as the sheets make them.
    void choose(int32_t toWhom, int32_t format) {
        auto sheet = std::make_shared<UIActionSheet>();
        sheet->setTag(YVAcrosticMenuView::kToWhomSheetTag);
        screen->menuView->actionSheetClickedButtonAtIndex(sheet.get(), toWhom);
        sheet->setTag(YVAcrosticMenuView::kFormatSheetTag);
        screen->menuView->actionSheetClickedButtonAtIndex(sheet.get(), format);
    }
    // The wait ends when the loading cover is gone or no provider is set, so it passes at once
    // when nothing was sent. The 3 s after it are for the boards' animations. A failed ASSERT
    // leaves this helper only, not the calling test.
    void waitAndSettle() {
        ASSERT_TRUE(testenv::settle(
            0, [&] { return !screen->provider || !YVLoadingCoverManager::defaultManager()->loadingView; }));
        testenv::settle(3);
    }
    double boardHeight() { return screen->bgBoardView->frame().size.height; }
    // Returns the newest child controller if it is a share panel, otherwise null. The pointer does
    // not own the panel, so it must not be used once hideShare() has taken the panel away.
    YVShareViewController* sharePanel() {
        auto& children = screen->childViewControllers();
        return children.empty() ? nullptr : dynamic_cast<YVShareViewController*>(children.back().get());
    }

    // Declared first and so destroyed last: the screen, the controllers and the window go before
    // the server they talk to.
    testenv::TestServer server;
    testenv::TestServer::Reply reply = testenv::TestServer::Reply::text(poemsXML({kSpring, kAutumn}));
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UINavigationController> nav;
    std::shared_ptr<YVAcrosticViewController> screen;
};
}  // namespace

TEST_F(AcrosticWriter, FirstVisitShowsTheSamplePoemsAtOnce) {
    // Without the flag the next open() counts as the first visit. That visit sets the flag, which
    // is why the second open() further down gets the input board.
    NSUserDefaults::standardUserDefaults().removeObjectForKey(YVAcrosticViewController::kFirstRunKey);
    open();
    EXPECT_EQ(screen->currentView, screen->textView.get());
    EXPECT_EQ(boardHeight(), 390);  // open without an animation
    // The bottom bar overlaps the lower end of the backboard by 7, so it starts at 54 + 390 - 7 =
    // 437.
    EXPECT_EQ(CGRectGetMinY(screen->bgBoardBottomView->frame()), 54 + 390 - 7);
    EXPECT_TRUE(screen->menuView->isHidden());
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults().boolForKey(YVAcrosticViewController::kFirstRunKey));
    EXPECT_EQ(server.requestCountTo("/front/poem"), 0u);

    const auto& samples = screen->textView->poemArray;
    ASSERT_EQ(samples.size(), 11u);
    const std::string prefix = server.baseURL() + "/front/poemview?content=";
    for (const auto& s : samples) {
        ASSERT_EQ(s->line.size(), 6u);
        std::string heads, joined;
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(s->line[i].rfind("_", 0), 0u) << s->line[i];
            // Six UTF-16 units are the "_" and five characters of one unit each, so the head is
            // the unit at index 1. The six heads together spell the sample text checked below.
            EXPECT_EQ(yv::Text::utf16Length(s->line[i]), 6u) << s->line[i];
            heads += yv::Text::utf16Substring(s->line[i], 1, 1);
            joined += (i ? "\n" : "") + s->line[i];
        }
        EXPECT_EQ(heads, "有问题来悠维");
        // The link holds the lines as UTF-16 little-endian in URL-safe Base64 without padding.
        const std::string url = s->url.value_or("");
        ASSERT_EQ(url.rfind(prefix, 0), 0u);
        std::string b64 = url.substr(prefix.size());
        // Six lines of 6 units and five line breaks make 41 units, or 82 bytes. Base64 turns 27
        // groups of 3 bytes into 108 characters and the one byte left over into 2, hence 110
        // without padding.
        EXPECT_EQ(b64.size(), 110u);
        EXPECT_EQ(b64.find_first_of("+/="), std::string::npos);
        // Goes back to the standard alphabet before decoding; the one leftover byte also calls for
        // the two "=" added on the next line.
        for (auto& c : b64) c = c == '-' ? '+' : c == '_' ? '/' : c;
        auto bytes = yv::Base64::decode(b64 + "==");
        ASSERT_TRUE(bytes);
        ASSERT_EQ(bytes->size(), 82u);
        std::u16string units;
        // Two bytes make one unit, the low byte first. The size check above guarantees an even
        // count, so i + 1 stays inside the data.
        for (size_t i = 0; i < bytes->size(); i += 2) units.push_back((*bytes)[i] | ((*bytes)[i + 1] << 8));
        EXPECT_EQ(yv::Text::fromUTF16(units), joined);
    }
    EXPECT_EQ(screen->textView->labelArray[0]->text(), "有风拂柳绿");

    // Later visits start on the input board with the backboard at its middle height.
    open();
    EXPECT_EQ(screen->currentView, screen->menuView.get());
    EXPECT_EQ(boardHeight(), 200);
    EXPECT_EQ(CGRectGetMinY(screen->bgBoardView->frame()), 54);
    EXPECT_EQ(screen->bgBoardView->center().x, 160);
    EXPECT_FALSE(screen->menuView->isHidden());
    EXPECT_TRUE(screen->textView->isHidden());
    EXPECT_EQ(screen->closeButton->frame(), CGRectMake(270, 20, 50, 50));
    EXPECT_EQ(screen->titleView->center(), CGPointMake(160, 45));
    // The casts give the list one common type. Each board starts level with the backboard at 54
    // and takes the remaining 568 - 54 = 514.
    for (YVAcrosticBaseView* board : {static_cast<YVAcrosticBaseView*>(screen->menuView.get()),
                                      static_cast<YVAcrosticBaseView*>(screen->textView.get()),
                                      static_cast<YVAcrosticBaseView*>(screen->failView.get())})
        EXPECT_EQ(board->frame(), CGRectMake(0, 54, 320, 568 - 54)) << "the boards end at the screen's bottom";
    // The poem and failure boards' content lies over the backboard.
    EXPECT_EQ(screen->textView->bgView->frame().origin.y, 0);
    EXPECT_EQ(screen->failView->bgView->frame().origin.y, 0);
    // The input board keeps its content 74 below its own top, which is 54 + 74 = 128 on the
    // screen.
    EXPECT_EQ(screen->menuView->bgView->frame().origin.y, 74);
    ASSERT_TRUE(screen->snowView);
    // The snow is the topmost view, so it has to let touches through to the boards and buttons
    // under it.
    EXPECT_FALSE(screen->snowView->isUserInteractionEnabled());
    EXPECT_EQ(screen->view()->subviews().back(), screen->snowView);
}

TEST_F(AcrosticWriter, ConfirmedTextAsksForThirtyPoems) {
    open();
    // The key is put together from the two choices: formats 0 to 3 give wyct, wydj, qyct and qydj,
    // and the other choice adds _friend for 0 or _lover for 1. Format 3 with choice 1 thus asks
    // for qydj_lover.
    const struct {
        const char* text;
        int32_t toWhom, format;
        const char* key;
    } cases[] = {
        {"春风", 0, 0, "wyct_friend"},
        {"春风", 1, 3, "qydj_lover"},
        {"有问题来悠维", 0, 1, "wydj_friend"},
        {"一二三四五六七八", 1, 2, "qyct_lover"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        screen->menuView->inputView->setText(c.text);
        choose(c.toWhom, c.format);
        screen->menuView->confirmBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
        // Has to be checked before waiting, since the wait ends when the cover goes away.
        ASSERT_TRUE(YVLoadingCoverManager::defaultManager()->loadingView);  // "努力作诗中..." until the answer
        waitAndSettle();
        auto r = server.requestsTo("/front/poem").back();
        ASSERT_EQ(r.query.size(), 3u);
        EXPECT_EQ(r.query[0], (std::pair<std::string, std::string>{"query", c.text}));
        EXPECT_EQ(r.query[1], (std::pair<std::string, std::string>{c.key, "true"}));
        EXPECT_EQ(r.query[2], (std::pair<std::string, std::string>{"count", "30"}));
        EXPECT_EQ(screen->currentView, screen->textView.get());
        // Returns through the result board's own button, so that the next row starts on the input
        // board again with its confirm button restored.
        screen->textView->createPoemBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
        testenv::settle(3);
        ASSERT_EQ(screen->currentView, screen->menuView.get());
    }
    // An invalid text sends nothing.
    const size_t sent = server.requestCountTo("/front/poem");
    confirm("春");
    EXPECT_EQ(server.requestCountTo("/front/poem"), sent);
    EXPECT_EQ(acrostictest::toast(), YVAcrosticMenuView::kTooShort);
}

TEST_F(AcrosticWriter, EachAnswerLeadsToItsBoard) {
    using Reply = testenv::TestServer::Reply;
    // The poems in the answer decide, not its status: status 7 with a poem still opens the result
    // board. A proper answer without poems asks for another text, while an HTTP error and a closed
    // connection both report the network.
    const struct {
        const char* name;
        Reply reply;
        bool poems;
        const char* first;  // the result board's first line, or the failure board's first text
        const char* second;
    } cases[] = {
        {"two poems", Reply::text(poemsXML({kSpring, kAutumn})), true, "春眠不觉晓", ""},
        {"one poem of four lines", Reply::text(poemsXML({kAutumn})), true, "秋风起兮白", ""},
        {"a refusal that still lists poems", Reply::text(poemsXML({kSpring}, 7)), true, "春眠不觉晓", ""},
        {"no poem", Reply::text(poemsXML({})), false, "此文难以成诗", "换一句试试吧"},
        {"a server error", Reply::text("oops", 500), false, "网络不给力", "请稍后再试"},
        {"a closed connection", Reply::closing(), false, "网络不给力", "请稍后再试"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new screen, so the board left by the row before cannot pass for this
        // one's. The reply only has to be set before confirm(), where the request goes out.
        open();
        reply = c.reply;
        confirm("春风");
        EXPECT_FALSE(YVLoadingCoverManager::defaultManager()->loadingView);
        EXPECT_EQ(boardHeight(), 390);
        if (c.poems) {
            EXPECT_EQ(screen->currentView, screen->textView.get());
            EXPECT_FALSE(screen->textView->isHidden());
            EXPECT_EQ(screen->textView->labelArray[0]->text(), c.first);
            EXPECT_EQ(acrostictest::drawnAlpha(*screen->textView->labelArray[0]), 1);
        } else {
            EXPECT_EQ(screen->currentView, screen->failView.get());
            EXPECT_FALSE(screen->failView->isHidden());
            EXPECT_EQ(screen->failView->infoLabel->text(), c.first);
            EXPECT_EQ(screen->failView->infoLabelTwo->text(), c.second);
            EXPECT_EQ(acrostictest::drawnAlpha(*screen->failView->infoLabel), 1);
        }
        EXPECT_TRUE(screen->menuView->isHidden());
        // The write-a-poem button shows whole, between the backboard's bottom bar and the screen's end.
        const YVAcrosticBaseView& board = *screen->currentView;
        // The button's frame is relative to its board, which starts at 54, so it is converted to
        // the screen view's coordinates before it is compared with the bar.
        const CGRect button = board.convertRectToView(board.createPoemBtn->frame(), screen->view().get());
        EXPECT_LE(CGRectGetMaxY(button), 568);
        EXPECT_GE(button.origin.y, CGRectGetMaxY(screen->bgBoardBottomView->frame()));
    }
}

TEST_F(AcrosticWriter, BackToTheInputBoardKeepsTextAndChoices) {
    open();
    // Takes choices other than the defaults, so that a value that was kept can be told from one
    // that was reset.
    confirm("春风", 1, 2);
    screen->textView->createPoemBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
    testenv::settle(3);
    EXPECT_EQ(screen->currentView, screen->menuView.get());
    EXPECT_EQ(boardHeight(), 200);
    EXPECT_FALSE(screen->menuView->isHidden());
    EXPECT_EQ(screen->menuView->inputView->text(), "春风");
    EXPECT_EQ(screen->menuView->toWhomType, 1);
    EXPECT_EQ(acrostictest::drawnAlpha(*screen->menuView->inputBGView), 1);

    reply = testenv::TestServer::Reply::text(poemsXML({}));
    confirm("哈哈");
    ASSERT_EQ(screen->currentView, screen->failView.get());
    // Confirming took the button away, and it is still at alpha 0 while the failure board is up;
    // going back has to restore it.
    EXPECT_EQ(screen->menuView->confirmBtn->alpha(), 0);
    screen->failView->createPoemBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
    testenv::settle(3);
    EXPECT_EQ(screen->currentView, screen->menuView.get());
    EXPECT_EQ(screen->menuView->confirmBtn->alpha(), 1);
    EXPECT_EQ(boardHeight(), 200);
}

TEST_F(AcrosticWriter, CollectedPoemGoesFirstOnce) {
    auto collected = std::make_shared<YVAcrosticContainerObject>();
    collected->line = {"_收藏的诗", "_藏在这里"};
    collected->url = "http://127.0.0.1/front/poemview?content=C";
    // An answer without poems would by itself lead to the failure board. Here the collected poem
    // makes it the result board, with exactly one entry.
    reply = testenv::TestServer::Reply::text(poemsXML({}));
    open(YVAcrosticViewController::createWithTextWithToWhomTypeWithFormatTypeWithFirstPoem("", 0, 0, collected));
    waitAndSettle();
    ASSERT_EQ(screen->currentView, screen->textView.get());
    ASSERT_EQ(screen->textView->poemArray.size(), 1u);
    EXPECT_EQ(screen->textView->labelArray[1]->text(), "藏在这里");
    EXPECT_EQ(screen->textView->currentUrl.value_or(""), "http://127.0.0.1/front/poemview?content=C");

    reply = testenv::TestServer::Reply::text(poemsXML({kSpring}));
    // Reports to the screen directly, without the input board's checks. The collected poem is used
    // up by now: one poem in the answer gives one on the board, and its first line is the
    // answer's.
    screen->YVAcrosticMenuViewFinishInputWithTextWithToWhomTypeWithFormatType("春风", 0, 0);
    waitAndSettle();
    ASSERT_EQ(screen->textView->poemArray.size(), 1u);
    EXPECT_EQ(screen->textView->labelArray[0]->text(), "春眠不觉晓");
}

// A text given at creation starts the request without a confirmation. The input board is hidden
// from the start, and its button is at alpha 0 both before the answer and after it.
TEST_F(AcrosticWriter, FestivalTextIsAskedAtOnceWithoutTheInputBoard) {
    open(YVAcrosticViewController::createWithTextWithToWhomTypeWithFormatType("教师节快乐", 0, 0));
    EXPECT_TRUE(screen->menuView->isHidden());
    EXPECT_EQ(screen->menuView->inputBGView->alpha(), 0);
    EXPECT_EQ(screen->menuView->confirmBtn->alpha(), 0);
    waitAndSettle();
    EXPECT_EQ(server.requestsTo("/front/poem").back().queryValue("query").value_or(""), "教师节快乐");
    EXPECT_EQ(screen->currentView, screen->textView.get());
    EXPECT_EQ(boardHeight(), 390);
    EXPECT_EQ(screen->menuView->confirmBtn->alpha(), 0);
}

TEST_F(AcrosticWriter, ShakeTurnsToTheNextPoemWithThePageSound) {
    const std::string folder = yv::Sandbox::home() + "/sounds";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/pageSound.mp3", std::ios::binary) << wavBytes();
    // The resource folder is swapped for one that holds the page sound and put back on the last
    // line. The checks in this body are EXPECTs, which do not leave the test, so that line is
    // reached even after a failure.
    const std::string bundled = yv::Resources::folder();
    yv::Resources::setFolder(folder);
    auto shake = [] { UIApplication::sharedApplication()->simulateShake(); };

    open();
    shake();  // the input board: nothing
    EXPECT_EQ(acrostictest::logged("clickButton:shakeAnimation"), 0u);
    reply = testenv::TestServer::Reply::text(poemsXML({kAutumn}));
    confirm("春风");
    shake();  // one poem: nothing
    testenv::settle(2);
    EXPECT_TRUE(acrostictest::sounds().empty());
    EXPECT_EQ(acrostictest::logged("clickButton:shakeAnimation"), 0u);

    reply = testenv::TestServer::Reply::text(poemsXML({kSpring, kAutumn}));
    screen->textView->createPoemBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
    testenv::settle(3);
    confirm("春风");
    shake();
    EXPECT_EQ(acrostictest::sounds(), (std::vector<std::string>{"vibrate", "pageSound.mp3"}));
    EXPECT_EQ(acrostictest::logged("clickButton:shakeAnimation"), 1u);
    testenv::settle(0.2);  // the strip in the middle of the open backboard
    // The strip is 34 high and starts 161 below the backboard's top, so its lower edge lies at 161
    // + 34 = 195, half of the open height of 390.
    EXPECT_EQ(screen->bgBoardView->frame().origin.y, 54 + 161);
    EXPECT_EQ(boardHeight(), 34);
    testenv::settle(2);
    EXPECT_EQ(screen->bgBoardView->frame().origin.y, 54);
    EXPECT_EQ(boardHeight(), 390);
    // The fourth line exists only in kAutumn, so the shake has turned from poem 0 to poem 1. The
    // next shake wraps back to poem 0, whose first line is checked below.
    EXPECT_EQ(screen->textView->labelArray[3]->text(), "明灯照归途");

    // With the sound switched off only the vibration is felt.
    NSUserDefaults::standardUserDefaults().setBool(false, YVAcrosticViewController::kSoundSwitchKey);
    shake();
    testenv::settle(3);
    // The list runs on from the first shake: one more "vibrate" and no second page sound.
    EXPECT_EQ(acrostictest::sounds(), (std::vector<std::string>{"vibrate", "pageSound.mp3", "vibrate"}));
    EXPECT_EQ(screen->textView->labelArray[0]->text(), "春眠不觉晓");
    EXPECT_EQ(yv::SystemSounds::shared().liveSounds(), 1u);
    yv::Resources::setFolder(bundled);
}

TEST_F(AcrosticWriter, ShareLinksCarryTheUserAsQueryValues) {
    const std::string link = "http://127.0.0.1/front/poemview?content=P0";
    const std::string sentence = "&title=" + yv::Text::percentEscape(YVAcrosticViewController::kShareSentence);
    // Name and picture address are percent-escaped before they are joined on: in "A&B=C" the &
    // becomes %26 and the = becomes %3D, so they remain part of the value and do not open a new
    // parameter. Without a user both parameters are left out, and the title says 我 in place of the
    // quoted name.
    const struct {
        const char* name;  // nullptr: nobody signed in
        const char* photo;
        const char* userPart;
        const char* momentsTitle;
    } cases[] = {
        {nullptr, nullptr, "", "我以诗寄情，原来TA想说的是…"},
        {"小明", "http://127.0.0.1/p/a.png", "&name=%E5%B0%8F%E6%98%8E&headPic=http%3A%2F%2F127.0.0.1%2Fp%2Fa.png",
         "“小明”以诗寄情，原来TA想说的是…"},
        {"A&B=C", "http://x/p?a=1&b=2", "&name=A%26B%3DC&headPic=http%3A%2F%2Fx%2Fp%3Fa%3D1%26b%3D2",
         "“A&B=C”以诗寄情，原来TA想说的是…"},
    };
    open();
    confirm("春风", 1, 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "signed out");
        std::shared_ptr<YVUserObject> user;
        if (c.name) {
            user = std::make_shared<YVUserObject>();
            user->name = c.name;
            user->photo = c.photo;
        }
        // A null user means nobody is signed in. The user changes between rows while the same poem
        // stays on show, so the screen has to read it at the moment of sharing, not when the poem
        // arrives.
        YVLoginManager::sharedLoginManager()->userObject = user;
        screen->textView->shareButton->sendActionsForControlEvents(UIControlEventTouchUpInside);
        auto* panel = sharePanel();
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->shareMode, 2);
        // Both links are the poem's link, the user part and then the title. They differ only in
        // that title: the fixed sentence here, the line that names the user in weixinFCUrl.
        EXPECT_EQ(panel->shareUrl.value_or(""), link + c.userPart + sentence);
        EXPECT_EQ(panel->weixinFCTitle.value_or(""), c.momentsTitle);
        EXPECT_EQ(panel->weixinFCUrl.value_or(""),
                  link + c.userPart + "&title=" + yv::Text::percentEscape(c.momentsTitle));
        EXPECT_EQ(panel->titleStr.value_or(""), "悠维 – 舞文弄墨");
        EXPECT_EQ(panel->poemTag.value_or(""), "春风 七言递进 爱情");
        EXPECT_EQ(panel->descriptionStr.value_or(""), YVAcrosticViewController::kShareSentence);
        EXPECT_EQ(panel->descriptionStrSpecialForFirend.value_or(""), YVAcrosticViewController::kShareSentence);
        EXPECT_EQ(panel->view()->superviewPointer(), screen->view().get());
        panel->hideShare();
        testenv::settle(1);
        EXPECT_FALSE(sharePanel());
    }
}

TEST_F(AcrosticWriter, ReplacedRequestsAndLeavingDropTheAnswer) {
    open();
    screen->YVAcrosticMenuViewFinishInputWithTextWithToWhomTypeWithFormatType("春风", 0, 0);
    // Holding on to the old provider keeps its memory in use, so the new one cannot get the same
    // address and a comparison by pointer stays meaningful.
    auto first = screen->provider;
    screen->YVAcrosticMenuViewFinishInputWithTextWithToWhomTypeWithFormatType("秋月", 0, 0);
    ASSERT_NE(first, screen->provider);
    auto answer = std::make_shared<YVAcrosticObject>();
    // Delivers the late callbacks of the replaced provider by hand, one result and one error.
    // Neither may switch the board or remove the cover, which by now belongs to the second
    // request.
    screen->modelDidFinishLoadWithResult(first.get(), answer);
    screen->modelDidFinishLoadWithError(first.get(), NSError("net", -1, "超时"));
    EXPECT_EQ(screen->currentView, screen->menuView.get());
    EXPECT_TRUE(YVLoadingCoverManager::defaultManager()->loadingView);

    // Closing while the request runs removes the cover and drops the request.
    auto keep = screen;
    screen->closeButton->sendActionsForControlEvents(UIControlEventTouchUpInside);
    testenv::settle(1);
    EXPECT_FALSE(YVLoadingCoverManager::defaultManager()->loadingView);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // The test still holds the screen, so these checks show that closing itself lets go of the
    // request, the current board and the snow, without waiting for the destructor.
    EXPECT_FALSE(keep->provider);
    EXPECT_EQ(keep->currentView, nullptr);
    EXPECT_FALSE(keep->snowView);
    EXPECT_EQ(acrostictest::logged("clickButton:closeBtn"), 1u);
    testenv::settle();  // the dropped answer would arrive now
    EXPECT_EQ(keep->currentView, nullptr);
    EXPECT_TRUE(keep->textView->poemArray.empty());
}

TEST_F(AcrosticWriter, CloseNoticeClosesTheWriterAndItsObserversGoWithIt) {
    auto& center = NSNotificationCenter::defaultCenter();
    // Taken before the screen opens, so that observers registered by others do not matter and only
    // the screen's own have to be gone at the end.
    const size_t before = center.observerCount();
    open();
    EXPECT_GT(center.observerCount(), before);
    center.postNotificationName(YVAcrosticViewController::kCloseNotification);
    testenv::settle(1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // After the test's own reference is dropped, the weak pointer expires only if no controller,
    // timer, animation or observer still holds the screen.
    std::weak_ptr<YVAcrosticViewController> gone = screen;
    screen = nullptr;
    testenv::settle(1);
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(center.observerCount(), before);
    center.postNotificationName(YVAcrosticViewController::kCloseNotification);  // nobody left to hear it
}
