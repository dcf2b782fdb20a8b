/*
 * Runs the input screen: it lays out board, choice table and start button, asks the service for
 * readings and idioms, and opens the screen that shows the result. A character accepted by the
 * board starts a reading request; its answer fills the list behind the reading row and its sheet.
 * Sheet choices land in three small fields, which the table shows and the start button turns into
 * request parameters. Each request kind keeps its newest provider in a member, and an answer
 * counts only if it comes from that provider. The idiom answer must therefore be handled together
 * with the parameters stored when that request began.
 */
#include "Yovenaiphone/games/YVIdiomInputViewController.h"

#include <limits>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVIdiomListingData.h"
#include "Yovenaiphone/data/models/YVIdiomPronounceData.h"
#include "Yovenaiphone/data/providers/YVIdiomProvider.h"
#include "Yovenaiphone/games/YVGamePicture.h"
#include "Yovenaiphone/games/YVIdiomResultListViewController.h"
#include "Yovenaiphone/games/YVIdiomSearchResultViewController.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITableViewCell.h"

namespace {
constexpr double kStatusBar = 20;
// Shared by the table and the board: both start at this height, so with a board of 175 points the
// rows begin at 64 + 175 = 239.
constexpr double kBoardTop = 64;
constexpr const char* kCellIdentifier = "firstIdentifer";

// For display only. The list keeps the bare reading, so "xing" shows as "[ xing ]" while the
// request carries "xing".
std::string bracketed(const std::string& reading) { return "[ " + reading + " ]"; }

// The readings of an answer: its text cut at every blank. Empty pieces (two blanks in a row, an
// empty text) are no readings, so the sheet and the listing never offer an empty one.
std::vector<std::string> readingsOf(const std::shared_ptr<YVIdiomPronounceData>& answer) {
    std::vector<std::string> out;
    if (!answer || !answer->pronunciation || !answer->pronunciation->value) return out;
    const std::string& text = *answer->pronunciation->value;
    size_t start = 0;
    // The bound includes the text's size so that an empty text or a trailing blank ends cleanly.
    // For "hang xing" (9 bytes) the first pass finds the blank at 4 and stores "hang"; the second
    // starts at 5, finds none, takes 9 as the end and stores "xing"; start is then 10 and the loop
    // stops.
    while (start <= text.size()) {
        size_t blank = text.find(' ', start);
        if (blank == std::string::npos) blank = text.size();
        if (blank > start) out.push_back(text.substr(start, blank - start));
        start = blank + 1;
    }
    return out;
}
}  // namespace

// The title is more than a caption: guideKey() appends it to the prefix, so changing a title gives
// the screen a new key and the guide shows again.
YVIdiomInputViewController::YVIdiomInputViewController(const std::string& title, int64_t mode) : type(mode) {
    setTitle(title);
}

std::string YVIdiomInputViewController::pageName() const {
    return type == 0 ? "YVIdiomSolitaireInputViewController" : "YVIdiomSearchInputViewController";
}

// The filter part comes first, then the direction: word type 1 with play type 0 gives
// "tongyinshunjie". The chain screen receives this string, so its spelling and order must stay in
// step with what that screen expects.
std::string YVIdiomInputViewController::playRules() const {
    return std::string(idiomWordType == 1 ? "tongyin" : "tongzi") + (idiomPlayType != 0 ? "nijie" : "shunjie");
}

std::string YVIdiomInputViewController::guideKey() const { return kGuideKeyPrefix + title(); }

// Solitaire has two fixed rows and search has one; the reading row adds one more. Solitaire with
// "同音" and two readings gives 2 + 1 = 3, while a single reading leaves nothing to choose and gives
// 2. The count depends on the filter and the reading list, so a change to either must be followed
// by a table reload.
int64_t YVIdiomInputViewController::numberOfChoiceRows() const {
    return (type == 0 ? 2 : 1) + (idiomWordType == 1 && pronounceArray.size() > 1 ? 1 : 0);
}

// The reading row comes last in both modes, so its coming and going never shifts the others. An
// index past the fixed rows maps to Reading without a check; callers must stay below
// numberOfChoiceRows().
YVIdiomInputViewController::Row YVIdiomInputViewController::rowAt(int64_t row) const {
    if (type == 0) return row == 0 ? Row::Direction : row == 1 ? Row::Filter : Row::Reading;
    return row == 0 ? Row::Filter : Row::Reading;
}

