// Field-by-field reading of the deeper answers, and the places where a declaration decides
// what an element becomes.
#include <gtest/gtest.h>

#include "Yovenaiphone/data/models/YV7YearLuckyItemContainerObject.h"
#include "Yovenaiphone/data/models/YVBasicInfoContainerObject.h"
#include "Yovenaiphone/data/models/YVCommentContainerObject.h"
#include "Yovenaiphone/data/models/YVLocationObject.h"
#include "Yovenaiphone/data/models/YVLuckyDetailContainerObject.h"
#include "Yovenaiphone/data/models/YVMyCollectDataObject.h"
#include "Yovenaiphone/data/models/YVNearlyQuestionContainerObject.h"
#include "Yovenaiphone/data/models/YVPushObject.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/data/models/YVQuestionDetailContainerObject.h"
#include "Yovenaiphone/data/models/YVRiddleGameData.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/models/YVUserCenterContainerObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "tests/Yovenaiphone/data/ModelTestSupport.h"

using modeltest::at;
using modeltest::readAnswer;
using modeltest::readFixture;
using Strings = std::vector<std::string>;

// The answer nests question, answers and follow-ups, with the result, the related questions and
// the web address beside the question. Objects are held by pointers that are null when absent, so
// ASSERTs come before each group of reads; an EXPECT would carry on and dereference null.
TEST(QuestionDetailAnswer, ReadsQuestionAnswersFollowUpsAndRelated) {
    auto a = readFixture<YVQuestionDetailContainerObject>();
    ASSERT_TRUE(a && a->result && a->question && a->related && a->wapinfo);
    EXPECT_EQ(a->result->status, 0);
    EXPECT_EQ(a->result->message, "");
    EXPECT_EQ(a->result->millis, 38);
    // Optional texts keep two cases apart: the message above came empty and is "", while debug has
    // no value at all. Code that shows these texts has to handle both.
    EXPECT_EQ(a->result->debug, std::nullopt);
    EXPECT_EQ(a->wapinfo->url, "http://127.0.0.1:18080/front/wap/q/7203155");

    auto& q = *a->question;
    EXPECT_EQ(q.dataID, "7203155");  // from the id attribute
    EXPECT_FALSE(q.fake);
    // Counts and scores of this class stay text, so they are compared as strings. The millis of
    // the result record above is a real number.
    EXPECT_EQ(q.pv, "1386");
    EXPECT_TRUE(q.solved);
    EXPECT_TRUE(q.urgent);
    EXPECT_FALSE(q.anonymous);
    EXPECT_FALSE(q.mine);
    EXPECT_EQ(q.score, "50");
    // Times become dates while reading, and at() makes the expected date from the same written
    // form.
    EXPECT_EQ(q.time, at("2025-03-18 21:07:45"));
    EXPECT_EQ(q.auditId, "");  // present and empty
    ASSERT_TRUE(q.location);
    EXPECT_EQ(q.location->name, "杭州市西湖区文三路");
    EXPECT_EQ(q.location->latitude, "30.2772");
    EXPECT_EQ(q.location->longitude, "120.1339");
    EXPECT_EQ(q.location->judgeHide, "0");
    ASSERT_TRUE(q.user);
    EXPECT_EQ(q.user->dataID, "10086");
    EXPECT_EQ(q.user->nickname, "西湖边的猫");
    EXPECT_EQ(q.user->level, "6");
    EXPECT_EQ(q.user->numOfBestAnswers, "12");
    EXPECT_EQ(q.user->numOfAnswers, "87");
    EXPECT_EQ(q.user->gender, "女");
    EXPECT_EQ(q.user->photo, "http://127.0.0.1:18080/pic/u/10086.jpg");
    ASSERT_TRUE(q.category);
    EXPECT_EQ(q.category->dataID, "305");
    EXPECT_EQ(q.category->name, "旅游");
    EXPECT_EQ(q.title, "春天去杭州西湖，哪几个景点最值得看？");
    // The repeated elements form a list in the order of the answer. The extra parentheses are
    // needed because the preprocessor would otherwise split the macro's arguments at the commas
    // inside the braces.
    EXPECT_EQ(q.image, (Strings{"5f3c9a1e0b7d4c22", "8a1d2e4f6b9c0a31", "c0ffee1234abcd56"}));
    EXPECT_TRUE(q.fakeImageDatas.empty());
    EXPECT_TRUE(q.hasID() && q.hasScore() && q.hasAnswer() && q.hasImage() && q.hasSupplement() && q.hasLocation());

    ASSERT_EQ(q.supplement.size(), 2u);
    EXPECT_EQ(q.supplement[0]->dataID, "88201");
    EXPECT_EQ(q.supplement[0]->time, at("2025-03-18 21:30:02"));
    EXPECT_EQ(q.supplement[0]->image, Strings{"d41d8cd98f00b204"});
    EXPECT_EQ(q.supplement[1]->content, "预算每人五百以内。");
    // A supplement without pictures has an empty list, so loops over it need no check for absence.
    EXPECT_TRUE(q.supplement[1]->image.empty());

    ASSERT_EQ(q.answer.size(), 3u);
    auto& best = *q.answer[0];
    EXPECT_EQ(best.dataID, "5501234");
    EXPECT_TRUE(best.agreed);
    EXPECT_FALSE(best.disagreed);
    EXPECT_TRUE(best.selected);
    EXPECT_TRUE(best.elite);
    // Seven flags are checked at once: the whole expression is false only if all of them are, so a
    // failure does not tell which one was set.
    EXPECT_FALSE(best.hideBottomBar || best.transformed || best.fake || best.selectedAnimation ||
                 best.judgeShowAllContent || best.anonymous || best.mine);
    EXPECT_EQ(best.time, at("2025-03-18 22:15:09"));
    EXPECT_TRUE(best.hasLocation());
    EXPECT_EQ(best.location->name, "杭州市上城区");
    ASSERT_TRUE(best.user);
    EXPECT_EQ(best.user->dataID, "20417");
    EXPECT_EQ(best.user->nickname, "老杭州");
    ASSERT_TRUE(best.hasTeam());
    EXPECT_EQ(best.team->dataID, "77");
    EXPECT_EQ(best.team->nickname, "浙江旅游达人团");
    EXPECT_EQ(best.team->photo, "http://127.0.0.1:18080/pic/t/77.jpg");
    // In an answer this is an object with three counts; in a related question further down the
    // member of the same name is a plain text, "4".
    ASSERT_TRUE(best.numOfAgreements);
    EXPECT_EQ(best.numOfAgreements->comment, "3");
    EXPECT_EQ(best.numOfAgreements->yes, "42");
    EXPECT_EQ(best.numOfAgreements->no, "0");
    EXPECT_EQ(best.image, (Strings{"e5f6a7b8c9d0e1f2", "f2e1d0c9b8a7f6e5"}));
    EXPECT_TRUE(best.hasImage());

    ASSERT_TRUE(best.hasFollowUp());
    ASSERT_EQ(best.followUp.size(), 2u);
    // Follow-ups mix two kinds in one list: a question put to the answerer, with ask set, and an
    // addition without it. hasAsk() tells them apart.
    auto& ask = *best.followUp[0];
    EXPECT_EQ(ask.dataID, "9001");
    EXPECT_TRUE(ask.ask);
    EXPECT_TRUE(ask.hasAsk());
    EXPECT_EQ(ask.content, "游船在哪里坐？要提前买票吗？");
    EXPECT_EQ(ask.time, at("2025-03-18 22:40:00"));
    EXPECT_EQ(ask.user->dataID, "10086");
    EXPECT_FALSE(ask.hasLocation());
    EXPECT_FALSE(ask.hasImage());
    auto& supplement = *best.followUp[1];
    EXPECT_FALSE(supplement.hasAsk());
    ASSERT_TRUE(supplement.location);
    EXPECT_FALSE(supplement.hasLocation());  // a place without a name does not count
    EXPECT_TRUE(supplement.hasImage());
    // Pictures from the answer and locally held picture data are separate members, so having the
    // first does not imply the second.
    EXPECT_FALSE(supplement.hasFakeImage());

    auto& anonymous = *q.answer[1];
    EXPECT_TRUE(anonymous.anonymous);
    EXPECT_TRUE(anonymous.disagreed);
    // The location object exists here, yet hasLocation() is false, so code should ask
    // hasLocation() and not test the pointer. The third answer gives the same result with no
    // location object at all.
    ASSERT_TRUE(anonymous.location);
    EXPECT_FALSE(anonymous.hasLocation());
    EXPECT_FALSE(anonymous.hasTeam());
    EXPECT_FALSE(anonymous.hasFollowUp());
    EXPECT_FALSE(anonymous.hasImage());
    EXPECT_EQ(anonymous.numOfAgreements->no, "2");

    auto& official = *q.answer[2];
    EXPECT_TRUE(official.mine);
    // These flags sit on the author, while mine sits on the answer itself; the two are read
    // independently.
    EXPECT_TRUE(official.user->myself);
    EXPECT_TRUE(official.user->pseudo);
    EXPECT_TRUE(official.user->system);
    EXPECT_EQ(official.location, nullptr);
    EXPECT_FALSE(official.hasLocation());

    ASSERT_EQ(a->related->question.size(), 3u);
    Strings relatedIds;
    // Collecting the ids first lets one comparison check both their values and their order. A
    // missing id becomes "" and shows up as a mismatch, where dereferencing an empty optional
    // would be undefined.
    for (auto& r : a->related->question) relatedIds.push_back(r->dataID.value_or(""));
    EXPECT_EQ(relatedIds, (Strings{"6900112", "6912880", "7011347"}));
    EXPECT_EQ(a->related->question[1]->title, "杭州带老人去哪里玩比较轻松？");
    EXPECT_EQ(a->related->question[1]->numOfAnswers, "3");
    EXPECT_EQ(a->related->question[1]->numOfAgreements, "4");
    EXPECT_EQ(a->related->question[2]->time, at("2025-01-05 18:45:00"));
}

