/*
 * Looks riddles up by their answer, lists them page by page and shares a chosen one. The return
 * key cleans the typed keyword, empties the list, puts pageCursor at the first page and calls
 * startRequest; a pull-up calls it for the next page. Answers come back through the two
 * modelDidFinish methods, which drop those of replaced requests, add rows to dataArray and give
 * the page back to the cursor on failure. showErrorWithText decides from dataArray and the field
 * which of table, message and help is seen, so rows must be changed before it runs.
 */
#include "Yovenaiphone/games/YVRiddleGameSearchViewController.h"

#include <algorithm>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/providers/YVRiddleGameProvider.h"
#include "Yovenaiphone/detail/YVShareViewController.h"
#include "Yovenaiphone/games/YVGamePicture.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UINavigationController.h"

namespace {
constexpr const char* kEmptyKeyword = "谜底不能为空";
constexpr const char* kNetworkError = "网络不好，请稍后重试";
constexpr const char* kServerError = "服务器数据错误";
constexpr const char* kNothingFound = "囧了，没找到相关谜语，换个谜底试试？";
constexpr const char* kAllLoaded = "已加载全部";
const char* const kHelpSteps[] = {"第一步：输入谜底（如“春节”）", "第二步：获取相关谜面", "第三步：转给好友猜猜看"};

// The keyword without blanks (U+0020) and line feeds.
std::string cleaned(const std::string& text) {
    std::string out;
    // Comparing single bytes is sound for UTF-8, where neither value occurs inside a longer
    // character. "春 节" becomes "春节"; tabs and full-width spaces stay.
    std::copy_if(text.begin(), text.end(), std::back_inserter(out), [](char c) { return c != ' ' && c != '\n'; });
    return out;
}

}  // namespace

void YVRiddleGameSearchViewController::click(const std::string& event, const std::optional<std::string>& extra) {
    YVStatisticsManager::buttonClickedAtPageExtra(event, kPageName, extra);
}

