/*
 * Builds a grouped table from tableArray, which viewDidLoad fills once and which then decides the
 * number of sections, their rows and the titles of the switches. The QQ group sits in the middle
 * when it exists, so the meaning of sections 1 and 2 depends on hasQQSection, and the header,
 * height and cell methods all ask it. Explanatory texts are drawn as the header of the section
 * after the one they explain. Logging out goes from the button through an action sheet to the
 * login manager.
 */
#include "Yovenaiphone/usercenter/YVSettingViewController.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/usercenter/YVMoreViewSwitchCell.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"

namespace {
constexpr double kSettingsGap = 15;
constexpr double kNoticeHintHeight = 75;
constexpr double kQQHintHeight = 60;
// The logout button starts at 25 and is 49 high, so 25 + 49 = 74 fills the footer exactly; change
// these together.
constexpr double kFooterHeight = 74;

}  // namespace

bool YVSettingViewController::noticesAllowed() {
    auto app = UIApplication::sharedApplication();
    if (yv::DeviceProfile::current().systemVersionNumber() >= 8.0) return app->isRegisteredForRemoteNotifications();
    return app->enabledRemoteNotificationTypes() != UIRemoteNotificationTypeNone;
}

void YVSettingViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(colorWithRGBHex(0xF1F1F1));
    // The order of the groups is fixed by the code below: a QQ login gives {notice}, {QQ}, {sound,
    // vibration}, and another login gives {notice}, {sound, vibration}. hasQQSection recognises
    // the first form by its three groups, so adding a further group here would break that test.
    tableArray = {{kNoticeTitle}};
    if (YVLoginManager::sharedLoginManager()->loginType == YVLoginManager::kLoginTypeQQ)
        tableArray.push_back({"QQ消息提醒"});
    tableArray.push_back({"声音", "振动"});

    const CGRect bounds = root->bounds();
    const double barHeight = YVTopBarHeight();
    auto me = self<YVSettingViewController>();
    navigationBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, bounds.size.width, barHeight));
    navigationBar->setLeftArrowBackItemWithWord(YVLocalizedString("返回"), YVLocalizedString("系统设置"), me);
    root->addSubview(navigationBar);

    // The table starts under the bar and is shorter by the bar's height, so it ends at the bottom
    // of the screen.
    moreViewTable =
        std::make_shared<UITableView>(CGRectMake(0, barHeight, bounds.size.width, bounds.size.height - barHeight),
                                      YVSystemVersionAtLeast7() ? UITableViewStyle::Grouped : UITableViewStyle::Plain);
    moreViewTable->setBackgroundColor(UIColor::clearColor());
    moreViewTable->setDataSource(me);
    moreViewTable->setDelegate(me);

    auto footer = std::make_shared<UIView>(CGRectMake(0, 0, bounds.size.width, kFooterHeight));
    footer->setBackgroundColor(UIColor::clearColor());
    logoutButton = UIButton::buttonWithType(UIButtonType::Custom);
    logoutButton->setFrame(CGRectMake(10, 25, bounds.size.width - 20, 49));
    logoutButton->setBackgroundImage(UIImage::imageNamed("newLogoutBtn"), UIControlStateNormal);
    logoutButton->setTitle("退出登录", UIControlStateNormal);
    logoutButton->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    logoutButton->addTarget(me, &YVSettingViewController::logoutClick, UIControlEventTouchUpInside);
    footer->addSubview(logoutButton);
    moreViewTable->setTableFooterView(footer);
    root->addSubview(moreViewTable);
}

bool YVSettingViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    // The screen pops itself here; without a navigation controller nothing is popped, though the
    // answer is still true.
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}

void YVSettingViewController::logoutClick() {
    // Tapping the button changes nothing yet; the sheet reports the choice to
    // actionSheetClickedButtonAtIndex.
    auto sheet = std::make_shared<UIActionSheet>("", self<YVSettingViewController>(), "取消", "退出当前帐号");
    sheet->showInView(view());
}

void YVSettingViewController::actionSheetClickedButtonAtIndex(UIActionSheet* sheet, int64_t buttonIndex) {
    // Cancelling, or a call without a sheet, leaves the user signed in.
    if (!sheet || buttonIndex != sheet->destructiveButtonIndex()) return;
    YVLoginManager::sharedLoginManager()->loginOut();
    if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(false);
}

// ---- the rows -------------------------------------------------------------------------------

int64_t YVSettingViewController::numberOfSectionsInTableView(UITableView*) {
    return static_cast<int64_t>(tableArray.size());
}

