/*
 * Pairs the outcome record with a list of entries whose text fields are all optional.
 */
#pragma once
// One page of world records (URI "sjzz"): category lists and keyword search.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMSerialization/TMSerializable.h"

class YVStatusObject;
class YVTopWorld;

class YVTopWorldContainerObject : public TMSerializable {
public:
    std::shared_ptr<YVStatusObject> result;
    // The property table names this member and, inside a string, its element class, so renaming
    // either means changing the table too.
    std::vector<std::shared_ptr<YVTopWorld>> sjzz;
    TM_SERIALIZABLE(YVTopWorldContainerObject)
};

class YVTopWorld : public TMSerializable {
public:
    std::optional<std::string> dataID;
    std::optional<std::string> url;
    std::optional<std::string> image;
    std::optional<std::string> title;
    std::optional<std::string> content;
    TM_SERIALIZABLE(YVTopWorld)
};
