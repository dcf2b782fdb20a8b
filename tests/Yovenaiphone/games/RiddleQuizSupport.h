#pragma once
// What the riddle quiz suites share: riddles and batches of them, the demo answers of the test
// server, and a fixture with the start menu at the root of a navigation stack in a key window.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Yovenaiphone/data/models/YVRiddleGameData.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/TestServer.h"
#include "tests/support/Toast.h"

class YVRiddleGameMenuViewController;
class YVRiddleGamePlayViewController;
class UIButton;

namespace riddletest {

// 24 option characters holding "甲乙丙" with "甲" twice.
inline constexpr const char* kPrompts = "甲乙丙甲丁戊己庚辛壬癸子丑寅卯辰巳午未申酉戌亥天";

std::shared_ptr<YVRiddleData> riddle(const std::string& face, const std::string& answer,
                                     const std::string& prompts = kPrompts, const std::string& hint = "打一词");
// `count` riddles "谜面1", "谜面2", ... answered "甲乙丙".
std::vector<std::shared_ptr<YVRiddleData>> batch(int count, int first = 1);
// The XML answer of URI "riddle" with `count` riddles (status as given).
std::string answerXML(int count, int status = 0);

class QuizFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new quiz with the batch pushed on the start menu, its view loaded.
    std::shared_ptr<YVRiddleGamePlayViewController> openQuiz(const std::vector<std::shared_ptr<YVRiddleData>>& first,
                                                             const std::string& type = "");
    // Taps the first visible option with that character; false when there is none.
    bool tapOption(const std::string& character);
    bool tapSlot(size_t index);
    // Fills the row with the answer ("甲乙丙") or a wrong one and lets the next riddle come.
    void answer(bool right);
    // Lets the option buttons of a riddle just shown spring up.
    void settleBoard();
    // Moves the clock to that many seconds after the quiz opened.
    void advanceToQuizTime(double seconds);
    // Waits for the quiz's batch request to be answered.
    bool waitForBatch();
    static std::string toast() { return testenv::toast(); }
    std::string coverText() const;
    std::string alertTitle() const;
    bool tapAlertButton(const std::string& title);

    testenv::TestServer server;
    // What the server answers to "riddle": riddles per batch, the status, or a failure (500).
    std::atomic<int> serverBatch{30};
    std::atomic<int> serverStatus{0};
    std::atomic<bool> serverFails{false};
    std::atomic<double> serverDelay{0};  // wall seconds before the answer
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<YVRiddleGameMenuViewController> menu;
    std::shared_ptr<UINavigationController> nav;
    std::shared_ptr<YVRiddleGamePlayViewController> quiz;
    double startedAt = 0;
};

}  // namespace riddletest
