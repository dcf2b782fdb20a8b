#pragma once
// One open element of a parse.
#include <memory>
#include <optional>
#include <string>

#include "TMCommon/TMSerialization/TMSerializable.h"

class TMPropertyType;

struct TMParsingTarget {
    // The property the element fills; null for a skipped element.
    const TMPropertyType* type = nullptr;
    // The object being filled: the root object, or a nested object made for this element
    // (kept in `ownedObj` until it is assigned to its parent). Null for other elements.
    TMSerializable* obj = nullptr;
    std::shared_ptr<TMSerializable> ownedObj;
    std::string elementName;
    // The element's text, set when the element ends. Only primitive elements keep the text
    // itself (nothing else reads it); other elements record that they ended.
    std::optional<std::string> characters;
    bool ended = false;
};
