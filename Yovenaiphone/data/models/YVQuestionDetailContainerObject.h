/*
 * Models one question page as a tree of records: the container points to the outcome, the
 * question, the related list and the web page, and the question leads on to its answers and their
 * follow-ups. Nested records hang on shared pointers that start null, and text and times are
 * optionals, so a value that was not set can be told from an empty one. Flags are plain bools and
 * lose that difference. The inline has... methods compute their result from the fields at each
 * call, so there is no cached state to refresh after a change.
 */
#pragma once
// The answer of the question detail request "q": the question with its asker, category, place,
// pictures, supplements and answers; each answer with its author, team, counters and
// follow-ups; the related questions and the question's web page.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMSerialization/TMSerializable.h"

class YVStatusObject;
class YVQuestionDetail;
class YVRelatedObject;
class YVWapInfoObject;
class YVQuestionDetailLocation;
class YVQuestionDetailUser;
// The name lacks the V of its neighbours; the definition and the category field use the same
// spelling, so a rename has to change them together.
class YQuestionDetailCategory;
class YVQuestionDetailSupplement;
class YVQuestionDetailAnswer;
class YVQuestionDetailTeam;
class YVNumOfAgreements;
class YVQuestionDetailAnswerFollowUp;
class YVRelatedQuestionObject;

// Picture data of a record built on the device before the server has it.
using YVImageData = std::vector<uint8_t>;

class YVQuestionDetailContainerObject : public TMSerializable {
public:
    // Test the pointer before reading status. A YVStatusObject whose status was not set holds 0,
    // which also stands for success.
    std::shared_ptr<YVStatusObject> result;
    std::shared_ptr<YVQuestionDetail> question;
    std::shared_ptr<YVRelatedObject> related;
    std::shared_ptr<YVWapInfoObject> wapinfo;  // its url is the address used for sharing
    TM_SERIALIZABLE(YVQuestionDetailContainerObject)
};

class YVQuestionDetail : public TMSerializable {
public:
    bool fake = false;  // built by a screen for something just posted
    std::optional<std::string> pv;
    bool solved = false;
    bool urgent = false;
    bool anonymous = false;
    bool mine = false;
    // An optional text rather than a number, so it has to be converted before any arithmetic.
    std::optional<std::string> score;  // reward points, as text
    std::optional<NSDate> time;
    std::optional<std::string> dataID;
    std::optional<std::string> auditId;
    std::shared_ptr<YVQuestionDetailLocation> location;
    std::shared_ptr<YVQuestionDetailUser> user;
    std::shared_ptr<YQuestionDetailCategory> category;
    std::optional<std::string> title;
    std::optional<std::string> content;
    std::vector<std::string> image;
    std::vector<YVImageData> fakeImageDatas;  // declared, but only screens fill it
    std::vector<std::shared_ptr<YVQuestionDetailSupplement>> supplement;
    // Copying this list copies the pointers, not the answers: a flag changed through one copy
    // shows in the other.
    std::vector<std::shared_ptr<YVQuestionDetailAnswer>> answer;

    // Presence is enough: an ID set to an empty text still gives true.
    bool hasID() const { return dataID.has_value(); }
    // Tests presence, not the amount: a score of "0" gives true, and only an unset one gives
    // false.
    bool hasScore() const { return score.has_value(); }
    bool hasAnswer() const { return !answer.empty(); }
    // Looks at image alone. A question with two entries in fakeImageDatas and none in image gives
    // false, so a screen showing local pictures must test that list too.
    bool hasImage() const { return !image.empty(); }
    bool hasSupplement() const { return !supplement.empty(); }
    // A place counts only with its name.
    bool hasLocation() const;
    TM_SERIALIZABLE(YVQuestionDetail)
};

// Shared by questions, answers and follow-ups. The fields are independent optionals, so a name can
// come without coordinates, and the coordinates are text that needs converting before use.
class YVQuestionDetailLocation : public TMSerializable {
public:
    std::optional<std::string> name;
    std::optional<std::string> latitude;
    std::optional<std::string> longitude;
    std::optional<std::string> judgeHide;
    TM_SERIALIZABLE(YVQuestionDetailLocation)
};

// Serves as the user of a question, an answer and a follow-up alike. It is a separate type from
// YVUserObject and YVUserCenterUserObject, so the records can't be exchanged.
class YVQuestionDetailUser : public TMSerializable {
public:
    std::optional<std::string> level;
    std::optional<std::string> photo;
    std::optional<std::string> nickname;
    std::optional<std::string> dataID;
    std::optional<std::string> numOfBestAnswers;
    std::optional<std::string> numOfAnswers;
    std::optional<std::string> gender;
    bool myself = false;
    bool pseudo = false;
    bool system = false;
    TM_SERIALIZABLE(YVQuestionDetailUser)
};

