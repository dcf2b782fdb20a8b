/*
 * Shows keyword categories as a table whose section headers fold open or act as choices
 * themselves. reloadWithDataArray turns the records into section infos, and the table callbacks
 * build rows and headers from these. Header events change the open flags and openSectionIndex,
 * which must stay in step with the rows the table shows. A chosen row or header clears the old
 * marks, sets its own and reaches the host through refreshDadaWithTitle, while keyword setup goes
 * to the host or, without a user, to the login page.
 */
#include "Yovenaiphone/answertab/ExpandTableViewController.h"

#include <nlohmann/json.hpp>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/answertab/YVBoxTableViewCell.h"
#include "Yovenaiphone/data/YVNetWorkStatus.h"
#include "Yovenaiphone/data/models/YVCategoryContainerObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/login/YVQQLoginViewController.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

namespace {
// Headers that never open although their records carry no flag.
bool choosesDirectlyByText(const std::string& text) {
    // Texts are compared whole and exactly, so a header that merely contains one of these can
    // still open.
    static const char* const kTexts[] = {"全部问题", "全部擅长", "猜你喜欢", "添加擅长关键词", "+ 添加擅长", "推荐"};
    for (const char* t : kTexts)
        if (text == t) return true;
    return false;
}
}  // namespace

std::shared_ptr<ExpandTableViewController> ExpandTableViewController::create() {
    auto chooser = std::make_shared<ExpandTableViewController>(yv::Badge<ExpandTableViewController>{});
    // Registration needs a shared pointer to the chooser, which exists only after make_shared
    // returns, so it is done here and not in the constructor. The destructor removes the observer
    // again.
    NSNotificationCenter::defaultCenter().addObserver(
        chooser, kManualChooseNotification,
        yv::weakBind(chooser.get(), &ExpandTableViewController::dealWithManualChoose));
    return chooser;
}

ExpandTableViewController::ExpandTableViewController(yv::Badge<ExpandTableViewController>) {}

ExpandTableViewController::~ExpandTableViewController() { NSNotificationCenter::defaultCenter().removeObserver(this); }

void ExpandTableViewController::loadView() {
    auto root = std::make_shared<UIView>(UIScreen::mainScreen()->bounds());
    root->setBackgroundColor(colorFromHexString("#f1f1f1"));
    tableView = std::make_shared<UITableView>(root->bounds(), UITableViewStyle::Plain);
    tableView->separatorStyle = UITableViewCellSeparatorStyle::None;
    tableView->setBackgroundColor(colorFromHexString("#f1f1f1"));
    root->addSubview(tableView);
    setView(root);
}

void ExpandTableViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // The table was created in loadView; from here on it asks this object for its sections, rows
    // and headers.
    tableView->setDataSource(self<ExpandTableViewController>());
    tableView->setDelegate(self<ExpandTableViewController>());
    const CGRect t = tableView->frame();
    const double screenHeight = UIScreen::mainScreen()->bounds().size.height;
    // The table starts 44 points down and loses the same height, so its lower edge stays at the
    // bottom of the screen: on a 568-point screen it is 524 high.
    tableView->setFrame(CGRectMake(t.origin.x, 44, t.size.width, screenHeight - 44));
    openSectionIndex.reset();
}

void ExpandTableViewController::reloadWithDataArray(const std::vector<std::shared_ptr<YVCategoryObject>>& records) {
    std::vector<std::shared_ptr<SHXSectionInfo>> infos;
    for (const auto& record : records) {
        // Empty records are skipped, so section numbers follow sectionInfoArray and can differ
        // from positions in the records passed in.
        if (!record) continue;
        auto info = std::make_shared<SHXSectionInfo>();
        info->sectionTitle = record->name.value_or("");
        // Only the section named kAllKeywords starts open; the flag alone decides whether
        // tableViewNumberOfRowsInSection reports its rows.
        info->open = info->sectionTitle == kAllKeywords;
        info->dataArray = record->category2;
        info->hasTitle = record->hasTitle;
        info->ifButtonStyle = record->ButtonStyle;
        info->ifContentKind = record->ifContentKind;
        info->judgeSelected = record->judgeSelected;
        info->Title = record->title.value_or("");
        info->notKeyWord = record->notKeyWord;
        info->defaultOpen = record->defaultOpen;
        infos.push_back(info);
    }
    sectionInfoArray = std::move(infos);
    // Before loadView there is no table to reload. The stored infos are then picked up when the
    // table first asks its data source.
    if (tableView) tableView->reloadData();
}

