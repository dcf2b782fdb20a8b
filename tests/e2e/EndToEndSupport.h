#pragma once
// The application's data layer against the in-process demo service: a fixture that starts the
// service on loopback, points the application at it and signs the demo user in through the
// "login" exchange; helpers that run one provider or form submitter to its outcome and read
// the answer's raw bytes again to find elements the answer class does not declare.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProvider.h"
#include "TMCommon/TMModel/TMFormDataSubmiter.h"
#include "TMCommon/TMSerialization/TMSerializable.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "platform/foundation/NSError.h"
#include "service/src/DemoService.h"

namespace e2e {

// What a request came back with.
struct Outcome {
    bool finished = false;
    std::shared_ptr<TMSerializable> answer;
    std::optional<NSError> error;
    std::shared_ptr<YVStatusObject> result;  // the answer's result record
    std::vector<std::string> skipped;        // elements the answer class does not declare, reader warnings
    std::optional<NSError> rereadError;
    std::string body;

    int64_t status() const { return result ? result->status : -1; }
    std::string message() const { return result ? result->message.value_or("") : "(no result record)"; }
    // One line for failure messages.
    std::string describe() const;
};

// A form submitter that keeps the bytes of its answer, as a provider does in `data` (on the
// main thread, where parseXML is called).
template <class Base>
class Kept : public Base {
public:
    using Base::Base;
    void parseXML(std::vector<uint8_t> bytes) override {
        bytes_ = bytes;
        Base::parseXML(std::move(bytes));
    }
    const std::vector<uint8_t>& keptBytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};
using KeptSubmitter = Kept<TMFormDataSubmiter>;

// A form post of `URI` with the fields, read into `answerClass` (the status record by default).
std::shared_ptr<KeptSubmitter> formPost(const std::string& URI, const TMParams& fields,
                                        const TMClassInfo* answerClass = nullptr);

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the provider the way a refresh does and waits for its outcome.
    Outcome load(const std::shared_ptr<TMDataProvider>& provider);
    // Sends the form and waits for its outcome (`bytes` are the answer's bytes it kept).
    Outcome submit(const std::shared_ptr<TMFormDataSubmiter>& submitter,
                   const std::function<std::vector<uint8_t>()>& bytes);
    template <class Base>
    Outcome submit(const std::shared_ptr<Kept<Base>>& submitter) {
        return submit(submitter, [submitter] { return submitter->keptBytes(); });
    }

    // The "login" exchange for a demo account (10001 by default), then the session cookies
    // built from its answer. Returns the user id the service gave.
    std::string signIn(const std::string& kazelID = "kz_demo_10001");

    std::unique_ptr<DemoService> service;
    int port = 0;
};

}  // namespace e2e
