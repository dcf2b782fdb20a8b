/*
 * Shows a longer list of idioms whose rows open and close, with heights computed from the texts
 * instead of from cells. The base class pages through showFirst(), shownCount() and sourceCount(),
 * while rows are read from dataSource by index. A header tap flips a record's flag and passes the
 * outcome to rowToggled().
 */
#include "Yovenaiphone/robot/YVChengyuViewController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVExpandCell.h"
#include "Yovenaiphone/robot/YVRobotLinks.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UINavigationController.h"

YVChengyuViewController::YVChengyuViewController() : YVRobotPagedListViewController("更多成语", "返回") {}

namespace {
// The layout box is 1000 high and the result is capped there too; rounding up keeps a fractional
// last line from being cut.
double measured(const std::string& text) {
    yv::TextStyle style;
    style.font = UIFont::systemFontOfSize(14);
    style.lineBreakMode = NSLineBreakMode::ByWordWrapping;
    style.lineSpacing = 5;
    return std::ceil(std::min(1000.0, yv::TextLayout::boundingSize(text, style, {237, 1000}).height));
}
}  // namespace

// With a pronunciation, a meaning measured at 20, a source measured at 40 and a lemma id, the
// height is 68 + 30 + 50 + 15 + 12 = 175. With none of the three texts it is 36, whether or not
// there is a lemma id.
double YVChengyuViewController::openHeight(const YVIdiom& idiom) {
    if (!idiom.meaning && !idiom.source && !idiom.pronunciation) return 28 + 8;
    double h = idiom.pronunciation ? 68 : 37;
    if (idiom.meaning) h += measured(*idiom.meaning) + 10;
    if (idiom.source) h += measured(*idiom.source) + 10;
    if (idiom.lid) h += 15;
    return h + (idiom.source ? 12 : 8);
}

// The count must not exceed dataSource.size(), or the end iterator runs past the list.
void YVChengyuViewController::showFirst(size_t count) {
    listArray.assign(dataSource.begin(), dataSource.begin() + static_cast<std::ptrdiff_t>(count));
}

double YVChengyuViewController::tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath& indexPath) {
    if (dataSource.empty() || indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(dataSource.size()))
        return kFoldedHeight;
    // The cache holds the open height even for a closed row, and the flag picks between it and
    // kFoldedHeight on each call. A toggle thus needs no new measurement.
    const bool open = dataSource[indexPath.row] && dataSource[indexPath.row]->bOpen;
    const auto cached = cachedHeight(indexPath);
    const double height = cached ? *cached : getCellHeightWithIndexPath(indexPath);
    return open ? height : kFoldedHeight;
}

double YVChengyuViewController::getCellHeightWithIndexPath(const NSIndexPath& indexPath) {
    const bool inList = indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(dataSource.size());
    const auto idiom = inList ? dataSource[indexPath.row] : nullptr;
    const double height = idiom ? openHeight(*idiom) : kFoldedHeight;
    cacheHeight(indexPath, height);
    return height;
}

double YVChengyuViewController::tableViewHeightForFooterInSection(UITableView*, int64_t) {
    // This is the smallest positive normal double, not zero: a grouped UITableView takes a footer
    // height of 0 as a request for its default.
    return std::numeric_limits<double>::min();
}

std::shared_ptr<UITableViewCell> YVChengyuViewController::tableViewCellForRowAtIndexPath(UITableView* table,
                                                                                         const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<YVExpandCell>(table->dequeueReusableCellWithIdentifier("Cell"));
    if (!cell) cell = std::make_shared<YVExpandCell>(UITableViewCellStyle::Default, "Cell");
    cell->selectionStyle = UITableViewCellSelectionStyle::None;
    cell->setIndexPath(indexPath);
    cell->setDelegate(self<YVChengyuViewController>());
    if (indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(dataSource.size()))
        cell->update(dataSource[indexPath.row]);
    return cell;
}

void YVChengyuViewController::cellHeaderViewClick(const NSIndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(dataSource.size())) return;
    // The toggle answers whether the row is now open, which rowToggled() needs along with the row.
    const bool open = YVRobotToggleRecord(lastItem, dataSource[indexPath.row]);
    rowToggled(indexPath.row, open);
}

void YVChengyuViewController::baikeSeeMore(const std::optional<std::string>& lemmaID) {
    // Without a lemma id both the report and the page address are made with an empty one.
    const std::string lid = lemmaID.value_or("");
    YVRobotSendReport("idiom", "lid", lid, rid);
    if (auto nav = navigationController())
        nav->pushViewController(YVRobotMakeWebPage(YVRobotLemmaURL("lemmaInfo.jsp?lid=", lid)), true);
}