// Each comment carries its replies in thread, and each reply has its own author. The flag for the
// user's own entries therefore differs within one comment: the comment is by somebody else, its
// first reply is not.
TEST(QuestionDetailAnswer, ReadsCommentsWithTheirReplies) {
    auto a = readFixture<YVCommentContainerObject>();
    ASSERT_TRUE(a && a->result);
    ASSERT_EQ(a->comment.size(), 2u);
    auto& c = *a->comment[0];
    EXPECT_EQ(c.dataID, "330101");
    EXPECT_EQ(c.time, at("2025-03-18 23:01:15"));
    EXPECT_EQ(c.content, "说得很详细，收藏了！");
    ASSERT_TRUE(c.user);
    EXPECT_EQ(c.user->dataID, "30555");
    EXPECT_EQ(c.user->level, "4");
    EXPECT_FALSE(c.user->myself);
    ASSERT_EQ(c.thread.size(), 2u);
    EXPECT_EQ(c.thread[0]->dataID, "330150");
    EXPECT_EQ(c.thread[0]->content, "不客气，玩得开心。");
    EXPECT_TRUE(c.thread[0]->user->myself);
    EXPECT_EQ(c.thread[1]->dataID, "330162");
    EXPECT_EQ(c.thread[1]->time, at("2025-03-19 07:55:00"));
    EXPECT_TRUE(a->comment[1]->thread.empty());
    EXPECT_EQ(a->comment[1]->user->nickname, "小鹿乱撞");
}

