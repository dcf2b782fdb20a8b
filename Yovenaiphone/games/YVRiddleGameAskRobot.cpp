/*
 * Turns a riddle's face into a question and opens a new answer page with it, fully set up before
 * it is pushed.
 */
#include "Yovenaiphone/games/YVRiddleGameAskRobot.h"

#include "Yovenaiphone/robot/YVNewQAViewController.h"
#include "Yovenaiphone/services/YVQANavigationManager.h"
#include "platform/foundation/Text.h"
#include "platform/uikit/UINavigationController.h"

std::string YVRiddleGameAskRobot::questionForFace(const std::optional<std::string>& face) {
    std::string text = face.value_or("");
    // A face of 20 units stays whole; one of 21 becomes 18 units and the ellipsis, 19 in all. A
    // missing face leaves just the prefix.
    if (yv::Text::utf16Length(text) >= kLongFace) text = yv::Text::utf16Prefix(text, kCutFace) + "…";
    return "猜谜语 " + text;
}

void YVRiddleGameAskRobot::push(const std::shared_ptr<UINavigationController>& navigationController,
                                const std::optional<std::string>& face) {
    if (!navigationController) return;
    auto robot = std::make_shared<YVNewQAViewController>();
    robot->setCoverString(kCoverString);
    robot->setQString(questionForFace(face));
    robot->setHidesBottomBarWhenPushed(true);
    YVQANavigationManager::shareManager()->setNavigationPopToIndex(1);
    navigationController->pushViewController(robot, true);
}
