/*
 * Sizes and fills the riddle rows while the paged base class decides how many are shown. The base
 * calls showFirst to make listArray a longer prefix of dataSource, then reloads the table, which
 * asks here for heights and cells. Both follow propertyTag: the height through getRiddleType, the
 * cell through its property. A row keeps its record as the prefix grows, so a height cached by row
 * stays valid across pages.
 */
#include "Yovenaiphone/robot/YVRiddleViewController.h"

#include <cmath>

#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVRiddleCellView.h"
#include "Yovenaiphone/widgets/UIFontTextSize.h"

namespace {
constexpr double kFaceWidth = 300;   // the row's face label in a row 320 wide
constexpr double kValueWidth = 237;  // its value labels

double measure(const std::string& text, double size) {
    return sizeOfString(*UIFont::systemFontOfSize(size), text, kValueWidth).height;
}

double spacedMeasure(const std::string& text, double size, double width) {
    yv::TextStyle style;
    style.font = UIFont::systemFontOfSize(size);
    style.lineBreakMode = NSLineBreakMode::ByWordWrapping;
    style.lineSpacing = 5;
    return sizeOfStringwithAttribute(*style.font, text, width, style).height;
}
}  // namespace

YVRiddleViewController::YVRiddleViewController() : YVRobotPagedListViewController("更多谜语", "") {}

// Rebuilds the whole prefix rather than appending. count must not exceed dataSource.size(), since
// the iterator range is not checked.
void YVRiddleViewController::showFirst(size_t count) {
    listArray.assign(dataSource.begin(), dataSource.begin() + static_cast<std::ptrdiff_t>(count));
}

double YVRiddleViewController::tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath& indexPath) {
    if (auto cached = cachedHeight(indexPath)) return *cached;
    return getCellHeightWithIndexPath(indexPath);
}

// A row out of range or with a null record gets 10 and is not cached, so it is measured properly
// once a record is there. Example for type 1: a face measuring 40 gives 60, and a hint measuring
// 16.7 rounds up to 17 and adds 27, so 87 is cached.
double YVRiddleViewController::getCellHeightWithIndexPath(const NSIndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(listArray.size()) || !listArray[indexPath.row])
        return 10;
    const YVRiddleObject& r = *listArray[indexPath.row];
    const int64_t type = YVRiddleCellView::getRiddleType(propertyTag);
    double h = r.face ? spacedMeasure(*r.face, 16, kFaceWidth) + 20 : 10;
    auto addHint = [&] {
        if (r.hint) h += std::ceil(measure(*r.hint, 14)) + 10;
    };
    auto addAnswer = [&] {
        if (r.answer) h += measure(*r.answer, 14) + 10;
    };
    if (type == 1) {
        addHint();
    } else if (type == 2) {
        addAnswer();
    } else {
        addHint();
        addAnswer();
        if (r.annotation) h += spacedMeasure(*r.annotation, 14, kValueWidth) + 10;
    }
    cacheHeight(indexPath, h);
    return h;
}

std::shared_ptr<UITableViewCell> YVRiddleViewController::tableViewCellForRowAtIndexPath(UITableView* table,
                                                                                        const NSIndexPath& indexPath) {
    // The cast gives null both for an empty queue and for a cell of another class, so either case
    // builds a new row.
    auto cell = std::dynamic_pointer_cast<YVRiddleCellView>(table->dequeueReusableCellWithIdentifier("CellIdentifier"));
    if (!cell) cell = std::make_shared<YVRiddleCellView>(UITableViewCellStyle::Default, "CellIdentifier");
    cell->selectionStyle = UITableViewCellSelectionStyle::None;
    // Set on every pass, not only at creation, because a dequeued cell may still carry another
    // row's values.
    cell->delegate = self<YVRiddleViewController>();
    cell->indexPath = indexPath;
    cell->property = propertyTag;
    if (indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(listArray.size()))
        cell->update(listArray[indexPath.row]);
    return cell;
}
