#pragma once
// The all-answers question detail screen: one question with all its answers, opened with the
// question's id (setQuestionID) and pushed on a navigation controller.
//
// Least form: the page titled "问题详情" with its back arrow that loads the question ("q") when it
// first appears and shows it in a table: the question's header (YVMutipleQuestionDetailHeadView)
// and one answer cell per answer (YVMutipleQuestionDetailAnswerTableViewCell, the last one with
// rounded bottom corners). A tap on the answerer strip opens the answerers list while the screen
// is on top. A failed load shows its message as a toast. The screen's actions, footers and
// offline loading come with the question detail screens.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/shell/YVPlaceholderViewController.h"
#include "platform/foundation/NSError.h"
#include "platform/uikit/UITableView.h"

class YVQuestionDetail;
class YVQuestionDetailProvider;
class YVMutipleQuestionDetailHeadView;
struct NSNotification;

class YVMutipleQuestionDetailViewController : public YVPlaceholderViewController,
                                              public UITableViewDataSource,
                                              public UITableViewDelegate,
                                              public TMDataProviderDelegate {
public:
    YVMutipleQuestionDetailViewController();

    const std::optional<std::string>& questionID() const { return questionID_; }
    void setQuestionID(std::optional<std::string> questionID) { questionID_ = std::move(questionID); }

    std::shared_ptr<UITableView> answerTableView;
    std::shared_ptr<YVMutipleQuestionDetailHeadView> headView;
    std::shared_ptr<YVQuestionDetail> question;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) override;

    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;

private:
    void loadQuestion();
    void showQuestion(const std::shared_ptr<YVQuestionDetail>& loaded);
    void headAnswersViewClick(const NSNotification& note);

    std::optional<std::string> questionID_;
    std::shared_ptr<YVQuestionDetailProvider> provider_;
    std::vector<double> rowHeights_;
    bool loadStarted_ = false;
};
