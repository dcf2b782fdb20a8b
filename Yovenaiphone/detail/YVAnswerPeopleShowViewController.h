#pragma once
// The list "回答者" of the people who answered a question, one 67-point row per answer
// (YVAnswerPeopleShowCell), in the order of the question's answers. The opener sets dataArray
// and pushes the screen; it sends no request. While on top it opens the user page of a tapped
// answerer ("gotoGuestStatue"). Main thread only.
#include <memory>
#include <vector>

#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIViewController.h"

class YVQuestionDetailAnswer;
struct NSNotification;

class YVAnswerPeopleShowViewController : public UIViewController,
                                         public UITableViewDataSource,
                                         public UITableViewDelegate,
                                         public UINavigationBarDelegate {
public:
    static constexpr const char* kInterfaceFile = "YVAnswerPeopleShowViewController";
    static constexpr double kRowHeight = 67;

    std::shared_ptr<YVNavigationBar> navigationBar;
    std::shared_ptr<UITableView> peopleTableView;
    std::vector<std::shared_ptr<YVQuestionDetailAnswer>> dataArray;

    void setDataArray(std::vector<std::shared_ptr<YVQuestionDetailAnswer>> answers) { dataArray = std::move(answers); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool navigationBarShouldPopItem(UINavigationBar* navigationBar, UINavigationItem* item) override;

    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;

private:
    void gotoGuestView(const NSNotification& note);
};
