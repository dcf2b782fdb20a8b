// The models' own operations: presence checks, the audit check, the random idiom pick and the
// keyless copies of the robot card entries.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "Yovenaiphone/data/models/YVIdiomListingData.h"
#include "Yovenaiphone/data/models/YVKeylessCoder.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/data/models/YVQuestionDetailContainerObject.h"
#include "Yovenaiphone/data/models/YVUserAnswerContainerObject.h"
#include "Yovenaiphone/data/models/YVUserQuestionContainerObject.h"
#include "tests/Yovenaiphone/data/ModelTestSupport.h"

using Opt = std::optional<std::string>;

namespace {
// The latitude is filled in every time, so a case without a name shows that coordinates alone do
// not make hasLocation true. Only the name varies between cases.
std::shared_ptr<YVQuestionDetailLocation> place(Opt name) {
    auto l = std::make_shared<YVQuestionDetailLocation>();
    l->name = std::move(name);
    l->latitude = "30.1";
    return l;
}
}  // namespace

TEST(ModelHelpers, PresenceChecksOfTheQuestionDetail) {
    struct Case {
        const char* what;
        std::function<void(YVQuestionDetail&)> set;
        // A check missing from this map is expected to be NO. All six checks are compared in each
        // case, so one that wrongly turns YES fails just like one that stays NO.
        std::map<std::string, bool> expected;  // only the checks that turn YES
    };
    const std::vector<Case> cases = {
        {"nothing", [](YVQuestionDetail&) {}, {}},
        {"empty id and score",
         [](YVQuestionDetail& q) {
             // Empty texts are used on purpose. hasID and hasScore ask whether the optional holds
             // a value, not whether the text has any length.
             q.dataID = "";
             q.score = "";
         },
         {{"hasID", true}, {"hasScore", true}}},
        {"place without name", [](YVQuestionDetail& q) { q.location = place(std::nullopt); }, {}},
        {"place with empty name", [](YVQuestionDetail& q) { q.location = place(""); }, {{"hasLocation", true}}},
        {"one picture", [](YVQuestionDetail& q) { q.image = {"p1"}; }, {{"hasImage", true}}},
        {"picture data only",
         [](YVQuestionDetail& q) {
             // Raw picture bytes sit in their own property and must not turn hasImage to YES,
             // because that check follows the image list alone.
             q.fakeImageDatas = {{1, 2}};
         },
         {}},
        {"answer and supplement",
         [](YVQuestionDetail& q) {
             q.answer = {std::make_shared<YVQuestionDetailAnswer>()};
             q.supplement = {std::make_shared<YVQuestionDetailSupplement>()};
         },
         {{"hasAnswer", true}, {"hasSupplement", true}}},
    };
    for (auto& c : cases) {
        YVQuestionDetail q;
        c.set(q);
        std::map<std::string, bool> got = {
            {"hasID", q.hasID()},       {"hasScore", q.hasScore()},           {"hasAnswer", q.hasAnswer()},
            {"hasImage", q.hasImage()}, {"hasSupplement", q.hasSupplement()}, {"hasLocation", q.hasLocation()}};
        for (auto& [name, value] : got) {
            // The lookup goes through count first because at throws on a missing key, and most
            // cases name only a few of the six checks.
            bool want = c.expected.count(name) ? c.expected.at(name) : false;
            EXPECT_EQ(value, want) << c.what << ": " << name;
        }
    }
}