void YVRiddleGameSearchViewController::viewDidLoad() {
    YVPullTableViewController::viewDidLoad();
    auto root = view();
    const CGSize size = root->bounds().size;

    dataArray.clear();
    // Typing is watched only to take the guide away. viewDidDisappear ends the watch, and nothing
    // but this line starts it.
    NSNotificationCenter::defaultCenter().addObserver(
        self(), UITextFieldTextDidChangeNotification,
        yv::weakBind(this, &YVRiddleGameSearchViewController::textFieldTextDidChanged));

    // Two columns and six rows: with 160 by 100 tiles, i = 5 lands in column 1 and row 2, at x 160
    // and y 200.
    for (int i = 0; i < 12; ++i) {
        auto v = YVGamePicture::viewNamed("riddleSearch_Bg.png", {160, 100});
        const CGSize tile = v->bounds().size;
        v->setFrame(CGRectMake((i % 2) * tile.width, (i / 2) * tile.height, tile.width, tile.height));
        root->addSubview(v);
    }

    navBar = YVGamePicture::viewNamed("riddleSearch_navBg.png", {320, 64});
    const CGSize bar = navBar->bounds().size;
    navBar->setCenter(CGPointMake(size.width / 2, bar.height / 2));
    navBar->setBackgroundColor(UIColor::clearColor());
    // Image views take no touches by default, and neither do the views inside them. Without this
    // the search field and the cancel button would be dead.
    navBar->setUserInteractionEnabled(true);
    root->addSubview(navBar);

    // The header reaches up behind the bar; only its lowest 30 points show, and they hold the info
    // label. The table starts right below it.
    tableViewHeader = std::make_shared<UIView>(CGRectMake(0, 0, bar.width, bar.height + 30));
    tableViewHeader->setBackgroundColor(colorFromHexString("#EFE7D8"));
    root->addSubview(tableViewHeader);
    tableViewHeader->setHidden(true);
    // The header was added after the bar and would cover it. The message, help and guide views are
    // added later and so lie above the table.
    root->bringSubviewToFront(tableView.get());
    root->bringSubviewToFront(navBar.get());

    const double headerHeight = tableViewHeader->bounds().size.height;
    const yv::LabelOptions searchLabelLook{.background = UIColor::clearColor()};
    tableViewHeadInfoLabel =
        yv::makeLabel(searchLabelLook, {.font = UIFont::systemFontOfSize(13),
                                        .color = colorFromHexString("#c2b69f"),
                                        .frame = CGRectMake(14, headerHeight - 30, size.width - 14, 30)});
    tableViewHeader->addSubview(tableViewHeadInfoLabel);
    auto headerLine = std::make_shared<UIView>(CGRectMake(0, headerHeight - 0.5, size.width - 14, 0.5));
    headerLine->setBackgroundColor(colorFromHexString("#E1D7C4"));
    tableViewHeader->addSubview(headerLine);

    searchBarBackground = YVGamePicture::viewNamed("riddleSearch_searchBarBG.png", {255, 30});
    const CGSize field = searchBarBackground->bounds().size;
    searchBarBackground->setFrame(CGRectMake(10, 30, field.width, field.height));
    searchBarBackground->setUserInteractionEnabled(true);
    navBar->addSubview(searchBarBackground);

    searchBar = std::make_shared<UITextField>(CGRectMake(8, 0, field.width - 16, field.height));
    searchBar->setTextColor(colorFromHexString("#fff7e6"));
    searchBar->setFont(UIFont::systemFontOfSize(15));
    searchBar->setDelegate(self<YVRiddleGameSearchViewController>());
    searchBar->returnKeyType = UIReturnKeyType::Done;
    searchBar->setPlaceholder("请输入谜底");
    searchBar->placeholderColor = std::make_shared<UIColor>(1.0, 247 / 255.0, 230 / 255.0, 0.6);
    searchBar->clearButtonMode = UITextFieldViewMode::WhileEditing;
    searchBarBackground->addSubview(searchBar);

    cancelButton = UIButton::buttonWithType(UIButtonType::Custom);
    cancelButton->setTitle("取消", UIControlStateNormal);
    cancelButton->setTitleColor(colorFromHexString("#efcb97"), UIControlStateNormal);
    cancelButton->titleLabel()->setFont(UIFont::systemFontOfSize(15));
    cancelButton->setFrame(CGRectMake(0, 0, 43, 33));
    const CGRect fieldFrame = searchBarBackground->frame();
    cancelButton->setCenter(
        CGPointMake(CGRectGetMaxX(fieldFrame) + 4 + 43 / 2.0, fieldFrame.origin.y + fieldFrame.size.height / 2));
    cancelButton->setBackgroundColor(UIColor::clearColor());
    cancelButton->layer()->setCornerRadius(3);
    cancelButton->addTarget(self<YVRiddleGameSearchViewController>(), &YVRiddleGameSearchViewController::removeSelf,
                            UIControlEventTouchUpInside);
    navBar->addSubview(cancelButton);

    tableView->setFrame(CGRectMake(0, bar.height + 30, size.width, size.height - bar.height - 30));
    tableView->setBackgroundColor(UIColor::clearColor());
    tableView->separatorStyle = UITableViewCellSeparatorStyle::None;
    setPullContentInset("{0,0,44,0}");

    errorLabel = yv::makeLabel(searchLabelLook, {.font = UIFont::systemFontOfSize(16),
                                                 .color = colorFromHexString("#bcafa5"),
                                                 .frame = CGRectMake(0, bar.height + 32, size.width, 140)});
    errorLabel->setTextAlignment(NSTextAlignment::Center);
    errorLabel->setNumberOfLines(0);
    errorLabel->setHidden(true);
    root->addSubview(errorLabel);

    emptyInfoView = std::make_shared<UIView>(CGRectMake(30, 120, size.width - 60, 80));
    emptyInfoView->setBackgroundColor(UIColor::clearColor());
    root->addSubview(emptyInfoView);
    for (int k = 0; k < 3; ++k) {
        auto step = yv::makeLabel(searchLabelLook, {.font = UIFont::systemFontOfSize(16),
                                                    .color = colorFromHexString("#bcafa5"),
                                                    .frame = CGRectMake(0, 30 * k, size.width - 60, 40)});
        step->setText(kHelpSteps[k]);
        emptyInfoView->addSubview(step);
    }

    auto& defaults = NSUserDefaults::standardUserDefaults();
    if (defaults.boolForKey(kSearchGuideKey)) {
        showErrorWithText(std::nullopt);
    } else {
        guideView = std::make_shared<UIView>(root->bounds());
        guideView->setBackgroundColor(UIColor::clearColor());
        // The guide covers the whole screen, bar included, so the first tap anywhere only takes it
        // away.
        root->addSubview(guideView);
        auto sheep = YVGamePicture::viewNamed("riddleSearch_sheepGuide.png", {220, 120});
        // fieldFrame is in the bar's coordinates and used here in the guide's; the two agree while
        // the bar starts at the screen's top left corner.
        sheep->setFrame(CGRectMake(fieldFrame.origin.x, CGRectGetMaxY(fieldFrame) + 3, sheep->bounds().size.width,
                                   sheep->bounds().size.height));
        guideView->addSubview(sheep);
        guideView->setUserInteractionEnabled(true);
        guideView->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(
            self<YVRiddleGameSearchViewController>(), &YVRiddleGameSearchViewController::removeGuideView));
        defaults.setBool(true, kSearchGuideKey);
        emptyInfoView->setHidden(true);
    }
    searchBar->becomeFirstResponder();
}

