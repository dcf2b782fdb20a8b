// The idiom game's input screen on the loopback test server: the choice rows of both modes, the
// sheets and what they record, the reading request for every character change (and a sheet left
// open when new readings come), the listing that start sends (by character or by reading, with
// the fallback when no reading of the character is known), what its answers open, the first-run
// guide, the fixed table and the input count.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUI/TMMessageView.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVModelRegistration.h"
#include "Yovenaiphone/data/YVRequestSetup.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVIdiomListingData.h"
#include "Yovenaiphone/games/YVIdiomGameViewController.h"
#include "Yovenaiphone/games/YVIdiomInputViewController.h"
#include "Yovenaiphone/games/YVIdiomResultListViewController.h"
#include "Yovenaiphone/games/YVIdiomSearchResultViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/uikit/UIActionSheet.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/support/DumpGolden.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/Settle.h"
#include "tests/support/TestServer.h"
#include "tests/support/Toast.h"

namespace {
using testenv::toast;
using Names = std::vector<std::string>;
using Rows = std::vector<std::string>;  // "label|value", label without its leading blanks

// The numbers double as the screen's type argument and as the board's mode, where 0 shows the
// solitaire placeholders.
constexpr int64_t kSearch = 1, kSolitaire = 0;

// Builds a listing answer in which each name is also its idiom's id. An empty list still gives
// status 0, just without idiom elements, which is what the nothing-found case relies on. Names go
// in unescaped, so they must not contain XML markup characters.
std::string inputListingXML(const Names& names) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><yovena><result><status>0</status></result>";
    for (auto& n : names) xml += "<idiom id=\"" + n + "\"><name>" + n + "</name></idiom>";
    return xml + "</yovena>";
}

// All readings of a character travel in one value separated by blanks: "zhōng zhòng" becomes two
// entries of pronounceArray. Without a value the answer still has status 0 but no pronunciation
// element, and the screen ends up with no readings.
std::string readingsXML(const std::optional<std::string>& value) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><yovena><result><status>0</status></result>";
    if (value) xml += "<pronunciation><value>" + *value + "</value></pronunciation>";
    return xml + "</yovena>";
}

// The tests that loop over cases share one fixture, so requests, the usage log and the guide flags
// carry over from case to case unless the loop clears them or compares against counts taken
// before.
class IdiomInputScreen : public ::testing::Test {
protected:
    void SetUp() override {
        YVRegisterAllModels();
        yv::AppConfig::shared().apiServer = server.baseURL();
        YVServerURL::resetToProduction();
        YVSetupRequestLayer();
        // Both actions arrive at the same path and are told apart by the query. A request without
        // a character looks up the empty string, which is not in the map, so it is answered like a
        // character without readings. The lock pairs with the ones tests take when they change
        // readings or listing after this handler is installed.
        server.on("/front/idioms", [this](const testenv::TestServer::Request& r) {
            std::lock_guard lock(mutex);
            if (r.queryValue("action") == "pronounce") {
                auto it = readings.find(r.queryValue("char").value_or(""));
                return testenv::TestServer::Reply::text(
                    readingsXML(it == readings.end() ? std::nullopt : std::optional(it->second)));
            }
            return testenv::TestServer::Reply::text(inputListingXML(listing));
        });
        window = testenv::keyWindow(0, UIColor::whiteColor());
    }
    // Operations are cancelled before settling, so that what they leave on the run loop is worked
    // off while the window and the screen still exist. The message centre is reset last, which
    // also removes a toast raised while settling.
    void TearDown() override {
        yv::HTTPClient::cancelAllOperations();
        testenv::settle();
        TMMessageCenter::resetForTesting();
    }

