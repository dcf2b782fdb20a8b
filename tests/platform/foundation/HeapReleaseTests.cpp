#include <gtest/gtest.h>

#include <vector>

#include "platform/foundation/HeapRelease.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/TestEnvironment.h"

namespace {
using yv::HeapRelease;

// Release times on the manual clock.
struct Releases {
    std::vector<double> at;
    Releases() {
        HeapRelease::resetForTesting([this] { at.push_back(yv::RunLoop::main().now()); });
    }
    ~Releases() { HeapRelease::resetForTesting(); }
    double since(double start) const { return at.back() - start; }
};
}  // namespace

TEST(HeapRelease, RequestsJoinThePendingReleaseWhichRunsOnceCalm) {
    Releases r;
    auto& loop = yv::RunLoop::main();
    const double start = loop.now();
    HeapRelease::request();
    loop.fastForwardBy(0.6);
    HeapRelease::request();  // a second screen goes during the first one's calm delay
    EXPECT_TRUE(HeapRelease::pending());
    loop.fastForwardBy(HeapRelease::kCalmDelay - 0.61);
    EXPECT_TRUE(r.at.empty()) << "not before the calm delay from the first request";
    loop.fastForwardBy(0.02);
    ASSERT_EQ(r.at.size(), 1u);
    EXPECT_NEAR(r.since(start), HeapRelease::kCalmDelay, 1e-9);
    EXPECT_FALSE(HeapRelease::pending());
    loop.fastForwardBy(10);
    EXPECT_EQ(r.at.size(), 1u) << "one release for the requests it served";
    EXPECT_EQ(HeapRelease::releases(), 1u);
}

TEST(HeapRelease, ReleasesAreSpacedByTheLeastInterval) {
    Releases r;
    auto& loop = yv::RunLoop::main();
    HeapRelease::request();
    loop.fastForwardBy(HeapRelease::kCalmDelay);
    ASSERT_EQ(r.at.size(), 1u);
    const double first = r.at[0];

    // Soon after a release: the next waits for the interval, not just the calm delay.
    HeapRelease::request();
    loop.fastForwardBy(HeapRelease::kMinInterval - 0.01);
    EXPECT_EQ(r.at.size(), 1u);
    loop.fastForwardBy(0.02);
    ASSERT_EQ(r.at.size(), 2u);
    EXPECT_NEAR(r.at[1] - first, HeapRelease::kMinInterval, 1e-9);

    // Long after: the calm delay alone.
    loop.fastForwardBy(60);
    const double asked = loop.now();
    HeapRelease::request();
    loop.fastForwardBy(HeapRelease::kCalmDelay);
    ASSERT_EQ(r.at.size(), 3u);
    EXPECT_NEAR(r.since(asked), HeapRelease::kCalmDelay, 1e-9);
}

TEST(HeapRelease, TheAllocatorsOwnReleaseRuns) {
    // No release of the test's own: malloc_trim runs, and the process carries on allocating.
    auto& loop = yv::RunLoop::main();
    std::vector<std::vector<char>> blocks;
    for (int i = 0; i < 64; ++i) blocks.emplace_back(64 * 1024, 'x');
    blocks.erase(blocks.begin(), blocks.begin() + 48);
    HeapRelease::request();
    loop.fastForwardBy(HeapRelease::kCalmDelay);
    EXPECT_EQ(HeapRelease::releases(), 1u);
    blocks.emplace_back(64 * 1024, 'y');
    for (const auto& b : blocks) EXPECT_EQ(b[b.size() / 2], b[0]);
}