class YQuestionDetailCategory : public TMSerializable {
public:
    std::optional<std::string> name;
    std::optional<std::string> dataID;
    TM_SERIALIZABLE(YQuestionDetailCategory)
};

class YVQuestionDetailSupplement : public TMSerializable {
public:
    std::optional<NSDate> time;
    std::optional<std::string> dataID;
    std::optional<std::string> content;
    std::vector<std::string> image;
    TM_SERIALIZABLE(YVQuestionDetailSupplement)
};

class YVQuestionDetailAnswer : public TMSerializable {
public:
    bool hideBottomBar = false;
    bool transformed = false;
    bool fake = false;
    // agreed and disagreed are independent flags; the record does not keep them from both being
    // true.
    bool agreed = false;
    bool disagreed = false;
    bool selected = false;
    bool selectedAnimation = false;
    bool elite = false;
    bool anonymous = false;
    bool mine = false;
    bool judgeShowAllContent = false;
    std::optional<NSDate> time;
    std::optional<std::string> dataID;
    std::shared_ptr<YVQuestionDetailLocation> location;
    std::shared_ptr<YVQuestionDetailUser> user;
    std::shared_ptr<YVQuestionDetailTeam> team;
    std::optional<std::string> content;
    // May be null, and there is no has... method for it, so test the pointer before reading a
    // counter.
    std::shared_ptr<YVNumOfAgreements> numOfAgreements;
    std::vector<std::shared_ptr<YVQuestionDetailAnswerFollowUp>> followUp;
    std::vector<std::string> image;
    std::vector<YVImageData> fakeImageDatas;  // declared, but only screens fill it

    // Tests only the pointer: a team record with no nickname, photo or dataID still counts as a
    // team.
    bool hasTeam() const { return team != nullptr; }
    bool hasFollowUp() const { return !followUp.empty(); }
    bool hasImage() const { return !image.empty(); }
    bool hasLocation() const;
    TM_SERIALIZABLE(YVQuestionDetailAnswer)
};

class YVQuestionDetailTeam : public TMSerializable {
public:
    std::optional<std::string> photo;
    std::optional<std::string> nickname;
    std::optional<std::string> dataID;
    TM_SERIALIZABLE(YVQuestionDetailTeam)
};

// Counters of one answer, as text.
class YVNumOfAgreements : public TMSerializable {
public:
    std::optional<std::string> comment;
    // As text, "10" sorts before "9", so convert before comparing or adding. An unset counter is
    // also distinct from "0".
    std::optional<std::string> yes;
    std::optional<std::string> no;
    TM_SERIALIZABLE(YVNumOfAgreements)
};

// A follow-up question of the asker (ask YES) or a supplement of the answerer (ask NO).
class YVQuestionDetailAnswerFollowUp : public TMSerializable {
public:
    bool fake = false;
    bool anonymous = false;
    bool ask = false;
    bool mine = false;
    std::optional<NSDate> time;
    std::optional<std::string> dataID;
    std::optional<std::string> content;
    std::shared_ptr<YVQuestionDetailLocation> location;
    std::shared_ptr<YVQuestionDetailUser> user;
    std::vector<std::string> image;
    std::vector<YVImageData> fakeImageDatas;  // declared, but only screens fill it

    bool hasAsk() const { return ask; }
    bool hasImage() const { return !image.empty(); }
    // Complements hasImage(), which ignores local data: with one entry in fakeImageDatas and none
    // in image, this gives true and hasImage() false.
    bool hasFakeImage() const { return !fakeImageDatas.empty(); }
    bool hasLocation() const;
    TM_SERIALIZABLE(YVQuestionDetailAnswerFollowUp)
};

class YVRelatedObject : public TMSerializable {
public:
    // No related questions can show in two ways, a null related pointer in the container or an
    // empty list here, so callers check both.
    std::vector<std::shared_ptr<YVRelatedQuestionObject>> question;
    TM_SERIALIZABLE(YVRelatedObject)
};

class YVRelatedQuestionObject : public TMSerializable {
public:
    std::optional<NSDate> time;
    std::optional<std::string> dataID;
    std::optional<std::string> numOfAnswers;
    std::optional<std::string> numOfAgreements;
    std::optional<std::string> title;
    TM_SERIALIZABLE(YVRelatedQuestionObject)
};

class YVWapInfoObject : public TMSerializable {
public:
    std::optional<std::string> url;
    TM_SERIALIZABLE(YVWapInfoObject)
};
