/*
 * Brings the shared singletons behind the detail screens to a known state around each test, and
 * builds the records and measurements the tests compare. DetailTest resets the view layer before
 * it opens the key window and cancels requests and signs out at the end; ServedStack builds on
 * that window, points the request layer at its own server and installs a navigation stack. signIn
 * writes directly into the login manager, which the destructor of DetailTest resets. The geometry
 * helpers give rectangles in the coordinates of a view the caller names.
 */
#include "tests/Yovenaiphone/detail/DetailTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUI/TMMessageView.h"
#include "Yovenaiphone/data/YVModelRegistration.h"
#include "Yovenaiphone/data/YVRequestSetup.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/detail/YVAdoptForQuestionDetailManager.h"
#include "Yovenaiphone/detail/YVAppreciateManager.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/Settle.h"
#include "tests/support/TestEnvironment.h"

namespace detailtest {

DetailTest::DetailTest() {
    UIApplication::resetForTesting();
    TMMessageCenter::resetForTesting();
    YVAppreciateManager::resetForTesting();
    YVAdoptForQuestionDetailManager::resetForTesting();
    YVRegisterAllModels();
    window = testenv::keyWindow(0, UIColor::whiteColor());
}

DetailTest::~DetailTest() {
    // Requests are cancelled first and the loop then settles, so that what is still queued runs
    // while the window member exists. The login is reset last, after those callbacks.
    yv::HTTPClient::cancelAllOperations();
    testenv::settle();
    YVLoginManager::sharedLoginManager()->resetForTesting();
}

ServedStack::ServedStack() {
    // The server's address has to be in the configuration before the request layer is set up on
    // the next line.
    yv::AppConfig::shared().apiServer = server.baseURL();
    YVSetupRequestLayer();
    YVServerURL::resetToProduction();
    YVLoadingCoverManager::resetForTesting();
    root = std::make_shared<UIViewController>();
    nav = std::make_shared<UINavigationController>(root);
    window->setRootViewController(nav);
}

void signIn(const std::optional<std::string>& userID) {
    auto login = YVLoginManager::sharedLoginManager();
    // An absent id signs out by clearing the user object alone; loginType keeps its value.
    if (!userID) {
        login->userObject = nullptr;
        return;
    }
    auto me = std::make_shared<YVUserObject>();
    me->dataID = userID;
    me->name = "小悠";
    login->userObject = me;
    login->loginType = 2;
}

std::shared_ptr<YVQuestionDetailUser> user(const std::string& id, const std::string& nickname,
                                           std::optional<std::string> level) {
    auto u = std::make_shared<YVQuestionDetailUser>();
    u->dataID = id;
    u->nickname = nickname;
    u->level = std::move(level);
    // A loopback address, so that loading an avatar does not leave the machine.
    u->photo = "http://127.0.0.1:9/p/yvavatr/yvavatr_01.png";
    return u;
}

std::shared_ptr<YVQuestionDetailAnswer> answer(const std::string& id, const std::string& content) {
    auto a = std::make_shared<YVQuestionDetailAnswer>();
    a->dataID = id;
    a->content = content;
    a->user = user("20002", "答 题 人");
    a->numOfAgreements = std::make_shared<YVNumOfAgreements>();
    a->numOfAgreements->yes = "12";
    a->numOfAgreements->no = "0";
    a->numOfAgreements->comment = "3";
    return a;
}

std::string colorOf(const UILabel& label) {
    auto c = label.textColor();
    char buf[16];
    // Components run from 0 to 1 and are rounded, not cut off: 0.2, 0.5 and 0.8 become 51, 128 and
    // 204, which gives "#3380cc".
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", static_cast<int>(std::lround(c->red * 255)),
                  static_cast<int>(std::lround(c->green * 255)), static_cast<int>(std::lround(c->blue * 255)));
    return buf;
}

CGRect textRectOf(UILabel& label, const UIView& in) {
    const CGRect f = label.frame();
    // The huge limit yields the width of the text on a single line. It is capped at the frame,
    // since text does not show beyond it: in a label 80 wide, a text of 50 gives 50 and one of 120
    // gives 80.
    const double width = std::min(f.size.width, label.sizeThatFits({1e6, 1e6}).width);
    const UIView* parent = label.superviewPointer();
    const CGRect r = CGRectMake(f.origin.x, f.origin.y, width, f.size.height);
    // A frame is in the superview's coordinates, so the conversion starts from there and not from
    // the label. A label without a superview gets its rectangle back unconverted.
    return parent ? parent->convertRectToView(r, &in) : r;
}

std::vector<std::pair<std::string, CGRect>> barContents(UIView& bar, const UIView& in) {
    std::vector<std::pair<std::string, CGRect>> out;
    for (auto& v : bar.subviews()) {
        auto button = std::dynamic_pointer_cast<UIButton>(v);
        if (!button || button->isHidden()) continue;
        // Title and picture frames are only settled by layout, so it is forced before they are
        // read. A button with both adds two entries, the title first.
        button->layoutIfNeeded();
        const std::string title = button->titleForState(UIControlStateNormal);
        if (!title.empty()) out.emplace_back(title, textRectOf(*button->titleLabel(), in));
        auto image = button->imageForState(UIControlStateNormal);
        if (image && button->imageView())
            out.emplace_back(image->name(), button->convertRectToView(button->imageView()->frame(), &in));
    }
    return out;
}

}  // namespace detailtest
