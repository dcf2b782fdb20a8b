/*
 * Shows the first few riddles of an answer in a table sized to its rows. loadRiddleData stores the
 * riddles, settles whether the see-more button stays, reloads the table and then adjusts the
 * height; the table callbacks read the stored members, so these must be set before the reload.
 * shownLimit feeds both the row count and the button's choice, which keeps the two in agreement.
 */
#include "Yovenaiphone/robot/YVRiddleView.h"

#include <algorithm>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVRiddleCellView.h"

namespace {
// Positions in the row's list of match kinds; any other kind is shown like a face match.
constexpr int64_t kByAnswer = 1, kByFaceFuzzy = 3;
}  // namespace

void YVRiddleView::build() {
    buildTable();
    m_tableView->separatorColor = colorWithRGBHex(0xe9e9e9);
    m_tableView->separatorInset = UIEdgeInsetsMake(0, 11, 0, 11);
    m_tableView->setDataSource(self<YVRiddleView>());
    m_tableView->setDelegate(self<YVRiddleView>());
    buildInfoView(nullptr, kArrowRight);
}

int64_t YVRiddleView::shownLimit() const {
    const auto kind =
        YVRiddleCellView::getRiddleType(currentRiddleObject ? currentRiddleObject->hitType : std::nullopt);
    // A missing riddle object or an unknown kind also ends up with 3.
    return kind == kByAnswer ? 5 : 3;
}

void YVRiddleView::loadRiddleData(const std::shared_ptr<YVRiddlesObject>& riddles) {
    currentRiddleObject = riddles;
    listArray = riddles ? riddles->riddle : std::vector<std::shared_ptr<YVRiddleObject>>{};
    const auto kind = YVRiddleCellView::getRiddleType(riddles ? riddles->hitType : std::nullopt);
    const auto count = static_cast<int64_t>(listArray.size());
    // Four riddles matched "by_answer" fit the limit of 5 and lose the button, while four matched
    // "by_face" exceed 3 and keep it.
    if (kind == kByFaceFuzzy || count <= shownLimit()) removeMoreBtn();
    m_tableView->reloadData();
    // Comes after the reload so that the height is taken from the new rows.
    adjustHeightOfTableview();
}

void YVRiddleView::seeMore() {
    if (auto d = delegate()) d->riddleSeeMore(listArray);
}

int64_t YVRiddleView::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
    return std::min(static_cast<int64_t>(listArray.size()), shownLimit());
}

std::shared_ptr<UITableViewCell> YVRiddleView::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                              const NSIndexPath& indexPath) {
    auto cell =
        std::dynamic_pointer_cast<YVRiddleCellView>(tableView->dequeueReusableCellWithIdentifier(kReuseIdentifier));
    if (!cell) cell = std::make_shared<YVRiddleCellView>(UITableViewCellStyle::Default, kReuseIdentifier);
    cell->selectionStyle = UITableViewCellSelectionStyle::None;
    cell->indexPath = indexPath;
    cell->delegate = self();
    // A kind the rows do not know would leave them blank: the card shows it as a face match, as
    // it counts it.
    const auto hitType = currentRiddleObject ? currentRiddleObject->hitType : std::nullopt;
    cell->property = YVRiddleCellView::getRiddleType(hitType) == YVRiddleCellView::NSNotFound
                         ? std::optional<std::string>("by_face")
                         : hitType;
    const auto row = static_cast<size_t>(indexPath.row);
    // property has to be set by now, since update reads it to choose the lines; a row past the end
    // of the list is left without an update.
    if (row < listArray.size()) cell->update(listArray[row]);
    return cell;
}

double YVRiddleView::tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) {
    // An empty list has no rows, so this value is only a fallback that avoids preparing a cell.
    if (listArray.empty()) return 44;
    // Lays out a real cell just to read its height, so the height answered here follows the same
    // rules as the row drawn, at the cost of a full layout for each query.
    return tableViewCellForRowAtIndexPath(tableView, indexPath)->frame().size.height;
}