// The reply is a set of independent cards. A card that occurs once is a pointer and one that can
// repeat is a list, so absence shows as null in the first case and as an empty list in the second.
TEST(RobotReply, ReadsEveryCardSection) {
    auto a = readFixture<YVQANewContainerObject>();
    ASSERT_TRUE(a && a->result);
    EXPECT_EQ(a->result->millis, 215);
    EXPECT_EQ(a->result->debug, "qa=0.18s;baike=0.03s;vr=0.02s");

    ASSERT_TRUE(a->autoAnswer);
    EXPECT_EQ(a->autoAnswer->type, "auto");
    EXPECT_EQ(a->autoAnswer->qid, "7203155");
    EXPECT_TRUE(a->autoAnswer->attr);
    EXPECT_TRUE(a->autoAnswer->yovena);
    // The weight remains text although it looks like a number, unlike itemCount of the search
    // card, which is read as one.
    EXPECT_EQ(a->autoAnswer->weight, "0.92");
    EXPECT_EQ(a->autoAnswer->tag, "景点");
    ASSERT_TRUE(a->autoAnswer->question);
    EXPECT_EQ(a->autoAnswer->question->dataID, "7203155");
    EXPECT_EQ(a->autoAnswer->question->numOfAnswers, "3");

    ASSERT_EQ(a->baike.size(), 2u);
    EXPECT_EQ(a->baike[0]->lid, "441022");
    EXPECT_EQ(a->baike[0]->image, (Strings{"b1a2c3d4e5f60718", "293a4b5c6d7e8f90"}));
    ASSERT_EQ(a->baike[0]->paragraph.size(), 2u);
    EXPECT_EQ(a->baike[0]->paragraph[1]->title, "主要景点");
    EXPECT_EQ(a->baike[0]->paragraph[1]->anchor, "section_3");
    EXPECT_EQ(a->baike[1]->title, "西湖醋鱼");
    EXPECT_TRUE(a->baike[1]->paragraph.empty());
    // Single paragraphs have a list of their own beside the full entries, so they must not be
    // looked for inside baike.
    ASSERT_EQ(a->baikepara.size(), 1u);
    EXPECT_EQ(a->baikepara[0]->title, "断桥残雪");

    ASSERT_TRUE(a->search);
    EXPECT_EQ(a->search->itemCount, 128);

    ASSERT_TRUE(a->idioms);
    ASSERT_EQ(a->idioms->idiom.size(), 2u);
    EXPECT_EQ(a->idioms->idiom[0]->name, "淡妆浓抹");
    EXPECT_EQ(a->idioms->idiom[0]->pronunciation, "dàn zhuāng nóng mǒ");
    EXPECT_EQ(a->idioms->idiom[1]->source, "宋·陆游《入蜀记》");

    ASSERT_TRUE(a->firmtel);
    ASSERT_EQ(a->firmtel->firm.size(), 2u);
    EXPECT_EQ(a->firmtel->firm[1]->tel, "0571-87028089");
    // The distance includes its unit and can be shown as it is, but not compared or sorted as a
    // number.
    EXPECT_EQ(a->firmtel->firm[1]->distance, "850米");

    ASSERT_TRUE(a->verses);
    EXPECT_EQ(a->verses->tag, "西湖");
    ASSERT_EQ(a->verses->verse.size(), 2u);
    EXPECT_TRUE(a->verses->verse[0]->bOpen);
    EXPECT_EQ(a->verses->verse[0]->author, "苏轼");
    EXPECT_EQ(a->verses->verse[0]->category, "七言绝句");
    EXPECT_FALSE(a->verses->verse[1]->bOpen);
    EXPECT_EQ(a->verses->verse[1]->annotation, std::nullopt);

    ASSERT_TRUE(a->riddles);
    EXPECT_TRUE(a->riddles->fuzzy);
    EXPECT_EQ(a->riddles->hitType, "answer");
    ASSERT_EQ(a->riddles->riddle.size(), 1u);
    EXPECT_EQ(a->riddles->riddle[0]->answer, "西湖");
    EXPECT_EQ(a->riddles->riddle[0]->face, "水上游来一只船（打一杭州景点）");

    ASSERT_EQ(a->sjzz.size(), 2u);
    EXPECT_EQ(a->sjzz[0]->dataID, "9120");
    EXPECT_EQ(a->sjzz[0]->qid, "6677001");
    // Here image is a single optional text, while an encyclopedia entry above has a list of them.
    // The second item shows the case without a picture: no value instead of an empty list.
    EXPECT_EQ(a->sjzz[0]->image, "7b7b7b7b0c0c0c0c");
    EXPECT_EQ(a->sjzz[1]->dataID, "9133");
    EXPECT_EQ(a->sjzz[1]->image, std::nullopt);

    // Entries of this list come in different shapes: the first fills results and leaves root null,
    // the second does the reverse. Code that walks the list has to test the pointer before using
    // either.
    ASSERT_EQ(a->vr.size(), 2u);
    auto& places = *a->vr[0];
    EXPECT_EQ(places.vrtype, "poi");
    EXPECT_EQ(places.vrsubtype, "food");
    EXPECT_EQ(places.vrid, "vr-20250318-01");
    ASSERT_TRUE(places.location);
    EXPECT_EQ(places.location->name, "断桥");
    ASSERT_TRUE(places.results);
    EXPECT_EQ(places.results->retState, 1);
    EXPECT_EQ(places.results->sourceType, 10003);
    EXPECT_EQ(places.results->rankType, 2);
    EXPECT_EQ(places.results->OpenByApp, 1);
    ASSERT_EQ(places.results->item.size(), 2u);
    auto& shop = *places.results->item[0];
    EXPECT_EQ(shop.ShopName, "楼外楼");
    // The dishes arrive as one text separated by commas; the reader does not split it into a list.
    EXPECT_EQ(shop.DishTags, "西湖醋鱼,东坡肉,龙井虾仁");
    EXPECT_EQ(shop.goto_url_app, "yovenamap://route?shop=1001");
    EXPECT_EQ(shop.score, "9.1");
    EXPECT_FALSE(shop.bOpen);
    EXPECT_TRUE(places.results->item[1]->bOpen);
    EXPECT_EQ(places.results->item[1]->PhoneNo, std::nullopt);
    EXPECT_EQ(places.root, nullptr);
    auto& trip = *a->vr[1];
    ASSERT_TRUE(trip.root);
    EXPECT_EQ(trip.root->cmd_id, "50110");
    EXPECT_EQ(trip.root->trip_from, "杭州");
    EXPECT_EQ(trip.root->trip_to, "上海");
    EXPECT_EQ(trip.results, nullptr);

    ASSERT_EQ(a->question.size(), 2u);
    auto& similar = *a->question[0];
    EXPECT_EQ(similar.dataID, "6900112");
    EXPECT_TRUE(similar.goodAnswer);
    ASSERT_TRUE(similar.user);
    EXPECT_EQ(similar.user->dataID, "52011");
    EXPECT_EQ(similar.user->nickname, "背包客阿杰");
    ASSERT_EQ(similar.answer.size(), 2u);
    EXPECT_EQ(similar.answer[0]->dataID, "6901001");
    EXPECT_EQ(similar.answer[0]->location->name, "苏堤");
    EXPECT_TRUE(similar.answer[1]->anonymous);
    // An anonymous answer has no author object, so user must be tested before its name or picture
    // is used.
    EXPECT_EQ(similar.answer[1]->user, nullptr);
    EXPECT_TRUE(a->question[1]->anonymous);
    EXPECT_TRUE(a->question[1]->answer.empty());
}

