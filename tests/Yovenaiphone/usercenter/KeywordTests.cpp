// The expertise keyword editor and the settings row of keywords: what a typed keyword becomes
// (trimmed, refused when blank, too long or repeated, case kept), the request each change sends
// (one escaped value per keyword, so "R&D" stays one keyword), the list shown only once the
// refetched record arrives, the multiset comparison behind the notifications of leaving, the six
// slots, and the row's heights and tags.
#include <gtest/gtest.h>

#include "TMCommon/TMModel/TMFormDataSubmiter.h"
#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/services/YVUserInfoManager.h"
#include "Yovenaiphone/usercenter/YVKeywordSetupCell.h"
#include "Yovenaiphone/usercenter/YVKeywordSetupViewController.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITextField.h"
#include "tests/Yovenaiphone/usercenter/EditorTestSupport.h"
#include "tests/support/Settle.h"

using namespace editortest;
using Reply = testenv::TestServer::Reply;

namespace {

using KeywordList = std::vector<std::string>;

// Keeps the server's list apart from the list the editor opens with, so tests can see which of the
// two is shown. A change goes out as a "setuser" request; once that is accepted the user record is
// fetched again, and only this record alters the list on screen. `posted` collects the names of
// the three notifications in the order they arrive, which is how the tests judge what leaving
// announces.
class KeywordEditor : public EditorTest, public ::testing::Test {
protected:
    KeywordEditor() {
        // `name` is captured by value because the loop variable is gone when a notification
        // arrives; the string literal it points to stays valid.
        for (const char* name : {"updateKeyWordFinished", "needUpdateUserInfo", "changedKeywords"})
            NSNotificationCenter::defaultCenter().addObserver(
                observer, name, [this, name](const NSNotification&) { posted.push_back(name); });
    }
    // The server's list (the refetched record) and the list the editor is opened with.
    void serverHolds(const KeywordList& list) {
        // Changes only what the user path will answer. The editor notices when it next fetches the
        // record.
        UserRecord record;
        record.keywords = list;
        server.on(kUserPath, Reply::text(userXML(record)));
    }
    // Gives server and editor the same list and waits for the fetch that opening starts, so a test
    // begins with both in agreement and no request under way.
    void openWith(const KeywordList& list) {
        serverHolds(list);
        editor = std::make_shared<YVKeywordSetupViewController>();
        editor->keywords = list;
        open(editor);
        refetched();
    }
    // Waits for the shared manager to finish its request first, then lets the screen take in the
    // result.
    void refetched() {
        testenv::settle(0, [] { return !YVUserInfoManager::share()->isRequesting(); });
        settle();
    }
    // Types and presses the return key; true when a change went out and was answered.
    bool type(const std::string& text) {
        editor->addKeywordField->setText(text);
        // The return key is answered with false for accepted and refused text alike, because the
        // editor deals with it itself.
        EXPECT_FALSE(editor->textFieldShouldReturn(editor->addKeywordField.get()));
        if (!answered(editor->submitter)) return false;
        settle(0.1);
        return true;
    }
    // The keyword values of the last "setuser" request's query, in order.
    KeywordList sentKeywords() const {
        KeywordList out;
        auto requests = server.requestsTo(kSetUserPath);
        // A marker value keeps "no request at all" distinct from a request that carried no keyword
        // values.
        if (requests.empty()) return {"<none sent>"};
        for (const auto& [key, value] : requests.back().query)
            if (key == "keyword") out.push_back(value);
        return out;
    }
    // Leaves by the navigation bar's pop question and settles, after which `posted` holds
    // everything that leaving announced.
    void leave() {
        EXPECT_TRUE(editor->navigationBarShouldPopItem(nullptr, nullptr));
        settle();
    }

    std::shared_ptr<YVKeywordSetupViewController> editor;
    std::shared_ptr<NSObject> observer = std::make_shared<NSObject>();
    std::vector<std::string> posted;
};

}  // namespace

