/*
 * Lists all poems of an answer in pages, with rows that fold and unfold. The paging base class
 * asks showFirst for a longer beginning of dataSource, and rows are then served from listArray.
 * Row heights are computed from the record's texts without building a cell, and cached by index
 * path. A header tap changes the record's open state and then tells the base class which row
 * changed.
 */
#include "Yovenaiphone/robot/YVQAPoemViewController.h"

#include <algorithm>
#include <cmath>

#include "TMCommon/TMHelpers/TMLog.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVPoemDetailViewController.h"
#include "Yovenaiphone/robot/YVQAPoemCell.h"
#include "Yovenaiphone/robot/YVRobotLinks.h"
#include "Yovenaiphone/widgets/UIFontTextSize.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UINavigationController.h"

YVQAPoemViewController::YVQAPoemViewController() : YVRobotPagedListViewController("更多诗词", "") {}

YVQAPoemViewController::~YVQAPoemViewController() { TMLogDebug("deinit"); }

double YVQAPoemViewController::openHeight(const YVVerseObject& v) {
    // With none of the three fields the result is 43, whether or not there is a title or
    // annotation.
    if (!v.author && !v.dynasty && !v.content) return 28 + 15;
    auto measured = [](const std::string& text) {
        return std::ceil(sizeOfString(*UIFont::systemFontOfSize(14), text, 237).height);
    };
    double h = v.title && !v.title->empty() ? 40 : 10;
    if (v.author) h += measured(*v.author) + 8;
    if (v.dynasty) h += measured(*v.dynasty) + 8;
    // The row shows only the beginning of the text, hence the cap. With a title, author and
    // dynasty measuring 17 each, a text of 60 and an annotation, the sum is 40 + 25 + 25 + 45 + 15
    // + 15 = 165.
    if (v.content) h += std::min(measured(*v.content), 35.0) + 10;
    if (v.annotation) h += 15;
    return h + 15;
}

void YVQAPoemViewController::showFirst(size_t count) {
    // The count must not exceed dataSource's size, or the range would run past its end. Only
    // pointers are copied, so rows already unfolded stay so when the list grows.
    listArray.assign(dataSource.begin(), dataSource.begin() + static_cast<std::ptrdiff_t>(count));
}

std::shared_ptr<YVVerseObject> YVQAPoemViewController::rowRecord(const NSIndexPath& indexPath) const {
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(listArray.size())) return nullptr;
    return listArray[indexPath.row];
}

double YVQAPoemViewController::tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath& indexPath) {
    auto record = rowRecord(indexPath);
    if (dataSource.empty() || !record) return kFoldedHeight;
    const auto cached = cachedHeight(indexPath);
    if (!cached) return getCellHeightWithIndexPath(indexPath);
    // The cache holds the unfolded height even for a folded row, so the open state is checked at
    // each reading and folding needs no change to the cache.
    return record->bOpen ? *cached : kFoldedHeight;
}

double YVQAPoemViewController::getCellHeightWithIndexPath(const NSIndexPath& indexPath) {
    auto record = rowRecord(indexPath);
    if (!record) return kFoldedHeight;
    const double height = openHeight(*record);
    // Stored before the folded case is decided, so a row first measured while folded already has
    // its unfolded height when it is tapped.
    cacheHeight(indexPath, height);
    return record->bOpen ? height : kFoldedHeight;
}

std::shared_ptr<UITableViewCell> YVQAPoemViewController::tableViewCellForRowAtIndexPath(UITableView* table,
                                                                                        const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<YVQAPoemCell>(table->dequeueReusableCellWithIdentifier("CellIdentifier"));
    if (!cell) cell = std::make_shared<YVQAPoemCell>(UITableViewCellStyle::Default, "CellIdentifier");
    cell->selectionStyle = UITableViewCellSelectionStyle::None;
    cell->delegate = self<YVQAPoemViewController>();
    cell->indexPath = indexPath;
    cell->property = propertyTag;
    const size_t row = static_cast<size_t>(std::max<int64_t>(indexPath.row, 0));
    // The full record is found by position, so orginalArray must keep dataSource's order; where it
    // is shorter the row gets null, which poemDetail ignores.
    cell->sourceItem = row < orginalArray.size() ? orginalArray[row] : nullptr;
    // The height answered by update() is not used here: the table gets its row heights from
    // openHeight.
    cell->update(rowRecord(indexPath));
    return cell;
}

void YVQAPoemViewController::cellHeaderViewClick(const NSIndexPath& indexPath) {
    auto record = rowRecord(indexPath);
    if (!record) return;
    // The toggle comes first, so the record already has its new state when rowToggled is told of
    // it.
    const bool open = YVRobotToggleRecord(lastItem, record);
    rowToggled(indexPath.row, open);
}

void YVQAPoemViewController::poemDetail(const std::shared_ptr<YVVerseObject>& verse) {
    if (!verse) return;
    // The report is sent even when there is no navigation controller to push the page; a missing
    // title is reported as empty text.
    YVRobotSendReport("verse", "title", verse->title.value_or(""), rid);
    auto detail = std::make_shared<YVPoemDetailViewController>();
    // The poem is set before the push, so the page has its record before it is shown.
    detail->setVerse(verse);
    if (auto nav = navigationController()) nav->pushViewController(detail, true);
}
