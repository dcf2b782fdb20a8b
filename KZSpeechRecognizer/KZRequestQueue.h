#pragma once
// The recognizer's request queue: chunk requests run strictly one after another (at most one
// at a time), each followed by its completion block on the same thread. Cancelling marks every
// request not yet finished; a running one stops its transfer at once.
#include <memory>
#include <vector>

#include "KZSpeechRecognizer/KZSerialQueue.h"

class KZRecognizeHttpRequest;

class KZRequestQueue {
public:
    KZRequestQueue();
    void addOperation(const std::shared_ptr<KZRecognizeHttpRequest>& request);
    void cancelAllOperations();
    // Requests added and not yet finished.
    size_t operationCount() const;

private:
    KZSerialQueue queue_;
    struct Tracked;
    std::shared_ptr<Tracked> tracked_;
};
