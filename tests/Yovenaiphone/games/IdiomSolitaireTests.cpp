// The idiom solitaire chain on the loopback test server: a tap through the pages cuts the chain
// and asks for its continuation, answers are appended without repeats, taps while waiting and
// late answers change nothing, take-backs cut the chain, and the strip marks the linking
// character by the play rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUI/TMMessageView.h"
#include "Yovenaiphone/data/YVModelRegistration.h"
#include "Yovenaiphone/data/YVRequestSetup.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/data/models/YVIdiomListingData.h"
#include "Yovenaiphone/games/YVIdiomResultListViewController.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "Yovenaiphone/widgets/YVWebViewController.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/Settle.h"
#include "tests/support/TestServer.h"
#include "tests/support/Toast.h"

namespace {
using testenv::toast;
using Names = std::vector<std::string>;

// Builds one step of the chain. The preview is the name chosen in the step before it, so the first
// step of a chain is made without one.
std::shared_ptr<YVIdiomListingData> step(const Names& names, const std::optional<std::string>& preview = {}) {
    auto data = std::make_shared<YVIdiomListingData>();
    for (auto& n : names) {
        auto idiom = std::make_shared<YVIdiomContentData>();
        idiom->name = n;
        idiom->dataID = "id " + n;
        data->idiom.push_back(idiom);
    }
    data->previewIdiom = preview;
    return data;
}

// The service's answer for one continuation. An empty list still gives a successful answer, only
// without idioms; the tests use that for "nothing follows" and a closing reply for a real failure.
std::string listingXML(const Names& names) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><yovena><result><status>0</status></result>";
    for (auto& n : names) xml += "<idiom id=\"" + n + "\"><name>" + n + "</name></idiom>";
    return xml + "</yovena>";
}

Names namesOf(const YVIdiomListingData& s) {
    Names out;
    for (auto& i : s.idiom) out.push_back(i->name.value_or(""));
    return out;
}