void ExpandTableViewController::dealWithManualChoose() {
    // The row count is 0 when the first section is closed or empty, and then there is no row 0 to
    // select.
    if (!tableView || sectionInfoArray.empty() || tableViewNumberOfRowsInSection(tableView.get(), 0) == 0) return;
    tableView->selectRowAtIndexPath(NSIndexPath{0, 0}, true, UITableViewScrollPosition::Bottom);
}

SHXRowAnimations ExpandTableViewController::rowAnimationsForOpening(std::optional<int64_t> previous, int64_t section) {
    // Rows move in the direction of the change. Going from section 3 up to 1 inserts with Top and
    // removes with Bottom; going from 1 down to 3 uses the reverse. With no section open before,
    // the upward pair is used.
    if (!previous || section < *previous) return {UITableViewRowAnimation::Top, UITableViewRowAnimation::Bottom};
    return {UITableViewRowAnimation::Bottom, UITableViewRowAnimation::Top};
}

std::shared_ptr<SHXSectionInfo> ExpandTableViewController::infoAt(int64_t section) const {
    // Callers rely on the null result for a section number outside the current array, so they must
    // check it before use.
    if (section < 0 || section >= static_cast<int64_t>(sectionInfoArray.size())) return nullptr;
    return sectionInfoArray[section];
}

std::vector<NSIndexPath> ExpandTableViewController::rowsOf(int64_t section, size_t count) const {
    std::vector<NSIndexPath> rows;
    for (size_t i = 0; i < count; ++i) rows.push_back(NSIndexPath{section, static_cast<int64_t>(i)});
    return rows;
}

bool ExpandTableViewController::sectionCanExpand(const SHXSectionInfo& info) {
    // The flags are tested before the text, so a flagged section never expands whatever its title.
    // The result is handed to the header as judgeCouldExpand.
    if (info.ifContentKind || info.notKeyWord || info.ifButtonStyle) return false;
    return !choosesDirectlyByText(info.sectionTitle);
}

// ---- table ----

int64_t ExpandTableViewController::numberOfSectionsInTableView(UITableView*) {
    return static_cast<int64_t>(sectionInfoArray.size());
}

int64_t ExpandTableViewController::tableViewNumberOfRowsInSection(UITableView*, int64_t section) {
    auto info = infoAt(section);
    // A closed section reports 0 rows even though its entries are kept. Code that changes an open
    // flag must therefore insert or delete the matching rows, or reload the table.
    return info && info->open ? static_cast<int64_t>(info->dataArray.size()) : 0;
}

double ExpandTableViewController::tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath&) {
    return YVBoxTableViewCell::kHeight;
}

double ExpandTableViewController::tableViewHeightForHeaderInSection(UITableView*, int64_t section) {
    auto info = infoAt(section);
    // A titled section needs the larger height because its title strip sits above the header
    // itself.
    return info && info->hasTitle ? kTitledHeaderHeight : SHXSectionHeaderView::kHeight;
}

std::shared_ptr<UITableViewCell> ExpandTableViewController::tableViewCellForRowAtIndexPath(UITableView* table,
                                                                                           const NSIndexPath& path) {
    auto cell = std::dynamic_pointer_cast<YVBoxTableViewCell>(
        table->dequeueReusableCellWithIdentifier(YVBoxTableViewCell::kReuseIdentifier));
    if (!cell) cell = YVBoxTableViewCell::loadFromInterfaceFile();
    auto info = infoAt(path.section);
    if (info && path.row >= 0 && path.row < static_cast<int64_t>(info->dataArray.size())) {
        const auto& entry = info->dataArray[path.row];
        cell->titleLabel->setText(entry ? entry->name.value_or("") : std::string());
        // The mark is set both ways, since a reused cell may still show the one from its previous
        // row.
        cell->showImage(entry && entry->judgeSelected);
    }
    cell->selectionStyle = UITableViewCellSelectionStyle::Gray;
    return cell;
}