// A question element without any children still becomes an entry with its id, because the id is an
// attribute. It is not dropped for being empty.
TEST(RobotReply, AnAnswerWithOnlyAResultAndQuestionsLeavesTheCardsAbsent) {
    auto a = readAnswer<YVQANewContainerObject>(
        "<r><result><status>0</status></result><question id=\"1\"><title>t</title></question>"
        "<question id=\"2\"/></r>");
    ASSERT_TRUE(a);
    ASSERT_EQ(a->question.size(), 2u);
    EXPECT_EQ(a->question[1]->dataID, "2");
    // None of the card pointers may be set to an empty object, since a non-null pointer is how a
    // present card is recognised.
    EXPECT_FALSE(a->autoAnswer || a->search || a->idioms || a->firmtel || a->verses || a->riddles);
    EXPECT_TRUE(a->baike.empty() && a->baikepara.empty() && a->sjzz.empty() && a->vr.empty());
}

// The four messages fill different members: the new answer has a question and an answer, the
// agreement has a person and no question, and the failed audits have a question or an answer. The
// types are compared as one list, which also fixes the order.
TEST(MessageBox, ReadsMessagesWithAgreementsAnswersAndQuestions) {
    auto a = readFixture<YVUserCenterContainerObject>();
    ASSERT_TRUE(a && a->result && a->msgbox);
    EXPECT_EQ(a->msgbox->uid, "10086");
    ASSERT_EQ(a->msgbox->msg.size(), 4u);
    Strings types;
    for (auto& m : a->msgbox->msg) types.push_back(m->type.value_or(""));
    EXPECT_EQ(types, (Strings{"got_answer", "answer_agreed", "q_audit_failed", "a_audit_failed"}));

    auto& got = *a->msgbox->msg[0];
    EXPECT_EQ(got.dataID, "m-1000231");
    EXPECT_FALSE(got.read);
    EXPECT_EQ(got.time, at("2025-03-18 22:15:10"));
    EXPECT_EQ(got.agreement, nullptr);
    ASSERT_EQ(got.question.size(), 1u);
    auto& q = *got.question[0];
    EXPECT_EQ(q.dataID, "7203155");
    EXPECT_TRUE(q.solved);  // "TRUE" in capitals
    EXPECT_EQ(q.score, "50");
    // Both ids are missing here, whereas the failed question further down has an audit id and a
    // toid that came empty. The difference between no value and "" must survive reading.
    EXPECT_EQ(q.auditId, std::nullopt);
    EXPECT_EQ(q.toid, std::nullopt);
    ASSERT_TRUE(q.user && q.location);
    EXPECT_EQ(q.user->dataID, "10086");
    EXPECT_FALSE(q.user->anonymous);
    EXPECT_EQ(q.location->name, "杭州市西湖区文三路");
    EXPECT_EQ(q.image, Strings{"5f3c9a1e0b7d4c22"});
    ASSERT_EQ(got.answer.size(), 1u);
    EXPECT_EQ(got.answer[0]->dataID, "5501234");
    EXPECT_EQ(got.answer[0]->toid, "5501234");
    EXPECT_EQ(got.answer[0]->user->nickname, "老杭州");
    EXPECT_EQ(got.answer[0]->location->latitude, "30.2428");

    auto& agreed = *a->msgbox->msg[1];
    EXPECT_TRUE(agreed.read);
    // The agreement holds the person who agreed along with the time, so dataID here is that
    // person's id and not the message's.
    ASSERT_TRUE(agreed.agreement);
    EXPECT_EQ(agreed.agreement->dataID, "30555");
    EXPECT_EQ(agreed.agreement->nickname, "爱吃龙井虾仁");
    EXPECT_EQ(agreed.agreement->time, at("2025-03-19 07:59:58"));
    EXPECT_TRUE(agreed.question.empty());

    // at() throws on an empty list, which ends the test with a failure, while [] would read past
    // the end.
    auto& failedQuestion = *a->msgbox->msg[2]->question.at(0);
    EXPECT_EQ(failedQuestion.auditId, "A20250320-0042");
    EXPECT_EQ(failedQuestion.toid, "");  // present and empty
    EXPECT_TRUE(failedQuestion.anonymous);
    EXPECT_FALSE(failedQuestion.solved);
    EXPECT_EQ(failedQuestion.user, nullptr);
    auto& failedAnswer = *a->msgbox->msg[3]->answer.at(0);
    EXPECT_EQ(failedAnswer.auditId, "B20250317-1108");
    EXPECT_TRUE(failedAnswer.anonymous);
}

