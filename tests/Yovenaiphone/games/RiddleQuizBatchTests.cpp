// The quiz's supply of riddles against the test server: when the next batch is asked for and at
// which difficulty, waiting behind the cover, and batches that fail or bring nothing, first and
// later, while waiting or not.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "Yovenaiphone/games/YVRiddleGameFinishViewController.h"
#include "Yovenaiphone/games/YVRiddleGameMenuViewController.h"
#include "Yovenaiphone/games/YVRiddleGamePlayViewController.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "platform/foundation/RunLoop.h"
#include "tests/Yovenaiphone/games/RiddleQuizSupport.h"
#include "tests/support/Settle.h"

using namespace riddletest;

namespace {
class RiddleQuizBatches : public QuizFixture {
protected:
    size_t requests() { return server.requestsTo("/front/riddle").size(); }
    std::string lastDifficulty() {
        return server.requestsTo("/front/riddle").back().queryValue("difficulty").value_or("");
    }
    bool covered() { return YVLoadingCoverManager::defaultManager()->loadingView != nullptr; }
    // The failure text covers the screen (taking its touches) for 2.5 seconds.
    void letTheFailureTextGo() { yv::RunLoop::main().fastForwardBy(2.5); }
};
}  // namespace

TEST_F(RiddleQuizBatches, TheNextBatchIsAskedForEarlyAndHarderAsTheQuizGoesOn) {
    struct Request {
        int riddle;  // the riddle about to be shown when it left
        std::string difficulty;
        bool operator==(const Request&) const = default;
    };
    struct Case {
        int first;
        int play;
        std::vector<Request> expected;
    } cases[] = {
        {30, 75, {{11, "1"}, {41, "2"}, {71, "3"}}},
        {21, 3, {{2, "1"}}},
        {5, 3, {{1, "1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        server.clearRequests();
        openQuiz(batch(c.first));
        std::vector<Request> seen;
        for (int riddle = 1; riddle <= c.play; ++riddle) {
            ASSERT_TRUE(waitForBatch());
            ASSERT_EQ(quiz->currentIndex, riddle);
            if (requests() > seen.size()) seen.push_back({riddle, lastDifficulty()});
            answer(false);
        }
        EXPECT_EQ(seen, c.expected);
        const auto query = server.requestsTo("/front/riddle").front();
        EXPECT_EQ(query.queryValue("action"), "category");
        EXPECT_EQ(query.queryValue("query"), "");
        EXPECT_EQ(query.queryValue("limit"), "30");
    }
}

TEST_F(RiddleQuizBatches, RiddlesLeftOutAsUnplayableStillCountForTheDifficulty) {
    // 40 riddles, 15 of them with answers longer than the row: 25 to play, 40 loaded.
    auto first = batch(25);
    for (int i = 0; i < 15; ++i) first.insert(first.begin() + 2 * i + 1, riddle("长谜面", "甲乙丙丁戊己庚辛"));
    openQuiz(first);
    // When the request leaves is the other case's subject; the server may hear it a riddle later.
    for (int shown = 0; shown < 10 && requests() == 0; ++shown) {
        ASSERT_TRUE(waitForBatch());
        answer(false);
    }
    ASSERT_EQ(requests(), 1u);
    EXPECT_EQ(lastDifficulty(), "2") << "40 riddles loaded";
}

TEST_F(RiddleQuizBatches, WithoutARiddleReadyTheQuizWaitsBehindTheCover) {
    // The server's answers never come while the case runs (the hold ends when the server stops):
    // the batches are handed to the screen directly.
    serverDelay = 3600;
    auto arrive = [&](int count) {
        auto data = std::make_shared<YVRiddleGameData>();
        for (auto& r : batch(count, 100)) data->riddle.push_back(r);
        quiz->modelDidFinishLoadWithResult(nullptr, data);
        settleBoard();
    };
    quiz = std::make_shared<YVRiddleGamePlayViewController>("字谜", batch(1));
    nav->pushViewController(quiz, false);
    window->layoutIfNeeded();
    // The one riddle is held back: the screen waits and asks at once.
    EXPECT_EQ(quiz->currentIndex, 0);
    EXPECT_TRUE(quiz->waitingForQuestion);
    EXPECT_EQ(coverText(), "加载中...");
    ASSERT_TRUE(testenv::settle(0, [&] { return requests() == 1; }));
    EXPECT_EQ(server.requestsTo("/front/riddle").at(0).queryValue("query"), "字谜");

    // One riddle more: two are ready, the first is shown and the next batch is asked for.
    arrive(1);
    EXPECT_EQ(quiz->currentIndex, 1);
    EXPECT_FALSE(covered());
    EXPECT_TRUE(quiz->loadingData);

    // Before the next riddle the screen waits again, on the request already in flight.
    answer(true);
    EXPECT_TRUE(quiz->waitingForQuestion);
    EXPECT_EQ(coverText(), "加载中...");
    arrive(30);
    EXPECT_EQ(quiz->currentIndex, 2);
    EXPECT_FALSE(quiz->waitingForQuestion);
    EXPECT_FALSE(covered());
}

TEST_F(RiddleQuizBatches, ARequestInFlightServesTheWaitWithoutASecond) {
    // The server holds the batch until the screen waits for it, so the request is still in
    // flight then however slowly this thread gets there (a delay of its own would be outrun by
    // a loaded machine).
    std::promise<void> release;
    server.on("/front/riddle", [held = release.get_future().share()](const testenv::TestServer::Request&) {
        held.wait_for(std::chrono::seconds(30));
        return testenv::TestServer::Reply::text(answerXML(30));
    });
    {
        struct ReleaseAtEnd {
            std::promise<void>& release;
            ~ReleaseAtEnd() { release.set_value(); }
        } releaseAtEnd{release};
        openQuiz(batch(2));
        EXPECT_TRUE(quiz->loadingData);
        answer(false);
        EXPECT_TRUE(quiz->waitingForQuestion);
    }
    ASSERT_TRUE(waitForBatch());
    EXPECT_EQ(quiz->currentIndex, 2);
    EXPECT_EQ(requests(), 1U);
}

TEST_F(RiddleQuizBatches, ABatchThatFailsOrBringsNothing) {
    struct Case {
        const char* name;
        int status;
        int riddles;
        bool fails;
    } replies[] = {
        {"a refused answer (login expired)", 105, 30, false},
        {"an empty batch", 0, 0, false},
        {"a failed request", 0, 30, true},
    };
    for (const auto& r : replies) {
        SCOPED_TRACE(r.name);
        serverStatus = r.status;
        serverBatch = r.riddles;
        serverFails = r.fails;

        // Not waiting: only the failure text; the quiz goes on and the next riddle asks again.
        server.clearRequests();
        openQuiz(batch(4));
        ASSERT_TRUE(waitForBatch());
        EXPECT_EQ(coverText(), "加载失败");
        EXPECT_FALSE(quiz->waitingForQuestion);
        letTheFailureTextGo();
        answer(false);
        ASSERT_TRUE(waitForBatch());
        EXPECT_EQ(quiz->currentIndex, 2);
        EXPECT_EQ(requests(), 2U);
        letTheFailureTextGo();

        // Waiting after riddles were shown: the quiz ends with what was played.
        answer(true);
        ASSERT_TRUE(waitForBatch());
        letTheFailureTextGo();
        answer(false);  // the fourth riddle is held back: the screen waits, and the batch fails
        ASSERT_TRUE(waitForBatch());
        EXPECT_EQ(alertTitle(), "没题了");
        ASSERT_TRUE(tapAlertButton("确定"));
        auto result = std::dynamic_pointer_cast<YVRiddleGameFinishViewController>(nav->topViewController());
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->finishCount, 3);
        EXPECT_EQ(result->correctCount, 1);

        // Waiting before any riddle was shown: nothing to show, back to the start menu.
        openQuiz(batch(1));
        ASSERT_TRUE(waitForBatch());
        yv::RunLoop::main().fastForwardBy(1);
        EXPECT_EQ(nav->topViewController(), menu);
        EXPECT_EQ(coverText(), "加载失败");
    }
}