void YVIdiomInputViewController::viewDidLoad() {
    YVPullTableViewController::viewDidLoad();
    auto root = view();
    const double W = root->bounds().size.width, H = root->bounds().size.height;
    auto background = YVGamePicture::viewNamed("YVIdiomResultListViewBG.jpg", root->bounds().size);
    root->addSubview(background);
    root->sendSubviewToBack(background.get());
    auto redLine = YVGamePicture::viewNamed("idiomInputViewBG_redLine.png", {W, 2});
    redLine->setFrame(CGRectMake(0, 170, redLine->bounds().size.width, redLine->bounds().size.height));
    background->addSubview(redLine);

    tableView->setFrame(CGRectMake(root->frame().origin.x, kBoardTop, W, H));
    tableView->setBackgroundColor(UIColor::clearColor());
    tableView->separatorStyle = UITableViewCellSeparatorStyle::None;
    tableView->setUserInteractionEnabled(true);
    // Sits at a negative y, in the strip above the first row that the resting offset of
    // scrollViewDidScroll brings into view under the board.
    auto headerArea = std::make_shared<UIView>(CGRectMake(0, -kBoardHeight, W, kBoardHeight));
    headerArea->setBackgroundColor(UIColor::clearColor());
    headerArea->setUserInteractionEnabled(true);
    tableView->addSubview(headerArea);

    auto plate = YVGamePicture::viewNamed("idiomInputVIewBackBtnBg.png", {40, 40});
    root->addSubview(plate);
    auto back = UIButton::buttonWithType(UIButtonType::Custom);
    back->setImage(UIImage::imageNamed("idiomInputViewLeftBackIcon.png"), UIControlStateNormal);
    // Only the size matters here; the next line moves the button by its centre.
    back->setFrame(plate->bounds());
    back->setCenter(CGPointMake(20, kStatusBar + 19));
    back->addTarget(self<YVIdiomInputViewController>(), &YVIdiomInputViewController::popBackButtonClicked,
                    UIControlEventTouchUpInside);
    root->addSubview(back);
    root->bringSubviewToFront(back.get());
    auto title =
        YVGamePicture::viewNamed(type != 0 ? "idiomInputViewSearchTitle.png" : "idiomInputViewTitle.png", {120, 30});
    // Half the picture's own height is added so that its top edge stays at y 30 whatever its size.
    title->setCenter(CGPointMake(W / 2, kStatusBar + 10 + title->bounds().size.height / 2));
    root->addSubview(title);

    // Added to the root after the table, so the board lies over the table's empty strip and
    // receives the taps there.
    inputView = YVIdiomInputView::make(CGRectMake(0, kBoardTop, W, kBoardHeight), type);
    inputView->setBackgroundColor(UIColor::clearColor());
    inputView->setDelegate(self<YVIdiomInputViewController>());
    root->addSubview(inputView);

    searchBtn = UIButton::buttonWithType(UIButtonType::Custom);
    auto start = UIImage::imageNamed("idiomInputViewStartButton.png");
    searchBtn->setImage(start, UIControlStateNormal);
    searchBtn->setImage(UIImage::imageNamed("idiomInputViewStartButtonHL.png"), UIControlStateHighlighted);
    // A missing picture must not leave a button of zero size, which could not be tapped.
    const CGSize size = start ? start->size() : CGSizeMake(200, 44);
    searchBtn->setFrame(CGRectMake(0, 0, size.width, size.height));
    // The choice goes by the screen mode's pixels, not by points: 640 x 1136 puts the centre at
    // 460, 640 x 960 in search mode at 420, and everything else, including 640 x 960 in solitaire
    // mode, at 440.
    const CGSize pixels = UIScreen::mainScreen()->currentMode().size;
    const bool tall = pixels.width == 640 && pixels.height == 1136;
    const bool small = pixels.width == 640 && pixels.height == 960;
    searchBtn->setCenter(CGPointMake(W / 2, tall ? 460 : (small && type != 0 ? 420 : 440)));
    searchBtn->setBackgroundColor(UIColor::clearColor());
    searchBtn->addTarget(self<YVIdiomInputViewController>(), &YVIdiomInputViewController::searchButtonClicked,
                         UIControlEventTouchUpInside);
    searchBtnTitle = std::make_shared<UILabel>(searchBtn->bounds());
    searchBtnTitle->setText("开始");
    searchBtnTitle->setBackgroundColor(UIColor::clearColor());
    searchBtnTitle->setTextAlignment(NSTextAlignment::Center);
    searchBtnTitle->setFont(UIFont::systemFontOfSize(18));
    searchBtnTitle->setTextColor(colorFromHexString("#cac9c3"));
    // The label covers the whole button, so it must let touches through to it.
    searchBtnTitle->setUserInteractionEnabled(false);
    searchBtn->addSubview(searchBtnTitle);
    root->addSubview(searchBtn);

    // The rows start under the board, and no pull-to-refresh is offered.
    headerHeight_ = kBoardHeight;
    setRefreshHeader(false, false);
}

