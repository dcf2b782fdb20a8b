#pragma once
// One open element of a parse.
#include <memory>
#include <string_view>

#include "TMCommon/TMSerialization/TMSerializable.h"

class TMPropertyType;

struct TMParsingTarget {
    // The property the element fills; null for a skipped element.
    const TMPropertyType* type = nullptr;
    // The object being filled: the root object, or a nested object made for this element
    // (kept in `ownedObj` until it is assigned to its parent). Null for other elements.
    TMSerializable* obj = nullptr;
    std::shared_ptr<TMSerializable> ownedObj;
    // The property's name, a view of its class's property map (the element has that name);
    // empty for the root and for skipped elements.
    std::string_view elementName;
};
