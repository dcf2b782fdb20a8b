/*
 * Holds saved items as plain records that nest from the page down to the author of an answer. The
 * page keeps a result record and a list; an entry of that list carries a type text beside three
 * record pointers, and a reader looks at the type before following one of them. The records have
 * no logic of their own: the matching .cpp gives each field a row in a TM_PROPERTIES table, so a
 * field is added, renamed or retyped in both places.
 */
#pragma once
// The signed-in user's collections (URI "favorite"): questions, magazine articles and
// acrostic poems, each item chosen by its type.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMSerialization/TMSerializable.h"

// A declaration is enough for shared_ptr members, but code that reads through result, location,
// user or category must include the header that defines the type.
class YVStatusObject;
class YVLocationObject;
class YVDadaQuestionUser;
class YVDadaQuestionCategory;
class YVMyCollectFitemDataObject;
class YVMyCollectQuestionObject;
class YVMyCollectAnswerObject;
class YVMyCollectAnswerUserObject;
class YVMyCollectArticleObject;
class YVMyCollectPoemObject;

class YVMyCollectDataObject : public TMSerializable {
public:
    std::shared_ptr<YVStatusObject> result;
    std::vector<std::shared_ptr<YVMyCollectFitemDataObject>> fitem;
    TM_SERIALIZABLE(YVMyCollectDataObject)
};

// One collected item; type "QUESTION", "ARTICLE" or "POEM" says which record matters.
class YVMyCollectFitemDataObject : public TMSerializable {
public:
    std::optional<NSDate> time;
    std::optional<std::string> dataID;
    std::optional<std::string> type;
    // The three pointers start out null and nothing here ties them to type, so test the pointer as
    // well as the text before using it.
    std::shared_ptr<YVMyCollectArticleObject> article;
    std::shared_ptr<YVMyCollectQuestionObject> question;
    std::shared_ptr<YVMyCollectPoemObject> poem;
    TM_SERIALIZABLE(YVMyCollectFitemDataObject)
};

class YVMyCollectQuestionObject : public TMSerializable {
public:
    std::optional<std::string> pv;
    // Compare the text itself, not its presence: an optional that holds "0" still tests as true.
    std::optional<std::string> elite;   // declared as text
    std::optional<std::string> solved;  // declared as text
    std::optional<std::string> score;
    std::optional<NSDate> time;
    std::optional<std::string> dataID;
    std::shared_ptr<YVDadaQuestionUser> user;
    std::shared_ptr<YVDadaQuestionCategory> category;
    std::optional<std::string> title;
    std::optional<std::string> content;
    // Counts are text, so convert them before sorting or adding: as strings, "10" comes before
    // "9".
    std::optional<std::string> numOfAnswers;
    std::optional<std::string> numOfAgreements;
    std::shared_ptr<YVMyCollectAnswerObject> answer;
    bool anonymous = false;
    TM_SERIALIZABLE(YVMyCollectQuestionObject)
};

class YVMyCollectAnswerObject : public TMSerializable {
public:
    std::optional<std::string> dataID;
    std::shared_ptr<YVMyCollectAnswerUserObject> user;
    std::optional<std::string> title;
    bool anonymous = false;
    bool mine = false;
    std::optional<std::string> content;
    std::optional<std::string> numOfAgreements;
    std::optional<NSDate> time;
    std::vector<std::string> image;
    std::optional<std::string> elite;     // declared as text
    std::optional<std::string> selected;  // declared as text
    std::shared_ptr<YVLocationObject> location;
    TM_SERIALIZABLE(YVMyCollectAnswerObject)
};

// Two counts and a picture only; there is no id or nickname here to tell who the author is.
class YVMyCollectAnswerUserObject : public TMSerializable {
public:
    std::optional<std::string> numOfBestAnswers;
    std::optional<std::string> numOfAnswers;
    std::optional<std::string> photo;
    TM_SERIALIZABLE(YVMyCollectAnswerUserObject)
};

class YVMyCollectArticleObject : public TMSerializable {
public:
    std::optional<std::string> uri;
    std::optional<std::string> title;
    std::optional<std::string> content;
    std::vector<std::string> image;
    TM_SERIALIZABLE(YVMyCollectArticleObject)
};

class YVMyCollectPoemObject : public TMSerializable {
public:
    std::optional<std::string> url;
    std::optional<std::string> tags;  // shown as "标签:%@"
    std::vector<std::string> line;
    TM_SERIALIZABLE(YVMyCollectPoemObject)
};