void YVRiddleGameSearchViewController::viewDidAppear(bool animated) {
    YVPullTableViewController::viewDidAppear(animated);
    // The field can only take the keyboard once the screen is in its window: the first
    // appearance opens the keyboard that viewDidLoad asked for.
    if (!appeared_) searchBar->becomeFirstResponder();
    appeared_ = true;
}

void YVRiddleGameSearchViewController::viewDidDisappear(bool animated) {
    YVPullTableViewController::viewDidDisappear(animated);
    NSNotificationCenter::defaultCenter().removeObserver(this);
}

void YVRiddleGameSearchViewController::textFieldTextDidChanged() { removeGuideView(); }

void YVRiddleGameSearchViewController::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    removeGuideView();
    YVPullTableViewController::touchesBegan(touches, event);
}

void YVRiddleGameSearchViewController::removeGuideView() {
    // Text changes and touches come through here; without this check each would reset the message
    // and bring the help back over the rows.
    if (!guideView) return;
    guideView->removeFromSuperview();
    guideView = nullptr;
    showErrorWithText("");
    // When typing removed the guide, the field is no longer empty and showErrorWithText has just
    // hidden the help in favour of an empty message. This brings the help back.
    emptyInfoView->setHidden(false);
}

bool YVRiddleGameSearchViewController::textFieldShouldReturn(UITextField* field) {
    const std::string keyword = cleaned(field->text());
    // A field of blanks alone also ends here. The rows go and the keyword is forgotten, so the
    // next return with the former keyword searches again.
    if (keyword.empty()) {
        dataArray.clear();
        tableView->reloadData();
        tableView->setTableFooterView(nullptr);
        removeFooterViewNotInset();
        showErrorWithText(kEmptyKeyword);
        currentKeyWord.reset();
        return true;
    }
    // Return on the keyword already searched asks nothing and leaves the keyboard up. The cleaned
    // form is compared, so "春 节" after "春节" counts as the same.
    if (currentKeyWord == keyword) return true;
    currentKeyWord = keyword;
    dataArray.clear();
    // The old rows go at once, so the table never shows rows of the previous keyword while the
    // new one loads (the rows and the count would disagree).
    tableView->reloadData();
    // This has to come before startRequest, which reads the offset from the cursor.
    pageCursor.begin(PTRRefreshHeader);
    startRequest();
    field->resignFirstResponder();
    return true;
}

void YVRiddleGameSearchViewController::startRequest() {
    provider = YVRiddleGameProvider::createWithRiddleGameSearchQueryWithLimitWithOffset(currentKeyWord, kPageSize,
                                                                                        pageCursor.offset());
    provider->setDelegate(self<YVRiddleGameSearchViewController>());
    // The cursor learns of the provider before the request starts, so isCurrent can recognise its
    // answer and refuse those of earlier providers.
    pageCursor.asked(provider);
    provider->startRefresh();
    YVLoadingCoverManager::defaultManager()->showRiddleLoading();
}

void YVRiddleGameSearchViewController::beginToReloadData(int64_t refreshPos) {
    YVPullTableViewController::beginToReloadData(refreshPos);
    // Only pull-ups ask (a new keyword asks its first page itself); past the cap nothing is
    // asked and the list ends with "已加载全部".
    if (refreshPos == PTRRefreshFooter && beginPage(refreshPos, kAllLoaded)) startRequest();
}

