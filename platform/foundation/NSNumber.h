#pragma once
// A number as an object, for the places that carry one where an object goes (a notification's
// object). Only integers are needed.
#include <cstdint>
#include <memory>

#include "platform/foundation/NSObject.h"

class NSNumber : public NSObject {
public:
    explicit NSNumber(int64_t value) : value_(value) {}
    static std::shared_ptr<NSNumber> numberWithInt(int64_t value) { return std::make_shared<NSNumber>(value); }

    int64_t integerValue() const { return value_; }
    // The value cut to 32 bits, as the platform's intValue reads it.
    int32_t intValue() const { return static_cast<int32_t>(value_); }

    // The integer value of an object that is a number; 0 for any other object or none.
    static int32_t intValueOf(const NSObject* object) {
        auto number = dynamic_cast<const NSNumber*>(object);
        return number ? number->intValue() : 0;
    }

private:
    int64_t value_;
};
