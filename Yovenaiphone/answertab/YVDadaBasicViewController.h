#pragma once
// The answer tab's root screen, tab 1 ("答答"), made with plain init by the root screen. It
// holds the question list (YVNewDadaViewController) as a child, keeps one filter page in a
// navigation controller of its own for the whole process and presents it whenever the list
// asks (the filter keeps its choice between presentations), and, while it is on screen, opens a
// user's page for "gotoGuestStatue" (object: the user id, a yv::TextObject). At loading it
// fetches the signed-in user's record afresh. Main thread only.
#include <memory>

#include "Yovenaiphone/answertab/YVNewDadaViewController.h"
#include "platform/uikit/UIViewController.h"

class UINavigationController;
class YVDadaFilterViewController;
struct NSNotification;

class YVDadaBasicViewController : public UIViewController, public YVNewDadaViewControllerDelegate {
public:
    static constexpr const char* kGotoGuestStatueNotification = "gotoGuestStatue";

    YVDadaBasicViewController();
    ~YVDadaBasicViewController() override;

    std::shared_ptr<YVNewDadaViewController> dadaController;
    std::shared_ptr<YVDadaFilterViewController> dadaFilterController;
    std::shared_ptr<UINavigationController> filterNav;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void showFilterViewController() override;
    void gotoGuestView(const NSNotification& note);
};
