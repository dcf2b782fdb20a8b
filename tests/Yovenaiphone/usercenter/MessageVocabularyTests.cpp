// The message box's vocabulary: type numbers, labels and visible types with the again/more rule,
// the content text of questions and answers, who their author is, and the unused helpers.
#include <gtest/gtest.h>

#include <limits>

#include "Yovenaiphone/data/YVStringObject.h"
#include "Yovenaiphone/data/models/YVNearlyQuestionContainerObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/usercenter/YVUserCenterCellConfigObject.h"
#include "Yovenaiphone/usercenter/YVUserCenterMsgRegulation.h"
#include "tests/Yovenaiphone/usercenter/UsercenterTestSupport.h"

using R = YVUserCenterMsgRegulation;
using namespace usertest;

namespace {
// What the conversion returns for a type that is not in the table. Both a label and a visible type
// can be asked for it: they are empty and -1.
constexpr int64_t kUnknownType = std::numeric_limits<int64_t>::max();
}

TEST(MessageVocabulary, NumbersEveryTypeAndNothingElse) {
    const auto& table = R::typeTable();
    // The position in the table is the number, so a row inserted before the end would shift every
    // number after it. Fixing the size makes a change to the table show up here.
    ASSERT_EQ(table.size(), 23u);
    // Each row must convert back to its own index. This also rules out duplicates, since two rows
    // with the same type cannot both give their own position.
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(R::convertMessageTypeToEnum(std::string(table[i].type)), static_cast<int64_t>(i)) << table[i].type;
    // The loop alone would still pass if the table were reordered, because it takes its
    // expectations from the table. These two lines pin the first and the last number to fixed
    // types.
    EXPECT_EQ(R::convertMessageTypeToEnum(std::string("got_question")), 0);
    EXPECT_EQ(R::convertMessageTypeToEnum(std::string("wxlisten_invited")), 22);
    // Matching is exact: a capital letter, an empty string, a trailing space and an absent type
    // are all unknown.
    for (std::optional<std::string> unknown :
         {std::optional<std::string>("Got_question"), std::optional<std::string>(""),
          std::optional<std::string>("got_question "), std::optional<std::string>()})
        EXPECT_EQ(R::convertMessageTypeToEnum(unknown), kUnknownType) << unknown.value_or("<none>");
}

TEST(MessageVocabulary, LabelsAndVisibleTypesFollowTheTable) {
    struct Case {
        int64_t number;
        const char* label;
        // Several numbers share one visible type: 3, 4, 17 and 18 give 1, 5 and 19 give 3, 6 and
        // 20 give 4. An unknown number gives -1, which keeps it apart from the valid 0.
        int64_t visible;
    } cases[] = {
        {0, "向你求助", 0},
        {2, "向你追问", 2},
        {3, "采纳了你的答案", 1},
        {4, "回答了你的问题", 1},
        {5, "回答了你的追问", 3},
        {6, "补充了答案", 4},
        {13, "赞了你的答案", 0},
        {14, "发出了求助", 0},
        {16, "发出了追问", 2},
        {17, "选择了满意答案", 1},
        {18, "回答了问题", 1},
        {19, "回答了追问", 3},
        {20, "补充了回答", 4},
        {21, "", 0},
        {22, "", 0},
        {kUnknownType, "", -1},
    };
    // The label function takes the message as well as the number, because number 14 depends on its
    // questions. This one holds none, and 14 then gets its ordinary label.
    auto plain = message("x");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(R::labelForNumber(c.number, *plain), c.label);
        EXPECT_EQ(R::visibleTypeForNumber(c.number), c.visible);
    }
    // A request for help whose last question is anonymous says so.
    auto anonymous =
        message("new_question", {question("q1", "t", std::nullopt), question("q2", "t", std::nullopt, nullptr, true)});
    EXPECT_EQ(R::labelForNumber(14, *anonymous), "匿名发出了求助");
    // The reverse order: the first question is anonymous and the last is not, so the ordinary
    // label is expected. A check of the first question, or of any question, would fail here.
    auto named = message("new_question", {question("q1", "t", std::nullopt, nullptr, true), question("q2", "t", {})});
    EXPECT_EQ(R::labelForNumber(14, *named), "发出了求助");
}

// Only exactly two questions keep "again"; 0, 1 and 3 all become "more". The rule touches
// answered_again and answer_again, while got_answer and asked_again keep their type even with one
// question.
TEST(MessageVocabulary, AgainBecomesMoreUnlessTheMessageHoldsTwoQuestions) {
    struct Case {
        const char* type;
        size_t questions;
        const char* shown;
    } cases[] = {
        {"answered_again", 2, "answered_again"}, {"answered_again", 1, "answered_more"},
        {"answered_again", 3, "answered_more"},  {"answered_again", 0, "answered_more"},
        {"answer_again", 2, "answer_again"},     {"answer_again", 1, "answer_more"},
        {"got_answer", 1, "got_answer"},         {"asked_again", 1, "asked_again"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " with " + std::to_string(c.questions));
        std::vector<std::shared_ptr<YVUserCenterQuestionObject>> qs;
        for (size_t i = 0; i < c.questions; ++i) qs.push_back(question("q" + std::to_string(i), "t", std::nullopt));
        auto m = message(c.type, qs);
        EXPECT_EQ(R::displayedType(*m).value_or(""), c.shown);
        // The type as sent keeps its own number (the tap uses it).
        EXPECT_EQ(R::convertMessageTypeToEnum(m->type), R::convertMessageTypeToEnum(std::string(c.type)));
    }
    // A message without a type stays without one; it does not turn into an empty string.
    EXPECT_FALSE(R::displayedType(*message(std::nullopt)).has_value());
}