    // The screen of the mode on a navigation stack, on screen.
    void open(int64_t type) {
        // The title is more than a caption: the guide's defaults key is kGuideKeyPrefix followed
        // by it, so the two modes remember their guides separately.
        screen = std::make_shared<YVIdiomInputViewController>(type == kSearch ? "成语查询" : "接龙试玩", type);
        // A plain controller sits at the bottom of the stack so that the screen can be popped. The
        // stack is therefore two deep here and three deep once a result screen has opened.
        nav = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
        window->setRootViewController(nav);
        nav->pushViewController(screen, false);
        window->layoutIfNeeded();
        testenv::settle(1);
    }
    // Types the character into the board's cell at the place and leaves the cell.
    void enter(int place, const std::string& character) {
        // Becoming first responder empties all four cells, so each call replaces the character
        // entered before, even at another place. The board reports the text when the cell is left,
        // hence the resign before settling.
        auto cell = screen->inputView->cellAt(place);
        // A failed ASSERT in a helper returns from the helper alone; the calling test goes on with
        // whatever state it has.
        ASSERT_TRUE(cell);
        cell->becomeFirstResponder();
        cell->insertText(character);
        cell->resignFirstResponder();
        testenv::settle(1);
    }
    // Asks the screen for each cell directly instead of reading the cells on display, so the
    // result does not depend on layout or on a row being visible. The value is the last label in
    // the content view other than the text label, and stays empty if there is none.
    Rows rows() {
        Rows out;
        auto table = screen->tableView;
        for (int64_t r = 0; r < table->numberOfRowsInSection(0); ++r) {
            auto cell =
                screen->tableViewCellForRowAtIndexPath(table.get(), NSIndexPath::indexPathForRowInSection(r, 0));
            std::string label = cell->textLabel()->text(), value;
            label.erase(0, label.find_first_not_of(' '));
            for (auto& v : cell->contentView()->subviews())
                if (auto l = std::dynamic_pointer_cast<UILabel>(v); l && l != cell->textLabel()) value = l->text();
            out.push_back(label + "|" + value);
        }
        return out;
    }
    // A finger on the row of the choice table.
    void tapRow(int64_t row) {
        // A choice made just before may have added a row. Without this layout pass the table might
        // have no cell for it yet, and the lookup below would come back null.
        window->layoutIfNeeded();
        auto cell = screen->tableView->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(row, 0));
        ASSERT_TRUE(cell) << "no row " << row;
        // Converting to a null view yields window coordinates, which the simulated touch needs.
        // The tap lands on the middle of the row.
        const CGRect r = cell->convertRectToView(cell->bounds(), nullptr);
        yv::UITouchSimulation::tap(CGPointMake(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2));
        yv::RunLoop::main().fastForwardBy(0.5);
    }
    // Titles come in index order, with cancel last, and the list is empty when no sheet is
    // visible. The indices are the ones tapSheet takes, so in a sheet of two options cancel is 2.
    Names sheetButtons() {
        Names out;
        auto sheet = UIActionSheet::visibleActionSheet();
        for (int64_t i = 0; sheet && i < sheet->numberOfButtons(); ++i) out.push_back(sheet->buttonTitleAtIndex(i));
        return out;
    }
    void tapSheet(int64_t index) {
        auto sheet = UIActionSheet::visibleActionSheet();
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(sheet->tapButtonAtIndex(index));
        yv::RunLoop::main().fastForwardBy(0.5);
    }
    void start() {
        screen->searchBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
        testenv::settle(1);
    }
    // Reading requests and listings share one path, so a plain count of the server's requests
    // would mix them. This keeps those of one action, in the order the server holds them.
    std::vector<testenv::TestServer::Request> sent(const std::string& action) {
        std::vector<testenv::TestServer::Request> out;
        for (auto& r : server.requestsTo("/front/idioms"))
            if (r.queryValue("action") == action) out.push_back(r);
        return out;
    }
    // The extras of the usage log's clicks of the button, in order.
    static Names clicks(const std::string& button) {
        // The log is read anew for each call and holds everything written so far. Tests that
        // compare the whole list need a log without earlier entries of that button, while loops
        // over cases compare with a count taken beforehand.
        const std::string log =
            yv::Files::read(yv::Sandbox::documents() + "/" + YVStatisticsManager::kLogFileName).value_or("");
        Names out;
        const std::string mark = "clickButton:" + button + ";";
        for (size_t pos = log.find(mark); pos != std::string::npos; pos = log.find(mark, pos + 1)) {
            // The 7 is the length of ";extra:". An entry of numOfInput ending in ";extra:3" thus
            // yields "3". For a last line without a line break the length becomes huge, and substr
            // stops at the end of the log.
            const size_t extra = log.find(";extra:", pos) + 7;
            out.push_back(log.substr(extra, log.find('\n', extra) - extra));
        }
        return out;
    }

    testenv::TestServer server;
    std::mutex mutex;
    // The cases depend on these counts: 一 has a single reading and so gets no reading row, 中 and 长
    // have two, and 天 is absent, which makes it the character without a known reading.
    std::map<std::string, std::string> readings = {{"中", "zhōng zhòng"}, {"一", "yī"}, {"长", "cháng zhǎng"}};
    Names listing = {"一心一意", "一马当先", "一鸣惊人", "一举两得", "一帆风顺", "一诺千金", "一言九鼎"};
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UINavigationController> nav;
    std::shared_ptr<YVIdiomInputViewController> screen;
};
}  // namespace

