/*
 * Loads a list of lucky records once and shows it as a table, each row leading to its detail
 * screen. viewDidLoad starts the request, and the provider answers through one of the two
 * modelDidFinish methods, which set the loaded flag, fill the list or report a failure, and reload
 * the table. The row methods read just that flag and the list, so both must be up to date before a
 * reload. The cash-out button opens a web page and doesn't depend on the request.
 */
#include "Yovenaiphone/games/YVYearCelebrateViewController.h"

#include <limits>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YV7YearLuckyItemContainerObject.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/data/providers/YVYearCelebrateProviders.h"
#include "Yovenaiphone/games/YV7YearCell.h"
#include "Yovenaiphone/games/YVLuckyDetailViewController.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "Yovenaiphone/widgets/YVPlaceholderCell.h"
#include "Yovenaiphone/widgets/YVWebViewController.h"
#include "platform/foundation/Config.h"
#include "platform/uikit/UINavigationController.h"

void YVYearCelebrateViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    bLoad = false;
    auto root = view();
    root->setBackgroundColor(UIColor::whiteColor());
    const CGRect frame = root->frame();

    navigationBar_ = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, frame.size.width, 64));
    navigationBar_->setLeftArrowBackItemWithWord(YVLocalizedString("返回"), YVLocalizedString(kTitle),
                                                 self<YVYearCelebrateViewController>());
    root->addSubview(navigationBar_);

    cashOutButton_ = UIButton::buttonWithType(UIButtonType::Custom);
    cashOutButton_->setFrame(CGRectMake(265, 27, 46, 30));
    cashOutButton_->setTitle(YVLocalizedString("提现"), UIControlStateNormal);
    cashOutButton_->titleLabel()->setFont(UIFont::systemFontOfSize(17));
    cashOutButton_->setTitleColor(colorFromHexString("#0C82DA"), UIControlStateNormal);
    cashOutButton_->addTarget(self<YVYearCelebrateViewController>(), &YVYearCelebrateViewController::retriveMoney,
                              UIControlEventTouchUpInside);
    navigationBar_->addSubview(cashOutButton_);

    m_tableView = std::make_shared<UITableView>(
        CGRectMake(frame.origin.x, 65, frame.size.width, frame.size.height - 64), UITableViewStyle::Plain);
    m_tableView->setBackgroundColor(UIColor::clearColor());
    m_tableView->separatorInset = UIEdgeInsetsZero;
    m_tableView->rowHeight = YV7YearCell::kHeight;
    m_tableView->setDataSource(self<YVYearCelebrateViewController>());
    m_tableView->setDelegate(self<YVYearCelebrateViewController>());
    root->addSubview(m_tableView);

    // The list is emptied and the delegate set before the refresh starts, so that an answer finds
    // both ready.
    dataSource.clear();
    yearCelebrateGetLuckyProvider = YVYearCelebrateGetLuckyProvider::create();
    yearCelebrateGetLuckyProvider->setDelegate(self<YVYearCelebrateViewController>());
    yearCelebrateGetLuckyProvider->startRefresh();
}

// The two parts are joined as they stand, so the slash between them has to come from one of them.
std::string YVYearCelebrateViewController::cashOutURL() { return yv::AppConfig::shared().apiServer + kCashOutPath; }