std::shared_ptr<UIView> ExpandTableViewController::tableViewViewForHeaderInSection(UITableView*, int64_t section) {
    auto info = infoAt(section);
    if (!info) return nullptr;
    auto header = SHXSectionHeaderView::loadFromInterfaceFile();
    header->initWithOpend(info->open);
    // The info keeps the header so that sectionHeaderViewSectionOpened can later toggle it shut
    // when another section opens.
    info->headerView = header;

    UILabel& title = *header->titleLabel;
    title.setText(info->sectionTitle);
    title.setFont(UIFont::systemFontOfSize(16));
    CGRect tf = title.frame();
    tf.origin.x = 28;
    title.setFrame(tf);
    header->setBackgroundColor(colorFromHexString("#f5f5f5"));

    // The header is wrapped because a titled section needs a strip above it; the container holds
    // both side by side in the view tree.
    auto container = std::make_shared<UIView>(header->frame());
    container->addSubview(header);

    if (info->hasTitle) {
        CGRect hf = header->frame();
        // The header moves down by the strip's height, leaving the strip at the top of the
        // container.
        hf.origin.y += kTitleStripHeight;
        header->setFrame(hf);
        auto strip = std::make_shared<UILabel>(CGRectMake(0, 0, hf.size.width, kTitleStripHeight));
        strip->setTextColor(colorFromHexString("#666666"));
        strip->setBackgroundColor(colorFromHexString("#f5f5f5"));
        strip->setFont(UIFont::systemFontOfSize(16));
        strip->setTextAlignment(NSTextAlignment::Left);
        strip->setText("   " + info->Title);
        container->addSubview(strip);
        auto user = YVLoginManager::sharedLoginManager()->userObject;
        // The edit button appears only over the user's own keywords, and only when a user is
        // present who has at least one.
        if (info->Title == kMyKeywordsTitle && user && !user->keyword.empty()) {
            auto edit = UIButton::buttonWithType(UIButtonType::Custom);
            // The button is 50 points wide and centred on x = 292, so it spans 267 to 317.
            edit->setFrame(CGRectMake(292 - 25, 0, 50, kTitleStripHeight));
            edit->setTitle(kEditText, UIControlStateNormal);
            edit->titleLabel()->setFont(UIFont::systemFontOfSize(16));
            edit->setTitleColor(colorFromHexString("#0c82da"), UIControlStateNormal);
            edit->addTarget(self<ExpandTableViewController>(), &ExpandTableViewController::GotoKeyWordSetupView,
                            UIControlEventTouchUpInside);
            container->addSubview(edit);
        }
    }

    if (info->ifButtonStyle) {
        // This overwrites the section title set above, so a button-style section shows the fixed
        // text whatever its record is called.
        title.setText(kAddKeywordsText);
        title.setTextColor(colorFromHexString("#0c82da"));
        title.setFont(UIFont::systemFontOfSize(16));
        auto hint = std::make_shared<UILabel>(CGRectMake(117, 0, 100, SHXSectionHeaderView::kHeight));
        hint->setBackgroundColor(UIColor::clearColor());
        hint->setTextColor(colorFromHexString("#999999"));
        hint->setFont(UIFont::systemFontOfSize(13));
        hint->setText(kAddKeywordsHint);
        CGPoint c = hint->center();
        // The hint keeps its horizontal place and takes only the vertical centre of the title, so
        // both texts sit on one line.
        c.y = title.center().y;
        hint->setCenter(c);
        header->addSubview(hint);
    }

    header->buttonStyle = info->ifButtonStyle;
    header->judgeCouldExpand = sectionCanExpand(*info);
    header->section = section;
    header->delegate = std::static_pointer_cast<SectionHeaderViewDelegate>(self<ExpandTableViewController>());
    // The header is built anew on each request, so its mark has to be restored from the info.
    header->showChooseImg(info->judgeSelected);
    return container;
}

std::optional<NSIndexPath> ExpandTableViewController::tableViewWillSelectRowAtIndexPath(UITableView*,
                                                                                        const NSIndexPath& path) {
    // Refused before the row is selected, so its cell neither clears the other marks nor shows
    // its own while the choice itself goes nowhere.
    if (!YVNetWorkStatus::isConnectionAvailable()) {
        TMMessageCenter::defaultCenter()->sendMessage(kNoNetwork, true);
        return std::nullopt;
    }
    return path;
}

