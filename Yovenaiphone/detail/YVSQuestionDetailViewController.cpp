/*
 * Loads one question by its id, or by its audit id when there is none, and keeps the parts of the
 * answer in fields. viewDidLoad builds the bar and table first and then starts a provider, which
 * reports back through the two delegate methods. Both drop reports from any provider but the
 * current one. Failures of either kind end in requestFailed, which shows a row inside the table; a
 * good answer hides that row, fills the fields and then calls initViewWithData.
 */
#include "Yovenaiphone/detail/YVSQuestionDetailViewController.h"

#include <cstdio>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVNetWorkStatus.h"
#include "Yovenaiphone/data/models/YVQuestionDetailContainerObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/providers/YVQuestionDetailProvider.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITableView.h"

// The line passed in goes to standard output only, flushed at once; the user reads kLoadFailed
// whatever the cause. Before setupViews has made the table there is nowhere to show the row, so
// the call ends after printing.
void YVSQuestionDetailViewController::requestFailed(const std::string& line) {
    std::puts(line.c_str());
    std::fflush(stdout);
    if (!tableView) return;
    // The screen shows nothing of the question, but a failure gets a word: the empty table says it.
    if (!failureLabel) {
        // White on the table's red reads at 4:1 only: the row gets a light ground of its own.
        failureLabel = yv::makeLabel({.text = kLoadFailed,
                                      .font = UIFont::boldSystemFontOfSize(16),
                                      .color = colorFromHexString("#333333"),
                                      .frame = CGRectMake(0, 44, view()->bounds().size.width, 44),
                                      .alignment = NSTextAlignment::Center,
                                      .background = UIColor::whiteColor(),
                                      .parent = tableView.get()});
        // The frame's width is taken once, when the label is first made; the mask lets it follow
        // later changes of the table's width.
        failureLabel->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    }
    failureLabel->setHidden(false);
}

void YVSQuestionDetailViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // Comes before the request, because a failure can only be shown once the table exists.
    setupViews();
    requestDataWithQID(questionID ? questionID : questionAuditID);
}

void YVSQuestionDetailViewController::setupViews() {
    auto root = view();
    navigationBar = std::make_shared<YVNavigationBar>(CGRectZero);
    navigationBar->setTranslucent(false);
    // Both views start with an empty frame and are placed by constraints alone. Left on, the
    // translation would turn that empty frame into constraints that conflict with the ones added
    // below.
    navigationBar->setTranslatesAutoresizingMaskIntoConstraints(false);
    navigationBar->setLeftArrowBackItemWithWord("返回", "问题详情", self<YVSQuestionDetailViewController>());
    root->addSubview(navigationBar);
    tableView = std::make_shared<UITableView>(CGRectZero);
    tableView->setTranslatesAutoresizingMaskIntoConstraints(false);
    tableView->setBackgroundColor(UIColor::redColor());
    root->addSubview(tableView);
    // The keys must match the names in brackets in the format strings, which are looked up here.
    const std::map<std::string, std::shared_ptr<UIView>> views = {{"navigationBar", navigationBar},
                                                                  {"tableView", tableView}};
    // The bar is 64 points high at the top and the table takes the rest: in a root view 568 high,
    // the table gets 504.
    for (const char* format : {"V:[navigationBar(64)]", "H:|-0-[navigationBar]-0-|", "H:|-0-[tableView]-0-|",
                               "V:|-0-[navigationBar]-0-[tableView]-0-|"})
        root->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views));
}

// The argument is ignored; the id is read from the fields again, with the same preference for
// questionID as in viewDidLoad.
void YVSQuestionDetailViewController::requestDataWithQID(const std::optional<std::string>&) {
    const auto id = questionID ? questionID : questionAuditID;
    if (!id) return;  // nothing to load; the screen stays empty
    // An audit id goes under "id" as well: this screen has only the one request form.
    questionProvider = YVQuestionDetailProvider::createWithQusetionDetailID(id);
    // Set before the start, so that a result delivered straight away already finds its receiver.
    questionProvider->setDelegate(self<YVSQuestionDetailViewController>());
    if (YVNetWorkStatus::isConnectionAvailable())
        questionProvider->startRefresh();
    else
        questionProvider->startRetrieve(true);
}

void YVSQuestionDetailViewController::modelDidFinishLoadWithResult(TMDataProvider* from,
                                                                   const std::shared_ptr<TMSerializable>& result) {
    // Starting another request replaces questionProvider, so a late answer from the earlier one
    // fails this comparison and changes nothing.
    if (from != questionProvider.get()) return;
    auto answer = std::dynamic_pointer_cast<YVQuestionDetailContainerObject>(result);
    if (!answer) return requestFailed("Request Fail");
    questionContainer = answer;
    // An answer without its result record counts as a failure (nothing sound can be read).
    if (!answer->result || answer->result->status != 0) {
        // The message is optional. With status 1 and the message "gone" the printed line is
        // "Request Fail gone"; without a message, or without a result record, it is the bare
        // "Request Fail".
        const auto message = answer->result ? answer->result->message : std::nullopt;
        return requestFailed(message ? "Request Fail " + *message : "Request Fail");
    }
    if (failureLabel) failureLabel->setHidden(true);
    // The link, the question and its user may each be absent from an accepted answer; the field is
    // then cleared rather than left with an older value.
    shareWapUrl = answer->wapinfo ? answer->wapinfo->url : std::nullopt;
    question = answer->question;
    questionAsker = question ? question->user : nullptr;
    // The two lists behave differently from the fields above: an empty or absent list leaves the
    // array as it was.
    if (question && !question->answer.empty()) questionAnswerArray = question->answer;
    if (answer->related && !answer->related->question.empty()) similarQuestionArray = answer->related->question;
    // Runs last, when the fields above already hold the new answer.
    initViewWithData();
}

void YVSQuestionDetailViewController::modelDidFinishLoadWithError(TMDataProvider* from, const NSError&) {
    if (from != questionProvider.get()) return;
    requestFailed("Request Fail");
}

bool YVSQuestionDetailViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}