// Each test opens the screen on a ready-made chain, taps or posts a take-back, and compares three
// things that must agree: the steps in dataArray, the pages of contentView and the entries of
// menuView.
class IdiomSolitaire : public ::testing::Test {
protected:
    void SetUp() override {
        YVRegisterAllModels();
        yv::AppConfig::shared().apiServer = server.baseURL();
        YVServerURL::resetToProduction();
        YVSetupRequestLayer();
        // Looks the idiom up when the request arrives, so a test may change `continuations` after
        // opening the screen. An idiom without an entry gets a successful answer with no idioms.
        server.on("/front/idioms", [this](const testenv::TestServer::Request& r) {
            auto it = continuations.find(r.queryValue("idiom").value_or(""));
            return testenv::TestServer::Reply::text(listingXML(it == continuations.end() ? Names{} : it->second));
        });
        window = testenv::keyWindow(0, UIColor::whiteColor());
        params->charWord = params->charWordCopy = "心";
        // Counts from 1, so the second character, the 心 of 一心一意, is the typed one. The strip's own
        // index counts from 0 and is 1 for it.
        params->position = 2;
    }
    // The loading cover and the message center are shared by the whole process, so what one test
    // leaves in them would reach the next. They are reset last, after cancelled requests have had
    // time to report.
    void TearDown() override {
        yv::HTTPClient::cancelAllOperations();
        testenv::settle();
        YVLoadingCoverManager::resetForTesting();
        TMMessageCenter::resetForTesting();
    }
    // Opens the screen on `chain` (step 0 first) and lets the first drop-in finish.
    void open(const std::vector<std::shared_ptr<YVIdiomListingData>>& chain,
              const std::string& rules = "tongzishunjie") {
        // The constructor takes only the first step; the others are appended to dataArray before
        // the screen is pushed, so it appears with the whole chain. The chain must hold at least
        // one step.
        screen = std::make_shared<YVIdiomResultListViewController>(chain[0], params);
        for (size_t i = 1; i < chain.size(); ++i) screen->dataArray.push_back(chain[i]);
        screen->setPlayRules(rules);
        nav = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
        window->setRootViewController(nav);
        nav->pushViewController(screen, false);
        window->layoutIfNeeded();
        yv::RunLoop::main().runUntilIdle();
        yv::RunLoop::main().fastForwardBy(2);
    }
    // A finger on the idiom's row of the current page.
    void tapIdiom(const std::string& name) {
        auto page = currentPage();
        // A failed assertion here, like the FAIL below, leaves only this helper. The test itself
        // runs on, so its next checks may fail as a consequence.
        ASSERT_TRUE(page);
        for (auto& item : page->dropDownMenu->dropDownItems) {
            if (item->text() != name) continue;
            // Converting to a null view gives window coordinates, which the simulated touch needs.
            // The point is computed from where the row is now, so the drop-in must have finished
            // before a tap.
            const CGRect r = item->textLabel->convertRectToView(item->textLabel->bounds(), nullptr);
            yv::UITouchSimulation::tap(CGPointMake(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2));
            return;
        }
        FAIL() << "no row " << name;
    }
    // Relies on the pages being the scroll view's subviews in chain order. An index past the end
    // gives null, and so does a negative one, because the cast turns it into a huge number.
    std::shared_ptr<YVIdiomResultListView> currentPage() {
        auto& pages = screen->contentView->scrollView->subviews();
        const auto i = static_cast<size_t>(screen->contentView->index);
        return i < pages.size() ? std::dynamic_pointer_cast<YVIdiomResultListView>(pages[i]) : nullptr;
    }
    // Despite its name, idiomSelected tells whether the screen is ready for a tap: it is false
    // from the tap until the answer, a failure or a take-back has been dealt with. Waiting for it
    // therefore covers failed requests as well as good ones.
    bool waitForAnswer() {
        return testenv::settle(0, [&] { return screen->idiomSelected; });
    }
    std::vector<Names> chainNames() {
        std::vector<Names> out;
        for (auto& s : screen->dataArray) out.push_back(namesOf(*s));
        return out;
    }
    // The marks of one step in row order, read from the data and not from the views. The step must
    // exist, since the index is not checked.
    std::vector<bool> chosen(size_t s) {
        std::vector<bool> out;
        for (auto& i : screen->dataArray[s]->idiom) out.push_back(i->selected);
        return out;
    }
    // The section is passed as JSON because the notification normally carries it as a string, and
    // the tests also need to send text that is no number and a plain number.
    void postTakeBack(const nlohmann::json& section) {
        NSNotificationCenter::defaultCenter().postNotificationName(
            YVIdiomResultListView::kDeselectNotification, nullptr, {{"sectionIndex", section}, {"lineIndex", "0"}});
    }

    // As the first of these members it is destroyed last, so it outlives the screen that sends
    // requests to it.
    testenv::TestServer server;
    // The sizes matter: seven idioms are more than the four a step takes, three are fewer. Each
    // continuation begins with the last character of its key, as in a real chain.
    std::map<std::string, Names> continuations = {
        {"一心一意", {"意气风发", "意味深长"}},
        {"意气风发", {"发扬光大", "发人深省", "发愤图强"}},
        {"得心应手", {"手到擒来", "手舞足蹈", "手足情深", "手不释卷", "手忙脚乱", "手无寸铁", "手下留情"}},
    };
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UINavigationController> nav;
    std::shared_ptr<YVidiomListingParamsData> params = std::make_shared<YVidiomListingParamsData>();
    std::shared_ptr<YVIdiomResultListViewController> screen;
};
}  // namespace

