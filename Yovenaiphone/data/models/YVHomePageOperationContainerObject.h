/*
 * Gathers the parts of the cover page under one root, each in a record of its own that may be
 * missing. Pictures share one record class, used both for the page's list and for the topic's
 * single picture. The forward declarations suffice for the pointers here, but code that looks into
 * result must include YVStatusObject.h.
 */
#pragma once
// The cover page's operation data (URI "frontcover"): topic banner, prompt lines and
// background pictures.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMSerialization/TMSerializable.h"

class YVStatusObject;
class YVHomePageOperationForeGround;
class YVHomePageOperationTopic;
class YVHomePageOperationPrompt;
class YVHomePageOperationBackGround;
class YVHomePageTopicHeading;

class YVHomePageOperationContainerObject : public TMSerializable {
public:
    std::shared_ptr<YVStatusObject> result;
    std::shared_ptr<YVHomePageOperationForeGround> foreground;
    std::shared_ptr<YVHomePageOperationTopic> topic;
    std::shared_ptr<YVHomePageOperationPrompt> prompt;
    std::vector<std::shared_ptr<YVHomePageOperationBackGround>> background;
    // The property table in the .cpp uses this same spelling, so the two must be changed together.
    std::vector<std::string> hightlight;
    TM_SERIALIZABLE(YVHomePageOperationContainerObject)
};

class YVHomePageOperationForeGround : public TMSerializable {
public:
    std::optional<std::string> color;
    TM_SERIALIZABLE(YVHomePageOperationForeGround)
};

class YVHomePageOperationTopic : public TMSerializable {
public:
    std::shared_ptr<YVHomePageTopicHeading> heading;
    // One picture for the topic alone, separate from the root's background list.
    std::shared_ptr<YVHomePageOperationBackGround> background;
    TM_SERIALIZABLE(YVHomePageOperationTopic)
};

class YVHomePageTopicHeading : public TMSerializable {
public:
    std::optional<std::string> title;
    std::optional<std::string> img;
    std::optional<std::string> url;
    TM_SERIALIZABLE(YVHomePageTopicHeading)
};

class YVHomePageOperationBackGround : public TMSerializable {
public:
    // Width and height are text and may be absent, so layout code must convert them and cope with
    // a missing size.
    std::optional<std::string> width;
    std::optional<std::string> height;
    std::optional<std::string> url;
    TM_SERIALIZABLE(YVHomePageOperationBackGround)
};

class YVHomePageOperationPrompt : public TMSerializable {
public:
    std::vector<std::string> line;  // in order
    TM_SERIALIZABLE(YVHomePageOperationPrompt)
};