// The line break stands only between two non-empty parts. Title and content give "标题\n内容", but an
// absent or empty content leaves the title alone with no trailing break, and content without a
// title has no leading one.
TEST(MessageVocabulary, ContentTextOfEachRecordKind) {
    // A record class of its own, separate from the user-centre question, yet its title and content
    // must be joined by the same rule.
    auto nearly = std::make_shared<YVNearlyQuestionObject>();
    nearly->title = "附近";
    nearly->content = "有什么好吃的";
    // A serializable record that is neither a question nor an answer. It must give an empty text,
    // and the next test expects an empty id and name for its kind as well.
    auto other = std::make_shared<YVUserObject>();
    struct Case {
        const char* what;
        std::shared_ptr<TMSerializable> record;
        const char* text;
    } cases[] = {
        {"question with title and content", question("q", "标题", "内容"), "标题\n内容"},
        {"question with title only", question("q", "标题", std::nullopt), "标题"},
        {"question with empty content", question("q", "标题", ""), "标题"},
        {"question with content only", question("q", std::nullopt, "内容"), "内容"},
        {"question with neither", question("q", std::nullopt, std::nullopt), ""},
        {"answer", answer("a", "回答"), "回答"},
        {"answer without content", answer("a", std::nullopt), ""},
        {"answer-tab question", nearly, "附近\n有什么好吃的"},
        {"another record", other, ""},
        {"no record", nullptr, ""},
    };
    // The function takes a raw pointer, and the case without a record passes null, which has to
    // give an empty string.
    for (const auto& c : cases) EXPECT_EQ(R::generateRegulationString(c.record.get()), c.text) << c.what;
}

// The anonymous flag decides before the user is looked at: the name is 匿名用户 even when the record
// has no user at all. The id is empty in both anonymous cases, so 20001 never comes out of a
// hidden author's record.
TEST(MessageVocabulary, AuthorIdAndNameHideAnonymousAuthors) {
    auto someone = user("20001", "答主");
    struct Case {
        const char* what;
        std::shared_ptr<TMSerializable> record;
        const char* id;
        const char* name;
    } cases[] = {
        {"answer", answer("a", "x", someone), "20001", "答主"},
        {"anonymous answer", answer("a", "x", someone, true), "", "匿名用户"},
        {"answer without user", answer("a", "x"), "", ""},
        {"anonymous answer without user", answer("a", "x", nullptr, true), "", "匿名用户"},
        {"question", question("q", "t", {}, someone), "20001", "答主"},
        {"anonymous question", question("q", "t", {}, someone, true), "", "匿名用户"},
        {"another record", std::make_shared<YVUserObject>(), "", ""},
        {"no record", nullptr, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(R::getUserIDFromObject(c.record.get()), c.id);
        EXPECT_EQ(R::getUserNameFromObject(c.record.get()), c.name);
    }
}

TEST(MessageVocabulary, ClippedContentAndAuthorPrefixes) {
    // No record gives no object at all, unlike a record without content, which gives an object
    // with an empty string further down.
    EXPECT_EQ(R::getContentTextFromObjectWithLengthCellData(nullptr, 5, nullptr), nullptr);
    auto exact = R::getContentTextFromObjectWithLengthCellData(answer("a", "一二三").get(), 3, nullptr);
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->string, "一二三");
    EXPECT_FALSE(exact->bClip);
    // The limit of 3 includes the ellipsis: four characters are cut to the first two plus "…". It
    // counts characters and not bytes, since each of these takes three bytes in UTF-8. Exactly
    // three characters, as above, stay whole.
    auto cut = R::getContentTextFromObjectWithLengthCellData(answer("a", "一二三四").get(), 3, nullptr);
    EXPECT_EQ(cut->string, "一二…");
    EXPECT_TRUE(cut->bClip);
    auto empty = R::getContentTextFromObjectWithLengthCellData(answer("a", std::nullopt).get(), 3, nullptr);
    EXPECT_EQ(empty->string, "");
    EXPECT_FALSE(empty->bClip);

    // One config is changed step by step, so the order of the checks matters: each setting stays
    // on for the ones after it.
    YVUserCenterCellConfigObject config;
    auto named = answer("a", "x", user("1", "小明"));
    EXPECT_EQ(R::getMsgAuthorNameByCellData(named.get(), &config), "小明:");
    config.useNameRegulation = true;
    EXPECT_EQ(R::getMsgAuthorNameByCellData(named.get(), &config), "<小明:>");
    // The brackets are for named authors only. useNameRegulation is still on here, yet the
    // anonymous name comes without them.
    EXPECT_EQ(R::getMsgAuthorNameByCellData(answer("a", "x", user("1", "小明"), true).get(), &config), "匿名用户:");
    config.isMe = true;
    // isMe wins over the author's name and over the brackets, although useNameRegulation is still
    // set.
    EXPECT_EQ(R::getMsgAuthorNameByCellData(named.get(), &config), "我:");
    // A record that has no author gives an empty prefix, even with both settings on; not even the
    // colon remains.
    EXPECT_EQ(R::getMsgAuthorNameByCellData(std::make_shared<YVUserObject>().get(), &config), "");

    // The answer depends on how the string begins: the anonymous prefix and the prefix for oneself
    // give true, an ordinary name gives false, and so does null.
    YVStringObject text;
    text.string = "匿名用户:你好";
    EXPECT_TRUE(R::canTouchArea(&text));
    text.string = "我:你好";
    EXPECT_TRUE(R::canTouchArea(&text));
    text.string = "小明:你好";
    EXPECT_FALSE(R::canTouchArea(&text));
    EXPECT_FALSE(R::canTouchArea(nullptr));
    EXPECT_FALSE(R::ifMoreBtnShow(named.get()));
}
