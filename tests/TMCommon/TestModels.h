#pragma once
// Small model classes for the mapping tests. They cover every declared type text, lists,
// enumerations, unsupported types, a self-referencing class and a class without declarations.
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMSerialization/TMSerializable.h"

namespace tmtest {

enum class TKind { Unknown = 0, Question = 1, Answer = 2 };

class TResult : public TMSerializable {
public:
    int64_t status = 0;
    std::optional<std::string> message;
    TM_SERIALIZABLE(TResult)
};

class TUser : public TMSerializable {
public:
    std::optional<std::string> dataID;
    std::optional<std::string> nick;
    int64_t level = 0;
    uint64_t uin = 0;
    bool vip = false;
    double score = 0;
    std::optional<NSDate> birthday;
    TKind kind = TKind::Unknown;
    std::vector<std::string> tags;
    std::vector<int64_t> counts;
    std::vector<double> ratios;
    std::vector<bool> flags;
    std::vector<NSDate> dates;
    std::vector<uint64_t> ids;
    std::optional<std::string> avatar;    // declared as "NSData*": not supported
    std::optional<std::string> nickStar;  // declared "NSInteger*": not supported
    std::optional<std::string> readOnly;  // declared with a reader only
    std::string clientNote = "client";    // not declared: client state
    TM_SERIALIZABLE(TUser)
};

// Declares a base member and a member of its own: only its own table counts.
class TDerivedUser : public TUser {
public:
    std::optional<std::string> extra;
    TM_SERIALIZABLE(TDerivedUser)
};

// A list of its own kind.
class TLocation : public TMSerializable {
public:
    std::optional<std::string> dataID;
    std::optional<std::string> name;
    std::vector<std::shared_ptr<TLocation>> location;
    TM_SERIALIZABLE(TLocation)
};

class TFlagged : public TMSerializable {
public:
    bool dataNew = false;
    std::optional<std::string> dataID;
    std::optional<std::string> title;
    TM_SERIALIZABLE(TFlagged)
};

class TEmpty : public TMSerializable {
public:
    std::optional<std::string> title;
    TM_SERIALIZABLE(TEmpty)
};

// An answer: a result record, a user written without a star, lists of users and locations.
class TAnswer : public TMSerializable {
public:
    std::optional<std::string> dataID;
    std::shared_ptr<TResult> result;
    std::shared_ptr<TUser> user;
    std::vector<std::shared_ptr<TUser>> users;
    std::vector<std::shared_ptr<TLocation>> location;
    std::shared_ptr<TFlagged> flagged;
    int64_t total = 0;
    std::optional<std::string> title;
    std::vector<std::string> words = {"preset"};
    TM_SERIALIZABLE(TAnswer)
};

// Registers every class above (idempotent).
void registerTestModels();

}  // namespace tmtest