TEST(ModelHelpers, PresenceChecksOfAnswersAndFollowUps) {
    YVQuestionDetailAnswer a;
    // Joining the checks with || makes the line fail as soon as one of them is YES on a freshly
    // made answer.
    EXPECT_FALSE(a.hasTeam() || a.hasFollowUp() || a.hasImage() || a.hasLocation());
    a.location = place(std::nullopt);
    EXPECT_FALSE(a.hasLocation());
    // This is the same location object as above. Giving it a name is enough to turn the check.
    a.location->name = "西湖";
    a.team = std::make_shared<YVQuestionDetailTeam>();
    a.followUp.push_back(std::make_shared<YVQuestionDetailAnswerFollowUp>());
    a.image.push_back("p");
    EXPECT_TRUE(a.hasTeam() && a.hasFollowUp() && a.hasImage() && a.hasLocation());

    YVQuestionDetailAnswerFollowUp f;
    EXPECT_FALSE(f.hasAsk() || f.hasImage() || f.hasFakeImage() || f.hasLocation());
    f.ask = true;
    // A follow-up has a separate hasFakeImage check. The bytes added here satisfy it, while
    // hasImage still has to stay NO below because the image list is empty.
    f.fakeImageDatas.push_back({0xFF, 0xD8});
    f.location = place("断桥");
    EXPECT_TRUE(f.hasAsk() && f.hasFakeImage() && f.hasLocation());
    EXPECT_FALSE(f.hasImage());

    YVUserQuestionObject uq;
    YVUserAnswerObject ua;
    EXPECT_FALSE(uq.hasImage() || ua.hasImage());
    uq.image.push_back("p");
    ua.image.push_back("p");
    EXPECT_TRUE(uq.hasImage() && ua.hasImage());
}

TEST(ModelHelpers, PassedAuditUnlessAnAuditIdIsSet) {
    struct Case {
        Opt auditId;
        bool passed;
    };
    // Absent and empty ids both pass. A single space and "0" both fail, which pins down that the
    // id is neither trimmed nor read as a number: one character of any kind is enough to fail.
    for (auto& c : {Case{std::nullopt, true}, Case{"", true}, Case{"A20250320-0042", false}, Case{" ", false},
                    Case{"0", false}}) {
        YVUserQuestionObject q;
        q.auditId = c.auditId;
        YVMyAnswerObject a;
        a.auditId = c.auditId;
        EXPECT_EQ(q.passedAudit(), c.passed) << c.auditId.value_or("(absent)");
        EXPECT_EQ(a.passedAudit(), c.passed) << c.auditId.value_or("(absent)");
    }
    // As read from the histories: an answer element with an audit id fails, one without passes.
    auto questions = modeltest::readFixture<YVUserQuestionContainerObject>();
    // The size is asserted rather than expected because the lines below index both entries, and
    // going on with a shorter list would read out of range.
    ASSERT_EQ(questions->qhistory->question.size(), 2u);
    EXPECT_TRUE(questions->qhistory->question[0]->passedAudit());
    EXPECT_TRUE(questions->qhistory->question[0]->hasImage());
    EXPECT_EQ(questions->qhistory->question[0]->numOfAnswers, 3);
    EXPECT_FALSE(questions->qhistory->question[1]->passedAudit());
    EXPECT_FALSE(questions->qhistory->question[1]->hasImage());
    auto answers = modeltest::readFixture<YVUserAnswerContainerObject>();
    ASSERT_EQ(answers->ahistory->question.size(), 2u);
    EXPECT_TRUE(answers->ahistory->question[0]->myanswer->passedAudit());
    EXPECT_EQ(answers->ahistory->question[0]->myanswer->numOfAgreements, 42);
    EXPECT_EQ(answers->ahistory->question[0]->score, 50);
    EXPECT_FALSE(answers->ahistory->question[1]->myanswer->passedAudit());
    EXPECT_FALSE(answers->ahistory->question[1]->hasImage());
}

namespace {
// Each entry's id is its starting position as decimal text, so the expected lists below can be
// read as indexes into the untouched listing.
std::shared_ptr<YVIdiomListingData> listing(size_t n) {
    auto l = std::make_shared<YVIdiomListingData>();
    for (size_t i = 0; i < n; ++i) {
        auto e = std::make_shared<YVIdiomContentData>();
        e->dataID = std::to_string(i);
        l->idiom.push_back(e);
    }
    return l;
}
std::vector<std::string> ids(const YVIdiomListingData& l) {
    std::vector<std::string> out;
    for (auto& e : l.idiom) out.push_back(e->dataID.value_or("?"));
    return out;
}
// Hands out the given numbers in turn and counts the calls.
struct Script {
    std::vector<uint32_t> numbers;
    size_t calls = 0;
    // The returned function holds a pointer to this Script, so the Script has to outlive it.
    // Asking for more numbers than were scripted makes at throw, which fails the test instead of
    // supplying a made-up number.
    YVIdiomListingData::RandomSource source() {
        return [this] { return numbers.at(calls++); };
    }
};
}  // namespace

