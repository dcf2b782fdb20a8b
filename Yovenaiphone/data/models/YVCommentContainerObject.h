/*
 * Holds a tree that is read from the root down: the root owns the comments, and each comment owns
 * its author and its replies. Pointers start out null, so code has to check them before following
 * them.
 */
#pragma once
// The answer of the comment list of an answer (URI "comments"): comments with their replies.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMSerialization/TMSerializable.h"

class YVStatusObject;
class YVCommentObject;
class YVCommentUser;
class YVCommentThread;

class YVCommentContainerObject : public TMSerializable {
public:
    std::shared_ptr<YVStatusObject> result;
    std::vector<std::shared_ptr<YVCommentObject>> comment;
    TM_SERIALIZABLE(YVCommentContainerObject)
};

class YVCommentObject : public TMSerializable {
public:
    std::optional<NSDate> time;
    std::optional<std::string> dataID;
    std::shared_ptr<YVCommentUser> user;
    std::optional<std::string> content;
    // Replies are one level deep: a YVCommentThread has an author and a text but no list of its
    // own.
    std::vector<std::shared_ptr<YVCommentThread>> thread;  // replies, in the answer's order
    TM_SERIALIZABLE(YVCommentObject)
};

class YVCommentUser : public TMSerializable {
public:
    std::optional<std::string> level;
    std::optional<std::string> photo;
    std::optional<std::string> nickname;
    std::optional<std::string> dataID;
    // Reads false until set, so an author without this value counts as someone else.
    bool myself = false;
    TM_SERIALIZABLE(YVCommentUser)
};

class YVCommentThread : public TMSerializable {
public:
    std::optional<NSDate> time;
    std::optional<std::string> dataID;
    std::shared_ptr<YVCommentUser> user;
    std::optional<std::string> content;
    TM_SERIALIZABLE(YVCommentThread)
};
