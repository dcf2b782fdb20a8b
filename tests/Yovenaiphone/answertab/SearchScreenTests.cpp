// The search screen: its layout, the suggestions asked 0.5 s after the last change (and when
// they are not asked), the history it keeps (add, move, cap, clear, a damaged file), handing a
// query on to a new answer page or the composer, answers of replaced requests, failures and the
// voice input.
#include <filesystem>

#include "TMCommon/TMSerialization/TMXMLSerializer.h"
#include "Yovenaiphone/answertab/YVSearchTableViewCell.h"
#include "Yovenaiphone/answertab/YVSearchViewController.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVSmartContainerObject.h"
#include "Yovenaiphone/data/providers/YVSmartProvider.h"
#include "Yovenaiphone/publish/YVNewPublishQuestionViewController.h"
#include "Yovenaiphone/robot/YVNewQAViewController.h"
#include "Yovenaiphone/services/YVSearchHistory.h"
#include "platform/clients/AudioSession.h"
#include "platform/foundation/DamagedFiles.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/Yovenaiphone/answertab/AnswertabTestSupport.h"
#include "tests/Yovenaiphone/data/UsageLogClicks.h"
#include "tests/support/DumpGolden.h"

using namespace answertabtest;
using Reply = testenv::TestServer::Reply;
using Request = testenv::TestServer::Request;

namespace {

// The service's suggestions: none for a text starting with "无", else three built from it.
std::string searchSuggestionsFor(const std::string& query) {
    // A match at position 0 makes this a prefix test: "无" and "无人" get an answer without
    // suggestions, while a text with "无" further in still gets three.
    if (query.rfind("无", 0) == 0) return answerXML("");
    // The expected rows rely on this order: "西湖" gives 西湖是什么, 西湖在哪里 and 西湖有多长, so row 2 is the 有多长
    // one.
    return answerXML("<suggestion>" + query + "是什么</suggestion><suggestion>" + query +
                     "在哪里</suggestion><suggestion>" + query + "有多长</suggestion>");
}

// Fixture for the screen tests. It puts a navigation controller in the window and answers the
// suggestion requests; a test then calls open(), drives the screen through the keyboard and taps,
// and lets time pass with settle() before it looks at the rows, requests, stored history or top
// page.
class SearchScreen : public AnswertabTest {
protected:
    std::shared_ptr<UIViewController> home = std::make_shared<UIViewController>();
    // Built from home, so home has to be declared before it: members are initialised in
    // declaration order.
    std::shared_ptr<UINavigationController> nav = std::make_shared<UINavigationController>(home);
    // Null until open() is called and replaced at each further open(). The helpers below
    // dereference it unchecked, so a test has to open the screen first.
    std::shared_ptr<YVSearchViewController> search;

    SearchScreen() {
        // The default answer, built from the query of each request. Tests that need a delay or a
        // failure register another reply for the same path.
        server.on("/front/smartbox", [](const Request& r) {
            return Reply::text(searchSuggestionsFor(r.queryValue("query").value_or("")));
        });
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        window->layoutIfNeeded();
    }

    // Presents a new search screen over the navigation controller. A given opener is pushed first
    // and becomes the screen's answer page; without one, home takes that part. Tests that open
    // more than once dismiss the earlier screen, or let it hand over a query, before they call
    // this again.
    void open(std::shared_ptr<UIViewController> opener = nullptr) {
        if (opener) nav->pushViewController(opener, false);
        search = std::make_shared<YVSearchViewController>();
        search->setAnswerViewController(opener ? opener : home);
        search->setNavDelegate(nav);
        nav->presentViewController(search, false);
        window->layoutIfNeeded();
        settle(0.4);  // the field takes the focus
    }
    // Text goes in through the keyboard, so the field must already have the focus that open()
    // waits for. ASSERT_TRUE returns from this helper alone: a failure marks the test as failed,
    // but the calling test runs on.
    static void type(const std::string& text) { ASSERT_TRUE(yv::UIKeyboard::typeText(text)); }
    static void erase(int count) { ASSERT_TRUE(yv::UIKeyboard::typeBackspace(count)); }

