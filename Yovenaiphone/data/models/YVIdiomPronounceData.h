#pragma once
// The idiom games' pronunciation lookup (URI "idioms", action "pronounce").
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMSerialization/TMSerializable.h"

class YVStatusObject;
class YVIdiomPronunciationStringData;

class YVIdiomPronounceData : public TMSerializable {
public:
    std::shared_ptr<YVStatusObject> result;
    std::shared_ptr<YVIdiomPronunciationStringData> pronunciation;
    TM_SERIALIZABLE(YVIdiomPronounceData)
};

class YVIdiomPronunciationStringData : public TMSerializable {
public:
    std::optional<std::string> value;  // all pronunciations of the character in one text

    std::vector<std::string> valueArray;  // client state; nothing fills it
    TM_SERIALIZABLE(YVIdiomPronunciationStringData)
};
