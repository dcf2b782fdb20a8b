#pragma once
// Who hears the outcome of a form submitter, always on the main thread.
//
// Both operations are required: they are pure virtual, so every delegate implements both and the
// submitter's "does the delegate implement it" test before each call is the compiler's.
#include <memory>

#include "platform/foundation/NSError.h"

class TMFormDataSubmiter;
class TMSerializable;

class TMFormDataSubmiterDelegate {
public:
    virtual ~TMFormDataSubmiterDelegate() = default;
    // submitterDidFinishLoad:withResult:
    virtual void submitterDidFinishLoadWithResult(TMFormDataSubmiter* submitter,
                                                  const std::shared_ptr<TMSerializable>& result) = 0;
    // submitterDidFinishLoad:withError:
    virtual void submitterDidFinishLoadWithError(TMFormDataSubmiter* submitter, const NSError& error) = 0;
};
