#pragma once
// Hands a riddle to the answer robot from the riddle quiz (a tip) and from its result screen (a
// wrong answer): the robot's page asks "猜谜语 " and the riddle's face, warns before the player
// leaves the game there, and its back returns to the screen at depth 1 of the stack.
#include <memory>
#include <optional>
#include <string>

class UINavigationController;

class YVRiddleGameAskRobot {
public:
    YVRiddleGameAskRobot() = delete;
    static constexpr const char* kCoverString = "确定要终止游戏吗？";
    static constexpr size_t kLongFace = 21;  // UTF-16 units from which a face is cut
    static constexpr size_t kCutFace = 18;   // what a long face keeps, followed by "…"

    // "猜谜语 " and the face, a face of 21 or more UTF-16 units cut to its first 18 and "…".
    static std::string questionForFace(const std::optional<std::string>& face);
    // Pushes, animated, a new answer page with the question and the leave warning, the tab bar
    // hidden, after setting the page's return depth to 1. Nothing without a navigation controller.
    static void push(const std::shared_ptr<UINavigationController>& navigationController,
                     const std::optional<std::string>& face);
};