void YVYearCelebrateViewController::retriveMoney() {
    auto page = std::make_shared<YVWebViewController>();
    page->url = cashOutURL();
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void YVYearCelebrateViewController::showUpdateFinished(const std::optional<std::string>& text) {
    auto center = TMMessageCenter::defaultCenter();
    if (!text) {
        // No text means success: a loading toast is taken away without a message.
        center->dissmissLoading();
    } else if (center->isShowLoading()) {
        center->dissmissLoadingWithMessage(*text, nullptr);
    } else {
        // Nothing here shows a loading toast first; the failure is still the user's to see.
        center->sendMessage(*text, true);
    }
}

void YVYearCelebrateViewController::onUpdateFinished(const std::optional<std::string>& text) {
    showUpdateFinished(text);
}

// Without a text no toast is touched and the table is just reloaded. The loaded flag must already
// be set by the caller, or the list would still report no rows.
void YVYearCelebrateViewController::failed(const std::optional<std::string>& text) {
    if (text) onUpdateFinished(text);
    // The empty row, instead of a list without any row.
    if (m_tableView) m_tableView->reloadData();
}

void YVYearCelebrateViewController::modelDidFinishLoadWithResult(TMDataProvider* from,
                                                                 const std::shared_ptr<TMSerializable>& result) {
    // An answer counts only if it comes from the provider held now; a null sender or another
    // provider is ignored and leaves the loaded flag alone.
    if (!from || from != yearCelebrateGetLuckyProvider.get()) return;
    bLoad = true;
    auto answer = std::dynamic_pointer_cast<YV7YearLuckyItemContainerObject>(result);
    if (!answer) return failed(std::string(kNoAnswer));
    // An answer without a result object passes as accepted; only a result with a status other than
    // 0 is refused.
    if (answer->result && answer->result->status != 0) return failed(std::string(kRefused));
    onUpdateFinished(std::nullopt);
    if (answer->details)
        for (const auto& record : answer->details->detail)
            if (record && record->owner) dataSource.push_back(record);
    m_tableView->reloadData();
}

void YVYearCelebrateViewController::modelDidFinishLoadWithError(TMDataProvider* from, const NSError& error) {
    if (!from || from != yearCelebrateGetLuckyProvider.get()) return;
    bLoad = true;
    // A parser error gives the user no message, only the empty row; other errors show their own
    // description.
    failed(error.domain == "NSXMLParserErrorDomain" ? std::nullopt : std::optional(error.localizedDescription));
}

int64_t YVYearCelebrateViewController::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
    if (!dataSource.empty()) return static_cast<int64_t>(dataSource.size());
    // Before the answer the table stays blank; afterwards an empty list still counts one row,
    // which holds the "nothing here" text.
    return bLoad ? 1 : 0;
}

std::shared_ptr<UITableViewCell> YVYearCelebrateViewController::tableViewCellForRowAtIndexPath(
    UITableView* table, const NSIndexPath& path) {
    if (dataSource.empty()) {
        // Built anew instead of taken from the reuse queue, as there is at most one such row.
        auto empty = std::make_shared<YVPlaceholderCell>(UITableViewCellStyle::Default, "");
        empty->initInfoLabelWith(kEmptyText);
        empty->setBackgroundColor(UIColor::clearColor());
        return empty;
    }
    auto cell = table ? std::dynamic_pointer_cast<YV7YearCell>(
                            table->dequeueReusableCellWithIdentifier(YV7YearCell::kReuseIdentifier))
                      : nullptr;
    // The queue gives nothing until a cell has scrolled away, and a cell of another type fails the
    // cast; both cases load a new one.
    if (!cell) cell = YV7YearCell::loadFromInterfaceFile();
    if (path.row >= 0 && path.row < static_cast<int64_t>(dataSource.size()) && dataSource[path.row])
        cell->updateData(*dataSource[path.row]);
    return cell;
}

double YVYearCelebrateViewController::tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath&) {
    return YV7YearCell::kHeight;
}

double YVYearCelebrateViewController::tableViewHeightForFooterInSection(UITableView*, int64_t) {
    // For a double, min is the smallest positive normal value, about 2.2e-308, not a negative
    // number, so the footer takes no visible space.
    return std::numeric_limits<double>::min();
}

void YVYearCelebrateViewController::tableViewDidSelectRowAtIndexPath(UITableView* table, const NSIndexPath& path) {
    // Done before the checks so that the highlight also fades on the empty row, where row 0 is not
    // below a size of 0 and the tap ends.
    if (table) table->deselectRowAtIndexPath(path, true);
    if (path.row < 0 || path.row >= static_cast<int64_t>(dataSource.size()) || !dataSource[path.row]) return;
    auto detail = std::make_shared<YVLuckyDetailViewController>();
    detail->setLmid(dataSource[path.row]->lmid);
    if (auto nav = navigationController()) nav->pushViewController(detail, true);
}

bool YVYearCelebrateViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}