int64_t YVSettingViewController::tableViewNumberOfRowsInSection(UITableView*, int64_t section) {
    // An unknown section has no rows, and the cell method relies on this 0 to reject such a
    // section before it indexes tableArray.
    if (section < 0 || section >= static_cast<int64_t>(tableArray.size())) return 0;
    return static_cast<int64_t>(tableArray[section].size());
}

std::string YVSettingViewController::headerHint(int64_t section) const {
    // Section 1 follows the notice row, so its header carries the text about that row whichever
    // group comes next.
    if (section == 1) return kNoticeHint;
    // With a QQ group, section 2 is the sound and vibration group, and its header explains the QQ
    // switch above it.
    if (section == 2 && hasQQSection()) return kQQHint;
    return "";
}

double YVSettingViewController::tableViewHeightForHeaderInSection(UITableView*, int64_t section) {
    // These cases must match headerHint: a section with a hint needs the taller header, or its
    // text would not fit the gap of 15.
    if (section == 1) return kNoticeHintHeight;
    if (section == 2 && hasQQSection()) return kQQHintHeight;
    return kSettingsGap;
}

std::shared_ptr<UIView> YVSettingViewController::tableViewViewForHeaderInSection(UITableView* table, int64_t section) {
    // 320 stands in for the width when no table is passed.
    const double width = table ? table->bounds().size.width : 320;
    const double height = tableViewHeightForHeaderInSection(table, section);
    auto header = std::make_shared<UIView>(CGRectMake(0, 0, width, height));
    header->setBackgroundColor(UIColor::clearColor());
    const std::string hint = headerHint(section);
    if (hint.empty()) return header;
    // The label begins at 33 and ends 15 before the right edge: at a width of 320 it is 272 wide
    // and ends at 305.
    auto label = yv::makeLabel({.font = UIFont::systemFontOfSize(14),
                                .color = colorWithRGBHex(0x999999),
                                .frame = CGRectMake(33, 0, width - 48, height),
                                .background = UIColor::clearColor()});
    // Zero removes the line limit, so the hint wraps within the header's height.
    label->setNumberOfLines(0);
    label->setText(hint);
    header->addSubview(label);
    return header;
}

std::shared_ptr<UITableViewCell> YVSettingViewController::tableViewCellForRowAtIndexPath(UITableView* table,
                                                                                         const NSIndexPath& indexPath) {
    const double width = table ? table->bounds().size.width : 320;
    if (indexPath.section == 0) {
        // A new cell is made on each call instead of being reused, so the status label is added
        // once per cell and its text is read afresh.
        auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "YVSettingNoticeCell");
        cell->setBackgroundColor(UIColor::whiteColor());
        cell->selectionStyle = UITableViewCellSelectionStyle::None;
        cell->textLabel()->setFont(UIFont::systemFontOfSize(17));
        cell->textLabel()->setText(kNoticeTitle);
        // The label ends 20 before the right edge, and 14 + 20 + 14 = 48 centres it in a row of
        // kRowHeight.
        auto status = yv::makeLabel({.font = UIFont::systemFontOfSize(17),
                                     .color = colorWithRGBHex(0x999999),
                                     .frame = CGRectMake(width - 100, 14, 80, 20),
                                     .background = UIColor::clearColor()});
        status->setTextAlignment(NSTextAlignment::Right);
        status->setText(noticesAllowed() ? "已开启" : "已关闭");
        cell->contentView()->addSubview(status);
        return cell;
    }
    auto cell = YVMoreViewSwitchCell::loadFromInterfaceFile(width);
    // Protects the indexing at the end of the method; a row out of range gets a cell with no type
    // or title set.
    if (indexPath.row < 0 || indexPath.row >= tableViewNumberOfRowsInSection(table, indexPath.section)) return cell;
    // Section 1 is the QQ switch only when that group exists; otherwise it holds sound and
    // vibration, told apart by the row.
    const bool qq = indexPath.section == 1 && hasQQSection();
    if (qq) {
        cell->bgImgView->setImage(UIImage::imageNamed("systemUpCell.png"));
        cell->type = YVMoreViewSwitchCell::kQQReminder;
    } else if (indexPath.row == 0) {
        cell->bgImgView->setImage(UIImage::imageNamed("systemUpCell.png"));
        cell->type = YVMoreViewSwitchCell::kSound;
    } else {
        cell->bgImgView->setImage(UIImage::imageNamed("systemDownCell.png"));
        cell->type = YVMoreViewSwitchCell::kVibration;
    }
    // The title comes from the same array that gave the row count, while the type chosen above
    // follows from the position, so the order in viewDidLoad and these branches must agree.
    cell->initData(tableArray[indexPath.section][indexPath.row]);
    return cell;
}