TEST_F(IdiomSolitaire, ATappedCandidateAsksForItsContinuationAndAppendsIt) {
    open({step({"一心一意", "得心应手", "臣心如水", "问心无愧"})});
    tapIdiom("一心一意");
    // Checked before the run loop gets a chance to deliver the answer: the tap alone makes the
    // screen busy and puts up the loading cover.
    EXPECT_FALSE(screen->idiomSelected);
    EXPECT_TRUE(YVLoadingCoverManager::defaultManager()->loadingView);
    ASSERT_TRUE(waitForAnswer());

    auto sent = server.requestsTo("/front/idioms").back();
    EXPECT_EQ(sent.queryValue("action").value_or(""), "solitaire");
    EXPECT_EQ(sent.queryValue("idiom").value_or(""), "一心一意");
    EXPECT_EQ(sent.queryValue("limit").value_or(""), "10");
    // The play rule travels as the name of a query parameter, so only its presence is checked, not
    // a value.
    EXPECT_TRUE(sent.queryValue("tongzishunjie").has_value());

    EXPECT_EQ(chainNames(),
              (std::vector<Names>{{"一心一意", "得心应手", "臣心如水", "问心无愧"}, {"意气风发", "意味深长"}}));
    EXPECT_EQ(chosen(0), (std::vector<bool>{true, false, false, false}));
    // The new step remembers which idiom led to it, here the one just tapped in step 0.
    EXPECT_EQ(screen->dataArray[1]->previewIdiom.value_or(""), "一心一意");
    EXPECT_FALSE(YVLoadingCoverManager::defaultManager()->loadingView);
    // Both views show the new step, the pages on it.
    EXPECT_EQ(screen->contentView->scrollView->subviews().size(), 2u);
    EXPECT_EQ(screen->menuView->viewArr.size(), 2u);
    // Both indexes count from 0, so 1 is the step that was just appended.
    EXPECT_EQ(screen->contentView->index, 1);
    EXPECT_EQ(screen->menuView->currentIndex, 1);
}

TEST_F(IdiomSolitaire, ASecondTapWhileWaitingDoesNothing) {
    open({step({"一心一意", "得心应手"})});
    tapIdiom("一心一意");
    // The arguments are the idiom, its step and its row in that step. The call bypasses the page
    // and the loading cover, so the screen itself has to ignore it: one request, and the mark
    // stays on the first idiom.
    screen->YVIdiomResultContentViewScrollViewDidSelectedIdiomWithTextWithSectionIndexWithLineIndex("得心应手", 0, 1);
    ASSERT_TRUE(waitForAnswer());
    EXPECT_EQ(server.requestsTo("/front/idioms").size(), 1u);
    EXPECT_EQ(chosen(0), (std::vector<bool>{true, false}));
    EXPECT_EQ(screen->dataArray.size(), 2u);
}

TEST_F(IdiomSolitaire, AnswersAreShuffledToFourAndRepeatsDropped) {
    struct Case {
        const char* tapped;
        Names first;
        size_t newStep;
    } cases[] = {
        // Seven new idioms: four distinct ones of them.
        {"得心应手", {"一心一意", "得心应手"}, 4},
        // Three new idioms stay three, in the service's order.
        {"意气风发", {"意气风发", "发人深省"}, 2},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.tapped);
        open({step(c.first)});
        // Every round opens a new screen with a single step, so nothing from the round before
        // counts as a repeat.
        screen->YVIdiomResultContentViewScrollViewDidSelectedIdiomWithTextWithSectionIndexWithLineIndex(c.tapped, 0, 0);
        ASSERT_TRUE(waitForAnswer());
        ASSERT_EQ(screen->dataArray.size(), 2u);
        auto added = namesOf(*screen->dataArray[1]);
        EXPECT_EQ(added.size(), c.newStep);
        // Which four of the seven idioms are taken is left to chance, so the test checks their
        // number, that they differ from each other and that none is already in the first step, but
        // not their names.
        std::set<std::string> distinct(added.begin(), added.end());
        EXPECT_EQ(distinct.size(), added.size());
        for (auto& n : added) EXPECT_EQ(std::count(c.first.begin(), c.first.end(), n), 0) << n;
        // The answer for 意气风发 has three idioms, and 发人深省 already stands in the first step. That
        // leaves 发扬光大 and 发愤图强, few enough to keep the order of the answer.
        if (c.newStep == 2) {
            EXPECT_EQ(added, (Names{"发扬光大", "发愤图强"}));
        }
    }
}

