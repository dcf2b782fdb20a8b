/*
 * Drives the root screen of the user tab: it lays out the header and table, swaps between the
 * login cover and the signed-in view, fetches the user's record and opens a screen for each row.
 * Appearances and the refresh notification pass through showStateForLogin, which reads the login
 * manager's user and the flags firstLoad and hasMessage to decide whether to call
 * beginToReloadData. Answers come back through the provider's delegate methods and end in
 * getUserInfoDone, which clears or keeps those flags. The rows are tied together by section and
 * row index alone, across the title table, the badge cells and the tap actions.
 */
#include "Yovenaiphone/usercenter/YVMyInfoViewController.h"

#include <charconv>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVNetWorkStatus.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/providers/YVUserInfoProvider.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/services/YVUpdateManager.h"
#include "Yovenaiphone/usercenter/YVFeedBackViewController.h"
#include "Yovenaiphone/usercenter/YVIndicatorCell.h"
#include "Yovenaiphone/usercenter/YVMoreViewController.h"
#include "Yovenaiphone/usercenter/YVMsgViewController.h"
#include "Yovenaiphone/usercenter/YVMyCollectViewController.h"
#include "Yovenaiphone/usercenter/YVMyLoginViewController.h"
#include "Yovenaiphone/usercenter/YVSetupViewController.h"
#include "Yovenaiphone/usercenter/YVUserAnswersViewController.h"
#include "Yovenaiphone/usercenter/YVUserCenterSession.h"
#include "Yovenaiphone/usercenter/YVUserHeaderView.h"
#include "Yovenaiphone/usercenter/YVUserQuestionsViewController.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"

namespace {
constexpr const char* kMyInfoCellIdentifier = "YVMyInfoCell";
// The smallest positive header height: the first group starts right under the user's header.
constexpr double kFirstSectionHeader = 0.01;
constexpr double kSecondSectionHeader = 15;
}  // namespace

// The position of an entry is its identity: indicatorCell, kActions and the index paths in
// onMsgClicked and onMoreSettingClicked use the same section and row numbers, so moving a row
// means changing them all. The empty fourth entry of the second group only fills the array; rowsIn
// gives 3 there, so its null title is not read.
const YVMyInfoViewController::Row YVMyInfoViewController::kRows[kSections][4] = {
    {{"我的消息", "myInfoMsg.png"},
     {"我的提问", "myInfoQuestion.png"},
     {"我的回答", "myInfoAnswer.png"},
     {"我的收藏", "myInfoCollect.png"}},
    {{"个人设置", "myInfoSetting.png"}, {"意见反馈", "myInfoFeedback.png"}, {"更多", "myInfoMore.png"}, {}},
};

bool YVMyInfoViewController::hasTallScreen() { return yv::DeviceProfile::current().screenHeight >= 568; }

double YVMyInfoViewController::userHeaderHeight() {
    if (!YVSystemVersionAtLeast7()) return 160;
    return hasTallScreen() ? 190 : 175;
}

int64_t YVMyInfoViewController::unreadCount() {
    const auto& count = YVLoginManager::sharedLoginManager()->msgCount;
    if (!count) return 0;
    int64_t value = 0;
    const char* end = count->data() + count->size();
    // The whole text must be digits with at most a leading minus: "12" gives 12, while "12a" stops
    // before the end and gives 0. An empty text, a leading space or plus sign and a number too
    // large for 64 bits also give 0.
    auto [rest, error] = std::from_chars(count->data(), end, value);
    return error == std::errc() && rest == end ? value : 0;
}

// ---- set-up ---------------------------------------------------------------------------------

