// The loopback test server as tests use it: a request it receives wakes a main run loop that is
// waiting for the request count, even when nothing is posted to that loop.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "tests/support/TestServer.h"

TEST(TestServerCount, ARequestWakesARunLoopWaitingForTheCount) {
    testenv::TestServer server;
    // Answered only when the server stops: the main loop hears nothing of this request.
    server.on("/held", testenv::TestServer::Reply::text("late").after(60));
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(server.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string request = "GET /held HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ASSERT_EQ(::send(fd, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));

    const double timeout = 30;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(yv::RunLoop::main().runUntil([&] { return server.requestCount() == 1; }, timeout));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_LT(waited, timeout / 2) << "the wait ran into its time-out instead of being woken";
    server.stop();
    ::close(fd);
}
