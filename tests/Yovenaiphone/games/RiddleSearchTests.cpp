// The riddle search on the loopback test server: keystrokes and what they send, paging up to
// the 500-row cap, late answers of replaced requests, empty results, refused and failed
// requests, the guides and the share link.
#include <gtest/gtest.h>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUI/TMMessageView.h"
#include "Yovenaiphone/data/YVModelRegistration.h"
#include "Yovenaiphone/data/YVRequestSetup.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/providers/YVRiddleGameProvider.h"
#include "Yovenaiphone/detail/YVShareViewController.h"
#include "Yovenaiphone/games/YVRiddleGameSearchTableViewCell.h"
#include "Yovenaiphone/games/YVRiddleGameSearchViewController.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/uikit/UINavigationController.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/Settle.h"
#include "tests/support/TestServer.h"
#include "tests/support/Toast.h"

namespace {
using testenv::toast;
// Builds the XML body the test server answers with. `first` is the zero-based index of the first
// riddle and each face carries its index plus one, so riddleXML(0, "", 10, 10) holds the faces
// 第11谜 to 第20谜. Tests read that number to tell which page a row came from.
std::string riddleXML(int status, const std::string& message, int count, int first = 0) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><yovena><result><status>" + std::to_string(status) +
                      "</status><message>" + message + "</message><millis>2</millis></result>";
    for (int i = first; i < first + count; ++i)
        xml += "<riddle><answer>春节</answer><hint>打一节日</hint><category>节日</category><face>一年之始第" +
               std::to_string(i + 1) + "谜</face><url>http://front.example/view/riddles?category=节日</url></riddle>";
    return xml + "</yovena>";
}

// Builds an answer object directly, with neither server nor parser, for tests that hand it to the
// screen themselves. The message stays nullopt unless given, which is not the same as an empty
// one. page(0) still has a result, so it means "answered, nothing found", while a null pointer
// means no answer.
std::shared_ptr<YVRiddleGameData> page(int count, int status = 0, std::optional<std::string> message = {}) {
    auto data = std::make_shared<YVRiddleGameData>();
    data->result = std::make_shared<YVStatusObject>();
    data->result->status = status;
    data->result->message = std::move(message);
    for (int i = 0; i < count; ++i) {
        auto r = std::make_shared<YVRiddleData>();
        r->face = "谜面" + std::to_string(i);
        r->hint = "打一字";
        r->url = "http://front.example/view/riddles?category=字谜";
        data->riddle.push_back(r);
    }
    return data;
}

// Each test gets its own server and its own screen, both made as members before SetUp runs. The
// screen does nothing until open() pushes it; after that tests either let a real request run
// (submit, then waitForAnswer) or feed an answer by hand through answer().
class RiddleSearch : public ::testing::Test {
protected:
    // The server's address goes into the configuration before the request layer is set up and
    // before any screen can send. The resetToProduction() call after it clears what an earlier
    // test may have left and does not undo that address: the requests of these tests still reach
    // the local server.
    void SetUp() override {
        YVRegisterAllModels();
        yv::AppConfig::shared().apiServer = server.baseURL();
        YVServerURL::resetToProduction();
        YVSetupRequestLayer();
        // The answer starts at the offset asked for, so paging can be checked by the faces alone;
        // a request without an offset is answered like the first page. pageSize is read at each
        // request, not when the handler is registered.
        server.on("/front/riddle", [this](const testenv::TestServer::Request& r) {
            int offset = std::stoi(r.queryValue("offset").value_or("0"));
            return testenv::TestServer::Reply::text(riddleXML(0, "", pageSize, offset));
        });
        window = testenv::keyWindow(0, UIColor::whiteColor());
    }
    // Requests are cancelled first and the run loop settled after that, so no late callback
    // reaches a screen that is being torn down. The login manager and the server address are
    // shared by the whole process, and a login type or uid set here would otherwise carry over
    // into the next test.
    void TearDown() override {
        yv::HTTPClient::cancelAllOperations();
        testenv::settle();
        YVLoginManager::sharedLoginManager()->resetForTesting();
        YVServerURL::resetToProduction();
    }
    // Both guide flags are written before the push, because the search guide is decided when the
    // screen comes up. The cell guide is always marked as seen here, so the tip over the first
    // result stays away; a test that wants it must clear kCellGuideKey after open() and before the
    // results arrive.
    void open(bool guideSeen = true) {
        NSUserDefaults::standardUserDefaults().setBool(guideSeen, YVRiddleGameSearchViewController::kSearchGuideKey);
        NSUserDefaults::standardUserDefaults().setBool(true, YVRiddleGameSearchViewController::kCellGuideKey);
        nav = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
        window->setRootViewController(nav);
        nav->pushViewController(screen, false);
        window->layoutIfNeeded();
        yv::RunLoop::main().runUntilIdle();
    }
    // Replaces the whole text and presses return through the delegate method. It comes back while
    // the request may still be under way, so a test that needs the server's answer has to call
    // waitForAnswer().
    void submit(const std::string& text) {
        screen->searchBar->setText(text);
        screen->textFieldShouldReturn(screen->searchBar.get());
    }
    // Takes the loading cover as the sign of a request under way. When submit() sent nothing there
    // is no cover, and the wait succeeds at once, which is why the same call also serves the
    // keystrokes that are turned down.
    bool waitForAnswer() {
        return testenv::settle(0, [&] { return !YVLoadingCoverManager::defaultManager()->loadingView; });
    }
    // Feeds an answer as the newest request's.
    void answer(const std::shared_ptr<YVRiddleGameData>& data) {
        // The screen drops answers whose provider is not its current one, so the pointer is read
        // at the moment of the call. A request must have been submitted before, or there is no
        // provider to answer for.
        screen->modelDidFinishLoadWithResult(screen->provider.get(), data);
    }
    // Searches the dump of the footer's whole view tree, so a test need not know which label holds
    // the text. Without a footer the text is empty, and a search for 已加载全部 finds nothing, just as
    // with a load-more footer.
    std::string footerText() {
        auto footer = screen->refreshFooterView();
        return footer ? footer->recursiveDescription() : "";
    }

