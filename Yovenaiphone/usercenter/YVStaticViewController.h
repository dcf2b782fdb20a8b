#pragma once
// One of the service's four rule pages in a web page screen: 1 points rules, 2 audit rules,
// 3 experience and levels, 4 cheating and penalties, each a static page on the service's
// static page host (AppConfig::staticPageSite, else the API server) under
// "/mobile/yovenaapp/htm/". Optionally a bar at the bottom leads to the feedback form.
//
// Openers set everything before the push (the page reads it when its view loads): the title,
// the type (setStatisticType, which chooses the page; any other type loads nothing) and the
// feedback bar. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/widgets/YVWebViewController.h"

class YVStaticViewController : public YVWebViewController {
public:
    static constexpr const char* kRulePath = "/mobile/yovenaapp/htm/";

    // The page title, looked up as a localizable text when shown.
    std::string titleStr;
    int64_t statisticType = 0;
    bool needFeedBackBtn = false;
    // The feedback bar, when there is one.
    std::shared_ptr<UIButton> feedBackBtn;

    void setTitleStr(const std::string& value) { titleStr = value; }
    void setNeedFeedBackBtn(bool value) { needFeedBackBtn = value; }
    // Stores the type; 1 to 4 set the page's address.
    void setStatisticType(int64_t type);
    void initScoreView();
    void initAuditView();
    void initExperienceView();
    void initCheatAndPunishView();

    // The address of a rule page file on the static page host.
    static std::string rulePageURL(const std::string& file);

    void viewDidLoad() override;
    bool navigationBarShouldPopItem(UINavigationBar* navigationBar, UINavigationItem* item) override;
    // Pushes a new feedback screen, animated.
    void gotoFeedback();

private:
    void createGotoFeedBackBtn();
};
