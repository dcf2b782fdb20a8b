#pragma once
// One place of the region tree read from the bundled "locations.xml": its name (an attribute
// "name" or a child element "name") and its sub-places (child elements "location", nested to any
// depth). The root element, of any name, holds the first level in its `location` list.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMSerialization/TMSerializable.h"

class YVLocationSetupObject : public TMSerializable {
public:
    std::optional<std::string> name;
    std::vector<std::shared_ptr<YVLocationSetupObject>> location;
    TM_SERIALIZABLE(YVLocationSetupObject)

    // Reads the tree of the file's bytes; an unreadable document gives what was read before the
    // error (the error is logged). The class registers itself for its own nested lists.
    static std::shared_ptr<YVLocationSetupObject> readTree(std::string_view bytes);
};