// Runs on every return to the screen as well; showGuideView() itself decides whether there is
// anything to show.
void YVIdiomInputViewController::viewWillAppear(bool animated) {
    YVPullTableViewController::viewWillAppear(animated);
    showGuideView();
}

void YVIdiomInputViewController::viewWillDisappear(bool animated) {
    YVPullTableViewController::viewWillDisappear(animated);
    // Sent on each disappearance, also when a result screen is pushed. Three characters followed
    // by a search report "3"; coming back and leaving without typing reports "0". The reset must
    // follow the report.
    YVStatisticsManager::buttonClickedAtPageExtra("numOfInput", pageName(), std::to_string(numOfInput));
    numOfInput = 0;
}

void YVIdiomInputViewController::popBackButtonClicked() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

bool YVIdiomInputViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    popBackButtonClicked();
    return true;
}

// ---- the first-run guide ----

void YVIdiomInputViewController::showGuideView() {
    auto& defaults = NSUserDefaults::standardUserDefaults();
    // Three reasons to do nothing: this title's guide was already shown, there is no view to put
    // it on, or a guide is still on screen.
    if (defaults.boolForKey(guideKey()) || !isViewLoaded() || guideBg) return;
    auto root = view();
    const double W = root->bounds().size.width;
    guideBg = std::make_shared<UIView>(root->bounds());
    guideBg->setBackgroundColor(UIColor::clearColor());
    root->addSubview(guideBg);
    // The board stays in front and usable: starting to type is one way to dismiss the guide.
    if (inputView) {
        root->bringSubviewToFront(inputView.get());
        // The tip would compete with the guide's own picture; YVIdiomInputViewShouldBeginEditing()
        // shows it again.
        if (inputView->tipLabel) inputView->tipLabel->setHidden(true);
    }
    guideBg->setUserInteractionEnabled(true);
    guideBg->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(self<YVIdiomInputViewController>(),
                                                                           &YVIdiomInputViewController::HideGuideView));

    // The dimming is a view of its own because alpha applies to a view with all its children: set
    // on guideBg, 0.34 would also fade the dotted line and the tip. HideGuideView() uses that same
    // effect to fade everything at once.
    auto dim = std::make_shared<UIView>(guideBg->bounds());
    dim->setBackgroundColor(colorFromHexString("#000000"));
    dim->setAlpha(0.34);
    guideBg->addSubview(dim);
    auto dotted = YVGamePicture::viewNamed("idiomInputGuideDottedLine.png", {70, 70});
    dotted->setAlpha(0.8);
    dotted->setCenter(CGPointMake(W / 2, 139));
    guideBg->addSubview(dotted);
    auto tip = YVGamePicture::viewNamed("idiomInputGuideTip.png", {220, 90});
    tip->setFrame(
        CGRectMake((W - tip->bounds().size.width) / 2, 186, tip->bounds().size.width, tip->bounds().size.height));
    guideBg->addSubview(tip);
    // Stored at once: the guide is shown once, however the user leaves it.
    defaults.setBool(true, guideKey());
}

void YVIdiomInputViewController::HideGuideView() {
    if (!guideBg) return;
    // Held weakly so that the animation blocks do not keep the guide alive. The member stays set
    // until the fade has ended, and the completion block clears it.
    std::weak_ptr<UIView> fading = guideBg;
    UIView::animateWithDuration(
        0.2,
        [fading] {
            if (auto g = fading.lock()) g->setAlpha(0);
        },
        yv::weakBind(this, [fading](YVIdiomInputViewController& screen) {
            auto g = fading.lock();
            if (!g) return;
            g->removeFromSuperview();
            // A second hide during the fade finds the same guide; only that one is cleared.
            if (screen.guideBg == g) screen.guideBg.reset();
        }));
}

