#pragma once
// The composers' fixture: the publish fixture answered by a recording test server on loopback
// instead of the demo service, so every field and part a post carries can be read back.
#include <optional>
#include <string>

#include "tests/Yovenaiphone/publish/PublishTestSupport.h"
#include "tests/support/TestServer.h"

namespace publishtest {

class ServedComposerTest : public PublishTest {
protected:
    void SetUp() override;
    // Runs the clock on by `seconds`, letting requests, picture encoding and their answers land.
    static void settle(double seconds = 1);
    // A text field of a multipart post, or none.
    static std::optional<std::string> formValue(const testenv::TestServer::Request& r, const char* name);
    static std::string statusAnswer(int status, const std::optional<std::string>& message = std::nullopt);

    testenv::TestServer server;
};

}  // namespace publishtest