void YVMyInfoViewController::viewDidLoad() {
    // The base class's viewDidLoad runs straight after this, and the table is used from then on,
    // so the grouping flag is set first.
    bGroup = YVSystemVersionAtLeast7();
    YVPullTableViewController::viewDidLoad();
    firstLoad = true;
    auto root = view();
    auto me = self<YVMyInfoViewController>();

    // No bar of its own: the table fills the view down to the tab bar.
    CGRect table = tableView->frame();
    table.origin.y = 0;
    // A root view 568 points high gives a table of 568 - 49 = 519 points.
    table.size.height = root->bounds().size.height - kTabBarHeight;
    tableView->setFrame(table);
    tableView->setDelegate(me);
    tableView->setBackgroundColor(colorWithRGBHex(0xF1F1F1));

    const double headerHeight = userHeaderHeight();
    createHeaderWithHeight(headerHeight, 5);

    const double width = root->bounds().size.width;
    userHeaderView = YVUserHeaderView::loadFromInterfaceFile(width);
    // The container reaches 250 points above the first row, so more of the header shows as the
    // table is pulled down.
    headerContainer = std::make_shared<UIView>(CGRectMake(0, -kHeaderContainerHeight, width, kHeaderContainerHeight));
    headerContainer->addSubview(userHeaderView);
    // The tap is on the container, not on the user header, so the whole strip reacts, including
    // the part that a pull uncovers. It shares its handler with the first row of the second group.
    headerContainer->addGestureRecognizer(
        std::make_shared<UITapGestureRecognizer>(me, &YVMyInfoViewController::onUserSettingClicked));
    // Container and refresh header share the space above the rows. The container goes underneath,
    // or it would cover the refresh header.
    if (refreshHeaderView_)
        tableView->insertSubviewBelowSubview(headerContainer, refreshHeaderView_.get());
    else
        tableView->addSubview(headerContainer);

    auto& center = NSNotificationCenter::defaultCenter();
    center.addObserver(me, YVLoginManager::kLogoutNotification, yv::weakBind(this, &YVMyInfoViewController::logOut));
    center.addObserver(me, "msgCnt", yv::weakBind(this, &YVMyInfoViewController::newMsgCnt));
    center.addObserver(me, YVLoginManager::kLoginRefreshInfoForMyInfoNotification,
                       yv::weakBind(this, &YVMyInfoViewController::refreshMyInfo));
    // The platform has no interactive pop gesture, so there is no gesture delegate to become.

    setRefreshHeader(false, false);
}

void YVMyInfoViewController::viewWillAppear(bool animated) {
    // The base class goes first; the login state is then read anew at each appearance, since it
    // may have changed while another screen was in front.
    YVPullTableViewController::viewWillAppear(animated);
    showStateForLogin();
}

void YVMyInfoViewController::refreshMyInfo() {
    if (YVLoginManager::sharedLoginManager()->userObject) return showStateForLogin();
    // Signed out after a login screen closed: a fresh cover replaces any shown.
    removeLoginCover();
    showStateForLogin();
}

void YVMyInfoViewController::showStateForLogin() {
    if (YVLoginManager::sharedLoginManager()->userObject) {
        removeLoginCover();
        // Either flag is enough. A failed or refused fetch clears firstLoad but leaves hasMessage
        // set, so after a new unread count the next appearance tries again.
        if (hasMessage || firstLoad) beginToReloadData(PTRRefreshHeader);
        return;
    }
    // isViewLoaded is asked before view(), because in UIKit asking for the view would load it. The
    // superview tells whether the cover is really showing; the pointer alone does not, as it
    // outlives the cover.
    if (myLoginViewController && myLoginViewController->isViewLoaded() && myLoginViewController->view()->superview())
        return;
    // A former cover may be out of the view tree and still be a child controller; it is detached
    // before its pointer is overwritten.
    removeLoginCover();
    myLoginViewController = std::make_shared<YVMyLoginViewController>();
    addChildViewController(myLoginViewController);
    auto cover = myLoginViewController->view();
    cover->setFrame(view()->bounds());
    view()->addSubview(cover);
}

// Takes the cover out of both the view tree and the child controllers but keeps the pointer, so a
// non-null myLoginViewController does not mean that a cover is up.
void YVMyInfoViewController::removeLoginCover() {
    if (!myLoginViewController) return;
    if (myLoginViewController->isViewLoaded()) myLoginViewController->view()->removeFromSuperview();
    myLoginViewController->removeFromParentViewController();
}