TEST(ModelHelpers, RandomIdiomKeepsFourDistinctEntriesInTheOrderDrawn) {
    struct Case {
        size_t entries;
        std::vector<uint32_t> numbers;
        std::vector<std::string> expected;
    };
    // Each number is reduced modulo the entries still left, and the entry picked leaves the pool
    // while the rest keep their order. With 5 entries and 7, 0, 100, 3: index 2 takes "2" and
    // leaves 0 1 3 4; index 0 takes "0" and leaves 1 3 4; index 1 takes "3" and leaves 1 4; index
    // 1 takes "4".
    const std::vector<Case> cases = {
        {4, {}, {"0", "1", "2", "3"}},              // fewer than 5: unchanged, nothing drawn
        {5, {7, 0, 100, 3}, {"2", "0", "3", "4"}},  // 7%5, 0%4, 100%3, 3%2
        // 11%12 -> "11"; 11%11 -> "0"; 4294967295%10 = 5 of 1..10 -> "6"; 9%9 -> "1"
        {12, {11, 11, 0xFFFFFFFFu, 9}, {"11", "0", "6", "1"}},
    };
    for (auto& c : cases) {
        auto l = listing(c.entries);
        // This copies the pointers, not the entries, so the search at the end of the loop compares
        // object identity.
        auto before = l->idiom;
        Script script{c.numbers};
        auto result = YVIdiomListingData::RandomIdiom(l, script.source());
        EXPECT_EQ(result, l) << c.entries;  // the same listing, changed in place
        EXPECT_EQ(ids(*l), c.expected) << c.entries;
        // The count has to match exactly: four draws for the larger listings, and none for the
        // listing of four. An extra or a saved draw would shift the result of a scripted source.
        EXPECT_EQ(script.calls, c.numbers.size()) << c.entries;
        for (auto& e : l->idiom)  // the very entries of the answer, not copies
            EXPECT_NE(std::find(before.begin(), before.end(), e), before.end());
    }
    // A null listing comes back as null instead of being dereferenced.
    EXPECT_EQ(YVIdiomListingData::RandomIdiom(nullptr, [] { return 0u; }), nullptr);
}

TEST(ModelHelpers, RandomIdiomWithASeededSourceDrawsEveryEntryWithoutRepeats) {
    // Five is the smallest size at which anything is drawn, and there just one entry is left out.
    // Twelve leaves most entries out.
    for (size_t n : {5u, 12u}) {
        std::map<std::string, int> picked;
        // Seeding a new engine from the loop counter gives the same picks on every run, so the
        // bounds below cannot fail by chance.
        for (uint32_t seed = 1; seed <= 600; ++seed) {
            std::mt19937 engine(seed);
            auto l = listing(n);
            // The engine is captured by reference so that successive draws advance it. A captured
            // copy would not move the engine declared above.
            YVIdiomListingData::RandomIdiom(l, [&] { return static_cast<uint32_t>(engine()); });
            auto got = ids(*l);
            ASSERT_EQ(got.size(), 4u) << "seed " << seed;
            EXPECT_EQ(std::set<std::string>(got.begin(), got.end()).size(), 4u) << "seed " << seed;
            for (auto& id : got) ++picked[id];
        }
        // Every entry turns up, none far from its share (600 * 4 / n).
        ASSERT_EQ(picked.size(), n);
        // For 5 entries the share is 2400 / 5 = 480, which allows counts between 336 and 624. For
        // 12 it is 200, which allows 140 to 260.
        double share = 600.0 * 4 / static_cast<double>(n);
        for (auto& [id, count] : picked) {
            EXPECT_GT(count, share * 0.7) << n << " entries, id " << id;
            EXPECT_LT(count, share * 1.3) << n << " entries, id " << id;
        }
    }
    // The system's source works too.
    auto l = listing(12);
    // Without a second argument the default source is used. Its picks cannot be predicted, so only
    // their number and distinctness are checked.
    YVIdiomListingData::RandomIdiom(l);
    auto got = ids(*l);
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()).size(), 4u);
}