    // The texts the list shows (the table is reloaded only where the screen reloads it).
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        auto* table = search->m_tableView.get();
        for (int64_t r = 0; r < table->numberOfRowsInSection(0); ++r) {
            auto cell = table->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(r, 0));
            // A row without a cell becomes "?", so it shows up as a difference in the compared
            // list and not as a null dereference.
            out.push_back(cell ? cell->textLabel()->text() : "?");
        }
        return out;
    }
    std::vector<std::string> asked() {
        std::vector<std::string> out;
        // A request that lacks the query parameter is listed as "?", which keeps it apart from one
        // that sent an empty text.
        for (auto& r : server.requestsTo("/front/smartbox")) out.push_back(r.queryValue("query").value_or("?"));
        return out;
    }
    std::string rightButton() { return search->removeBtn->currentTitle(); }
    bool footerShown() { return search->m_tableView->tableFooterView() != nullptr; }
    // The wait at the end gives the hand-over time to finish, since callers look at the top page
    // straight after the tap.
    void tapRow(int64_t row) {
        auto cell = search->m_tableView->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(row, 0));
        ASSERT_TRUE(cell);
        ASSERT_TRUE(yv::UITouchSimulation::tapView(*cell));
        settle(0.5);
    }
    // Parses the file directly and does not go through YVSearchHistory::read(), which may set a
    // damaged file aside. The order is that of the file, newest last, the reverse of what rows()
    // gives. A file that can't be read counts as empty text.
    static std::vector<std::string> storedHistory() {
        std::vector<std::string> out;
        YVSearchHistory::parsePropertyList(yv::Files::read(YVSearchHistory::path()).value_or(""), out);
        return out;
    }
    std::shared_ptr<YVNewQAViewController> answerPageOnTop() {
        // The cast gives null for a page of another type, so asserting the result checks both that
        // a page was opened and that it is an answer page.
        return std::dynamic_pointer_cast<YVNewQAViewController>(nav->topViewController());
    }
};

TEST_F(SearchScreen, HistoryModeLayout) {
    YVSearchHistory::write({"长城有多长", "猜个谜语"});
    open();
    EXPECT_EQ(rows(), (std::vector<std::string>{"猜个谜语", "长城有多长"}));  // newest first
    EXPECT_TRUE(search->bHistory);
    EXPECT_EQ(rightButton(), "取消");
    EXPECT_TRUE(search->m_searchBar->isFirstResponder());
    // The comparison gives an empty text when the view tree matches the stored dump; otherwise the
    // text it returns is printed with the failure.
    EXPECT_EQ(
        testenv::compareWithDump(search->view()->recursiveDescription(), "Yovenaiphone/answertab", "search-history"),
        "");
}