// Only marks the record as due; the fetch waits until showStateForLogin next runs with a user
// signed in. No cover is laid here.
void YVMyInfoViewController::logOut() { firstLoad = true; }

// The reload rebuilds the message row, whose badge reads unreadCount again. The record itself is
// not fetched now, only marked as due for the next signed-in pass through showStateForLogin.
void YVMyInfoViewController::newMsgCnt() {
    tableView->reloadData();
    hasMessage = true;
}

// ---- the record -----------------------------------------------------------------------------

void YVMyInfoViewController::beginToReloadData(int64_t refreshPos) {
    YVPullTableViewController::beginToReloadData(refreshPos);
    // The old provider loses its delegate before it is replaced, so a late answer does not call
    // back into this screen.
    if (userInfoProvider) userInfoProvider->setDelegate(nullptr);
    userInfoProvider = YVUserInfoProvider::createWithSmallPic();
    userInfoProvider->setDelegate(self<YVMyInfoViewController>());
    if (YVNetWorkStatus::isConnectionAvailable()) {
        userInfoProvider->startRefresh();
    } else {
        TMMessageCenter::defaultCenter()->sendMessage(kNoNetwork, true);
        userInfoProvider->startRetrieve(true);
    }
}

void YVMyInfoViewController::modelDidFinishLoadWithResult(TMDataProvider* from,
                                                          const std::shared_ptr<TMSerializable>& result) {
    // Second guard against an old answer: only the provider held now is heard, and a null sender
    // is dropped so that it cannot match an empty userInfoProvider.
    if (!from || from != userInfoProvider.get()) return;
    // No answer object: ignored, the header stays open until the next answer.
    if (auto answer = std::dynamic_pointer_cast<YVUserContainerObject>(result)) getUserInfoDone(answer);
}

void YVMyInfoViewController::modelDidFinishLoadWithError(TMDataProvider* from, const NSError& error) {
    if (!from || from != userInfoProvider.get()) return;
    // A failure counts as a finished load, so appearances do not keep repeating the request; a
    // pull, a new unread count or a logout brings the next one.
    firstLoad = false;
    finishReloadingData();
    if (error.domain != kXMLParserErrorDomain)
        TMMessageCenter::defaultCenter()->sendMessage(error.localizedDescription, true);
}

void YVMyInfoViewController::getUserInfoDone(const std::shared_ptr<YVUserContainerObject>& answer) {
    // Closing the refresh header comes before every early return below, so refused and empty
    // answers end the pull as well.
    finishReloadingData();
    // Must stay ahead of loginOut: the logout handler sets firstLoad to true, and clearing it
    // afterwards would lose the fetch due at the next sign-in.
    firstLoad = false;
    if (!answer) return;
    const int64_t status = answer->result ? answer->result->status : 0;
    const std::optional<std::string> message = answer->result ? answer->result->message : std::nullopt;
    // Tested before the general refusal below, which would only show a message and leave the user
    // signed in.
    if (yv::isSessionExpiredStatus(status)) {
        // loginOut announces the sign-out ("logout", which sets firstLoad again) once.
        YVLoginManager::sharedLoginManager()->loginOut();
        // The message is captured by value because the answer may be gone when the delayed call
        // runs. An empty message shows nothing here, whereas the refusal branch below falls back
        // to a fixed text.
        yv::RunLoop::main().postDelayed(
            kSessionToastDelay,
            yv::weakBind(this, [message](YVMyInfoViewController& screen) { screen.onUpdateFinished(message); }));
        return;
    }
    if (status != 0) {
        TMMessageCenter::defaultCenter()->sendMessage(message && !message->empty() ? *message : kNoMessage, true);
        return;
    }
    if (!answer->user) {
        TMMessageCenter::defaultCenter()->sendMessage(kNoUser, true);
        return;
    }
    // The login manager is updated before the views, so what the table reads from it during the
    // reload is already current.
    YVLoginManager::sharedLoginManager()->updateUserData(answer->user);
    userHeaderView->updateContent(answer->user);
    tableView->reloadData();
    // Cleared only once a user has been stored and shown; on the other paths the flag stays and
    // keeps the next fetch due.
    hasMessage = false;
}