TEST_F(IdiomSolitaire, AnAnswerWithNothingNewEndsTheChainThere) {
    // Every idiom of the answer is somewhere in the cut chain, chosen or not.
    open({step({"一心一意", "得心应手"}), step({"意气风发", "意味深长"}, "一心一意"), step({"发扬光大"}, "意气风发")});
    // The tap on step 1 cuts step 2 away and keeps steps 0 and 1. 得心应手 is in step 0 and 意味深长 in
    // step 1, neither of them chosen, so nothing of this answer is left to append.
    continuations["意气风发"] = {"得心应手", "意味深长"};
    screen->YVIdiomResultContentViewScrollViewDidSelectedIdiomWithTextWithSectionIndexWithLineIndex("意气风发", 1, 0);
    ASSERT_TRUE(waitForAnswer());
    EXPECT_EQ(toast(), YVIdiomResultListViewController::kNoContinuation);
    EXPECT_FALSE(screen->selectedText);
    // Cut after the tapped step, and the views show the cut chain.
    EXPECT_EQ(screen->dataArray.size(), 2u);
    EXPECT_EQ(screen->contentView->scrollView->subviews().size(), 2u);
    EXPECT_EQ(screen->menuView->viewArr.size(), 2u);
    // Ready again although nothing was appended; otherwise the screen would accept no further tap.
    EXPECT_TRUE(screen->idiomSelected);
}

TEST_F(IdiomSolitaire, TappingAnEarlierStepStartsTheChainAgainFromThere) {
    open({step({"一心一意", "得心应手"}), step({"意气风发", "意味深长"}, "一心一意"), step({"发扬光大"}, "意气风发"),
          step({"大显身手"}, "发扬光大"), step({"手到擒来"}, "大显身手")});
    // Puts the mark on the other idiom of the step first, so that the tap has to move it and not
    // just add a second one.
    screen->dataArray[1]->idiom[1]->selected = true;
    screen->YVIdiomResultContentViewScrollViewDidSelectedIdiomWithTextWithSectionIndexWithLineIndex("意气风发", 1, 0);
    ASSERT_TRUE(waitForAnswer());
    // Five steps are cut to two by the tap on step 1, and the answer adds the third.
    ASSERT_EQ(screen->dataArray.size(), 3u);
    EXPECT_EQ(chosen(1), (std::vector<bool>{true, false}));
    EXPECT_EQ(screen->dataArray[2]->previewIdiom.value_or(""), "意气风发");
    // The steps cut away no longer count as repeats; three stay in the service's order.
    EXPECT_EQ(namesOf(*screen->dataArray[2]), (Names{"发扬光大", "发人深省", "发愤图强"}));
}

TEST_F(IdiomSolitaire, AFailureLeavesTheCutChainReady) {
    open({step({"一心一意"}), step({"意气风发"}, "一心一意")});
    server.on("/front/idioms",
              [](const testenv::TestServer::Request&) { return testenv::TestServer::Reply::closing(); });
    screen->YVIdiomResultContentViewScrollViewDidSelectedIdiomWithTextWithSectionIndexWithLineIndex("一心一意", 0, 0);
    ASSERT_TRUE(waitForAnswer());
    // Only the presence of a message is checked, since its wording depends on the error.
    EXPECT_NE(toast(), "");
    // The cut happens with the tap and is not undone by the failure: of the two steps only the
    // tapped one remains.
    EXPECT_EQ(screen->dataArray.size(), 1u);
    EXPECT_FALSE(YVLoadingCoverManager::defaultManager()->loadingView);
}

TEST_F(IdiomSolitaire, TakeBacksCutTheChainAndStepsBeyondItAreIgnored) {
    struct Case {
        // A take-back at section n keeps steps 0 to n, so "2" leaves three steps and "0" leaves
        // one. Sections beyond the chain, negative ones, text that is no number and a number in
        // place of a string leave all four.
        nlohmann::json section;
        size_t steps;
    } cases[] = {{"2", 3}, {"0", 1}, {"9", 4}, {"-1", 4}, {"x", 4}, {7, 4}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.section.dump());
        open({step({"一心一意", "得心应手"}), step({"意气风发", "意味深长"}, "一心一意"),
              step({"发扬光大", "发人深省"}, "意气风发"), step({"大显身手"}, "发扬光大")});
        // Marks the first idiom of every step, so that the check below can tell that the step of
        // the take-back lost its choice.
        for (auto& s : screen->dataArray) s->idiom[0]->selected = true;
        postTakeBack(c.section);
        EXPECT_EQ(screen->dataArray.size(), c.steps);
        EXPECT_EQ(screen->contentView->scrollView->subviews().size(), c.steps);
        if (c.steps < 4) {
            EXPECT_FALSE(screen->dataArray.back()->idiom[0]->selected);
        }
        // A tap addressed to a step the chain no longer holds does nothing.
        screen->YVIdiomResultContentViewScrollViewDidSelectedIdiomWithTextWithSectionIndexWithLineIndex("x", 5, 0);
        EXPECT_TRUE(screen->idiomSelected);
    }
    // Counts over all rounds, as they share one server: neither a take-back nor the ignored tap
    // asks for anything.
    EXPECT_EQ(server.requestsTo("/front/idioms").size(), 0u);
}

