#include "Yovenaiphone/detail/YVMutipleQuestionDetailViewController.h"

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "Yovenaiphone/data/models/YVQuestionDetailContainerObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/providers/YVQuestionDetailProvider.h"
#include "Yovenaiphone/detail/YVAnswerPeopleShowViewController.h"
#include "Yovenaiphone/detail/YVMutipleQuestionDetailAnswerTableViewCell.h"
#include "Yovenaiphone/detail/YVMutipleQuestionDetailHeadView.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/WeakBind.h"
#include "platform/uikit/UINavigationController.h"

using Cell = YVMutipleQuestionDetailAnswerTableViewCell;

YVMutipleQuestionDetailViewController::YVMutipleQuestionDetailViewController()
    : YVPlaceholderViewController("问题详情", "返回") {}

void YVMutipleQuestionDetailViewController::viewDidLoad() {
    YVPlaceholderViewController::viewDidLoad();
    auto root = view();
    const double top = YVTopBarHeight();
    answerTableView =
        std::make_shared<UITableView>(CGRectMake(0, top, root->bounds().size.width, root->bounds().size.height - top));
    answerTableView->separatorStyle = UITableViewCellSeparatorStyle::None;
    answerTableView->setBackgroundColor(UIColor::clearColor());
    auto me = self<YVMutipleQuestionDetailViewController>();
    answerTableView->setDataSource(me);
    answerTableView->setDelegate(me);
    root->insertSubviewBelowSubview(answerTableView, navigationBar.get());
}

void YVMutipleQuestionDetailViewController::viewWillAppear(bool animated) {
    YVPlaceholderViewController::viewWillAppear(animated);
    NSNotificationCenter::defaultCenter().addObserver(
        self<YVMutipleQuestionDetailViewController>(),
        YVMutipleQuestionDetailHeadView::kHeadAnswersViewClickNotification,
        yv::weakBind(this, &YVMutipleQuestionDetailViewController::headAnswersViewClick));
    if (!loadStarted_) loadQuestion();
}

void YVMutipleQuestionDetailViewController::viewWillDisappear(bool animated) {
    YVPlaceholderViewController::viewWillDisappear(animated);
    NSNotificationCenter::defaultCenter().removeObserver(this);
}

void YVMutipleQuestionDetailViewController::loadQuestion() {
    loadStarted_ = true;
    if (provider_) provider_->setDelegate(nullptr);
    provider_ = YVQuestionDetailProvider::createWithQusetionDetailID(questionID_);
    provider_->setDelegate(self<YVMutipleQuestionDetailViewController>());
    provider_->start();
}

void YVMutipleQuestionDetailViewController::modelDidFinishLoadWithResult(
    TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) {
    if (provider != provider_.get()) return;  // an answer of a replaced request
    provider_.reset();
    auto answer = std::dynamic_pointer_cast<YVQuestionDetailContainerObject>(result);
    auto center = TMMessageCenter::defaultCenter();
    if (!answer || !answer->result) return center->sendMessage("服务器数据不可用");
    if (answer->result->status != 0) {
        const auto& message = answer->result->message;
        return center->sendMessage(message && !message->empty() ? *message : "服务器数据错误");
    }
    if (!answer->question) return center->sendMessage("服务器数据错误");
    showQuestion(answer->question);
}

void YVMutipleQuestionDetailViewController::modelDidFinishLoadWithError(TMDataProvider* provider, const NSError&) {
    if (provider != provider_.get()) return;
    provider_.reset();
    TMMessageCenter::defaultCenter()->sendMessage("网络不给力");
}

void YVMutipleQuestionDetailViewController::showQuestion(const std::shared_ptr<YVQuestionDetail>& loaded) {
    question = loaded;
    headView = std::make_shared<YVMutipleQuestionDetailHeadView>(CGRectMake(0, 0, 320, 200));
    headView->initData(question);
    // Row heights come from building each row's cell once.
    rowHeights_.clear();
    auto measuring = Cell::loadFromInterfaceFile();
    for (size_t i = 0; i < question->answer.size(); ++i) {
        measuring->myQuestion = question->mine;
        measuring->questionSolved = question->solved;
        measuring->judgeCornerRadius = i + 1 == question->answer.size();
        measuring->initData(question->answer[i]);
        rowHeights_.push_back(measuring->frame().size.height);
    }
    answerTableView->setTableHeaderView(headView);
    answerTableView->reloadData();
}

void YVMutipleQuestionDetailViewController::headAnswersViewClick(const NSNotification&) {
    auto nav = navigationController();
    if (!nav || !question) return;
    auto list = std::make_shared<YVAnswerPeopleShowViewController>();
    list->setDataArray(question->answer);
    nav->pushViewController(list, true);
}

int64_t YVMutipleQuestionDetailViewController::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
    return question ? static_cast<int64_t>(question->answer.size()) : 0;
}

std::shared_ptr<UITableViewCell> YVMutipleQuestionDetailViewController::tableViewCellForRowAtIndexPath(
    UITableView* tableView, const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<Cell>(tableView->dequeueReusableCellWithIdentifier(Cell::kReuseIdentifier));
    if (!cell) cell = Cell::loadFromInterfaceFile();
    const size_t row = static_cast<size_t>(indexPath.row);
    if (!question || row >= question->answer.size()) return cell;
    cell->theRow = static_cast<int32_t>(row);
    cell->delegate = self<YVMutipleQuestionDetailViewController>();
    cell->myQuestion = question->mine;
    cell->questionSolved = question->solved;
    cell->judgeCornerRadius = row + 1 == question->answer.size();
    cell->initData(question->answer[row]);
    return cell;
}

double YVMutipleQuestionDetailViewController::tableViewHeightForRowAtIndexPath(UITableView*,
                                                                               const NSIndexPath& indexPath) {
    const size_t row = static_cast<size_t>(indexPath.row);
    return row < rowHeights_.size() ? rowHeights_[row] : 0;
}
