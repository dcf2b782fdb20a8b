/*
 * Shows a fixed list of titles in sections and routes a tap by section and row number, not by
 * title. The version row follows the shared YVUpdateManager's bReadForUpdate flag, which decides
 * its look, its highlighting and whether a check may start. A check runs from checkVersion through
 * the provider to one of the two model callbacks, and from there to a message, an alert or
 * nothing. getMsgCntProvider holds the request in flight, and answers from any other provider are
 * ignored.
 */
#include "Yovenaiphone/usercenter/YVMoreViewController.h"

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVBasicInfoContainerObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/providers/YVGetMsgCntProvider.h"
#include "Yovenaiphone/services/YVUpdateManager.h"
#include "Yovenaiphone/usercenter/YVAboutViewController.h"
#include "Yovenaiphone/usercenter/YVFeedBackViewController.h"
#include "Yovenaiphone/usercenter/YVMoreViewCell.h"
#include "Yovenaiphone/usercenter/YVSettingViewController.h"
#include "Yovenaiphone/usercenter/YVStaticViewController.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"

void YVMoreViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
    auto root = view();
    root->setBackgroundColor(colorWithRGBHex(0xF1F1F1));
    // The order is part of the logic: tableViewDidSelectRowAtIndexPath switches on the section
    // number, and the rule pages get their type from the row. Moving a title here changes what it
    // opens unless that method is changed too.
    tableArray = {{"系统设置"}, {"积分规则", "审核规则", "经验值与等级", "作弊与处罚"}, {"版本更新", "关于悠维"}};

    const CGRect bounds = root->bounds();
    const double barHeight = YVTopBarHeight();
    auto me = self<YVMoreViewController>();
    navigationBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, bounds.size.width, barHeight));
    navigationBar->setLeftArrowBackItemWithWord(YVLocalizedString("返回"), YVLocalizedString("更多"), me);
    root->addSubview(navigationBar);

    // The table takes the height left under the bar, so its origin and its height must use the
    // same barHeight.
    moreViewTable =
        std::make_shared<UITableView>(CGRectMake(0, barHeight, bounds.size.width, bounds.size.height - barHeight),
                                      YVSystemVersionAtLeast7() ? UITableViewStyle::Grouped : UITableViewStyle::Plain);
    moreViewTable->setBackgroundColor(UIColor::clearColor());
    moreViewTable->setDataSource(me);
    moreViewTable->setDelegate(me);
    root->addSubview(moreViewTable);
}

bool YVMoreViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}