TEST_F(IdiomSolitaire, ATakeBackWhileWaitingDropsTheLateAnswer) {
    open({step({"一心一意", "得心应手"}), step({"意气风发", "意味深长"}, "一心一意")});
    screen->YVIdiomResultContentViewScrollViewDidSelectedIdiomWithTextWithSectionIndexWithLineIndex("意气风发", 1, 0);
    // Takes back step 0 while the answer for step 1 is still on its way. The step that asked is
    // gone, and the screen is ready again at once without waiting for that answer.
    postTakeBack("0");
    EXPECT_TRUE(screen->idiomSelected);
    EXPECT_FALSE(YVLoadingCoverManager::defaultManager()->loadingView);
    testenv::settle();
    // Gives the late answer time to arrive. Its three idioms would be new to the chain, so
    // appending them would show here as a second step.
    EXPECT_EQ(screen->dataArray.size(), 1u);
}

TEST_F(IdiomSolitaire, TheStripMarksTheLinkingCharacterByTheRule) {
    struct Case {
        const char* rules;
        int32_t key;
    } cases[] = {{"tongzishunjie", 3}, {"tongyinshunjie", 3}, {"tongzinijie", 0}, {"tongyinnijie", 0}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.rules);
        open({step({"一心一意"})}, c.rules);
        // The index counts from 0 within a four-character idiom: 3 is the last character, where
        // the first two rules link on, and 0 the first, where the other two do.
        EXPECT_EQ(screen->menuView->keyWordIndex, c.key);
    }
    // The first entry shows the typed character at its place.
    auto& first = *screen->menuView->viewArr[0];
    // This is the screen of the last round, whose rule marks index 0. The first entry still has 1,
    // because it goes by the typed position, 2 counted from 1, and not by the rule.
    EXPECT_EQ(first.keyWordIndex, 1);
    EXPECT_EQ(first.keyWordBgLabel->text(), "心");
}

TEST_F(IdiomSolitaire, ACandidatesDetailOpensItsLemmaPage) {
    open({step({"一心一意"})});
    auto item = currentPage()->dropDownMenu->dropDownItems[0];
    // Set after the screen is open, so the ID is read when the button is pressed. Its & must
    // arrive as %26; left as it is, it would end the lid parameter and begin another.
    item->dataId = "5001&x";
    item->detailInfoBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
    auto web = std::dynamic_pointer_cast<YVWebViewController>(nav->topViewController());
    ASSERT_TRUE(web);
    EXPECT_EQ(web->url.value_or(""), server.baseURL() + "/lemmaInfo.jsp?lid=5001%26x");
}

TEST_F(IdiomSolitaire, TheStripAndThePagesMoveTogether) {
    open({step({"一心一意"}), step({"意气风发"}, "一心一意"), step({"发扬光大"}, "意气风发")});
    // A chain of several steps opens on its last one.
    EXPECT_EQ(screen->contentView->index, 2);
    // A tap on the first entry of the strip brings the pages to the first step.
    // A copy: the tap rebuilds the strip's views while the loop walks them.
    const auto entryViews = screen->menuView->viewArr[0]->subviews();
    for (auto& v : entryViews)
        if (auto button = std::dynamic_pointer_cast<UIButton>(v))
            button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    yv::RunLoop::main().fastForwardBy(1);
    EXPECT_EQ(screen->menuView->currentIndex, 0);
    EXPECT_EQ(screen->contentView->index, 0);
    EXPECT_EQ(screen->contentView->scrollView->contentOffset().x, 0);
    // Tapping the step's chosen idiom moves both on to the next step.
    screen->dataArray[0]->idiom[0]->selected = true;
    // The step already has this idiom chosen and a next step behind it, so the call moves on
    // instead of asking the service; the request count of 0 at the end confirms that.
    screen->contentView->idiomResultListViewSelectedAtIndexWithTextUpdateMethod(0, "一心一意", false);
    yv::RunLoop::main().fastForwardBy(1);
    EXPECT_EQ(screen->contentView->index, 1);
    EXPECT_EQ(screen->menuView->currentIndex, 1);
    // The strip scrolls by one entry width for each step, so entry 1 lies at exactly one width.
    EXPECT_EQ(screen->menuView->scrollView->contentOffset().x, YVIdiomResultMenuView::kEntryWidth);
    EXPECT_EQ(server.requestsTo("/front/idioms").size(), 0u);
}

