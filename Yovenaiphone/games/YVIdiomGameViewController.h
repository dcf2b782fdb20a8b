#pragma once
// The idiom game's first screen: a full-screen picture with two large buttons that open the idiom
// input screen in its search mode ("成语查询") or its solitaire mode ("接龙试玩"), and a close
// button. Stateless: every tap makes a fresh input screen. Main thread only.
#include "platform/uikit/UIViewController.h"

class YVIdiomGameViewController : public UIViewController {
public:
    static constexpr const char* kPageName = "YVIdiomGameViewController";

    void viewDidLoad() override;
    void searchBtnClicked();
    void chainsBtnClicked();
    void CloseButtonClicked();
};
