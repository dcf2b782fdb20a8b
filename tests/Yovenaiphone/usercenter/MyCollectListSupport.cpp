/*
 * Reduces a paged list screen's loading and footer state to plain values that suites can assert
 * on; the footer queries read the current state, so a caller runs settle first.
 */
#include "tests/Yovenaiphone/usercenter/MyCollectListSupport.h"

#include "Yovenaiphone/widgets/YVPullTableViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/uikit/UILabel.h"
#include "tests/support/Settle.h"

namespace mylists {

bool settle(YVPullTableViewController& screen) {
    const bool done =
        testenv::settle(0, [&] { return !screen.isReloading() && yv::HTTPClient::operationsInFlight() == 0; });
    // Work finished in the background may queue tasks on the main loop, so the loop runs once more
    // after it; the result still reports the wait above.
    yv::waitForBackgroundWork();
    yv::RunLoop::main().runUntilIdle();
    return done;
}

std::string footerText(YVPullTableViewController& screen) {
    auto footer = screen.refreshFooterView();
    return footer && footer->judgeStatic && footer->statusLabel() ? footer->statusLabel()->text() : "";
}

bool pullUpOffered(YVPullTableViewController& screen) {
    auto footer = screen.refreshFooterView();
    return footer && footer->superview() && !footer->judgeStatic;
}

}  // namespace mylists
