#pragma once
// The riddle game's answer (URI "riddle"): riddles found by answer or drawn for the quiz.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMSerialization/TMSerializable.h"

class YVStatusObject;
class YVRiddleData;

class YVRiddleGameData : public TMSerializable {
public:
    std::shared_ptr<YVStatusObject> result;
    std::vector<std::shared_ptr<YVRiddleData>> riddle;
    TM_SERIALIZABLE(YVRiddleGameData)
};

class YVRiddleData : public TMSerializable {
public:
    std::optional<std::string> answer;
    std::optional<std::string> hint;  // shown after the riddle's text: "%@ [%@]"
    std::optional<std::string> category;
    std::optional<std::string> face;  // the riddle's text
    std::optional<std::string> annotation;
    std::optional<std::string> prompts;  // the choices of the quiz's option buttons
    std::optional<std::string> url;

    // Set by the quiz when it judges the player's answer; never read from an answer.
    bool answerCorrect = false;
    bool finished = false;
    TM_SERIALIZABLE(YVRiddleData)
};