    testenv::TestServer server;
    // Riddles in each server answer. Ten is also the limit the screen asks for, so an answer of
    // this size is a full page and leaves room for another.
    int pageSize = 10;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UINavigationController> nav;
    // Made with the fixture, not in open(), so a test can put a fresh screen here and open it
    // again.
    std::shared_ptr<YVRiddleGameSearchViewController> screen = std::make_shared<YVRiddleGameSearchViewController>();
};
}  // namespace

TEST_F(RiddleSearch, KeystrokesDecideWhatIsSent) {
    open();
    EXPECT_TRUE(screen->searchBar->isFirstResponder());
    EXPECT_FALSE(screen->emptyInfoView->isHidden());  // the three-step help

    // The rows run in order on one screen, and `requests` is a running total, so moving a row
    // changes what the others must expect. " 春 节\n" loses its inner and outer blanks and sends 春节
    // as request 1; the same keyword again leaves the total at 1; the empty text clears the
    // keyword; 元宵 is request 2.
    struct Case {
        const char* typed;
        const char* keyword;  // "" for none
        size_t requests;      // requests sent so far
        bool keyboardUp;
        const char* message;
    } cases[] = {
        {" \n \n", "", 0, true, "谜底不能为空"}, {" 春 节\n", "春节", 1, false, ""},
        {"春节", "春节", 1, true, ""},  // the keyword shown: nothing sent
        {"", "", 1, true, "谜底不能为空"},       {"元宵", "元宵", 2, false, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A search that was sent puts the keyboard away. It is brought up again before each row,
        // otherwise keyboardUp would only show what the row before left behind.
        screen->searchBar->becomeFirstResponder();
        submit(c.typed);
        ASSERT_TRUE(waitForAnswer());
        EXPECT_EQ(screen->currentKeyWord.value_or(""), c.keyword);
        EXPECT_EQ(server.requestsTo("/front/riddle").size(), c.requests);
        EXPECT_EQ(screen->searchBar->isFirstResponder(), c.keyboardUp);
        if (*c.message) {
            EXPECT_TRUE(screen->dataArray.empty());
            EXPECT_EQ(screen->errorLabel->text(), c.message);
            // Over an empty field the help shows instead of the message.
            EXPECT_EQ(screen->errorLabel->isHidden(), std::string(c.typed).empty());
            // " \n \n" is blank but the field is not empty, so the message is visible and the help
            // hidden. With "" it is the other way round, though the label's text is set in both
            // cases.
            EXPECT_EQ(screen->emptyInfoView->isHidden(), !std::string(c.typed).empty());
            EXPECT_TRUE(screen->tableView->isHidden());
        }
    }
    auto last = server.requestsTo("/front/riddle").back();
    EXPECT_EQ(last.queryValue("action").value_or(""), "search");
    EXPECT_EQ(last.queryValue("query").value_or(""), "元宵");
    EXPECT_EQ(last.queryValue("limit").value_or(""), "10");
    // A new keyword starts again from the first page.
    EXPECT_EQ(last.queryValue("offset").value_or(""), "0");
    EXPECT_EQ(screen->dataArray.size(), 10u);
    EXPECT_FALSE(screen->tableView->isHidden());
    EXPECT_FALSE(screen->tableViewHeader->isHidden());
    EXPECT_EQ(screen->tableViewHeadInfoLabel->text(), "以下是和“元宵”相关的谜语：");
}

TEST_F(RiddleSearch, PagesUpToTheCap) {
    open();
    struct Case {
        // Full pages keep the footer until the cap: 10 + 10 gives 20 rows with more to load, while
        // 9 riddles are a short page and end the list. 495 + 10 would be 505 and is cut to 500;
        // 490 + 10 reaches 500 exactly and ends the list too, although its page was full.
        size_t held;      // rows before the answer (its page is the one after them)
        int pageRiddles;  // riddles in the answer
        size_t rows;
        bool loadMore;   // the load-more footer, else "已加载全部"
        int64_t offset;  // the cursor's offset after the answer: the page answered, or the cap
    } cases[] = {
        {0, 10, 10, true, 0},       {0, 9, 9, false, 0},        {10, 10, 20, true, 10},
        {495, 10, 500, false, 500}, {490, 10, 500, false, 500},
    };
    // One real search comes first, because answer() needs a current provider and keyword on the
    // screen.
    submit("字");
    ASSERT_TRUE(waitForAnswer());
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.held) + "+" + std::to_string(c.pageRiddles));
        // The rows are put in place directly, which spares fetching up to 49 pages before the case
        // of interest.
        screen->dataArray = page(static_cast<int>(c.held))->riddle;
        // The answer is to the page after the rows held (or to the first page).
        screen->pageCursor.setOffset(static_cast<int64_t>(c.held) - YVRiddleGameSearchViewController::kPageSize);
        // begin() moves the cursor on to the page being asked for, so it is set one page back
        // beforehand. With 10 rows held it goes from 0 to 10 and stays there after the answer;
        // with 490 it goes from 480 to 490 and the answer then moves it to the cap.
        screen->pageCursor.begin(c.held ? PTRRefreshFooter : PTRRefreshHeader);
        answer(page(c.pageRiddles));
        EXPECT_EQ(screen->dataArray.size(), c.rows);
        EXPECT_EQ(screen->pageCursor.offset(), c.offset);
        EXPECT_EQ(footerText().find("已加载全部") == std::string::npos, c.loadMore) << footerText();
    }
    // At the cap a pull-up asks for nothing and ends with "已加载全部".
    const size_t sent = server.requestsTo("/front/riddle").size();
    // This relies on the last row of the table having left the screen with 500 rows and the cursor
    // at the cap. A new row added at the end must leave the same state.
    screen->beginToReloadData(PTRRefreshFooter);
    EXPECT_EQ(server.requestsTo("/front/riddle").size(), sent);
    // The pull-up has already put the footer into motion, so it must be ended here even though no
    // answer will come to end it.
    EXPECT_FALSE(screen->isReloading());
    EXPECT_NE(footerText().find("已加载全部"), std::string::npos);
}