// Choices are played as (row, button) pairs against the table as it stands at that moment. In
// solitaire {1, 1} picks 同音 in the filter row, which adds the reading row, and {2, 1} then picks
// zhòng there. In search there is no direction row, so the filter is row 0 and the readings are
// row 1.
TEST_F(IdiomInputScreen, TheChoiceRowsFollowTheModeTheFilterAndTheReadings) {
    struct Case {
        const char* name;
        int64_t type;
        const char* character;                             // entered at place 0, or none
        std::vector<std::pair<int64_t, int64_t>> choices;  // (row, sheet button) in order
        Rows rows;
    } cases[] = {
        {"search, at first", kSearch, nullptr, {}, {"选择筛选条件|同字"}},
        {"solitaire, at first", kSolitaire, nullptr, {}, {"选择接龙玩法|顺接", "选择筛选条件|同字"}},
        {"solitaire, backward", kSolitaire, nullptr, {{0, 1}}, {"选择接龙玩法|逆接", "选择筛选条件|同字"}},
        {"same reading, one reading: no reading row", kSearch, "一", {{0, 1}}, {"选择筛选条件|同音"}},
        {"same reading, two readings (search)",
         kSearch,
         "中",
         {{0, 1}},
         {"选择筛选条件|同音", "选择哪个读音？|[ zhōng ]"}},
        {"same reading, two readings (solitaire), the second chosen",
         kSolitaire,
         "中",
         {{1, 1}, {2, 1}},
         {"选择接龙玩法|顺接", "选择筛选条件|同音", "选择哪个读音？|[ zhòng ]"}},
        {"back to the same character removes the reading row", kSearch, "中", {{0, 1}, {0, 0}}, {"选择筛选条件|同字"}},
        {"cancelled sheets change nothing",
         kSolitaire,
         "中",
         {{0, 2}, {1, 2}},
         {"选择接龙玩法|顺接", "选择筛选条件|同字"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The guide is marked as seen before the screen opens, since the screen decides on
        // appearing whether to show it. Otherwise it would lie over the rows in cases that type
        // nothing, and take their taps.
        NSUserDefaults::standardUserDefaults().setBool(true, std::string(YVIdiomInputViewController::kGuideKeyPrefix) +
                                                                 (c.type == kSearch ? "成语查询" : "接龙试玩"));
        open(c.type);
        if (c.character) enter(0, c.character);
        for (auto [row, button] : c.choices) {
            tapRow(row);
            ASSERT_TRUE(UIActionSheet::visibleActionSheet());
            tapSheet(button);
        }
        EXPECT_EQ(rows(), c.rows);
    }
}

TEST_F(IdiomInputScreen, EachRowOpensItsSheet) {
    open(kSolitaire);
    screen->HideGuideView();
    enter(0, "中");
    tapRow(0);
    EXPECT_EQ(UIActionSheet::visibleActionSheet()->tag(), YVIdiomInputViewController::kDirectionSheet);
    EXPECT_EQ(sheetButtons(), (Names{"顺接", "逆接", "取消"}));
    tapSheet(2);
    tapRow(1);
    EXPECT_EQ(UIActionSheet::visibleActionSheet()->tag(), YVIdiomInputViewController::kFilterSheet);
    EXPECT_EQ(sheetButtons(), (Names{"同字", "同音", "取消"}));
    tapSheet(1);
    // Row 2 exists only because 同音 was chosen just before and 中 has two readings.
    tapRow(2);
    EXPECT_EQ(UIActionSheet::visibleActionSheet()->tag(), YVIdiomInputViewController::kReadingSheet);
    EXPECT_EQ(sheetButtons(), (Names{"[ zhōng ]", "[ zhòng ]", "取消"}));
    // Row geometry: 52 high, the value right-aligned at 170..270, the first row under the board.
    auto cell = screen->tableView->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 0));
    // 64 points are the status and navigation bars, and 175 is the table's top inset, which leaves
    // room for the board.
    EXPECT_EQ(cell->convertRectToView(cell->bounds(), nullptr).origin.y, 64 + 175);
    EXPECT_EQ(cell->bounds().size.height, 52);
}

