/*
 * Shows the first poems of an answer as folding rows and passes requests for more, or for one
 * poem's details, to the card's delegate. Loading keeps two parallel lists: listArray, whose
 * records are shared with the answer and altered for display, and sourceArray, a copy taken before
 * any change. Rows are drawn from the first and hand on the second by the same index, so the two
 * must stay in step. Each change of content or folding reloads the table first and then fits the
 * card's height.
 */
#include "Yovenaiphone/robot/YVQAPoemView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVKeylessCoder.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVQAPoemCell.h"
#include "Yovenaiphone/robot/YVRobotPagedListViewController.h"
#include "platform/foundation/WeakBind.h"

namespace {
// The value of the property the tag names; only the four names the row knows are read.
std::optional<std::string> propertyValue(const YVVerseObject& v, const std::string& tag) {
    // These names must match the table in YVQAPoemCell: a name known there but not read here would
    // count as property mode and leave every poem without a value.
    if (tag == "author") return v.author;
    if (tag == "dynasty") return v.dynasty;
    if (tag == "category") return v.category;
    if (tag == "source") return v.source;
    return std::nullopt;
}
}  // namespace

void YVQAPoemView::build() {
    buildTable();
    m_tableView->separatorColor = colorWithRGBHex(0xe9e9e9);
    m_tableView->separatorInset = UIEdgeInsetsMake(0, 11, 0, 11);
    m_tableView->setDataSource(self<YVQAPoemView>());
    m_tableView->setDelegate(self<YVQAPoemView>());
    buildInfoView(nullptr, kArrowRight);
}

std::optional<std::string> YVQAPoemView::propertyTag() const {
    // The tag is read from currentVersesObject, so loadPoemData has to store the answer before it
    // asks for the mode.
    if (!bProperty || !currentVersesObject) return std::nullopt;
    const auto& tag = currentVersesObject->tag;
    return YVQAPoemCell::propertyDisplayName(tag) ? tag : std::nullopt;
}

void YVQAPoemView::loadPoemData(const std::shared_ptr<YVVersesObject>& verses) {
    currentVersesObject = verses;
    listArray = verses ? verses->verse : std::vector<std::shared_ptr<YVVerseObject>>{};
    // The copy must come before the loop below, which overwrites records that the answer itself
    // also holds.
    sourceArray = YVArchivedCopy(listArray);
    if (listArray.size() < static_cast<size_t>(kMaxRows)) removeMoreBtn();
    if (const auto tag = propertyTag()) {
        for (auto& v : listArray) {
            if (!v) continue;
            // Read before the resets, since the value may sit in a field about to be cleared: for
            // the tag "dynasty", the dynasty moves into author and is then emptied. The poem's
            // text and annotation are left as they are.
            const auto value = propertyValue(*v, *tag);
            v->title.reset();
            v->dynasty.reset();
            v->category.reset();
            v->source.reset();
            v->author = value;
            v->bOpen = true;
        }
    } else if (listArray.size() == 1 && listArray.front()) {
        // Reached only outside property mode; there a lone poem is opened by the loop above but
        // not marked single.
        listArray.front()->bOpen = true;
        listArray.front()->bSingle = true;
    }
    m_tableView->reloadData();
    adjustHeightOfTableview();
}

void YVQAPoemView::seeMore() {
    if (auto d = delegate()) d->poemSeeMore(listArray);
}

int64_t YVQAPoemView::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
    const auto count = static_cast<int64_t>(listArray.size());
    // The comparison is strict: 5 poems all show in either mode, while 6 show 5 rows normally and
    // 3 in property mode.
    if (count > kMaxRows) return propertyTag() ? kPropertyRows : kMaxRows;
    return count;
}

std::shared_ptr<UITableViewCell> YVQAPoemView::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                              const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<YVQAPoemCell>(tableView->dequeueReusableCellWithIdentifier(kReuseIdentifier));
    if (!cell) cell = std::make_shared<YVQAPoemCell>(UITableViewCellStyle::Default, kReuseIdentifier);
    cell->selectionStyle = UITableViewCellSelectionStyle::None;
    cell->indexPath = indexPath;
    cell->delegate = self<YVQAPoemView>();
    // The property must be set before update(), which reads it to choose the author's tag.
    cell->property = propertyTag();
    const auto row = static_cast<size_t>(indexPath.row);
    cell->sourceItem = row < sourceArray.size() ? sourceArray[row] : nullptr;
    cell->update(row < listArray.size() ? listArray[row] : nullptr);
    return cell;
}

double YVQAPoemView::tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) {
    if (listArray.empty()) return 44;
    // The height comes from filling a real cell and reading its frame, so it agrees with what the
    // row draws, at the cost of a cell update for each height asked.
    return tableViewCellForRowAtIndexPath(tableView, indexPath)->frame().size.height;
}

void YVQAPoemView::cellHeaderViewClick(const NSIndexPath& indexPath) {
    const auto row = static_cast<size_t>(indexPath.row);
    if (row >= listArray.size()) return;
    // Passing lastItem lets the toggle close the poem opened before as well as flip this one, so
    // the whole table is reloaded, not just the tapped row.
    YVRobotToggleRecord(lastItem, listArray[row]);
    UIView::animateWithDuration(0.5, 0, UIViewAnimationOptionCurveEaseOut,
                                yv::weakBind(this,
                                             [](YVQAPoemView& card) {
                                                 card.m_tableView->reloadData();
                                                 card.adjustHeightOfTableview();
                                             }),
                                nullptr);
}

void YVQAPoemView::poemDetail(const std::shared_ptr<YVVerseObject>& verse) {
    if (auto d = delegate()) d->poemDetail(verse);
}