void YVRiddleGameSearchViewController::modelDidFinishLoadWithResult(TMDataProvider* p,
                                                                    const std::shared_ptr<TMSerializable>& result) {
    if (!pageCursor.isCurrent(p)) return;  // an answer to a replaced request
    // Only the current request lowers the cover: an outdated answer returned above, while the
    // newer request may still be loading.
    YVLoadingCoverManager::defaultManager()->dismissRiddleLoading();
    finishReloadingData();
    auto answer = std::dynamic_pointer_cast<YVRiddleGameData>(result);
    if (!answer) {
        // Giving the page back lets the next pull-up ask for the same offset instead of skipping
        // these rows.
        pageCursor.giveBack();
        TMMessageCenter::defaultCenter()->sendMessage(kServerError, true);
        showErrorWithText(kNetworkError);
        return;
    }
    // An answer without a result part counts as status 0, which is success.
    const int64_t status = answer->result ? answer->result->status : 0;
    const auto message = answer->result ? answer->result->message : std::nullopt;
    // These codes end the login; 100 and 200 are treated as plain errors below. The list stays as
    // it is, and the toast waits for kLogoutToastDelay and is dropped if the screen is gone by
    // then.
    if (status >= 101 && status <= 199) {
        // The login manager posts "logout" itself, so the screen does not post it again.
        pageCursor.giveBack();
        YVLoginManager::sharedLoginManager()->loginOut();
        yv::RunLoop::main().postDelayed(
            kLogoutToastDelay, yv::weakBind(this, [message](auto& screen) { screen.onUpdateFinished(message); }));
        return;
    }
    // An error status does not end the method: riddles that came with it are still listed, and
    // only an empty page counts as failed further down.
    if (status != 0) {
        if (message && !message->empty()) {
            TMMessageCenter::defaultCenter()->sendMessage(*message, true);
        } else {
            TMMessageCenter::defaultCenter()->sendMessage(kServerError, true);
            showErrorWithText(kNetworkError);
        }
    }

    if (pageCursor.isFirstPage()) dataArray.clear();
    const auto& page = answer->riddle;
    // The inner minimum keeps the unsigned subtraction from wrapping if the list were ever longer
    // than the cap. With room for 10 rows, a page of 30 gives its first 10; a full list takes
    // none.
    const size_t room = static_cast<size_t>(kMaxRows) - std::min(dataArray.size(), static_cast<size_t>(kMaxRows));
    dataArray.insert(dataArray.end(), page.begin(), page.begin() + std::min(room, page.size()));
    const bool failed = status != 0 && page.empty();
    // A refused request with nothing in it keeps its error text instead of "nothing found", and
    // its page is asked for again.
    if (failed) pageCursor.giveBack();
    if (!failed) showErrorWithText(std::nullopt);

    if (dataArray.empty() && !failed) {
        click("searchResultEmpty");
        removeFooterView();
        showErrorWithText(kNothingFound);
    }
    if (static_cast<int64_t>(dataArray.size()) == kMaxRows) {
        pageCursor.reachCap();
        removeFooterView();
        setFooterViewWithContent(kAllLoaded);
    }
    tableView->reloadData();
    // Nothing found, a full list or a page shorter than kPageSize each end the list. If the
    // riddles run out exactly on a page boundary, the footer still invites one more pull-up, whose
    // empty page then brings the list to its end.
    if (dataArray.empty() || static_cast<int64_t>(dataArray.size()) == kMaxRows ||
        static_cast<int64_t>(page.size()) < kPageSize) {
        removeFooterView();
        setFooterViewWithContent(kAllLoaded);
    } else {
        setFooterViewWithArrowStyle(2);
    }
    // At most one page of rows, as after a new keyword: scroll to the top. Once more pages are in,
    // the reader's place is kept.
    if (static_cast<int64_t>(dataArray.size()) <= kPageSize) {
        tableView->setContentOffset(CGPointMake(0, 0));
        click("searchSuccess", currentKeyWord);
    }
}

void YVRiddleGameSearchViewController::modelDidFinishLoadWithError(TMDataProvider* p, const NSError&) {
    if (!pageCursor.isCurrent(p)) return;
    YVLoadingCoverManager::defaultManager()->dismissRiddleLoading();
    finishReloadingData();
    // Rows already listed stay; the message below is seen only while there are none.
    pageCursor.giveBack();
    showErrorWithText(kNetworkError);
}

// Three states come out of this: rows show the table and its header; no rows with text in the
// field show the message; no rows and an empty field show the help. The text is set in each case,
// even when its label stays hidden. The raw field text counts here, so blanks alone are enough for
// the message.
void YVRiddleGameSearchViewController::showErrorWithText(const std::optional<std::string>& text) {
    errorLabel->setTextAlignment(NSTextAlignment::Center);
    errorLabel->setText(text.value_or(""));
    if (!dataArray.empty()) {
        tableView->setHidden(false);
        emptyInfoView->setHidden(true);
        errorLabel->setHidden(true);
    } else {
        tableView->setHidden(true);
        const bool typed = !searchBar->text().empty();
        emptyInfoView->setHidden(typed);
        errorLabel->setHidden(!typed);
    }
    tableViewHeadInfoLabel->setText("以下是和“" + currentKeyWord.value_or("") + "”相关的谜语：");
    tableViewHeader->setHidden(tableView->isHidden());
}