TEST(ModelHelpers, CardEntryCopiesKeepTheirTextsAndOpenStateButNotSingle) {
    auto reply = modeltest::readFixture<YVQANewContainerObject>();
    // Everything dereferenced or indexed further down is asserted here first, so a broken fixture
    // ends the test instead of crashing it.
    ASSERT_TRUE(reply && reply->idioms && reply->verses && reply->vr.size() == 2 && reply->vr[0]->results);

    auto idioms = reply->idioms->idiom;
    idioms[0]->bOpen = true;
    // Both flags are switched on before copying. The copy must then show bOpen as YES and bSingle
    // as NO, which tells a deliberately dropped flag from one that was never set.
    idioms[0]->bSingle = true;
    auto idiomCopies = YVArchivedCopy(idioms);
    ASSERT_EQ(idiomCopies.size(), idioms.size());
    for (size_t i = 0; i < idioms.size(); ++i) {
        auto& a = *idioms[i];
        auto& b = *idiomCopies[i];
        // The copies have to be separate objects, otherwise the comparison of texts below would
        // hold trivially.
        EXPECT_NE(&a, &b);
        EXPECT_EQ(std::tie(a.lid, a.meaning, a.source, a.pronunciation, a.name, a.bOpen),
                  std::tie(b.lid, b.meaning, b.source, b.pronunciation, b.name, b.bOpen));
        EXPECT_FALSE(b.bSingle);
    }

    auto verses = reply->verses->verse;
    verses[1]->bSingle = true;
    auto verseCopies = YVArchivedCopy(verses);
    ASSERT_EQ(verseCopies.size(), 2u);
    for (size_t i = 0; i < verses.size(); ++i) {
        auto& a = *verses[i];
        auto& b = *verseCopies[i];
        EXPECT_EQ(
            std::tie(a.title, a.author, a.source, a.dynasty, a.subject, a.content, a.annotation, a.category, a.bOpen),
            std::tie(b.title, b.author, b.source, b.dynasty, b.subject, b.content, b.annotation, b.category, b.bOpen));
        EXPECT_FALSE(b.bSingle);
    }
    // The test never sets this flag itself, so the open state comes from the fixture and has
    // survived the copy.
    EXPECT_TRUE(verseCopies[0]->bOpen);
    EXPECT_EQ(verseCopies[1]->source, std::nullopt);  // absent stays absent

    auto places = reply->vr[0]->results->item;
    auto placeCopies = YVArchivedCopy(places);
    ASSERT_EQ(placeCopies.size(), 2u);
    // Gathering the texts as optionals keeps an absent text different from an empty one when the
    // lists are compared.
    auto texts = [](const YVQAItem& p) {
        return std::vector<Opt>{p.Address,      p.AvgPrice,   p.BranchName, p.Card,     p.Category,      p.DishTags,
                                p.PhoneNo,      p.PromoTitle, p.ShopName,   p.ShopTags, p.SnapTags,      p.Star,
                                p.shop_url,     p.coord_url,  p.left_url,   p.goto_url, p.coord_url_app, p.left_url_app,
                                p.goto_url_app, p.distance,   p.score};
    };
    for (size_t i = 0; i < places.size(); ++i) {
        EXPECT_EQ(texts(*placeCopies[i]), texts(*places[i]));
        EXPECT_EQ(placeCopies[i]->bOpen, places[i]->bOpen);
    }
    EXPECT_EQ(placeCopies[0]->goto_url_app, "yovenamap://route?shop=1001");
    EXPECT_TRUE(placeCopies[1]->bOpen);

    // The archive is positional: a place writes its 21 texts and then its open state.
    YVKeylessCoder coder;
    places[0]->encodeWithCoder(coder);
    // 21 texts plus one open flag make 22 slots. Absent texts must take a slot too, or the later
    // values would be read back into the wrong properties.
    EXPECT_EQ(coder.count(), 22u);
    // The first value decoded is the first one written, here the address. Writing and reading
    // therefore have to keep the same field order.
    EXPECT_EQ(coder.decodeObject(), "杭州市西湖区孤山路30号");
    // Reading past the end gives absent texts and NO instead of failing.
    YVKeylessCoder empty;
    auto blank = YVIdiom::createWithCoder(empty);
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->name, std::nullopt);
    EXPECT_FALSE(blank->bOpen);
}
