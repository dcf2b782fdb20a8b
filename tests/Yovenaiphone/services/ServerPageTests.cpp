// The "Server" page: the checkmark follows the base in force, and choosing a row switches where
// the next request goes, for the rest of the process only.
#include <gtest/gtest.h>

#include "Yovenaiphone/data/YVModelRegistration.h"
#include "Yovenaiphone/data/YVRequestSetup.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/data/providers/YVQuestionDetailProvider.h"
#include "Yovenaiphone/services/debug/XLDebugContainerView.h"
#include "Yovenaiphone/services/debug/XLDebugManager.h"
#include "Yovenaiphone/services/debug/XLServerRouterView.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/Yovenaiphone/services/DebugPanelTestSupport.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/Settle.h"
#include "tests/support/TestServer.h"

namespace {
// Opens the debug panel and keeps its server page for a test. Members are initialised in
// declaration order, so the window exists before the panel is opened and outlives it at
// destruction.
struct ServerPage {
    std::shared_ptr<UIWindow> window = testenv::keyWindow(0, UIColor::whiteColor());
    std::shared_ptr<XLDebugContainerView> panel = debugpanel::openPanel();
    std::shared_ptr<XLServerRouterView> page;
    ServerPage() {
        panel->switchTo(2);
        // The cast leaves `page` null when the view at index 2 is of another type. The helpers
        // below dereference it unchecked, so a test asserts `p.page` before it calls them.
        page = std::dynamic_pointer_cast<XLServerRouterView>(panel->currentView);
        window->layoutIfNeeded();
    }
    // The row texts with "✓" after the checked one.
    std::string rows() {
        // Example: with row 0 checked the result is "Master server ✓|Test server|". A cell the
        // table does not hand out ends the text with "row N not shown", so the comparison fails
        // with a readable message.
        std::string r;
        for (int64_t i = 0; i < 2; ++i) {
            auto cell = page->tableView->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(i, 0));
            if (!cell) return "row " + std::to_string(i) + " not shown";
            r += cell->textLabel()->text();
            if (cell->accessoryType() == UITableViewCellAccessoryType::Checkmark) r += " ✓";
            r += "|";
        }
        return r;
    }
    void tapRow(int64_t row) {
        auto cell = page->tableView->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(row, 0));
        // A fatal assertion leaves this helper only; the calling test runs on and shows the
        // failure in its next checks.
        ASSERT_TRUE(cell);
        ASSERT_TRUE(yv::UITouchSimulation::tapView(*cell));
    }
};
}  // namespace

TEST(DebugServer, TheCheckmarkStandsOnTheBaseInForce) {
    {
        ServerPage p;
        ASSERT_TRUE(p.page);
        EXPECT_TRUE(p.page->bMainServer);
        EXPECT_EQ(p.rows(), "Master server ✓|Test server|");
    }
    // The base is switched while no page exists: the block above has destroyed the first one. The
    // second page therefore has to find its checkmark from the base in force, not from a tap.
    YVServerURL::setServerBaseURL(YVServerURL::testBaseURL());
    XLDebugManager::resetForTesting();  // the next panel in a window of its own
    ServerPage p;
    EXPECT_FALSE(p.page->bMainServer);
    EXPECT_EQ(p.rows(), "Master server|Test server ✓|");
}

TEST(DebugServer, ChoosingARowSwitchesWhereTheNextRequestGoes) {
    testenv::TestServer server;
    // Both paths give the same body, so the recorded request path alone tells which base a request
    // was made with.
    server.on("/front/q", testenv::TestServer::Reply::text("<root><result><code>0</code></result></root>"));
    server.on("/test/front/q", testenv::TestServer::Reply::text("<root><result><code>0</code></result></root>"));
    yv::AppConfig::shared().apiServer = server.baseURL();
    YVRegisterAllModels();
    YVSetupRequestLayer();
    // Comes after `apiServer` is set, since the production base is built from it: the last part of
    // this test expects the test server's address followed by "/front/".
    YVServerURL::resetToProduction();

    ServerPage p;
    ASSERT_TRUE(p.page);
    // A request made before the switch keeps the base it was made with.
    auto before = YVQuestionDetailProvider::createWithQusetionDetailID("607151147");
    p.tapRow(1);
    EXPECT_EQ(YVServerURL::serverBaseURL(), server.baseURL() + "/test/front/");
    EXPECT_EQ(p.rows(), "Master server|Test server ✓|");
    auto after = YVQuestionDetailProvider::createWithQusetionDetailID("607151147");
    // The provider created before the tap starts first, and its request is awaited before the
    // second one starts. That fixes the order of the recorded list, so index 0 is the old base and
    // index 1 the new one.
    before->startRefresh();
    ASSERT_TRUE(server.waitForRequests(1));
    after->startRefresh();
    ASSERT_TRUE(server.waitForRequests(2));
    auto requests = server.requests();
    EXPECT_EQ(requests[0].path, "/front/q");
    EXPECT_EQ(requests[1].path, "/test/front/q");

    // Back to the master server.
    p.tapRow(0);
    EXPECT_EQ(p.rows(), "Master server ✓|Test server|");
    YVQuestionDetailProvider::createWithQusetionDetailID("607151147")->startRefresh();
    ASSERT_TRUE(server.waitForRequests(3));
    EXPECT_EQ(server.requests()[2].path, "/front/q");

    // Nothing is stored: a relaunch starts on the production base.
    p.tapRow(1);
    // Stands in for the relaunch: the test base chosen by the tap just above must be gone
    // afterwards.
    YVServerURL::resetToProduction();
    EXPECT_EQ(YVServerURL::serverBaseURL(), server.baseURL() + "/front/");
    yv::HTTPClient::cancelAllOperations();
    testenv::settle();
}