TEST_F(RiddleSearch, LoadMoreAsksForTheNextOffset) {
    open();
    submit("字");
    ASSERT_TRUE(waitForAnswer());
    screen->beginToReloadData(PTRRefreshFooter);
    ASSERT_TRUE(waitForAnswer());
    EXPECT_EQ(server.requestsTo("/front/riddle").back().queryValue("offset").value_or(""), "10");
    EXPECT_EQ(screen->dataArray.size(), 20u);
    // Index 10 is the first row of the second page. Face number 11 shows that the page was
    // appended in order and did not replace the first one.
    EXPECT_EQ(screen->dataArray[10]->face.value_or(""), "一年之始第11谜");
    // A page that does not arrive is asked for again by the next pull-up.
    server.on("/front/riddle",
              [](const testenv::TestServer::Request&) { return testenv::TestServer::Reply::text("", 500); });
    screen->beginToReloadData(PTRRefreshFooter);
    ASSERT_TRUE(waitForAnswer());
    // The failed request asked for offset 20. The one after it must ask for 20 again and not 30,
    // or riddles 21 to 30 would be skipped for good.
    EXPECT_EQ(server.requestsTo("/front/riddle").back().queryValue("offset").value_or(""), "20");
    screen->beginToReloadData(PTRRefreshFooter);
    ASSERT_TRUE(waitForAnswer());
    EXPECT_EQ(server.requestsTo("/front/riddle").back().queryValue("offset").value_or(""), "20");
    EXPECT_EQ(screen->dataArray.size(), 20u);
}

