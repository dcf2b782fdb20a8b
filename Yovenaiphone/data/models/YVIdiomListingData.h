#pragma once
// The idiom games' listings (URI "idioms", actions "listing" and "solitaire"), the random pick
// of four idioms the games show, and the parameters of a listing request.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMSerialization/TMSerializable.h"

class YVStatusObject;
class YVIdiomContentData;

class YVIdiomListingData : public TMSerializable {
public:
    // A source of 32-bit random numbers; the system's by default.
    using RandomSource = std::function<uint32_t()>;

    std::shared_ptr<YVStatusObject> result;
    std::vector<std::shared_ptr<YVIdiomContentData>> idiom;

    // Client state.
    std::optional<std::string> previewIdiom;  // set by the idiom result list after a load
    int32_t selectedIndex = 0;

    // With at least 5 idioms, keeps 4 distinct ones drawn at random, in the order drawn (each
    // draw: a random number modulo the count still left); fewer are left as they are. Returns
    // the same listing; an absent listing gives nothing.
    static std::shared_ptr<YVIdiomListingData> RandomIdiom(const std::shared_ptr<YVIdiomListingData>& listing,
                                                           const RandomSource& random = {});
    static uint32_t systemRandom();
    TM_SERIALIZABLE(YVIdiomListingData)
};

class YVIdiomContentData : public TMSerializable {
public:
    std::optional<std::string> dataID;
    std::optional<std::string> pronunciation;
    std::optional<std::string> name;

    bool selected = false;  // client state
    TM_SERIALIZABLE(YVIdiomContentData)
};

// The parameters of an idiom listing request (read by the idiom provider). Not a model.
class YVidiomListingParamsData : public NSObject {
public:
    std::optional<std::string> charWord;      // the character searched
    std::optional<std::string> charWordCopy;  // set together with charWord, never read
    std::optional<std::string> pronunciation;
    int32_t position = 0;
    int32_t offset = 0;
    int32_t limit = 0;
};