void YVRiddleGameSearchViewController::onUpdateFinished(const std::optional<std::string>& text) {
    // The server may send no message with the logout; then nothing is shown.
    if (text) TMMessageCenter::defaultCenter()->sendMessage(*text, true);
}

int64_t YVRiddleGameSearchViewController::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
    return static_cast<int64_t>(dataArray.size());
}

double YVRiddleGameSearchViewController::tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(dataArray.size())) return 0;
    return YVRiddleGameSearchTableViewCell::calculateCellHeightWithData(*dataArray[indexPath.row]);
}

std::shared_ptr<UITableViewCell> YVRiddleGameSearchViewController::tableViewCellForRowAtIndexPath(
    UITableView* table, const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<YVRiddleGameSearchTableViewCell>(
        table->dequeueReusableCellWithIdentifier("Identifier"));
    if (!cell) {
        cell = std::make_shared<YVRiddleGameSearchTableViewCell>(UITableViewCellStyle::Subtitle, "Identifier");
        cell->setRiddleCelldelegate(self<YVRiddleGameSearchViewController>());
        cell->selectionStyle = UITableViewCellSelectionStyle::None;
    }
    if (indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(dataArray.size()))
        cell->setSearchData(dataArray[indexPath.row]);
    if (indexPath.row == 0 && !NSUserDefaults::standardUserDefaults().boolForKey(kCellGuideKey)) showCellGuide();
    return cell;
}

void YVRiddleGameSearchViewController::showCellGuide() {
    // Written first: the table asks for row 0 again after a reload, and the flag keeps a second
    // guide from being laid over this one.
    NSUserDefaults::standardUserDefaults().setBool(true, kCellGuideKey);
    cellGuideView = std::make_shared<UIView>(view()->bounds());
    cellGuideView->setBackgroundColor(UIColor::clearColor());
    cellGuideView->setUserInteractionEnabled(true);
    auto shade = std::make_shared<UIView>(cellGuideView->bounds());
    shade->setBackgroundColor(colorFromHexString("#000000"));
    // The shade is a view of its own because alpha also fades subviews; set on cellGuideView it
    // would fade the picture as well.
    shade->setAlpha(0.34);
    cellGuideView->addSubview(shade);
    auto sheep = YVGamePicture::viewNamed("riddleSearch_sheepGuide_1.png", {150, 60});
    sheep->setCenter(CGPointMake(170, 122));
    cellGuideView->addSubview(sheep);
    cellGuideView->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(
        self<YVRiddleGameSearchViewController>(), &YVRiddleGameSearchViewController::removeCellGuide));
    view()->addSubview(cellGuideView);
}

void YVRiddleGameSearchViewController::YVRiddleGameSearchTableViewCellRightButtonSelected(
    const std::shared_ptr<YVRiddleData>& riddle) {
    if (!riddle) return;
    view()->endEditing(true);
    auto panel = std::make_shared<YVShareViewController>("YVShareViewController");
    std::string link = riddle->url.value_or("");
    // Joined with &, which fits a url that already has a query part. Without an encodedUid the url
    // goes out unchanged.
    if (auto uid = YVLoginManager::sharedLoginManager()->encodedUid) link += "&user=" + *uid;
    panel->setShareUrl(link);
    panel->setShareMode(6);
    panel->setTitleStr("悠维-灯谜会");
    panel->setWeixinFCTitle(" 全世界只有你猜不出来，不信试试？");
    // Face and hint go out, the answer does not, so the friend has something to guess.
    panel->setDescriptionStr("听说你的智商很捉急，我出了个谜语验证一下\n" + riddle->face.value_or("") + "(" +
                             riddle->hint.value_or("") + ")");
    // The parent keeps its child controllers alive; without this the panel could end with this
    // method while its view stays on screen.
    addChildViewController(panel);
    view()->addSubview(panel->view());
    panel->showShare();
    panel->HideCollectMethod(true);
    click("shareBtn");
}

void YVRiddleGameSearchViewController::removeSelf() {
    click("cancelBtn");
    // A request still running is stopped, since its rows have no screen to go to.
    if (provider) provider->stopRefresh();
    provider = nullptr;
    view()->endEditing(true);
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void YVRiddleGameSearchViewController::removeCellGuide() {
    // Null unless the guide is up, so a repeated tap changes nothing.
    if (cellGuideView) cellGuideView->removeFromSuperview();
    cellGuideView = nullptr;
}