TEST_F(RiddleSearch, AnswersOfReplacedRequestsAreDropped) {
    open();
    submit("春节");
    // Holding the replaced provider keeps it alive. Its address therefore cannot be given to the
    // new provider, and the pointer passed below stays valid and distinct.
    auto first = screen->provider;
    // Nothing runs the loop between the two submits, so both requests are still unanswered when
    // the answers are fed by hand.
    submit("元宵");
    ASSERT_NE(first, screen->provider);
    screen->modelDidFinishLoadWithResult(first.get(), page(3));
    EXPECT_TRUE(screen->dataArray.empty());
    answer(page(4));
    EXPECT_EQ(screen->dataArray.size(), 4u);
    // A late failure has to be dropped as well as a late result, otherwise it would put an error
    // over the four rows of the newer search.
    screen->modelDidFinishLoadWithError(first.get(), NSError("net", -1, "超时"));
    EXPECT_TRUE(screen->errorLabel->isHidden());
}

TEST_F(RiddleSearch, EmptyRefusedAndFailedAnswers) {
    open();
    submit("无此谜");
    // Stops the real request so the server's answer cannot slip in between the ones fed below. The
    // provider itself stays the screen's current one, so those are still accepted.
    screen->provider->stopRefresh();

    answer(page(0));
    EXPECT_EQ(screen->errorLabel->text(), "囧了，没找到相关谜语，换个谜底试试？");
    EXPECT_TRUE(screen->tableView->isHidden());

    // A refusal with a message is toasted and its riddles still listed.
    answer(page(3, 300, "稍后再试"));
    EXPECT_EQ(toast(), "稍后再试");
    EXPECT_EQ(screen->dataArray.size(), 3u);

    // A refusal without message or riddles is a network failure, not "nothing found".
    TMMessageCenter::defaultCenter()->cancelAllMessage();
    // Clearing the messages beforehand makes sure the toast read here comes from this answer and
    // not from the refusal with a message above.
    answer(page(0, 500));
    EXPECT_EQ(toast(), "服务器数据错误");
    EXPECT_EQ(screen->errorLabel->text(), "网络不好，请稍后重试");

    // No answer object at all.
    answer(nullptr);
    EXPECT_EQ(screen->errorLabel->text(), "网络不好，请稍后重试");

    // A transport error ends in the same label as a missing answer, and it must also end the
    // reload state, or the screen would go on as if still loading.
    screen->modelDidFinishLoadWithError(screen->provider.get(), NSError("net", -1, "超时"));
    EXPECT_EQ(screen->errorLabel->text(), "网络不好，请稍后重试");
    EXPECT_FALSE(screen->isReloading());
}

TEST_F(RiddleSearch, AnExpiredLoginSignsOutOnceAndToastsLater) {
    open();
    submit("春节");
    ASSERT_TRUE(waitForAnswer());
    auto login = YVLoginManager::sharedLoginManager();
    // The signed-in state is written straight into the manager, after the search, so the ten rows
    // are already listed when the expired answer comes.
    login->loginType = YVLoginManager::kLoginTypeQQ;
    login->encodedUid = "a1b2";
    int logouts = 0;
    auto observer = std::make_shared<NSObject>();
    // The counter is captured by reference, and the observer lives until the end of the test, so
    // each "logout" posted meanwhile is counted.
    NSNotificationCenter::defaultCenter().addObserver(observer, "logout", [&](const NSNotification&) { ++logouts; });
    TMMessageCenter::defaultCenter()->cancelAllMessage();

    // Status 150 is handled apart from other refusals: the user is signed out and the two riddles
    // of the answer are ignored, where status 300 above still listed its riddles.
    answer(page(2, 150, "登录已过期"));
    EXPECT_EQ(logouts, 1);
    EXPECT_EQ(login->loginType, YVLoginManager::kLoginTypeNone);
    EXPECT_FALSE(login->encodedUid);
    EXPECT_EQ(screen->dataArray.size(), 10u);  // unchanged
    EXPECT_EQ(toast(), "");
    // The message is held back for a moment after the sign-out, so there is no toast at first; it
    // has appeared once the clock has moved on by 0.31 seconds.
    yv::RunLoop::main().fastForwardBy(0.31);
    yv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(toast(), "登录已过期");
}

