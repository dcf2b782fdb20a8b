/*
 * Shows the two gender rows and sends the tapped one at once. A tap builds a submitter through
 * YVProfileUpdate, and both submitter callbacks turn their outcome into one optional failure text
 * for onUpdateFinished. That method reports the outcome and closes the editor only when there is
 * no failure text, so a refused or failed change leaves the rows up for another tap.
 */
#include "Yovenaiphone/usercenter/YVGenderSetupViewController.h"

#include "TMCommon/TMModel/TMFormDataSubmiter.h"
#include "TMCommon/TMUI/TMFixedTableView.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/usercenter/YVFixedTableViewCell.h"
#include "Yovenaiphone/usercenter/YVProfileUpdate.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"

namespace {
struct GenderRow {
    const char* text;
    const char* value;
    int position;
};
// The order matters: onGenderClicked takes the text of entry 1 as the mark of the female row.
constexpr GenderRow kGenderRows[] = {{"男", "male", 0}, {"女", "female", 2}};
}  // namespace

YVGenderSetupViewController::YVGenderSetupViewController() { setTitle(kTitle); }

void YVGenderSetupViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto root = view();
    const CGSize size = root->bounds().size;
    fixedTableView = std::make_shared<TMFixedTableView>(
        CGRectMake(0, 44, size.width, size.height - 44),
        YVSystemVersionAtLeast7() ? UITableViewStyle::Grouped : UITableViewStyle::Plain);
    fixedTableView->setBackgroundColor(colorFromHexString("#f1f1f1"));
    fixedTableView->setBackgroundView(nullptr);
    yv::insetBelowTopBar(*fixedTableView, 44);

    auto me = self<YVGenderSetupViewController>();
    TMFixedTableView::Section rows;
    for (const auto& row : kGenderRows) {
        auto cell = std::make_shared<YVFixedTableViewCell>();
        cell->textLabel()->setTextColor(colorFromHexString("#666666"));
        // Set for each row, even when the label is hidden below, because onGenderClicked tells the
        // rows apart by this text and not by firstLabel.
        cell->textLabel()->setText(row.text);
        cell->setSelectingActionOnTarget(&YVGenderSetupViewController::onGenderClicked, me);
        cell->setPosition(row.position);
        // Read only while the rows are built, so a value assigned after the view has loaded
        // changes nothing on screen.
        if (selectedGender) {
            cell->firstLabel->setText(row.text);
            cell->setAccessoryEnabled(false);
            cell->textLabel()->setHidden(true);
        }
        // An absent optional equals no text, so then neither row is marked; the same holds for an
        // empty or unknown text. The mark is a view apart from the accessory, so removing the
        // arrow above doesn't affect it.
        if (selectedGender == row.text) {
            cell->showChooseImageView(true);
            cell->setSelectedEnabled(true);
        }
        rows.push_back(cell);
    }
    fixedTableView->setFixedSections({rows});
    root->addSubview(fixedTableView);

    navigationBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, size.width, YVTopBarHeight()));
    navigationBar->setLeftArrowBackItemWithWord("返回", kTitle, me);
    root->addSubview(navigationBar);
}

void YVGenderSetupViewController::onGenderClicked(YVFixedTableViewCell* cell) {
    const bool female = cell && cell->textLabel()->text() == kGenderRows[1].text;
    // A second tap may come before the first answer. The older submitter loses its delegate, and
    // the pointer check in the callbacks drops an answer that doesn't come from the current one.
    if (submitter) submitter->setDelegate(nullptr);
    submitter =
        YVProfileUpdate::makeSubmitter({{"gender", female ? "female" : "male"}}, self<YVGenderSetupViewController>());
    // Started only after it is stored in the member, since the callbacks compare the sender with
    // that member.
    YVProfileUpdate::start(submitter);
}

// An empty optional means the change was accepted. YVProfileUpdate::finish runs for both outcomes
// and comes before the pop.
void YVGenderSetupViewController::onUpdateFinished(const std::optional<std::string>& failure) {
    YVProfileUpdate::finish(failure);
    if (failure) return;
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void YVGenderSetupViewController::submitterDidFinishLoadWithResult(TMFormDataSubmiter* from,
                                                                   const std::shared_ptr<TMSerializable>& result) {
    if (!from || from != submitter.get()) return;
    onUpdateFinished(YVProfileUpdate::failureText(result));
}

void YVGenderSetupViewController::submitterDidFinishLoadWithError(TMFormDataSubmiter* from, const NSError& error) {
    if (!from || from != submitter.get()) return;
    onUpdateFinished(error.localizedDescription);
}

bool YVGenderSetupViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}