void YVMoreViewController::pushHidingBottomBar(const std::shared_ptr<UIViewController>& screen) {
    // UIKit reads this flag when the screen is pushed, so it has to be set before the push.
    screen->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

void YVMoreViewController::gotoFeedBack() { pushHidingBottomBar(std::make_shared<YVFeedBackViewController>()); }

// ---- the rows -------------------------------------------------------------------------------

int64_t YVMoreViewController::numberOfSectionsInTableView(UITableView*) {
    return static_cast<int64_t>(tableArray.size());
}

int64_t YVMoreViewController::tableViewNumberOfRowsInSection(UITableView*, int64_t section) {
    // A section out of range has 0 rows. The cell and selection methods rely on this to check an
    // index path before they index tableArray.
    if (section < 0 || section >= static_cast<int64_t>(tableArray.size())) return 0;
    return static_cast<int64_t>(tableArray[section].size());
}

std::shared_ptr<UITableViewCell> YVMoreViewController::tableViewCellForRowAtIndexPath(UITableView* table,
                                                                                      const NSIndexPath& indexPath) {
    auto cell = table ? std::dynamic_pointer_cast<YVMoreViewCell>(
                            table->dequeueReusableCellWithIdentifier(YVMoreViewCell::kReuseIdentifier))
                      : nullptr;
    // Without a table to measure, the row is laid out for a width of 320.
    if (!cell) cell = YVMoreViewCell::loadFromInterfaceFile(table ? table->bounds().size.width : 320);
    if (tableViewNumberOfRowsInSection(table, indexPath.section) <= indexPath.row || indexPath.row < 0) return cell;
    // initData must come first: it hides the sign and the detail and installs a visible arrow, and
    // the version row's settings below would be lost if it ran after them.
    cell->initData(tableArray[indexPath.section][indexPath.row]);
    cell->selectionStyle = UITableViewCellSelectionStyle::Gray;
    // initData does not touch the background, so a picture from the cell's earlier use is cleared
    // here.
    cell->bgImgView->setImage(nullptr);
    if (isVersionRow(indexPath)) {
        cell->bgImgView->setImage(UIImage::imageNamed("systemUpCell.png"));
        // With a newer version the row shows the sign and the arrow and can be tapped. Otherwise
        // it shows the detail text instead, without arrow or selection colour.
        const bool newer = YVUpdateManager::sharedManager()->bReadForUpdate;
        cell->signImage->setHidden(!newer);
        cell->mDetailLabel->setHidden(newer);
        cell->mDetailLabel->setText(kLatestVersion);
        if (auto arrow = cell->accessoryView()) arrow->setHidden(!newer);
        if (!newer) cell->selectionStyle = UITableViewCellSelectionStyle::None;
    }
    // The last row is found from the table's sizes, currently section 2, row 1. This runs after
    // the version branch, so its picture would win if both applied to one row.
    if (indexPath.section == static_cast<int64_t>(tableArray.size()) - 1 &&
        indexPath.row == static_cast<int64_t>(tableArray.back().size()) - 1)
        cell->bgImgView->setImage(UIImage::imageNamed("systemDownCell.png"));
    return cell;
}

std::shared_ptr<UIView> YVMoreViewController::tableViewViewForHeaderInSection(UITableView* table, int64_t) {
    auto gap = std::make_shared<UIView>(CGRectMake(0, 0, table ? table->bounds().size.width : 320, kSectionGap));
    gap->setBackgroundColor(UIColor::clearColor());
    return gap;
}

// In UIKit a row that refuses the highlight is not selected either, so the version row does not
// react to taps while no update is known.
bool YVMoreViewController::tableViewShouldHighlightRowAtIndexPath(UITableView*, const NSIndexPath& indexPath) {
    return !isVersionRow(indexPath) || YVUpdateManager::sharedManager()->bReadForUpdate;
}

void YVMoreViewController::tableViewDidSelectRowAtIndexPath(UITableView* table, const NSIndexPath& indexPath) {
    if (table) table->deselectRowAtIndexPath(indexPath, false);
    if (tableViewNumberOfRowsInSection(table, indexPath.section) <= indexPath.row || indexPath.row < 0) return;
    switch (indexPath.section) {
        case 0:
            pushHidingBottomBar(std::make_shared<YVSettingViewController>());
            break;
        case 1:
            // Types count from 1 while rows count from 0: "审核规则" in row 1 opens type 2. The bounds
            // check above also covers this access to the titles.
            openRulePage(indexPath.row + 1, tableArray[1][indexPath.row]);
            break;
        case 2:
            if (indexPath.row == 0)
                checkVersion();
            else
                pushHidingBottomBar(std::make_shared<YVAboutViewController>());
            break;
        default:
            break;
    }
}

void YVMoreViewController::openRulePage(int64_t type, const std::string& title) {
    // The field keeps the page opened last, and each opening replaces it. Title and type are set
    // before the push, so they are in place when the page appears.
    statisticView = std::make_shared<YVStaticViewController>();
    statisticView->setHidesBottomBarWhenPushed(true);
    statisticView->setTitleStr(title);
    statisticView->setStatisticType(type);
    if (auto nav = navigationController()) nav->pushViewController(statisticView, true);
}

// ---- the version check ----------------------------------------------------------------------

void YVMoreViewController::checkVersion() {
    // The flag is tested again here, so a call that does not come from a highlighted row starts no
    // request either.
    if (!YVUpdateManager::sharedManager()->bReadForUpdate) return;
    // An earlier check is cut off from this screen before its provider is replaced, so two quick
    // taps cannot lead to two alerts.
    if (getMsgCntProvider) getMsgCntProvider->setDelegate(nullptr);
    getMsgCntProvider = YVGetMsgCntProvider::create();
    getMsgCntProvider->setDelegate(self<YVMoreViewController>());
    getMsgCntProvider->startRefresh();
}

void YVMoreViewController::modelDidFinishLoadWithResult(TMDataProvider* from,
                                                        const std::shared_ptr<TMSerializable>& result) {
    // The null test matters once the field is reset: a null sender would otherwise equal the empty
    // field.
    if (!from || from != getMsgCntProvider.get()) return;
    // Dropping the provider marks the check as finished. It may be destroyed here, so `from` must
    // not be used below this line.
    getMsgCntProvider.reset();
    auto answer = std::dynamic_pointer_cast<YVBasicInfoContainerObject>(result);
    // A refused or missing answer says nothing about the version: it is an error, not "latest".
    if (!answer) return TMMessageCenter::defaultCenter()->sendMessage(kNoAnswer, true);
    // An answer without a result part passes as accepted, as does status 0. Any other status shows
    // its message, or kNoMessage when that is unset or empty.
    if (answer->result && answer->result->status != 0) {
        const auto& message = answer->result->message;
        return TMMessageCenter::defaultCenter()->sendMessage(message && !message->empty() ? *message : kNoMessage,
                                                             true);
    }
    auto me = self<YVMoreViewController>();
    // An accepted answer without app information or its code means there is nothing to update to.
    // This alert also has this screen as delegate but carries no tag, so its button cannot open
    // the store.
    if (!answer->appInfo || !answer->appInfo->code) {
        std::make_shared<UIAlertView>("", kAlreadyLatest, me, "确定")->show();
        return;
    }
    // A missing version is compared as an empty text. When updateAvailable says no, the check ends
    // without any message.
    const std::string version = answer->appInfo->version.value_or("");
    if (!YVUpdateManager::sharedManager()->updateAvailable(version)) return;
    auto alert = std::make_shared<UIAlertView>("", answer->appInfo->descriptionText.value_or(""), me, "暂不更新",
                                               std::vector<std::string>{"立即更新"});
    // The tag is set before the alert is shown, since the click handler uses it to tell this alert
    // from the "latest" one.
    alert->setTag(kUpdateAlertTag);
    alert->show();
}

void YVMoreViewController::modelDidFinishLoadWithError(TMDataProvider* from, const NSError& error) {
    if (!from || from != getMsgCntProvider.get()) return;
    // The field is cleared on failure as well, so a later callback from the same provider is
    // ignored.
    getMsgCntProvider.reset();
    TMMessageCenter::defaultCenter()->sendMessage(error.localizedDescription, true);
}

void YVMoreViewController::alertViewClickedButtonAtIndex(UIAlertView* alertView, int64_t buttonIndex) {
    // Only the first other button of the tagged alert opens the store page; the cancel button
    // never does.
    if (alertView && buttonIndex != alertView->cancelButtonIndex() &&
        buttonIndex == alertView->firstOtherButtonIndex() && alertView->tag() == kUpdateAlertTag)
        UIApplication::sharedApplication()->openURL(YVUpdateManager::appStoreURL());
    // This runs for every button of both alerts, so declining the update stores the time just as
    // accepting it does.
    YVUpdateManager::sharedManager()->cacheUpdateTime();
}