TEST_F(RiddleSearch, GuidesAndTheShareLink) {
    open(false);
    ASSERT_TRUE(screen->guideView);
    // The flag is stored as soon as the guide is shown, not when it is dismissed, so leaving the
    // screen early does not bring it up again.
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults().boolForKey(YVRiddleGameSearchViewController::kSearchGuideKey));
    // insertText goes the way of a typed character, which is what removes the guide and uncovers
    // the help behind it.
    screen->searchBar->insertText("春");
    EXPECT_FALSE(screen->guideView);
    EXPECT_FALSE(screen->emptyInfoView->isHidden());

    submit("春节");
    ASSERT_TRUE(waitForAnswer());
    auto riddle = screen->dataArray.front();
    struct Case {
        std::optional<std::string> uid;
        std::string link;
    } cases[] = {
        {std::nullopt, "http://front.example/view/riddles?category=节日"},
        {"a1b2", "http://front.example/view/riddles?category=节日&user=a1b2"},
    };
    // The riddle's url already has a query, so the uid is joined on with "&" and not "?". Signed
    // out, the url is shared as it is.
    for (auto& c : cases) {
        YVLoginManager::sharedLoginManager()->encodedUid = c.uid;
        screen->YVRiddleGameSearchTableViewCellRightButtonSelected(riddle);
        // The newest child controller is taken, so the second row reads its own panel even if the
        // first one is still attached.
        auto panel = std::dynamic_pointer_cast<YVShareViewController>(screen->childViewControllers().back());
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->shareUrl.value_or(""), c.link);
        EXPECT_EQ(panel->shareMode, 6);
        EXPECT_EQ(panel->descriptionStr.value_or(""),
                  "听说你的智商很捉急，我出了个谜语验证一下\n一年之始第1谜(打一节日)");
        EXPECT_TRUE(panel->collectButton->isHidden());
    }
}

// The first result's tip lies over the list, below the search bar it is not about, and leaves the
// rows' forward buttons it points at uncovered, for one-line and two-line first riddles.
TEST_F(RiddleSearch, TheFirstResultTipLeavesTheForwardButtonsUncovered) {
    for (const bool longFace : {false, true}) {
        SCOPED_TRACE(longFace ? "a riddle of two lines first" : "a riddle of one line first");
        screen = std::make_shared<YVRiddleGameSearchViewController>();
        open();
        // Cleared after open(), which has just marked this guide as seen.
        NSUserDefaults::standardUserDefaults().setBool(false, YVRiddleGameSearchViewController::kCellGuideKey);
        submit("春节");
        ASSERT_TRUE(waitForAnswer());
        if (longFace) {
            auto riddles = page(3);
            riddles->riddle.front()->face = "有时落在山腰，有时挂在树梢，有时像面圆镜，有时像把镰刀";
            // The server's first answer has already brought up a tip and used up its flag. Both
            // are put back to the start so that the longer riddle is laid out with a tip of its
            // own.
            screen->cellGuideView->removeFromSuperview();
            NSUserDefaults::standardUserDefaults().setBool(false, YVRiddleGameSearchViewController::kCellGuideKey);
            answer(riddles);
        }
        window->layoutIfNeeded();
        ASSERT_TRUE(screen->cellGuideView);
        ASSERT_EQ(screen->cellGuideView->subviews().size(), 2u);
        // The guide has two subviews, and the one added last is the tip itself. Its size is the
        // one to check, not that of the whole guide view.
        auto tip = screen->cellGuideView->subviews().back();
        // Tip, search bar and forward buttons have different parents, so all their frames are
        // turned into the coordinates of the screen's view before they are compared.
        const CGRect tipFrame = tip->convertRectToView(tip->bounds(), screen->view().get());
        const CGRect bar = screen->searchBar->convertRectToView(screen->searchBar->bounds(), screen->view().get());
        EXPECT_GE(tipFrame.origin.y, CGRectGetMaxY(bar) + 4) << "the tip is about the list, not the search field";
        int tags = 0;
        for (auto& cell : screen->tableView->visibleCells()) {
            auto riddleCell = std::dynamic_pointer_cast<YVRiddleGameSearchTableViewCell>(cell);
            ASSERT_TRUE(riddleCell);
            const CGRect tag =
                riddleCell->tipView->convertRectToView(riddleCell->tipView->bounds(), screen->view().get());
            EXPECT_FALSE(CGRectIntersectsRect(tag, tipFrame)) << NSStringFromCGRect(tag);
            ++tags;
        }
        // Guards the loop above: with no visible cells it would pass without having compared
        // anything.
        EXPECT_GE(tags, 3);
        screen->cellGuideView->removeFromSuperview();
    }
}