TEST(RiddleGame, ReadsRiddlesAndKeepsTheQuizStateOutOfTheAnswer) {
    auto a = readFixture<YVRiddleGameData>();
    ASSERT_TRUE(a && a->result);
    ASSERT_EQ(a->riddle.size(), 3u);
    auto& r = *a->riddle[0];
    EXPECT_EQ(r.face, "一口咬掉牛尾巴");
    EXPECT_EQ(r.hint, "打一字");
    EXPECT_EQ(r.answer, "告");
    EXPECT_EQ(r.category, "字谜");
    EXPECT_EQ(r.annotation, "“一口”加上去掉尾巴的“牛”，合成“告”字。");
    // The choices offered to the player come as one text separated by commas and are kept that
    // way.
    EXPECT_EQ(r.prompts, "告,吉,舌,牢");
    EXPECT_EQ(r.url, "http://127.0.0.1:18080/front/riddle/1001");
    EXPECT_EQ(a->riddle[1]->answer, "雨");
    EXPECT_EQ(a->riddle[2]->annotation, std::nullopt);
    EXPECT_EQ(a->riddle[2]->url, std::nullopt);
    // Both flags must start as false for each riddle, as no riddle has been played when the answer
    // is read.
    for (auto& each : a->riddle) EXPECT_FALSE(each->finished || each->answerCorrect);

    // The quiz state is the client's own: an answer that names it changes nothing.
    std::vector<std::string> skipped;
    // The second argument collects the names of elements that were passed over. The riddle also
    // has an attribute named finished, which sets nothing and adds no entry to that list.
    auto b = readAnswer<YVRiddleGameData>(
        "<r><riddle finished=\"true\"><face>f</face><finished>true</finished>"
        "<answerCorrect>TRUE</answerCorrect></riddle></r>",
        &skipped);
    ASSERT_EQ(b->riddle.size(), 1u);
    EXPECT_FALSE(b->riddle[0]->finished);
    EXPECT_FALSE(b->riddle[0]->answerCorrect);
    EXPECT_EQ(b->riddle[0]->face, "f");
    // The names stand in the order in which the elements occur, so a changed order fails as well.
    EXPECT_EQ(skipped, (Strings{"finished", "answerCorrect"}));
}