TEST(KeywordQuery, EachValueIsEscapedOnItsOwn) {
    // "&" and "=" inside a keyword become %26 and %3D, so the plain ones can only be separators. A
    // plus sign becomes %2B and a blank %20. An empty list still gives the key with an empty
    // value, which is how the last keyword gets removed.
    struct Case {
        KeywordList list;
        std::string query;
    } cases[] = {
        {{}, "keyword="},
        {{"旅游"}, "keyword=%E6%97%85%E6%B8%B8"},
        {{"R&D", "a=b"}, "keyword=R%26D&keyword=a%3Db"},
        {{"C++", "50%"}, "keyword=C%2B%2B&keyword=50%25"},
        {{"a b"}, "keyword=a%20b"},
    };
    for (const auto& c : cases) EXPECT_EQ(YVKeywordSetupViewController::queryFor(c.list), c.query);
}

TEST(KeywordComparison, ListsAreComparedAsMultisets) {
    // Equal length and simple membership are not enough. For {"a", "a"} against {"a", "b"} each
    // stored keyword occurs in the shown list, and with the two swapped the opposite check is
    // fooled, so repeats have to be counted. Order does not matter, case does.
    struct Case {
        KeywordList stored, shown;
        bool differ;
    } cases[] = {
        {{}, {}, false},
        {{"a", "b"}, {"b", "a"}, false},
        {{"a"}, {"a", "b"}, true},
        {{"a", "a"}, {"a", "b"}, true},
        {{"a", "b"}, {"a", "a"}, true},
        {{"A"}, {"a"}, true},
        {{}, {"a"}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(YVKeywordSetupViewController::listsDiffer(c.stored, c.shown), c.differ)
            << testing::PrintToString(c.stored) << " vs " << testing::PrintToString(c.shown);
}

TEST_F(KeywordEditor, TypedKeywordsAreCheckedBeforeAnythingIsSent) {
    // `sent` is the complete new list, since a change sends all keywords with the new one last.
    // Trimming comes before the other checks, so " 旅游 " is found to be a duplicate. The field is
    // cleared after an accepted or blank entry, but a too long or repeated one stays exactly as
    // typed, for correction.
    struct Case {
        const char* what;
        std::string typed;
        std::string refusal;  // "" when sent
        std::string fieldAfter;
        KeywordList sent;
    } cases[] = {
        {"blanks around", "  摄影 \n", "", "", {"旅游", "Photo", "摄影"}},
        {"only blanks", " \t \n", "关键字不能为空或空格。", "", {}},
        {"empty", "", "关键字不能为空或空格。", "", {}},
        {"nine characters", "一二三四五六七八九", "", "", {"旅游", "Photo", "一二三四五六七八九"}},
        {"ten characters", "一二三四五六七八九十", "最多可以输入9个字", "一二三四五六七八九十", {}},
        {"a duplicate", " 旅游 ", "重复的关键字", " 旅游 ", {}},
        {"another case is another keyword", "photo", "", "", {"旅游", "Photo", "photo"}},
        {"R&D stays one keyword", "R&D", "", "", {"旅游", "Photo", "R&D"}},
    };
    for (const auto& c : cases) {
        openWith({"旅游", "Photo"});
        // Drops the requests made so far, so a count of 0 below means that this text sent nothing.
        server.clearRequests();
        const bool sent = type(c.typed);
        EXPECT_EQ(sent, c.refusal.empty()) << c.what;
        if (sent) {
            EXPECT_EQ(sentKeywords(), c.sent) << c.what;
            // The keywords travel in the query alone, with no form parts in the body.
            EXPECT_EQ(server.requestsTo(kSetUserPath).back().parts.size(), 0u) << c.what;
        } else {
            EXPECT_EQ(usertest::toast(), c.refusal) << c.what;
            EXPECT_EQ(server.requestCountTo(kSetUserPath), 0u) << c.what;
        }
        EXPECT_EQ(editor->addKeywordField->text(), c.fieldAfter) << c.what;
        nav->popToRootViewControllerAnimated(false);
        settle(3);
    }
}

TEST_F(KeywordEditor, TheShownListChangesOnlyWithTheRefetchedRecord) {
    openWith({"旅游"});
    // Set before the change is sent, so the fetch that follows the accepted answer already returns
    // the new list.
    serverHolds({"旅游", "摄影"});
    editor->addKeywordField->setText("摄影");
    editor->textFieldShouldReturn(editor->addKeywordField.get());
    EXPECT_EQ(editor->keywords, KeywordList{"旅游"});  // nothing shown before the answer
    ASSERT_TRUE(answered(editor->submitter));
    refetched();
    EXPECT_EQ(editor->keywords, (KeywordList{"旅游", "摄影"}));
    EXPECT_EQ(editor->keywordLabels[1]->text(), "摄影");
    EXPECT_FALSE(editor->keywordLabels[1]->isHidden());
    // The signed-in user's record must be renewed too, because the settings row takes its keywords
    // from there.
    EXPECT_EQ(YVLoginManager::sharedLoginManager()->userObject->keyword, (KeywordList{"旅游", "摄影"}));
    leave();
    // The first two names appear because the list has changed. The comparison also fixes their
    // order, with "changedKeywords" last.
    EXPECT_EQ(posted, (std::vector<std::string>{"updateKeyWordFinished", "needUpdateUserInfo", "changedKeywords"}));
}

TEST_F(KeywordEditor, AFailedRefetchKeepsTheOldList) {
    openWith({"旅游"});
    // Registered after opening, so only the fetch after the accepted upload fails.
    server.on(kUserPath, Reply::text("", 500));
    ASSERT_TRUE(type("摄影"));
    refetched();
    EXPECT_EQ(editor->keywords, KeywordList{"旅游"});
    // Without a new record the flag stays false, and leaving posts just "changedKeywords".
    EXPECT_FALSE(editor->needToRefreshKeyWord);
    leave();
    EXPECT_EQ(posted, std::vector<std::string>{"changedKeywords"});
}

TEST_F(KeywordEditor, ARefusedChangeShowsItsTextAndKeepsTheList) {
    openWith({"旅游"});
    server.on(kSetUserPath, Reply::text(usertest::statusXML(7, "关键词不能超过10个字")));
    ASSERT_TRUE(type("摄影"));
    EXPECT_EQ(usertest::toast(), "关键词不能超过10个字");
    EXPECT_EQ(editor->keywords, KeywordList{"旅游"});
    // The single request is the fetch made at opening.
    EXPECT_EQ(server.requestCountTo(kUserPath), 1u);  // no refetch after a refusal
}

TEST_F(KeywordEditor, SixKeywordsFillEverySlot) {
    const KeywordList six = {"一", "二", "三", "四", "五", "六"};
    openWith(six);
    // With all six slots taken there is no room for another keyword, so the field and every add
    // button are disabled.
    EXPECT_FALSE(editor->addKeywordField->isEnabled());
    for (int n = 0; n < 6; ++n) {
        EXPECT_FALSE(editor->keywordAddButtons[n]->isEnabled()) << n;
        EXPECT_FALSE(editor->keywordDeleteButtons[n]->isHidden()) << n;
        EXPECT_EQ(editor->keywordLabels[n]->text(), six[n]);
    }
    // The server's new list lacks "三", the keyword at index 2 whose delete button is pressed next.
    serverHolds({"一", "二", "四", "五", "六"});
    editor->keywordDeleteButtons[2]->sendActionsForControlEvents(UIControlEventTouchUpInside);
    ASSERT_TRUE(answered(editor->submitter));
    EXPECT_EQ(sentKeywords(), (KeywordList{"一", "二", "四", "五", "六"}));
    refetched();
    EXPECT_TRUE(editor->addKeywordField->isEnabled());
    // Five keywords fill slots 0 to 4, so slot 5 is free to add to again while slot 4, now holding
    // "六", is not.
    EXPECT_TRUE(editor->keywordAddButtons[5]->isEnabled());
    EXPECT_FALSE(editor->keywordAddButtons[4]->isEnabled());
    EXPECT_TRUE(editor->keywordLabels[5]->isHidden());
}

TEST_F(KeywordEditor, RemovingTheLastKeywordSendsAnEmptyList) {
    openWith({"旅游"});
    serverHolds({});
    // The method gets only the button and has to find the slot from it.
    editor->onDeleteKeywordButtonClicked(editor->keywordDeleteButtons[0].get());
    ASSERT_TRUE(answered(editor->submitter));
    // The raw query is checked because the key must be there with an empty value; without the key
    // the request would not say that the list is now empty.
    EXPECT_EQ(server.requestsTo(kSetUserPath).back().rawQuery, "keyword=");
    refetched();
    EXPECT_TRUE(editor->keywords.empty());
    for (int n = 0; n < 6; ++n) EXPECT_TRUE(editor->keywordAddButtons[n]->isEnabled());
}

TEST_F(KeywordEditor, LeavingWithoutAChangePostsOnlyChangedKeywords) {
    openWith({"旅游", "诗词"});
    leave();
    EXPECT_EQ(posted, std::vector<std::string>{"changedKeywords"});
    // The manager is shared and outlives the screen, so the editor must give up its place as
    // delegate when it leaves.
    EXPECT_FALSE(YVUserInfoManager::share()->delegate());
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(KeywordEditor, AListChangedElsewhereIsCaughtAtOpening) {
    // openWith() is not used because it would give both sides the same list. Here the server knows
    // a third keyword, so the fetch at opening finds a difference and sets the refresh flag.
    serverHolds({"诗词", "旅游", "手机"});
    editor = std::make_shared<YVKeywordSetupViewController>();
    editor->keywords = {"旅游", "诗词"};
    open(editor);
    refetched();
    EXPECT_EQ(editor->keywords, (KeywordList{"诗词", "旅游", "手机"}));
    EXPECT_TRUE(editor->needToRefreshKeyWord);
}

TEST_F(KeywordEditor, LeavingDropsAnUploadInFlight) {
    openWith({"旅游"});
    // The delayed reply keeps the upload under way while the editor is left.
    server.on(kSetUserPath, Reply::text(usertest::statusXML(0)).after(0.2));
    editor->addKeywordField->setText("摄影");
    editor->textFieldShouldReturn(editor->addKeywordField.get());
    // A reference of its own lets the test inspect the submitter after the editor has dropped it.
    auto inFlight = editor->submitter;
    ASSERT_TRUE(inFlight);
    leave();
    EXPECT_FALSE(editor->submitter);
    // With its delegate cleared, a late answer can no longer reach the editor.
    EXPECT_FALSE(inFlight->delegate());
}

TEST_F(KeywordEditor, TheSettingsRowSizesItselfToTheList) {
    // The tags stand in rows of three: one to three keywords need a height of 110, four to six
    // need 150. An empty list shrinks the row to 72 and shows the detail label instead.
    struct Case {
        KeywordList list;
        double height;
        bool detail;
    } cases[] = {
        {{}, 72, true},
        {{"一"}, 110, false},
        {{"一", "二", "三"}, 110, false},
        {{"一", "二", "三", "四"}, 150, false},
        {{"一", "二", "三", "四", "五", "六"}, 150, false},
    };
    auto row = YVKeywordSetupCell::create();
    EXPECT_EQ(row->height, 150);
    EXPECT_EQ(row->position(), 3);
    for (const auto& c : cases) {
        row->setKeywords(c.list);
        EXPECT_EQ(row->height, c.height) << c.list.size();
        EXPECT_EQ(row->detailTextLabel()->isHidden(), !c.detail) << c.list.size();
        for (int slot = 0; slot < 6; ++slot) {
            // The tag labels are found by view tags 4881 to 4886, one for each slot. Slots below
            // the list's size are visible, the rest hidden.
            auto tag = std::dynamic_pointer_cast<UILabel>(row->viewWithTag(4881 + slot));
            ASSERT_TRUE(tag);
            EXPECT_EQ(tag->isHidden(), static_cast<size_t>(slot) >= c.list.size()) << slot;
        }
    }
    // It follows the signed-in user's record when an editor announces a change.
    YVLoginManager::sharedLoginManager()->userObject->keyword = {"书法"};
    // The notification carries no list, so the row has to read the signed-in record. The loop
    // ended with six keywords at height 150, so 110 proves that the single new one was taken over.
    NSNotificationCenter::defaultCenter().postNotificationName("updateKeyWordFinished");
    EXPECT_EQ(row->height, 110);
    EXPECT_EQ(std::dynamic_pointer_cast<UILabel>(row->viewWithTag(4881))->text(), "书法");
    // Selecting the row keeps the tag colours.
    row->setSelected(true);
    // UIKit can clear the background colours of a cell's subviews on selection, so the row has to
    // make sure the tags keep theirs.
    EXPECT_TRUE(*row->viewWithTag(4881)->backgroundColor() == *colorFromHexString("f4564d"));
}
