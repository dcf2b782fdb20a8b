#pragma once
// A text as an object, for the places that carry one where an object goes (a notification's
// object).
#include <memory>
#include <string>

#include "platform/foundation/NSObject.h"

namespace yv {

class TextObject : public NSObject {
public:
    explicit TextObject(std::string text) : text(std::move(text)) {}
    std::string text;

    // The text of an object that is a TextObject; nothing for any other object or none.
    static const std::string* textOf(const NSObject* object) {
        auto t = dynamic_cast<const TextObject*>(object);
        return t ? &t->text : nullptr;
    }
};

}  // namespace yv