// Each case follows the class's declaration where a name means different things elsewhere.
TEST(AnswerModels, DeclarationsDecideWhatAnElementBecomes) {
    // urgent is text in a list question (a flag in the detail question): kept as it came.
    auto list = readFixture<YVNearlyQuestionContainerObject>();
    ASSERT_EQ(list->question.size(), 2u);
    EXPECT_EQ(list->question[0]->urgent, "1");
    EXPECT_EQ(list->question[1]->urgent, "0");
    auto listWithWord =
        readAnswer<YVNearlyQuestionContainerObject>("<r><question><urgent> true </urgent></question></r>");
    // The surrounding spaces prove that the text is neither trimmed nor turned into a flag on its
    // way in.
    EXPECT_EQ(listWithWord->question.at(0)->urgent, " true ");

    // elite, solved and selected are text in the collected question and answer.
    auto collect = readFixture<YVMyCollectDataObject>();
    auto& cq = *collect->fitem.at(0)->question;
    EXPECT_EQ(cq.elite, "1");
    EXPECT_EQ(cq.solved, "1");
    EXPECT_EQ(cq.answer->selected, "1");
    EXPECT_EQ(cq.answer->elite, "1");
    // In the same answer mine is a real flag, so the type cannot be guessed from the look of the
    // value; each member's declaration has to be checked.
    EXPECT_TRUE(cq.answer->mine);

    // flag is text in a red envelope of the list and a number in the detail.
    auto lucky = readFixture<YV7YearLuckyItemContainerObject>();
    ASSERT_EQ(lucky->details->detail.size(), 2u);
    // As text, "0" is a value that is present, so code must compare it and not merely test whether
    // it is set.
    EXPECT_EQ(lucky->details->detail[0]->flag, "0");
    EXPECT_EQ(lucky->details->detail[1]->flag, "1");
    // recvcnt and loginat are plain numbers. loginat is not turned into a date, unlike ctime in
    // the detail below.
    EXPECT_EQ(lucky->recvcnt, 2);
    EXPECT_EQ(lucky->loginat, 1742368800);
    auto detail = readFixture<YVLuckyDetailContainerObject>();
    EXPECT_EQ(detail->flag, 1);
    EXPECT_EQ(detail->wxurl, "http://127.0.0.1:18080/front/anniv7/share?lm=LM20250301001&to=wx");

    // The detail list's element type is written without a star and still names the class.
    ASSERT_TRUE(detail->details);
    ASSERT_EQ(detail->details->detail.size(), 3u);
    EXPECT_TRUE(detail->details->detail[0]->owner);
    EXPECT_EQ(detail->details->detail[0]->qb, "2");
    EXPECT_EQ(detail->details->detail[2]->nickname, "小鹿乱撞");
    EXPECT_EQ(detail->details->detail[2]->ctime, at("2025-03-02 08:00:40"));

    // description is an ordinary mapped text of the version and the festival.
    auto info = readFixture<YVBasicInfoContainerObject>();
    EXPECT_EQ(info->appInfo->descriptionText, "新版本上线：问答速度更快，新增成语接龙游戏。");
    EXPECT_EQ(info->festivalInfo->descriptionText, "春分到，和悠维一起踏青去。");
    EXPECT_TRUE(info->festivalInfo->active);
    EXPECT_EQ(info->eventInfo->start, at("2025-03-01 00:00:00"));
    EXPECT_EQ(info->eventInfo->close, at("2025-03-31 23:59:59"));
    EXPECT_EQ(info->userInfo->msgCnt, "3");

    // Picture data is declared, but of a type the reader does not read: only screens fill it.
    std::vector<std::string> skipped;
    // The same unread element is placed at three depths: in the question, its answer and the
    // follow-up. Passing over it must not stop the reader, and the elements around it must still
    // be created, even where it is their only child.
    auto q = readAnswer<YVQuestionDetailContainerObject>(
        "<r><question><fakeImageDatas>AAEC</fakeImageDatas><answer><fakeImageDatas>AA</fakeImageDatas>"
        "<followUp><fakeImageDatas>AA</fakeImageDatas></followUp></answer></question></r>",
        &skipped);
    ASSERT_TRUE(q->question);
    EXPECT_TRUE(q->question->fakeImageDatas.empty());
    ASSERT_EQ(q->question->answer.size(), 1u);
    EXPECT_TRUE(q->question->answer[0]->fakeImageDatas.empty());
    ASSERT_EQ(q->question->answer[0]->followUp.size(), 1u);
    EXPECT_FALSE(q->question->answer[0]->followUp[0]->hasFakeImage());
    // A name is listed once for each occurrence, without removing repeats and without telling at
    // which depth it was found.
    EXPECT_EQ(skipped, (Strings{"fakeImageDatas", "fakeImageDatas", "fakeImageDatas"}));
}