void YVMyInfoViewController::onUpdateFinished(const std::optional<std::string>& text) {
    if (text && !text->empty()) TMMessageCenter::defaultCenter()->sendMessage(*text, true);
}

// ---- the rows -------------------------------------------------------------------------------

std::shared_ptr<YVIndicatorCell> YVMyInfoViewController::indicatorCell(int64_t section, int64_t row) {
    // Only two positions have a special cell: the first row of the first group with the unread
    // number, and the third row of the second with the "new" sign. For the others the null result
    // makes the caller build a plain cell.
    if (section == 0 && row == 0) {
        auto cell = std::make_shared<YVIndicatorCell>(UITableViewCellStyle::Default, kMyInfoCellIdentifier,
                                                      YVIndicatorCell::kNumberBadge);
        cell->setMsgCount(unreadCount());
        return cell;
    }
    if (section == 1 && row == 2) {
        auto cell = std::make_shared<YVIndicatorCell>(UITableViewCellStyle::Default, kMyInfoCellIdentifier,
                                                      YVIndicatorCell::kNewSign);
        cell->setNewIconHidden(!YVUpdateManager::sharedManager()->updateShowDone());
        return cell;
    }
    return nullptr;
}

std::shared_ptr<UITableViewCell> YVMyInfoViewController::tableViewCellForRowAtIndexPath(UITableView*,
                                                                                        const NSIndexPath& indexPath) {
    // The check protects the kRows lookup below; a position outside the table gets a blank cell
    // instead of a null one.
    if (indexPath.section < 0 || indexPath.section >= kSections || indexPath.row < 0 ||
        indexPath.row >= rowsIn(indexPath.section))
        return std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, kMyInfoCellIdentifier);
    std::shared_ptr<UITableViewCell> cell = indicatorCell(indexPath.section, indexPath.row);
    // Cells are built anew on each call and not taken from a reuse queue, so a badge or sign is
    // right as of the latest reload and no state carries over from another row.
    if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, kMyInfoCellIdentifier);
    const Row& row = kRows[indexPath.section][indexPath.row];
    cell->textLabel()->setFont(UIFont::systemFontOfSize(17));
    cell->textLabel()->setText(row.title);
    cell->imageView()->setImage(UIImage::imageNamed(row.icon));
    auto arrow = UIImage::imageNamed("cellRightArrow.png");
    // If the arrow image cannot be loaded, the accessory keeps an 8 by 13 frame and stays empty.
    auto accessory = std::make_shared<UIImageView>(
        CGRectMake(0, 0, arrow ? arrow->size().width : 8, arrow ? arrow->size().height : 13));
    accessory->setImage(arrow);
    cell->setAccessoryView(accessory);
    cell->selectionStyle = UITableViewCellSelectionStyle::Gray;
    return cell;
}

double YVMyInfoViewController::tableViewHeightForHeaderInSection(UITableView*, int64_t section) {
    return section == 0 ? kFirstSectionHeader : kSecondSectionHeader;
}

double YVMyInfoViewController::tableViewHeightForFooterInSection(UITableView*, int64_t) { return 0; }

std::shared_ptr<UIView> YVMyInfoViewController::tableViewViewForHeaderInSection(UITableView*, int64_t) {
    return std::make_shared<UIView>();
}

std::shared_ptr<UIView> YVMyInfoViewController::tableViewViewForFooterInSection(UITableView*, int64_t) {
    return nullptr;
}