TEST_F(IdiomInputScreen, EveryCharacterChangeAsksForItsReadings) {
    open(kSearch);
    EXPECT_EQ(*screen->searchBtnTitle->textColor(), *colorFromHexString("#cac9c3"));
    enter(2, "长");
    // Beginning, typing in and leaving the cell together cause a single request.
    ASSERT_EQ(sent("pronounce").size(), 1u);
    EXPECT_EQ(sent("pronounce")[0].queryValue("char"), "长");
    EXPECT_EQ(screen->pronounceArray, (Names{"cháng", "zhǎng"}));
    EXPECT_EQ(*screen->searchBtnTitle->textColor(), *colorFromHexString("#c05c62"));
    EXPECT_EQ(screen->numOfInput, 1);

    // The index is moved off 0 first, so that the check below proves that new readings reset it.
    // The delegate method is then called directly, which changes the readings without touching the
    // board.
    screen->pronounceIndex = 1;
    screen->YVIdiomInputViewDidChangeText("中");
    testenv::settle(1);
    EXPECT_EQ(screen->pronounceArray, (Names{"zhōng", "zhòng"}));
    EXPECT_EQ(screen->pronounceIndex, 0);

    // An emptied board asks with the action alone; the service's refusal empties the readings.
    screen->YVIdiomInputViewDidChangeText(std::nullopt);
    testenv::settle(1);
    ASSERT_EQ(sent("pronounce").size(), 3u);
    EXPECT_FALSE(sent("pronounce")[2].queryValue("char"));
    EXPECT_TRUE(screen->pronounceArray.empty());
    // The count covers 长 and 中; the emptied board sent a request but is not counted as input.
    EXPECT_EQ(screen->numOfInput, 2);

    // A failed reading request leaves the readings as they were.
    screen->YVIdiomInputViewDidChangeText("中");
    testenv::settle(1);
    // The new handler takes over the path and drops each connection without an answer. The
    // readings of 中 were fetched again beforehand, because an empty list could not show that a
    // failure leaves them alone.
    server.on("/front/idioms",
              [](const testenv::TestServer::Request&) { return testenv::TestServer::Reply::closing(); });
    screen->YVIdiomInputViewDidChangeText("长");
    testenv::settle(1);
    EXPECT_EQ(screen->pronounceArray, (Names{"zhōng", "zhòng"}));
}