void ExpandTableViewController::tableViewDidSelectRowAtIndexPath(UITableView*, const NSIndexPath& path) {
    // The connection can drop after the will-select step, so it is checked again before any mark
    // is changed.
    if (!YVNetWorkStatus::isConnectionAvailable()) {
        TMMessageCenter::defaultCenter()->sendMessage(kNoNetwork, true);
        return;
    }
    auto info = infoAt(path.section);
    if (!info || path.row < 0 || path.row >= static_cast<int64_t>(info->dataArray.size())) return;
    auto entry = info->dataArray[path.row];
    if (!entry) return;
    // Clearing comes first because it resets every entry, including this one; after the next line
    // it would wipe the new mark.
    setAllDataSelectedtoNO();
    entry->judgeSelected = true;
    const std::string name = entry->name.value_or("");
    // An entry shown as kAllQuestions is reported under its realName, while other entries are
    // reported under the name they show. If realName is absent, the host receives an empty title.
    const std::optional<std::string> title = name == kAllQuestions ? entry->realName : entry->name;
    refreshDadaWithTitle(title, entry->dataID, "false", "2");
}

// ---- headers ----

void ExpandTableViewController::sectionHeaderViewSectionOpened(SHXSectionHeaderView*, int64_t section) {
    auto info = infoAt(section);
    if (!info || !tableView) return;
    // The flag is set before the table update, because the table asks for the new row count while
    // applying it.
    info->open = true;
    auto inserted = rowsOf(section, info->dataArray.size());
    std::vector<NSIndexPath> deleted;
    const std::optional<int64_t> previous = openSectionIndex;
    if (previous) {
        if (auto old = infoAt(*previous)) {
            old->open = false;
            if (old->headerView) old->headerView->toggleOpenWithUserAction(false);
            // The paths cover all entries of the section that was open. If it had 4 and the new
            // one has 6, the batch below removes 4 rows and inserts 6.
            deleted = rowsOf(*previous, old->dataArray.size());
        }
    }
    const SHXRowAnimations animations = rowAnimationsForOpening(previous, section);
    // Both changes go into one batch, so the table compares its row counts with the data source
    // after the two sections have changed, not halfway through.
    tableView->beginUpdates();
    tableView->insertRowsAtIndexPaths(inserted, animations.insert);
    tableView->deleteRowsAtIndexPaths(deleted, animations.remove);
    tableView->endUpdates();
    // An empty section has no row 0, and scrolling to a row that does not exist must be avoided.
    if (!info->dataArray.empty())
        tableView->scrollToRowAtIndexPath(NSIndexPath{section, 0}, UITableViewScrollPosition::Top, true);
    // The next opening reads this index to find the section it has to close and the direction of
    // its animation.
    openSectionIndex = section;
}

void ExpandTableViewController::sectionHeaderViewSectionClosed(SHXSectionHeaderView*, int64_t section) {
    auto info = infoAt(section);
    if (!info || !tableView) return;
    // The number of rows comes from the table and not from dataArray, so exactly the rows on
    // display are deleted.
    const int64_t shown = tableView->numberOfRowsInSection(section);
    info->open = false;
    if (shown > 0)
        tableView->deleteRowsAtIndexPaths(rowsOf(section, static_cast<size_t>(shown)), UITableViewRowAnimation::Top);
    // With no section recorded as open, the next opening deletes nothing and animates as a first
    // one.
    openSectionIndex.reset();
}

void ExpandTableViewController::sectionHeaderViewSectionDirectly(SHXSectionHeaderView*, int64_t section) {
    auto info = infoAt(section);
    if (!info) return;
    // A header chosen directly folds every section, so the table is not left with an open section
    // once the index is reset below.
    for (auto& each : sectionInfoArray) each->open = false;
    // A button-style header leads to keyword setup and is not a choice of content, so the existing
    // marks stay and the host is not told to clear its own.
    if (!info->ifButtonStyle) {
        if (tableView) tableView->reloadData();
        setAllDataSelectedtoNO();
    }
    openSectionIndex.reset();
    // The mark is set after setAllDataSelectedtoNO, which would otherwise remove it again.
    info->judgeSelected = true;
    // The kind comes from the flags: a keyword named like a fixed row stays a keyword.
    if (info->ifButtonStyle) {
        GotoKeyWordSetupView();
    } else if (info->ifContentKind) {
        refreshDadaWithTitle(info->sectionTitle, info->sectionTitle, "true", "1");
    } else if (info->notKeyWord) {
        // Recommended content has no channel, so the host receives an empty channelId, whereas a
        // keyword header sends its title in both fields.
        refreshDadaWithTitle(kRecommended, std::nullopt, "true", "1");
    } else if (info->sectionTitle == kAllQuestions) {
        // The kind is "2", as for a chosen row, but direct is "true" here and "false" there, so
        // the host can tell the two apart.
        refreshDadaWithTitle(kAllQuestions, std::nullopt, "true", "2");
    } else {
        refreshDadaWithTitle(info->sectionTitle, info->sectionTitle, "true", "1");
    }
}