// A result may be written with attributes, with child elements or with a mix of both, and fills
// the same members. The failed answer uses the mix: status is an attribute and is converted to the
// number 105, message is an element.
TEST(AnswerModels, ResultRecordReadsFromAttributesLikeFromElements) {
    auto push = readFixture<YVPushObject>();
    ASSERT_TRUE(push->result);
    EXPECT_EQ(push->result->status, 0);
    EXPECT_EQ(push->result->millis, 2);
    EXPECT_EQ(push->result->message, "");
    auto failed =
        readAnswer<YVStatusContainerObject>("<r><result status=\"105\"><message>请重新登录</message></result></r>");
    EXPECT_EQ(failed->result->status, 105);
    EXPECT_EQ(failed->result->message, "请重新登录");

    auto user = readFixture<YVUserContainerObject>();
    ASSERT_TRUE(user->user && user->user->levelInfo && user->user->settings);
    // The score of this user record is a number, whereas a question's score is text, so the two
    // cannot be compared directly.
    EXPECT_EQ(user->user->score, 12860);
    EXPECT_EQ(user->user->keyword, (Strings{"旅游", "美食", "杭州"}));
    EXPECT_TRUE(user->user->settings->qqremind);
    EXPECT_EQ(user->user->levelInfo->progress, 62);
    // The level is a number here but text in the author of a question or comment. Within the
    // ranks, users is text again.
    EXPECT_EQ(user->user->levelInfo->level, 9);
    ASSERT_EQ(user->user->levelInfo->rank.size(), 2u);
    EXPECT_EQ(user->user->levelInfo->rank[1]->users, "310");
    ASSERT_EQ(user->user->mostAnsweredCategory.size(), 2u);
    EXPECT_EQ(user->user->mostAnsweredCategory[1]->dataID, "306");
}