TEST_F(IdiomInputScreen, AReadingSheetLeftOpenGoesWhenNewReadingsCome) {
    {
        std::lock_guard lock(mutex);
        readings["重"] = "chóng zhòng";
        readings["行"] = "xíng";
    }
    open(kSearch);
    screen->HideGuideView();
    enter(0, "重");
    tapRow(0);
    tapSheet(1);  // 同音
    tapRow(1);
    auto stale = UIActionSheet::visibleActionSheet();
    ASSERT_TRUE(stale);
    // The change is reported while the sheet for 重 is still open. 行 has one reading, so index 1,
    // valid for the old list, would point past the end of the new one.
    screen->YVIdiomInputViewDidChangeText("行");
    testenv::settle(1);
    EXPECT_FALSE(UIActionSheet::visibleActionSheet());
    // Its second button, were it still to report, names no reading of the new list.
    screen->actionSheetClickedButtonAtIndex(stale.get(), 1);
    EXPECT_EQ(screen->pronounceIndex, 0);
    // The filter stays on 同音, yet the reading row is gone because a single reading leaves nothing
    // to choose.
    EXPECT_EQ(rows(), (Rows{"选择筛选条件|同音"}));
}

// A word type of 0 searches by character and 1 by reading. Exactly one of char and pronunciation
// is expected in each request: with 中 and reading index 1 it is pronunciation=zhòng, while 天 has
// no readings and goes out as char.
TEST_F(IdiomInputScreen, StartSendsTheListingByCharacterOrByReading) {
    struct Case {
        const char* name;
        int64_t type;
        int place;
        const char* character;
        uint64_t wordType;
        int32_t readingIndex;
        bool readingsCome;  // the reading answer arrives before the start
        std::optional<std::string> byCharacter, byReading;
    } cases[] = {
        {"same character", kSearch, 2, "中", 0, 0, true, "中", std::nullopt},
        {"same reading, the chosen one", kSolitaire, 0, "中", 1, 1, true, std::nullopt, "zhòng"},
        {"same reading, one reading", kSearch, 3, "一", 1, 0, true, std::nullopt, "yī"},
        // No reading known for the board's character: the search goes by the character.
        {"same reading, no reading of the character", kSearch, 1, "天", 1, 0, true, "天", std::nullopt},
        {"same reading, readings still on their way", kSolitaire, 1, "中", 1, 0, false, "中", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        open(c.type);
        enter(c.place, c.character);
        // Both values are set after the entry, because the arriving readings put pronounceIndex
        // back to 0.
        screen->idiomWordType = c.wordType;
        screen->pronounceIndex = c.readingIndex;
        if (!c.readingsCome) {
            // The readings known are those of the character before; this one's are still asked.
            enter(c.place, "长");
            // Writing the text directly skips the delegate, so no readings are requested for 中 and
            // the screen still holds those of 长. A start that trusted the list blindly would send
            // cháng; the expected request carries 中 as the character.
            screen->inputView->text = c.character;
        }
        screen->searchButtonClicked();
        testenv::settle(1);
        auto listings = sent("listing");
        ASSERT_EQ(listings.size(), 1u);
        const auto& q = listings[0];
        EXPECT_EQ(q.queryValue("char"), c.byCharacter);
        EXPECT_EQ(q.queryValue("pronunciation"), c.byReading);
        // The service counts positions from one, so place 2 is sent as 3.
        EXPECT_EQ(q.queryValue("position"), std::to_string(c.place + 1));
        EXPECT_EQ(q.queryValue("offset"), "0");
        EXPECT_EQ(q.queryValue("limit"), "10");
        EXPECT_EQ(screen->paramsData->charWordCopy, c.character);
    }
}

TEST_F(IdiomInputScreen, AStartWithoutACharacterSendsNothing) {
    open(kSolitaire);
    start();
    EXPECT_EQ(toast(), "请输入一个汉字");
    EXPECT_TRUE(sent("listing").empty());
    EXPECT_TRUE(clicks("startSearch").empty());
    EXPECT_EQ(nav->topViewController(), screen);
}

// The rule name joins the word type (0 tongzi, 1 tongyin) and the play type (0 shunjie, 1 nijie),
// so types 1 and 1 give "tongyinnijie". A chain takes at most four idioms, whereas the search
// screen opens on any result that is not empty.
TEST_F(IdiomInputScreen, TheListingAnswerOpensTheModesScreen) {
    struct Case {
        const char* name;
        int64_t type;
        uint64_t wordType, playType;
        Names listing;
        const char* opens;  // "search", "chain" or "" (stays, with the toast)
        const char* rules;
        size_t chainSize;
    } cases[] = {
        {"search", kSearch, 0, 0, {"一心一意", "一马当先"}, "search", "", 0},
        {"solitaire of seven: four of them",
         kSolitaire,
         0,
         0,
         {"a", "b", "c", "d", "e", "f", "g"},
         "chain",
         "tongzishunjie",
         4},
        {"solitaire of four: unchanged", kSolitaire, 1, 1, {"a", "b", "c", "d"}, "chain", "tongyinnijie", 4},
        {"same character backward", kSolitaire, 0, 1, {"a"}, "chain", "tongzinijie", 1},
        {"same reading forward", kSolitaire, 1, 0, {"a"}, "chain", "tongyinshunjie", 1},
        {"nothing found", kSearch, 0, 0, {}, "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.type);
        // The log keeps the clicks of earlier cases, so each case checks the increase rather than
        // the total.
        const size_t started = clicks("startSearch").size(), empty = clicks("numberOfEmptyResult").size();
        {
            std::lock_guard lock(mutex);
            listing = c.listing;
        }
        enter(0, "一");
        screen->idiomWordType = c.wordType;
        screen->idiomPlayType = c.playType;
        start();
        const std::string opens = c.opens;
        if (opens == "search") {
            EXPECT_TRUE(std::dynamic_pointer_cast<YVIdiomSearchResultViewController>(nav->topViewController()));
        } else if (opens == "chain") {
            auto chain = std::dynamic_pointer_cast<YVIdiomResultListViewController>(nav->topViewController());
            ASSERT_TRUE(chain);
            EXPECT_EQ(chain->playRules.value_or(""), c.rules);
            Names names;
            for (auto& i : chain->dataArray[0]->idiom) names.push_back(i->name.value_or(""));
            EXPECT_EQ(names.size(), c.chainSize);
            // Which four of the seven are taken is left open. The checks demand that they are
            // distinct and come from the answer; order is compared only for lists short enough to
            // pass unchanged.
            std::set<std::string> distinct(names.begin(), names.end());
            EXPECT_EQ(distinct.size(), names.size());
            for (auto& n : names) EXPECT_NE(std::find(c.listing.begin(), c.listing.end(), n), c.listing.end());
            if (c.listing.size() < 5) {
                EXPECT_EQ(names, c.listing);
            }
            EXPECT_EQ(chain->paramData, screen->paramsData);
        } else {
            EXPECT_EQ(nav->topViewController(), screen);
            EXPECT_EQ(toast(), YVIdiomInputViewController::kEmptyResult);
            EXPECT_EQ(clicks("numberOfEmptyResult").size(), empty + 1);
        }
        EXPECT_EQ(clicks("startSearch").size(), started + 1);
    }
}

// The second start comes before the run loop can handle the first answer. Both requests reach the
// server, but the stack ends at three: the root, this screen and one result screen.
TEST_F(IdiomInputScreen, OnlyTheNewestListingIsFollowed) {
    open(kSearch);
    enter(0, "一");
    screen->searchButtonClicked();
    screen->searchButtonClicked();
    testenv::settle(1);
    EXPECT_EQ(sent("listing").size(), 2u);
    EXPECT_EQ(nav->viewControllers().size(), 3u);
}

TEST_F(IdiomInputScreen, TheGuideShowsOncePerMode) {
    open(kSearch);
    ASSERT_TRUE(screen->guideBg);
    // The flag is set as soon as the guide is shown, not when it is dismissed.
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults().boolForKey(screen->guideKey()));
    EXPECT_TRUE(screen->inputView->tipLabel->isHidden());
    // The board stays in front of the guide.
    auto& top = screen->view()->subviews();
    // Subviews are ordered from back to front, so the earlier position is the one further behind.
    EXPECT_LT(std::find(top.begin(), top.end(), screen->guideBg), std::find(top.begin(), top.end(), screen->inputView));
    // Starting to type fades it out in 0.2 seconds and shows the hint again.
    screen->YVIdiomInputViewShouldBeginEditing();
    EXPECT_FALSE(screen->inputView->tipLabel->isHidden());
    // Halfway through the fade the guide is still there; 0.25 seconds after the start it has been
    // removed.
    yv::RunLoop::main().fastForwardBy(0.1);
    EXPECT_TRUE(screen->guideBg);
    yv::RunLoop::main().fastForwardBy(0.15);
    EXPECT_FALSE(screen->guideBg);

    // Back from a result screen, and on a later visit: no guide. The other mode has its own.
    screen->viewWillAppear(false);
    EXPECT_FALSE(screen->guideBg);
    open(kSearch);
    EXPECT_FALSE(screen->guideBg);
    open(kSolitaire);
    ASSERT_TRUE(screen->guideBg);
    // A tap on it dismisses it too.
    yv::UITouchSimulation::tap(CGPointMake(160, 500));
    yv::RunLoop::main().fastForwardBy(0.3);
    EXPECT_FALSE(screen->guideBg);
}

// With an inset of 175 the resting offset is -175. An offset set from code is put back as well, so
// the first row keeps its place under the board.
TEST_F(IdiomInputScreen, TheChoiceTableNeverMoves) {
    open(kSolitaire);
    EXPECT_EQ(screen->tableView->contentOffset(), CGPointMake(0, -175));
    EXPECT_EQ(screen->tableView->contentInset().top, 175);
    screen->tableView->setContentOffset(CGPointMake(0, 40));
    EXPECT_EQ(screen->tableView->contentOffset(), CGPointMake(0, -175));
}

TEST_F(IdiomInputScreen, LeavingReportsTheCharactersTypedSinceLastTime) {
    open(kSolitaire);
    screen->HideGuideView();
    enter(0, "一");
    enter(1, "中");
    enter(2, "长");
    nav->popViewControllerAnimated(false);
    testenv::settle(1);
    // The same screen object is pushed again. Had leaving not reset its count, the second report
    // would be 4 instead of 1.
    nav->pushViewController(screen, false);
    testenv::settle(1);
    enter(3, "一");
    nav->popViewControllerAnimated(false);
    testenv::settle(1);
    EXPECT_EQ(clicks("numOfInput"), (Names{"3", "1"}));
    EXPECT_EQ(screen->numOfInput, 0);
}

TEST_F(IdiomInputScreen, TheEntryOpensEachModeAndCountsTheTap) {
    struct Case {
        const char* button;
        int64_t type;
        const char* title;
        const char* event;
    } cases[] = {{"idiomFirstPageBtnSearchNormal.png", kSearch, "成语查询", "idiomSearchBtn"},
                 {"idiomFirstPageBtnSolitaireNormal.png", kSolitaire, "接龙试玩", "idiomSolitaireBtn"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto entry = std::make_shared<YVIdiomGameViewController>();
        nav = std::make_shared<UINavigationController>(entry);
        window->setRootViewController(nav);
        window->layoutIfNeeded();
        // The entry's buttons are recognised by the name of their normal image, so renaming an
        // image means changing the case table too.
        for (auto& v : entry->view()->subviews()) {
            auto button = std::dynamic_pointer_cast<UIButton>(v);
            auto image = button ? button->imageForState(UIControlStateNormal) : nullptr;
            if (image && image->name() == c.button) button->sendActionsForControlEvents(UIControlEventTouchUpInside);
        }
        testenv::settle(1);
        auto input = std::dynamic_pointer_cast<YVIdiomInputViewController>(nav->topViewController());
        ASSERT_TRUE(input);
        EXPECT_EQ(input->type, c.type);
        EXPECT_EQ(input->title(), c.title);
        ASSERT_EQ(clicks(c.event).size(), 1u);
    }
}

TEST_F(IdiomInputScreen, AFailedListingShowsNothingAndChangesNothing) {
    open(kSearch);
    enter(1, "一");
    // The handler is swapped after the entry, so the reading request was still answered and only
    // the listing fails.
    server.on("/front/idioms",
              [](const testenv::TestServer::Request&) { return testenv::TestServer::Reply::closing(); });
    start();
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_EQ(toast(), "");
    EXPECT_TRUE(clicks("numberOfEmptyResult").empty());
    // The parameters are filled in before the request goes out and survive its failure: place 1 is
    // position 2.
    EXPECT_EQ(screen->paramsData->position, 2);
}

TEST_F(IdiomInputScreen, TheButtonsSitLowerOnTheShortScreen) {
    struct Case {
        double screenHeight;
        int64_t type;
        double entryMargin;  // the solitaire button's bottom edge above the bottom of the view
        double startCentre;
    } cases[] = {
        {568, kSearch, 64, 460},
        {568, kSolitaire, 64, 460},
        {480, kSearch, 24, 420},
        {480, kSolitaire, 24, 440},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screenHeight << " " << c.type);
        // The height has to be set before either controller builds its view, since the layout is
        // derived from it. At 568 the solitaire button ends at 504, and at 480 it ends at 456.
        yv::DeviceProfile::current().screenHeight = c.screenHeight;
        auto entry = std::make_shared<YVIdiomGameViewController>();
        auto root = entry->view();  // the screen's size
        std::map<std::string, CGRect> buttons;
        for (auto& v : root->subviews())
            if (auto b = std::dynamic_pointer_cast<UIButton>(v); b && b->imageForState(UIControlStateNormal))
                buttons[b->imageForState(UIControlStateNormal)->name()] = b->frame();
        // A button that was not found yields an empty rectangle here, which then fails the size
        // checks.
        const CGRect solitaire = buttons["idiomFirstPageBtnSolitaireNormal.png"];
        const CGRect search = buttons["idiomFirstPageBtnSearchNormal.png"];
        EXPECT_EQ(CGRectGetMaxY(solitaire), c.screenHeight - c.entryMargin);
        EXPECT_EQ(solitaire.size, CGSizeMake(300, 58));
        EXPECT_EQ(CGRectGetMidY(solitaire) - CGRectGetMidY(search), 70);
        EXPECT_EQ(search.size, CGSizeMake(242, 58));

        open(c.type);
        EXPECT_EQ(screen->searchBtn->center().y, c.startCentre);
    }
    // The profile is shared by the whole process, so later tests would inherit the short screen.
    // The loop above uses EXPECT throughout, because a failing ASSERT would return before this
    // line.
    yv::DeviceProfile::resetToDefaults();
}

// The two cases use different modes, so each is a first visit and starts with its guide. The
// search dump includes the guide, while the solitaire case dismisses it first.
TEST_F(IdiomInputScreen, TheScreensLayout) {
    struct Case {
        const char* dump;
        int64_t type;
        bool readings;  // "中" typed and "同音" chosen
    } cases[] = {{"idiom-input-search-guide", kSearch, false}, {"idiom-input-solitaire-readings", kSolitaire, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dump);
        open(c.type);
        if (c.readings) {
            screen->HideGuideView();
            enter(3, "中");
            tapRow(1);
            tapSheet(1);
            // The reading row was added by the last choice and needs a layout pass before its
            // frame can appear in the dump.
            window->layoutIfNeeded();
        }
        // The comparison returns the difference as text, so an empty string means a match.
        EXPECT_EQ(testenv::compareWithDump(screen->view()->recursiveDescription(), "Yovenaiphone/games", c.dump), "");
    }
}