// ---- the board ----

void YVIdiomInputViewController::YVIdiomInputViewDidChangeText(const std::optional<std::string>& text) {
    if (searchBtnTitle) searchBtnTitle->setTextColor(colorFromHexString("#c05c62"));
    // The asked character, the member provider and its delegate are all set before startRefresh(),
    // so even an answer delivered during that call is recognised and filed under the right
    // character. Replacing the provider also makes a late answer for an earlier character fail the
    // comparison in modelDidFinishLoadWithResult().
    askedCharacter_ = text;
    idiomPronounceProvider = YVIdiomProvider::createWithWordPronounce(text);
    idiomPronounceProvider->setDelegate(self<YVIdiomInputViewController>());
    idiomPronounceProvider->startRefresh();
    // Counts accepted characters only; an emptied cell arrives here as nil and is left out.
    if (text) ++numOfInput;
}

void YVIdiomInputViewController::YVIdiomInputViewShouldBeginEditing() {
    HideGuideView();
    if (inputView && inputView->tipLabel) inputView->tipLabel->setHidden(false);
}

void YVIdiomInputViewController::searchButtonClicked() {
    // A character still being typed counts: leaving the cell commits it to the board.
    if (inputView) inputView->TextFieldResignFirstResponder();
    if (!inputView || !inputView->text || inputView->text->empty()) {
        TMMessageCenter::defaultCenter()->sendMessage(YVIdiomInputView::kNotChinese, true);
        return;
    }
    const std::string character = *inputView->text;
    // A fresh object for each search, so a result screen that was given the earlier one does not
    // see its values change.
    paramsData = std::make_shared<YVidiomListingParamsData>();
    // "同音" needs a reading of this very character; while none is known (the reading answer is
    // missing, failed, empty or still on its way) the search goes by the character.
    const bool byReading = idiomWordType == 1 && !pronounceArray.empty() && pronounceCharacter_ == character;
    if (byReading) {
        // Exactly one of pronunciation and charWord is filled. For a character with the readings
        // "hang" and "xing" and index 1, the request carries "xing" and leaves charWord unset. The
        // index needs no check here because it stays inside a non-empty list.
        paramsData->pronunciation = pronounceArray[static_cast<size_t>(pronounceIndex)];
    } else {
        paramsData->charWord = character;
    }
    // Keeps the typed character in both cases, since a search by reading leaves it nowhere else in
    // the parameters.
    paramsData->charWordCopy = character;
    // The board counts cells from 0 and the request from 1, so the leftmost cell is sent as 1 and
    // the last as 4.
    paramsData->position = inputView->index + 1;
    paramsData->offset = 0;
    paramsData->limit = 10;
    // Replaced together with paramsData, so when an answer passes the provider check, paramsData
    // still describes the request it belongs to.
    idiomListingProvider = YVIdiomProvider::createWithListingIdiomWithListingParamsData(paramsData);
    idiomListingProvider->setDelegate(self<YVIdiomInputViewController>());
    idiomListingProvider->startRefresh();
    YVStatisticsManager::buttonClickedAtPageExtra("startSearch", pageName(), std::nullopt);
}

// ---- answers ----

void YVIdiomInputViewController::modelDidFinishLoadWithResult(TMDataProvider* provider,
                                                              const std::shared_ptr<TMSerializable>& result) {
    // Both kinds of answer arrive here and are told apart by comparing the provider's address with
    // the two members. An answer from a replaced provider matches neither and is dropped.
    if (!provider) return;
    if (provider == idiomPronounceProvider.get()) {
        // Index, list and character change together. Starting again at 0 keeps the index valid
        // when the new list is shorter, and a result of another type gives an empty list, which
        // makes the search go by the character.
        pronounceIndex = 0;
        pronounceArray = readingsOf(std::dynamic_pointer_cast<YVIdiomPronounceData>(result));
        pronounceCharacter_ = askedCharacter_;
        // A reading sheet still open offers the old list: it goes, so no stale choice is recorded.
        if (auto sheet = readingSheet_.lock()) sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
        // The reading row may appear, vanish or show another value now.
        if (tableView) tableView->reloadData();
        return;
    }
    if (provider != idiomListingProvider.get()) return;
    auto answer = std::dynamic_pointer_cast<YVIdiomListingData>(result);
    // A result of the wrong type is treated like an empty one: the user gets the message and stays
    // on this screen.
    if (!answer || answer->idiom.empty()) {
        TMMessageCenter::defaultCenter()->sendMessage(kEmptyResult, true);
        YVStatisticsManager::buttonClickedAtPageExtra("numberOfEmptyResult", pageName(), std::nullopt);
        return;
    }
    auto nav = navigationController();
    if (!nav) return;
    if (type != 0) {
        nav->pushViewController(std::make_shared<YVIdiomSearchResultViewController>(answer, paramsData), true);
        return;
    }
    // Solitaire only, and before the chain screen is built from the same answer object; the search
    // mode passes its answer on untouched.
    YVIdiomListingData::RandomIdiom(answer);
    auto chain = std::make_shared<YVIdiomResultListViewController>(answer, paramsData);
    // Set before the push, so the rule is in place when the chain screen comes up.
    chain->setPlayRules(playRules());
    nav->pushViewController(chain, true);
}