// What is asked, and when, as the field changes: one request 0.5 s after the last change, for
// the trimmed text; none for blanks; none for a longer text after an empty answer.
TEST_F(SearchScreen, SuggestionsFollowTheLastChange) {
    // One action and the state expected once its wait is over. The asked list is cumulative: it
    // holds the requests since the case began, not just those of this step.
    struct Step {
        enum { Type, Erase, Wait } kind;
        // The erase count is in characters, not bytes: "3" removes the whole of "无人机", which takes
        // nine bytes in UTF-8.
        std::string text;  // typed; for Erase the count as text
        double seconds;    // waited after the step
        std::vector<std::string> asked;
        std::vector<std::string> rows;
        bool history;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const std::vector<std::string> none;
    // In the first case 长 is typed at 0 s and 城 at 0.3 s. At 0.7 s more than 0.5 s have passed
    // since the first key but only 0.4 s since the second, so nothing may be asked yet; at 0.9 s
    // the single request for "长城" is out and answered.
    const std::vector<Case> cases = {
        {"asked once, 0.5 s after the last keystroke; the history shows until the answer",
         {{Step::Type, "长", 0.3, none, {"旧的"}, false},
          {Step::Type, "城", 0.4, none, {"旧的"}, false},
          {Step::Wait, "", 0.2, {"长城"}, {"长城是什么", "长城在哪里", "长城有多长"}, false}}},
        {"blanks only: history, and the timer asks nothing", {{Step::Type, "  ", 1.0, none, {"旧的"}, true}}},
        {"the trimmed text is asked",
         {{Step::Type, " 西湖\t", 0.6, {"西湖"}, {"西湖是什么", "西湖在哪里", "西湖有多长"}, false}}},
        {"an empty answer: a longer text asks nothing, another text asks again",
         {{Step::Type, "无人", 0.6, {"无人"}, {}, false},
          {Step::Type, "机", 0.6, {"无人"}, {}, false},
          {Step::Erase, "3", 0.1, {"无人"}, {"旧的"}, true},
          {Step::Type, "无", 0.6, {"无人", "无"}, {}, false}}},
        {"clearing the field shows the history at once",
         {{Step::Type, "长城", 0.6, {"长城"}, {"长城是什么", "长城在哪里", "长城有多长"}, false},
          {Step::Erase, "2", 0.0, {"长城"}, {"旧的"}, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YVSearchHistory::write({"旧的"});
        // The requests of the previous case would otherwise still be in asked(), which is compared
        // as a whole list.
        server.clearRequests();
        open();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const auto& s = c.steps[i];
            if (s.kind == Step::Type) type(s.text);
            if (s.kind == Step::Erase) erase(std::stoi(s.text));
            settle(s.seconds);
            EXPECT_EQ(asked(), s.asked);
            // The flag follows the text at once while the rows wait for a reload. That is why the
            // first case expects false here although the list still shows the old history.
            EXPECT_EQ(search->bHistory, s.history);
            EXPECT_EQ(rows(), s.rows);
            // In these cases the title and the footer go with the history mode. A screen opened
            // from an answer page differs: there the title is 取消 outside the history mode while
            // the field is empty.
            EXPECT_EQ(rightButton(), s.history ? "取消" : "搜索");
            EXPECT_EQ(footerShown(), s.history);
        }
        search->dismissViewControllerAnimated(false);
        settle();
    }
}

TEST_F(SearchScreen, OnlyTheLatestRequestChangesTheList) {
    open();
    type("长城");
    settle(0.6);
    auto first = search->smartProvider;  // answered and dropped: a late copy of its answer
    EXPECT_FALSE(first);
    auto stale = std::make_shared<YVSmartContainerObject>();
    stale->suggestion = {"旧答案"};

    // Added to the text already in the field, so the query becomes "长城内".
    type("内");
    settle(0.55);
    // Late answers of a request since replaced.
    auto replaced = YVSmartProvider::createWithquery("长城");
    // The sender is not the provider the screen is using, so neither call may change the list or
    // show a message. The error carries a description, which would appear in toast() if it were
    // taken as the screen's own.
    search->modelDidFinishLoadWithResult(replaced.get(), stale);
    search->modelDidFinishLoadWithError(replaced.get(), NSError("NSURLErrorDomain", -1001, "超时"));
    EXPECT_EQ(toast(), "");
    settle(0.1);
    EXPECT_EQ(rows(), (std::vector<std::string>{"长城内是什么", "长城内在哪里", "长城内有多长"}));

    // A request still out when the field is cleared is abandoned with its answer.
    server.on("/front/smartbox", Reply::text(searchSuggestionsFor("x")).after(0.3));
    // The field now holds "长城内x", four characters, which is the count erased below. The request
    // leaves after 0.5 s and its answer is held back for another 0.3 s, so at 0.55 s it is still
    // out.
    type("x");
    yv::RunLoop::main().fastForwardBy(0.55);
    ASSERT_TRUE(search->smartProvider);
    // Keeps the provider alive after the screen lets go of it, so that it can still be passed in
    // as the sender of a late answer.
    auto pending = search->smartProvider;
    erase(4);
    EXPECT_FALSE(search->smartProvider);
    search->modelDidFinishLoadWithResult(pending.get(), stale);
    settle(0.5);  // the real answer arrives too
    // The emptied field is back to the history, which has no entries in this test, so a row here
    // would mean that an abandoned answer got through.
    EXPECT_TRUE(search->listArray.empty());
    EXPECT_TRUE(rows().empty());
}

TEST_F(SearchScreen, FailedSuggestionAnswers) {
    struct Case {
        const char* name;
        Reply reply;
        // "?" stands for some text that isn't empty, because the wording of a transport error is
        // not fixed by the test.
        std::string toast;
        std::vector<std::string> rows;
    };
    // The message and the rows are checked separately: a refusal can still bring suggestions to
    // show, and one without a message falls back to a fixed text. The cut-off answer must leave
    // both empty.
    const std::vector<Case> cases = {
        {"a refusal with its message, suggestions shown anyway",
         Reply::text(answerXML("<suggestion>仍然显示</suggestion>", 3, "请稍后再试")),
         "请稍后再试",
         {"仍然显示"}},
        {"a refusal without message", Reply::text(answerXML("", 5)), "服务器数据错误", {}},
        {"an answer that is no XML: silent", Reply::text("<yovena><result>"), "", {}},
        {"a transport failure: its description", Reply::closing(), "?", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("/front/smartbox", c.reply);
        open();
        type("长城");
        settle(0.6);
        if (c.toast == "?")
            EXPECT_NE(toast(), "");
        else
            EXPECT_EQ(toast(), c.toast);
        EXPECT_EQ(rows(), c.rows);
        search->dismissViewControllerAnimated(false);
        // A message still on screen would be read by the next case, and the one after the refusals
        // expects none.
        settle(3);  // the toast goes
    }
}

// The history as queries are handed on: newest last in the file, first in the list.
TEST_F(SearchScreen, HistoryRecordsEachQueryOnce) {
    std::vector<std::string> ten;
    for (int i = 0; i < 10; ++i) ten.push_back("问题" + std::to_string(i));
    struct Case {
        const char* name;
        std::vector<std::string> before;
        std::string query;
        bool online;
        std::vector<std::string> after;
    };
    // Leaves out 问题0, the oldest, so that ten entries remain once the new one is added at the end.
    std::vector<std::string> tenPlusNew(ten.begin() + 1, ten.end());
    tenPlusNew.push_back("新问题");
    // 问题3 is taken from its old place and put last: 问题2 is then followed by 问题4, and the count
    // stays at ten.
    std::vector<std::string> moved = ten;
    moved.erase(moved.begin() + 3);
    moved.push_back("问题3");
    const std::vector<Case> cases = {
        {"first query", {}, "长城", true, {"长城"}},
        {"ten entries: the oldest goes", ten, "新问题", true, tenPlusNew},
        {"a repeated query moves to the newest place", ten, "问题3", true, moved},
        {"offline: nothing recorded", {"甲"}, "乙", false, {"甲"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YVSearchHistory::write(c.before);
        setOnline(true);
        open();
        type(c.query);
        // The connection is switched after the typing, so in the offline case the screen was
        // opened online and only the submission meets the lost network.
        setOnline(c.online);
        // Shorter than the 0.5 s delay, so the query is handed on before any suggestions are
        // asked.
        settle(0.1);
        search->searchBarSearchButtonClicked(search->m_searchBar.get());
        settle(0.5);
        EXPECT_EQ(storedHistory(), c.after);
        if (c.online) {
            ASSERT_TRUE(answerPageOnTop());
            EXPECT_EQ(answerPageOnTop()->question(), c.query);
            EXPECT_FALSE(nav->presentedViewController());
            EXPECT_EQ(answerPageOnTop()->hidesBottomBarWhenPushed(), true);
        } else {
            // Without a connection the search screen stays up, so the test has to dismiss it
            // itself; online it has already gone by this point.
            EXPECT_EQ(nav->presentedViewController(), search);
            EXPECT_EQ(toast(), "网络不给力");
            search->dismissViewControllerAnimated(false);
        }
        nav->popToRootViewControllerAnimated(false);
        settle(3);
    }
}

TEST_F(SearchScreen, ChosenRowsAreHandedOnAndLogged) {
    // The clicks are compared as one whole list at the end of the test, covering both taps, so the
    // log has to start empty.
    YVStatisticsManager::resetForTesting();
    YVSearchHistory::write({"长城有多长", "猜个谜语"});
    open();
    tapRow(1);  // the older entry, shown second
    ASSERT_TRUE(answerPageOnTop());
    EXPECT_EQ(answerPageOnTop()->question(), "长城有多长");
    // Choosing an old entry counts as asking it again: it moves from the first place in the file
    // to the last.
    EXPECT_EQ(storedHistory(), (std::vector<std::string>{"猜个谜语", "长城有多长"}));

    nav->popToRootViewControllerAnimated(false);
    open();
    type("西湖");
    settle(0.6);
    tapRow(2);
    ASSERT_TRUE(answerPageOnTop());
    EXPECT_EQ(answerPageOnTop()->question(), "西湖有多长");
    // A tap on a row logs "(null)" after the ">", whether the row came from the history or the
    // suggestions, though an answer page opens in both cases. The search button in the next test
    // logs a target page.
    EXPECT_EQ(covertest::loggedClicks("toA:", ">"),
              (std::vector<std::string>{"historyTableCell@AnswerViewController>(null)",
                                        "smartBox@AnswerViewController>(null)"}));
}

TEST_F(SearchScreen, SearchKeyAndButton) {
    YVStatisticsManager::resetForTesting();
    open();
    // Empty or blank: nothing happens.
    search->searchClick();
    type("   ");
    search->searchBarSearchButtonClicked(search->m_searchBar.get());
    settle(0.5);
    EXPECT_EQ(nav->presentedViewController(), search);
    // The three blanks are still in the field and have to go before the real query is typed.
    erase(3);
    type(" 手机电池 ");
    settle(0.1);
    ASSERT_EQ(rightButton(), "搜索");
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*search->removeBtn));
    settle(0.5);
    ASSERT_TRUE(answerPageOnTop());
    // The blanks around the typed text are gone: the query is trimmed before it is handed on.
    EXPECT_EQ(answerPageOnTop()->question(), "手机电池");
    // A single entry also shows that the two ignored attempts above logged no click.
    EXPECT_EQ(covertest::loggedClicks("toA:", ">"),
              std::vector<std::string>{"searchBtn@SearchViewController>SearchResultViewController"});
}

TEST_F(SearchScreen, AskDirectlyOpensTheComposerWithTheFieldsText) {
    // The second text ends in a blank on purpose: unlike a search query, the text for the composer
    // is passed on untrimmed.
    for (const std::string text : {"", "北京 有什么好玩的 "}) {
        SCOPED_TRACE(text);
        YVSearchHistory::write({"甲"});
        open();
        if (!text.empty()) type(text);
        ASSERT_TRUE(yv::UITouchSimulation::tapView(*search->askBtn));
        settle(0.5);
        auto composer = std::dynamic_pointer_cast<YVNewPublishQuestionViewController>(nav->topViewController());
        ASSERT_TRUE(composer);
        // An unset placeholder would read as "?", so for the empty field this demands an empty
        // text that was really set.
        EXPECT_EQ(composer->placeHolderString.value_or("?"), text);
        EXPECT_FALSE(nav->presentedViewController());
        // A question taken to the composer is not a search, so the history stays as it was.
        EXPECT_EQ(storedHistory(), std::vector<std::string>{"甲"});
        nav->popToRootViewControllerAnimated(false);
        settle(1);
    }
}

TEST_F(SearchScreen, ClearingTheHistoryAsksFirst) {
    // Button 0 is 取消 and must change nothing; button 1 confirms and clears.
    for (int64_t button : {0, 1}) {
        SCOPED_TRACE(button);
        YVSearchHistory::write({"甲", "乙"});
        open();
        ASSERT_TRUE(footerShown());
        // Relies on the clear button being the first subview of the footer; with another view
        // there the cast gives null and the next check stops the test.
        auto clear = std::dynamic_pointer_cast<UIButton>(search->historyFooter->subviews().front());
        ASSERT_TRUE(clear);
        EXPECT_EQ(clear->currentTitle(), "清除所有记录");
        ASSERT_TRUE(yv::UITouchSimulation::tapView(*clear));
        auto alert = UIAlertView::visibleAlertView();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message(), "清除所有记录");
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "取消");
        alert->tapButtonAtIndex(button);
        settle(0.5);
        const bool cleared = button == 1;
        EXPECT_EQ(rows().size(), cleared ? 0u : 2u);
        EXPECT_EQ(footerShown(), !cleared);
        EXPECT_EQ(storedHistory().size(), cleared ? 0u : 2u);
        // Clearing leaves a file with no entries in place and does not delete it. The count above
        // can't tell the two apart, since storedHistory() is empty for an absent file too.
        EXPECT_TRUE(yv::Files::read(YVSearchHistory::path()).has_value());
        search->dismissViewControllerAnimated(false);
        settle();
    }
}

// Opened from an answer page: suggestions first, with the page's question.
TEST_F(SearchScreen, OpenedFromAnAnswerPageWithItsQuestion) {
    YVSearchHistory::write({"甲"});
    auto robot = std::make_shared<YVNewQAViewController>();
    robot->setQString("长城");
    // With an answer page as opener the screen starts in suggestion mode, so the stored "甲" must
    // not show although the field is empty.
    open(robot);
    EXPECT_FALSE(search->bHistory);
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(footerShown());
    EXPECT_EQ(rightButton(), "取消");
    search->dealWithResult("长城");
    EXPECT_EQ(search->m_searchBar->text(), "长城");
    EXPECT_EQ(rightButton(), "搜索");
    EXPECT_TRUE(search->m_searchBar->audioBtn->isHidden());
    // The text set by the call waits out the same delay as typed text: nothing at 0.4 s, one
    // request by 0.6 s.
    settle(0.4);
    EXPECT_TRUE(asked().empty());
    settle(0.2);
    EXPECT_EQ(asked(), std::vector<std::string>{"长城"});
    EXPECT_EQ(rows().size(), 3u);
    erase(2);
    // Emptying the field leads to the history even on a screen that did not start with it.
    EXPECT_EQ(rows(), std::vector<std::string>{"甲"});
}

TEST_F(SearchScreen, VoiceInputFillsTheField) {
    open();
    // Makes the microphone request end in a refusal, which leads to the alert checked below.
    AVAudioSession::sharedInstance()->setPermissionAnswer(false);
    search->searchBarAudioBtnClick();
    ASSERT_TRUE(search->recorderView);
    EXPECT_EQ(search->recorderView->superview(), search->view());
    EXPECT_EQ(search->recorderView->frame().origin.y, 0);
    settle(0.1);
    auto alert = UIAlertView::visibleAlertView();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), YVSearchViewController::kMicrophoneDenied);
    alert->tapButtonAtIndex(0);
    EXPECT_TRUE(search->recorderView->superview());  // the voice view stays

    // An error from the recorder leaves the field as it is; a result, below, replaces its text and
    // starts the usual delay before suggestions are asked.
    search->recorderViewWithError(search->recorderView.get(), NSError("KZSpeech", 7));
    EXPECT_EQ(search->m_searchBar->text(), "");
    search->recorderViewWithResult(search->recorderView.get(), "附近的美食");
    EXPECT_EQ(search->m_searchBar->text(), "附近的美食");
    EXPECT_EQ(search->currentKeyWord, "附近的美食");
    settle(0.6);
    EXPECT_EQ(asked(), std::vector<std::string>{"附近的美食"});
}

