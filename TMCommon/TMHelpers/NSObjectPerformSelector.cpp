/*
 * Answers a model object's mapping declarations by operation name. No method is called: the lookup
 * builds the name of one declaration after another and compares it with the selector.
 */
#include "TMCommon/TMHelpers/NSObjectPerformSelector.h"

std::string declarationSelectorName(const TMDeclaration& declaration) {
    switch (declaration.kind) {
        case TMDeclarationKind::Single:
            return std::string("tm_class_name_of_").append(declaration.propertyName);
        case TMDeclarationKind::List:
            return std::string("tm_class_name_for_list_of_").append(declaration.propertyName);
        case TMDeclarationKind::Enumeration:
            return std::string("tm_class_name_for_enum_").append(declaration.propertyName);
    }
    return {};
}

// The whole name must match, so the declaration's kind counts too: a List declaration of "items"
// answers to "tm_class_name_for_list_of_items" but not to "tm_class_name_of_items".
std::optional<std::string> performSelectorSafe(const TMSerializable& receiver, std::string_view selector) {
    const auto& decls = receiver.tmClassInfo().declarations();
    // A later declaration of the same name replaces an earlier one, as redefining a method would.
    for (auto it = decls.rbegin(); it != decls.rend(); ++it)
        if (declarationSelectorName(*it) == selector) return std::string(it->typeText);
    return std::nullopt;
}

std::optional<std::string> performSelectorSafe(const std::shared_ptr<TMSerializable>& receiver,
                                               std::string_view selector) {
    if (!receiver) return std::nullopt;
    return performSelectorSafe(*receiver, selector);
}