// ---- the choice table ----

std::string YVIdiomInputViewController::valueText(Row row) const {
    switch (row) {
        case Row::Direction:
            return idiomPlayType != 0 ? "逆接" : "顺接";
        case Row::Filter:
            return idiomWordType == 1 ? "同音" : "同字";
        case Row::Reading:
            // The same limit of two that decides whether the row is offered; it also keeps the
            // lookup below away from an empty list.
            if (pronounceArray.size() < 2) return "";
            return bracketed(pronounceArray[static_cast<size_t>(pronounceIndex)]);
    }
    return "";
}

int64_t YVIdiomInputViewController::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
    return numberOfChoiceRows();
}

std::shared_ptr<UITableViewCell> YVIdiomInputViewController::tableViewCellForRowAtIndexPath(
    UITableView* table, const NSIndexPath& indexPath) {
    // Indexed by the numeric value of Row, so the order must match the enum: Direction, Filter,
    // Reading. A new enum value needs a label here.
    static constexpr const char* kLabels[] = {"   选择接龙玩法", "   选择筛选条件", "   选择哪个读音？"};
    const Row row = rowAt(indexPath.row);
    // A new cell is built on each call rather than a used one taken from the table, so the labels,
    // arrow and lines added below cannot pile up.
    auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, kCellIdentifier);
    auto content = cell->contentView();
    const double contentWidth = content->bounds().size.width;
    auto label = cell->textLabel();
    label->setText(kLabels[static_cast<int>(row)]);
    label->setFont(UIFont::systemFontOfSize(15));
    label->setTextColor(colorFromHexString("#8f8d86"));

    auto value = std::make_shared<UILabel>(CGRectMake(contentWidth - 150, 0, 100, kRowHeight));
    value->setTextAlignment(NSTextAlignment::Right);
    value->setFont(UIFont::systemFontOfSize(15));
    value->setTextColor(colorFromHexString("#423e37"));
    value->setBackgroundColor(UIColor::clearColor());
    value->setText(valueText(row));
    content->addSubview(value);

    auto arrow = YVGamePicture::viewNamed("idiomInputViewRightArrow.png", {8, 14});
    arrow->setContentMode(UIViewContentMode::Center);
    // Measured from the table's width, since a cell just created need not have the table's width
    // yet; the content width serves only when no table is given.
    arrow->setCenter(CGPointMake((table ? table->bounds().size.width : contentWidth) - 35, kRowHeight / 2));
    content->addSubview(arrow);

    const double cellWidth = cell->bounds().size.width;
    auto top = YVGamePicture::viewNamed("idiomInputViewSeprateLine.png", {cellWidth, 1});
    top->setCenter(CGPointMake(cellWidth / 2, top->bounds().size.height / 2));
    content->addSubview(top);
    // Each row draws the line at its top, so only the last one also needs a line at its bottom.
    // Three rows get four lines, with none doubled between neighbours.
    if (indexPath.row == numberOfChoiceRows() - 1) {
        auto bottom = YVGamePicture::viewNamed("idiomInputViewSeprateLine.png", {cellWidth, 1});
        bottom->setCenter(CGPointMake(cellWidth / 2, kRowHeight - bottom->bounds().size.height / 2));
        content->addSubview(bottom);
    }

    cell->selectionStyle = UITableViewCellSelectionStyle::Default;
    auto selected = std::make_shared<UIView>();
    selected->setBackgroundColor(colorFromHexString("#f2f0eb"));
    cell->setSelectedBackgroundView(selected);
    cell->setBackgroundColor(UIColor::clearColor());
    content->setBackgroundColor(UIColor::clearColor());
    return cell;
}

