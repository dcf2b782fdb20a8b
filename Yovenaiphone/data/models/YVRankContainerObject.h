/*
 * Pairs the outcome record with a list of ranked users, whose fields are optional text apart from
 * the flag myself.
 */
#pragma once
// Today's answerer ranking (URI "rankoftoday").
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMSerialization/TMSerializable.h"

class YVStatusObject;
class YVRankObject;

class YVRankContainerObject : public TMSerializable {
public:
    std::shared_ptr<YVStatusObject> result;
    std::vector<std::shared_ptr<YVRankObject>> user;  // in the order of the answer
    TM_SERIALIZABLE(YVRankContainerObject)
};

class YVRankObject : public TMSerializable {
public:
    std::optional<std::string> lastAnswerTime;  // as text
    // Being text, "10" compares as less than "9"; convert it before sorting by rank.
    std::optional<std::string> rank;
    std::optional<std::string> todayAnswerCnt;
    std::optional<std::string> level;
    std::optional<std::string> photo;
    std::optional<std::string> nickname;
    std::optional<std::string> dataID;
    bool myself = false;
    TM_SERIALIZABLE(YVRankObject)
};
