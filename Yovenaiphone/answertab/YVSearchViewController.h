#pragma once
// The search screen, presented by the answer page; a chosen query opens a new answer page on the navigation controller
// it was given.
//
// Least form: the titled empty page keeping what its opener gave it; its subsystem's screen
// replaces it (same name, same calls).
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/shell/YVPlaceholderViewController.h"

class UINavigationController;

class YVSearchViewController : public YVPlaceholderViewController {
public:
    YVSearchViewController();

    std::weak_ptr<UIViewController> answerViewController;
    void setAnswerViewController(const std::shared_ptr<UIViewController>& value) { answerViewController = value; }
    std::weak_ptr<UINavigationController> navDelegate;
    void setNavDelegate(const std::shared_ptr<UINavigationController>& value) { navDelegate = value; }
    std::string searchText;
    void dealWithResult(const std::string& value) { searchText = value; }

protected:
    // Presented: back dismisses it.
    void back() override;
};