void YVIdiomInputViewController::tableViewWillDisplayCellForRowAtIndexPath(UITableView*, UITableViewCell* cell,
                                                                           const NSIndexPath&) {
    // Repeated just before display because UIKit may set a cell's background after the cell was
    // handed over, which would cover the picture behind the table.
    if (cell) cell->setBackgroundColor(UIColor::clearColor());
}

double YVIdiomInputViewController::tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath&) {
    return kRowHeight;
}

double YVIdiomInputViewController::tableViewHeightForHeaderInSection(UITableView*, int64_t) {
    // This is the smallest positive normal double, not a negative number. UIKit can read a height
    // of 0 as a request for its default height in grouped tables, so a tiny value is what removes
    // the gap.
    return std::numeric_limits<double>::min();
}

double YVIdiomInputViewController::tableViewHeightForFooterInSection(UITableView*, int64_t) {
    return std::numeric_limits<double>::min();
}

std::shared_ptr<UIView> YVIdiomInputViewController::tableViewViewForHeaderInSection(UITableView*, int64_t) {
    return std::make_shared<UIView>();
}

void YVIdiomInputViewController::tableViewDidSelectRowAtIndexPath(UITableView* table, const NSIndexPath& indexPath) {
    // Ending the editing first commits a character still being typed and puts the keyboard away
    // before the sheet opens.
    if (inputView) inputView->TextFieldResignFirstResponder();
    if (table) table->deselectRowAtIndexPath(indexPath, true);
    switch (rowAt(indexPath.row)) {
        case Row::Filter:
            // Button order is meaning: the index is stored directly as idiomWordType, so "同字" must
            // stay at 0 and "同音" at 1. The direction sheet follows the same rule, with "顺接" at 0
            // and "逆接" at 1.
            return showSheet(kFilterSheet, {"同字", "同音"});
        case Row::Direction:
            return showSheet(kDirectionSheet, {"顺接", "逆接"});
        case Row::Reading: {
            if (pronounceArray.size() < 2) return;
            std::vector<std::string> buttons;
            // One button per reading in list order, so the button index can serve as
            // pronounceIndex without translation.
            for (const auto& reading : pronounceArray) buttons.push_back(bracketed(reading));
            return showSheet(kReadingSheet, buttons);
        }
    }
}

void YVIdiomInputViewController::showSheet(int64_t tag, const std::vector<std::string>& buttons) {
    auto sheet = std::make_shared<UIActionSheet>("", self<YVIdiomInputViewController>(), "取消", "", buttons);
    // The tag is the only thing that tells actionSheetClickedButtonAtIndex() which choice a click
    // belongs to, so it is set before the sheet shows.
    sheet->setTag(tag);
    if (tag == kReadingSheet) readingSheet_ = sheet;
    sheet->showInView(view());
}

void YVIdiomInputViewController::scrollViewDidScroll(UIScrollView* scrollView) {
    const CGPoint resting = CGPointMake(0, -kBoardHeight);
    // Setting the offset can report another scroll; the comparison ends that loop, because the
    // second call finds the table already at rest.
    if (scrollView && scrollView->contentOffset() != resting) scrollView->setContentOffset(resting);
}

void YVIdiomInputViewController::actionSheetClickedButtonAtIndex(UIActionSheet* sheet, int64_t index) {
    if (!sheet) return;
    switch (sheet->tag()) {
        case kFilterSheet:
            // Any other index, such as that of the cancel button, leaves the choice as it was and
            // skips the reload.
            if (index != 0 && index != 1) return;
            idiomWordType = static_cast<uint64_t>(index);
            break;
        case kDirectionSheet:
            if (index != 0 && index != 1) return;
            idiomPlayType = static_cast<uint64_t>(index);
            break;
        case kReadingSheet:
            // Only the open sheet of the list on show counts, and only a reading of that list.
            if (sheet != readingSheet_.lock().get() || index < 0 ||
                index >= static_cast<int64_t>(pronounceArray.size()))
                return;
            pronounceIndex = static_cast<int32_t>(index);
            break;
        default:
            return;
    }
    // Reached only after a choice was stored. Besides the new value, a change of filter can add or
    // remove the reading row.
    if (tableView) tableView->reloadData();
}