void YVMyInfoViewController::tableViewWillDisplayCellForRowAtIndexPath(UITableView*, UITableViewCell* cell,
                                                                       const NSIndexPath&) {
    // Sets the rows off in white against the grey table background chosen in viewDidLoad.
    if (cell) cell->setBackgroundColor(UIColor::whiteColor());
}

void YVMyInfoViewController::tableViewDidSelectRowAtIndexPath(UITableView* table, const NSIndexPath& indexPath) {
    // Done before the push and without animation, so the row is no longer highlighted when the
    // user comes back.
    if (table) table->deselectRowAtIndexPath(indexPath, false);
    using Action = void (YVMyInfoViewController::*)();
    // Has the same layout as kRows: section 1, row 2 leads to onMoreSettingClicked. The null in
    // the last place lies outside rowsIn(1) = 3 and is cut off by the range check before the call.
    static constexpr Action kActions[kSections][4] = {
        {&YVMyInfoViewController::onMsgClicked, &YVMyInfoViewController::onQuestionsClicked,
         &YVMyInfoViewController::onAnswersClicked, &YVMyInfoViewController::onMyCollectClicked},
        {&YVMyInfoViewController::onUserSettingClicked, &YVMyInfoViewController::onFeedBackClick,
         &YVMyInfoViewController::onMoreSettingClicked, nullptr},
    };
    if (indexPath.section < 0 || indexPath.section >= kSections || indexPath.row < 0 ||
        indexPath.row >= rowsIn(indexPath.section))
        return;
    (this->*kActions[indexPath.section][indexPath.row])();
}

void YVMyInfoViewController::pushChildController(const std::shared_ptr<UIViewController>& screen) {
    if (!screen) return;
    // Has to be set before the push, since UIKit reads it while pushing. Without a navigation
    // controller the new screen is simply dropped.
    screen->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

void YVMyInfoViewController::onMsgClicked() {
    pushChildController(std::make_shared<YVMsgViewController>());
    // The table hands out a cell only while the row is on screen, so the cast may give null; then
    // there is no badge to change.
    if (auto cell = std::dynamic_pointer_cast<YVIndicatorCell>(
            tableView->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 0))))
        cell->setMsgCount(0);
    // Clearing the stored count as well keeps the badge at zero when the row is rebuilt; changing
    // the cell alone would let the old number return at the next reload.
    YVLoginManager::sharedLoginManager()->msgCount.reset();
    YVStatisticsManager::buttonClickedAtPageExtra("myInfobtn", "MyInfoViewController", std::nullopt);
}

void YVMyInfoViewController::onQuestionsClicked() {
    pushChildController(std::make_shared<YVUserQuestionsViewController>());
}

void YVMyInfoViewController::onAnswersClicked() {
    pushChildController(std::make_shared<YVUserAnswersViewController>());
}

void YVMyInfoViewController::onMyCollectClicked() {
    pushChildController(std::make_shared<YVMyCollectViewController>());
}

void YVMyInfoViewController::onUserSettingClicked() { pushChildController(std::make_shared<YVSetupViewController>()); }

void YVMyInfoViewController::onFeedBackClick() { pushChildController(std::make_shared<YVFeedBackViewController>()); }

void YVMyInfoViewController::onMoreSettingClicked() {
    auto update = YVUpdateManager::sharedManager();
    // The update state is reset before the notification goes out, so observers that read it find
    // the new state. If the flag is not set, both steps are skipped and the screen still opens.
    if (update->bReadForUpdate) {
        update->updateReset();
        NSNotificationCenter::defaultCenter().postNotificationName(YVMsgViewController::kReadedMessageNotification);
    }
    // The arguments are row first, then section: row 2 of section 1, the cell that indicatorCell
    // builds with the "new" sign. It is hidden on each tap, whether or not the update state was
    // reset above.
    if (auto cell = std::dynamic_pointer_cast<YVIndicatorCell>(
            tableView->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(2, 1))))
        cell->setIndicatorViewHidden(true);
    pushChildController(std::make_shared<YVMoreViewController>());
}