TEST_F(SearchScreen, LeavingDropsTheTimerAndTheRequest) {
    open();
    type("长城");
    // Called while the 0.5 s delay is still running. The fixture keeps its own reference to the
    // screen, so the timer has to be stopped by this call and not by the screen's destruction.
    search->removeSelf();
    // Twice the delay, so a timer left running would have sent its request by now.
    settle(1.0);
    EXPECT_FALSE(nav->presentedViewController());
    EXPECT_TRUE(asked().empty());
    EXPECT_FALSE(search->m_searchBar->barDelegate());
}

// ---- the history file ----

TEST(SearchHistoryFile, OddFilesReadAsAnEmptyOrTidiedHistory) {
    std::vector<std::string> twelve;
    std::string twelveXML;
    for (int i = 0; i < 12; ++i) {
        twelve.push_back("q" + std::to_string(i));
        twelveXML += "<string>q" + std::to_string(i) + "</string>";
    }
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">";
    struct Case {
        const char* name;
        std::optional<std::string> file;  // none: no file
        std::vector<std::string> history;
        // True where the file is expected to be moved to the same path with ".damaged" added.
        bool setAside;
    };
    // A file whose structure is wrong reads as empty and is set aside, which includes a file of
    // zero length but not an absent one. Inside a sound array, odd entries are merely skipped: the
    // number, the nested array with its "x" and the empty string. Of a, b, a the later a counts,
    // giving b, a; of q0 to q11 the first two are dropped.
    const std::vector<Case> cases = {
        {"no file", std::nullopt, {}, false},
        {"empty file", "", {}, true},
        {"not XML", "\x89PNG\r\n", {}, true},
        {"a dictionary", head + "<dict><key>a</key><string>b</string></dict></plist>", {}, true},
        {"two arrays", head + "<array/><array/></plist>", {}, true},
        {"another root", "<array><string>a</string></array>", {}, true},
        {"cut short", head + "<array><string>a</string>", {}, true},
        {"entries of other kinds skipped",
         head + "<array><integer>3</integer><string>a</string><array><string>x</string></array><string/>"
                "<string>b &amp; c</string></array></plist>",
         {"a", "b & c"},
         false},
        {"repeats count at their newest place",
         head + "<array><string>a</string><string>b</string><string>a</string></array></plist>",
         {"b", "a"},
         false},
        {"more than ten: the newest ten", head + "<array>" + twelveXML + "</array></plist>",
         std::vector<std::string>(twelve.begin() + 2, twelve.end()), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(YVSearchHistory::path());
        // Copies set aside by an earlier case would make the existence check below true for a case
        // that expects none. Matching by prefix also catches names with something after
        // ".damaged".
        for (auto& e :
             std::filesystem::directory_iterator(std::filesystem::path(YVSearchHistory::path()).parent_path()))
            if (e.path().filename().string().rfind("his.plist.damaged", 0) == 0) std::filesystem::remove(e.path());
        // An absent value leaves the file missing, while an empty text writes a file of zero
        // length; the two have different outcomes.
        if (c.file) {
            ASSERT_TRUE(yv::Files::writeAtomically(YVSearchHistory::path(), *c.file));
        }
        EXPECT_EQ(YVSearchHistory::read(), c.history);
        // Has to come after the read above, because it is reading that sets a damaged file aside.
        EXPECT_EQ(std::filesystem::exists(YVSearchHistory::path() + ".damaged"), c.setAside);
    }
}

TEST(SearchHistoryFile, WrittenFilesReadBack) {
    // Markup characters, both kinds of quote, a tab and a line break must come back unchanged, and
    // an empty history is a valid file too.
    const std::vector<std::vector<std::string>> cases = {{}, {"长城有多长"}, {"a<b>&c", "引号\"和'", "tab\tand\nline"}};
    for (const auto& history : cases) {
        ASSERT_TRUE(YVSearchHistory::write(history));
        EXPECT_EQ(YVSearchHistory::read(), history);
    }
    // Control characters a property list cannot hold are left out, not a broken file.
    ASSERT_TRUE(
        YVSearchHistory::write({"a\x01"
                                "b"}));
    // The literal above is split because "\x01b" would be taken as one hexadecimal escape. The
    // entry is a, the control character 1 and b, and just the middle one is lost.
    EXPECT_EQ(YVSearchHistory::read(), std::vector<std::string>{"ab"});
}

}  // namespace
