#pragma once
// The gender editor ("性别"): two fixed rows "男" and "女"; the row equal to `selectedGender` has
// the check mark. A tap sends the choice at once ("setuser", gender = "male" or "female", also
// for the row already marked); an accepted change posts "needUpdateUserInfo" and pops the
// editor, a refused one shows its text and keeps it (YVProfileUpdate).
//
// With `selectedGender` present (the empty text included) the rows show their text in
// `firstLabel` without arrows; absent, in the cell's own text label with arrows. The caller sets
// `selectedGender` before the view loads. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "TMCommon/TMModel/TMFormDataSubmiterDelegate.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIViewController.h"

class TMFixedTableView;
class TMFormDataSubmiter;
class YVFixedTableViewCell;
class YVNavigationBar;

class YVGenderSetupViewController : public UIViewController,
                                    public TMFormDataSubmiterDelegate,
                                    public UINavigationBarDelegate {
public:
    static constexpr const char* kTitle = "性别";

    YVGenderSetupViewController();

    std::optional<std::string> selectedGender;
    std::shared_ptr<TMFixedTableView> fixedTableView;
    std::shared_ptr<TMFormDataSubmiter> submitter;
    std::shared_ptr<YVNavigationBar> navigationBar;

    void viewDidLoad() override;

    void onGenderClicked(YVFixedTableViewCell* cell);
    void onUpdateFinished(const std::optional<std::string>& failure);
    void submitterDidFinishLoadWithResult(TMFormDataSubmiter* submitter,
                                          const std::shared_ptr<TMSerializable>& result) override;
    void submitterDidFinishLoadWithError(TMFormDataSubmiter* submitter, const NSError& error) override;
    bool navigationBarShouldPopItem(UINavigationBar* navigationBar, UINavigationItem* item) override;
};