// ---- choices ----

void ExpandTableViewController::refreshDadaWithTitle(const std::optional<std::string>& title,
                                                     const std::optional<std::string>& channelId,
                                                     const std::optional<std::string>& direct,
                                                     const std::string& contentKind) {
    // Missing values become empty strings, so the host finds all four keys with text in each and
    // needs no null check.
    nlohmann::json choice = {{"title", title.value_or("")},
                             {"channelId", channelId.value_or("")},
                             {"direct", direct.value_or("")},
                             {"contentKind", contentKind}};
    // The delegate is held weakly; if the host is gone, the choice is dropped silently.
    if (auto host = delegate.lock()) host->expandTableViewSelectedWithDic(choice);
}

void ExpandTableViewController::setAllDataSelectedtoNO() {
    // Marks live on the sections and on their entries, so both levels are cleared. The host is
    // told afterwards even when there are no sections.
    for (auto& info : sectionInfoArray) {
        info->judgeSelected = false;
        for (auto& entry : info->dataArray)
            if (entry) entry->judgeSelected = false;
    }
    if (auto host = delegate.lock()) host->expandTableViewClearAllSelectItem();
}

void ExpandTableViewController::GotoKeyWordSetupView() {
    // Keyword setup needs a user, so without one the login page is presented over this controller
    // and the host is not called.
    if (YVLoginManager::sharedLoginManager()->userObject) {
        if (auto host = delegate.lock()) host->gotoSetupKeywordByDelegate();
        return;
    }
    auto login = std::make_shared<YVQQLoginViewController>();
    auto nav = std::make_shared<UINavigationController>(login);
    nav->setNavigationBarHidden(true);
    presentViewController(nav, true);
}

// ---- user information ----

void ExpandTableViewController::getUserInfoDone(const std::shared_ptr<YVUserContainerObject>& answer) {
    // A missing answer or result counts as status 0. It passes both status checks below and ends
    // in the data error text, because there is no user either.
    const int64_t status = answer && answer->result ? answer->result->status : 0;
    const std::optional<std::string> message = answer && answer->result ? answer->result->message : std::nullopt;
    // Statuses 101 to 199 end the session: the user is signed out and the message follows later.
    if (status >= 101 && status <= 199) {
        // Signing out announces "logout" itself; a second one would make every screen sign
        // out twice.
        auto login = YVLoginManager::sharedLoginManager();
        if (login->userObject) login->loginOut();
        // The message is copied into the task because it runs 0.3 seconds later, when the answer
        // may be gone. The weak binding drops the task if the controller no longer exists.
        yv::RunLoop::main().postDelayed(
            0.3, yv::weakBind(this, [message](ExpandTableViewController& self) { self.onUpdateFinished(message); }));
        return;
    }
    if (status != 0) {
        // Any other status that is not 0 shows the server's own message, or a fixed text when that
        // is absent or empty.
        onUpdateFinished(message && !message->empty() ? *message : std::string("服务器数据错误"));
        return;
    }
    if (answer && answer->user) {
        // The user in the answer is not stored here. The reload rebuilds the headers, which read
        // the login manager's user to decide on the edit button.
        if (tableView) tableView->reloadData();
    } else {
        onUpdateFinished(std::string("数据错误，请稍候重试."));
    }
}

void ExpandTableViewController::getUserInfoFailedWithError(YVUserInfoManager*, const NSError& error) {
    onUpdateFinished(error.localizedDescription);
}

void ExpandTableViewController::onUpdateFinished(const std::optional<std::string>& text) {
    // Absent or empty text shows nothing, so a sign-out status that comes without a message stays
    // silent.
    if (text && !text->empty()) TMMessageCenter::defaultCenter()->sendMessage(*text, true);
}
