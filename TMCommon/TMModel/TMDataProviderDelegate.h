#pragma once
// Who hears the outcome of a GET provider, always on the main thread.
//
// Both operations are required: they are pure virtual, so every delegate implements both and the
// provider's "does the delegate implement it" test before each call is the compiler's.
#include <memory>

#include "platform/foundation/NSError.h"

class TMDataProvider;
class TMSerializable;

class TMDataProviderDelegate {
public:
    virtual ~TMDataProviderDelegate() = default;
    // modelDidFinishLoad:withResult: — the answer was read into a new object of the answer class.
    virtual void modelDidFinishLoadWithResult(TMDataProvider* provider,
                                              const std::shared_ptr<TMSerializable>& result) = 0;
    // modelDidFinishLoad:withError: — the request or the reading failed.
    virtual void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) = 0;
};
