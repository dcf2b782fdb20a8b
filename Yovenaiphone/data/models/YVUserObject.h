/*
 * Gathers the user's own fields in YVUserObject and hangs the counters, settings and level details
 * on it as separate records. Those pointers start null, so a missing group differs from one
 * holding defaults. Some figures are numbers and others optional text, so check the type of a
 * field before comparing it with its namesake in another record.
 */
#pragma once
// The user record: the answer of "user" (YVUserContainerObject) with its nested records, and
// the short user record that the message box and the question lists embed.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMSerialization/TMSerializable.h"

class YVStatusObject;
class YVUserObject;
class YVUserStats;
class YVUserSettingsObject;
class YVUserLevelInfoObject;
class YVUserRankInfoObject;
class YVMostAnsweredCategory;

class YVUserContainerObject : public TMSerializable {
public:
    std::shared_ptr<YVStatusObject> result;
    std::shared_ptr<YVUserObject> user;
    TM_SERIALIZABLE(YVUserContainerObject)
};

class YVUserObject : public TMSerializable {
public:
    std::optional<std::string> dataID;
    std::optional<std::string> name;
    std::optional<std::string> location;  // the user's place, as text
    std::optional<std::string> introduction;
    std::optional<std::string> gender;  // "男" or "女"
    // Stays 0 when it was not set, so 0 does not prove that the user has no points.
    int64_t score = 0;
    std::shared_ptr<YVUserStats> stats;
    std::optional<std::string> photo;
    // Text here, while levelInfo->level is a number; comparing the two needs a conversion.
    std::optional<std::string> level;
    std::optional<std::string> nickname;
    std::vector<std::string> keyword;
    std::optional<std::string> experience;
    bool pseudo = false;  // not an ordinary user; with system, the service's own account
    bool system = false;
    // A null pointer means the settings are unknown, which differs from a settings record with
    // qqremind false.
    std::shared_ptr<YVUserSettingsObject> settings;
    std::shared_ptr<YVUserLevelInfoObject> levelInfo;
    std::vector<std::shared_ptr<YVMostAnsweredCategory>> mostAnsweredCategory;
    TM_SERIALIZABLE(YVUserObject)
};

class YVUserStats : public TMSerializable {
public:
    std::optional<std::string> numOfBestAnswers;
    std::optional<std::string> numOfHelpedPeople;
    std::optional<std::string> numOfAnswers;
    std::optional<std::string> msgCnt;
    TM_SERIALIZABLE(YVUserStats)
};

class YVUserSettingsObject : public TMSerializable {
public:
    bool qqremind = false;
    TM_SERIALIZABLE(YVUserSettingsObject)
};

class YVUserLevelInfoObject : public TMSerializable {
public:
    // progress and level default to 0 when unset, whereas the text fields beside them can show
    // that they are missing.
    int64_t progress = 0;
    std::optional<std::string> deficit;
    std::optional<std::string> experience;
    std::optional<std::string> nextTitle;
    std::optional<std::string> nextLevel;
    std::optional<std::string> title;
    int64_t level = 0;
    // A list of level and user-count pairs, both as text, not the user's own rank.
    std::vector<std::shared_ptr<YVUserRankInfoObject>> rank;
    TM_SERIALIZABLE(YVUserLevelInfoObject)
};

class YVUserRankInfoObject : public TMSerializable {
public:
    std::optional<std::string> users;
    std::optional<std::string> level;
    TM_SERIALIZABLE(YVUserRankInfoObject)
};

class YVMostAnsweredCategory : public TMSerializable {
public:
    std::optional<std::string> numOfQuestions;
    std::optional<std::string> name;
    std::optional<std::string> dataID;
    TM_SERIALIZABLE(YVMostAnsweredCategory)
};

// A user as a message or a listed question names them.
class YVUserCenterUserObject : public TMSerializable {
public:
    std::optional<std::string> dataID;
    std::optional<std::string> nickname;
    std::optional<std::string> photo;
    // The flag does not clear nickname or photo, which can still be set, so code that displays the
    // user has to test it.
    bool anonymous = false;
    TM_SERIALIZABLE(YVUserCenterUserObject)
};
