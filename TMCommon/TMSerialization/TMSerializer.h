#pragma once
// What a serializer offers: writing a model tree as bytes and reading bytes into a model tree.
#include <optional>
#include <string>
#include <string_view>

#include "TMCommon/TMSerialization/TMSerializable.h"
#include "platform/foundation/NSError.h"

class TMSerializer {
public:
    virtual ~TMSerializer() = default;
    // The document of an object, its root element named after the object's class.
    virtual std::string serialize(const TMSerializable* object) = 0;
    // The same with the root element named `rootName` (the class name when absent).
    virtual std::string serializeWithRootName(const TMSerializable* object,
                                              const std::optional<std::string>& rootName) = 0;
};

class TMDeserializer {
public:
    virtual ~TMDeserializer() = default;
    // Fills `into` in place; nothing on success, else the reader's error. What was assigned
    // before an error stays.
    virtual std::optional<NSError> deserializeIntoObject(std::string_view bytes, TMSerializable& into) = 0;
};
