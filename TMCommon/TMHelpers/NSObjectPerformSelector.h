#pragma once
// Calling a no-argument operation of a model object by its name and taking its object result.
// The operations a model class offers this way are its mapping declarations:
// "tm_class_name_of_<property>", "tm_class_name_for_list_of_<property>" and
// "tm_class_name_for_enum_<property>", each answering the declared type text.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "TMCommon/TMSerialization/TMSerializable.h"

// The result of the receiver's operation `selector`, or nothing when its class has no such
// operation (or the receiver is absent).
std::optional<std::string> performSelectorSafe(const TMSerializable& receiver, std::string_view selector);
std::optional<std::string> performSelectorSafe(const std::shared_ptr<TMSerializable>& receiver,
                                               std::string_view selector);

// The operation name under which a declaration answers.
std::string declarationSelectorName(const TMDeclaration& declaration);