TEST_F(IdiomSolitaire, AFailedOrEmptyContinuationTakesTheChoiceBackAndStaysOnTheLastPage) {
    struct Case {
        const char* name;
        bool fails;
    } cases[] = {{"nothing new", false}, {"a failure", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open({step({"一心一意", "得心应手"}), step({"意气风发", "意味深长"}, "一心一意")});
        // The only idiom of this answer already stands in step 0, so the first round ends with
        // nothing to append. The second round replaces the handler and never gets this far.
        continuations["意味深长"] = {"一心一意"};
        if (c.fails)
            server.on("/front/idioms",
                      [](const testenv::TestServer::Request&) { return testenv::TestServer::Reply::closing(); });
        tapIdiom("意味深长");
        // While the continuation is on its way the mark shows on the last page; tapping it
        // there has no next page to move to.
        EXPECT_EQ(chosen(1), (std::vector<bool>{false, true}));
        screen->contentView->idiomResultListViewSelectedAtIndexWithTextUpdateMethod(1, "意味深长", false);
        EXPECT_EQ(screen->contentView->index, 1);
        ASSERT_TRUE(waitForAnswer());
        EXPECT_NE(toast(), "");
        // The tapped step was already the last one, so there was nothing to cut, and nothing was
        // added.
        EXPECT_EQ(screen->dataArray.size(), 2u);
        EXPECT_EQ(chosen(1), (std::vector<bool>{false, false}));
        EXPECT_EQ(screen->contentView->index, 1);
        // The page shows no mark, so the row asks again instead of moving on.
        auto page = currentPage();
        ASSERT_TRUE(page);
        // The line above on chosen() looks at the data, this one at the row on the page. Both have
        // to lose the mark, because a row still shown as chosen would try to move on instead of
        // asking again.
        EXPECT_FALSE(page->dropDownMenu->dropDownItems[1]->idiomSelected());
        // The row has to be at rest before the next tap, which aims at its current place.
        yv::RunLoop::main().fastForwardBy(2);
        tapIdiom("意味深长");
        // Not ready means that the second tap was taken as a new choice and a request is out.
        EXPECT_FALSE(screen->idiomSelected);
        ASSERT_TRUE(waitForAnswer());
        EXPECT_EQ(server.requestsTo("/front/idioms").back().queryValue("idiom"), "意味深长");
        server.on("/front/idioms", [this](const testenv::TestServer::Request& r) {
            auto it = continuations.find(r.queryValue("idiom").value_or(""));
            return testenv::TestServer::Reply::text(listingXML(it == continuations.end() ? Names{} : it->second));
        });
    }
}

TEST_F(IdiomSolitaire, TheChainScreenStopsObservingWhenItGoes) {
    // Taken before the screen exists, so the comparison at the end covers everything that was
    // registered while it was open.
    const size_t before = NSNotificationCenter::defaultCenter().observerCount();
    open({step({"一心一意"}), step({"意气风发"}, "一心一意")});
    std::weak_ptr<YVIdiomResultListViewController> gone = screen;
    nav->popViewControllerAnimated(false);
    // The fixture's own reference has to go too, or the screen would live on after the pop. The
    // weak pointer then shows whether anything else still holds it.
    screen.reset();
    yv::RunLoop::main().fastForwardBy(1);
    yv::RunLoop::main().runUntilIdle();
    // Asserted first, because the observer count says something about cleaning up only once the
    // screen is really destroyed.
    ASSERT_TRUE(gone.expired());
    EXPECT_EQ(NSNotificationCenter::defaultCenter().observerCount(), before);
}
