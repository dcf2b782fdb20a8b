/*
 * Shows a header that folds a list of names open and shut beneath it. A tap on the header flips
 * bOpen and animates the list's height, the view's own height and the divider lines, telling the
 * delegate on the way so the surroundings can follow. Choosing a row moves the mark kept in
 * currentIndex and passes the row on to the delegate. The names should be set before the list is
 * opened, because the open height is taken from the table's content at the tap.
 */
#include "Yovenaiphone/robot/YVQABaikeMultiMeansView.h"

#include <cmath>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/robot/YVQACardView.h"
#include "Yovenaiphone/robot/YVQAMultiMeansCell.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

YVQABaikeMultiMeansView::YVQABaikeMultiMeansView(const CGRect& frame) : UIView(frame) {}

// Creation takes two steps because build hands out a shared pointer to the view, which is not
// available inside the constructor. A view made by the constructor alone has no subviews, and the
// setters would meet null pointers.
std::shared_ptr<YVQABaikeMultiMeansView> YVQABaikeMultiMeansView::createWithFrame(const CGRect& frame) {
    auto view = std::make_shared<YVQABaikeMultiMeansView>(frame);
    view->build();
    return view;
}

void YVQABaikeMultiMeansView::build() {
    const double w = frame().size.width, h = frame().size.height;
    // Remembered because the view's own height grows when the list opens; closing returns to this
    // value.
    headerHeight_ = h;
    auto me = self<YVQABaikeMultiMeansView>();

    headerView = std::make_shared<UIView>(CGRectMake(0, 0, w, h));
    headerView->setBackgroundColor(UIColor::clearColor());
    headerView->addGestureRecognizer(
        std::make_shared<UITapGestureRecognizer>(me, &YVQABaikeMultiMeansView::headerViewClick));
    titleLabel = std::make_shared<UILabel>(CGRectMake(10, 0, 200, h));
    titleLabel->setFont(UIFont::systemFontOfSize(16));
    titleLabel->setTextColor(colorFromHexString("#333333"));
    titleLabel->setTextAlignment(NSTextAlignment::Left);
    headerView->addSubview(titleLabel);
    auto more = std::make_shared<UILabel>(CGRectMake(240, 0, 55, h));
    more->setFont(UIFont::systemFontOfSize(13));
    more->setTextColor(colorFromHexString("#0c82da"));
    more->setText(YVLocalizedString("更多义项"));
    headerView->addSubview(more);
    statusImgView = std::make_shared<UIImageView>(UIImage::imageNamed("icon_dropdown.png"));
    statusImgView->setFrame(CGRectMake(more->frame().origin.x + more->frame().size.width, 14, 8, 4));
    headerView->addSubview(statusImgView);
    addSubview(headerView);

    topDividerView = std::make_shared<UIImageView>(UIImage::imageNamed("baikeDividerTop.png"));
    topDividerView->setFrame(CGRectMake(0, h + 1, w, 1));
    topDividerView->setHidden(true);
    addSubview(topDividerView);

    // Height 0 is the closed state. The list starts 2 points below the header, which leaves the
    // row at h + 1 to the divider line.
    m_tableView = std::make_shared<UITableView>(CGRectMake(0, h + 2, w, 0));
    m_tableView->separatorColor = colorWithRGBHex(0xe1e1e1);
    m_tableView->separatorInset = UIEdgeInsetsMake(0, 0, 0, 0);
    // An empty footer view keeps the table from drawing separators for rows that do not exist.
    m_tableView->setTableFooterView(std::make_shared<UIView>(CGRectZero));
    m_tableView->rowHeight = kRowHeight;
    // The list opens to its full content height, so it has nothing to scroll itself.
    m_tableView->scrollEnabled = false;
    m_tableView->setDataSource(me);
    m_tableView->setDelegate(me);
    addSubview(m_tableView);

    bottomDividerView = std::make_shared<UIImageView>(UIImage::imageNamed("baikeDividerBottom.png"));
    // A starting place only: each opening moves this line to the lower end of the list.
    bottomDividerView->setFrame(CGRectMake(0, h + 1, w, 0.5));
    bottomDividerView->setHidden(true);
    addSubview(bottomDividerView);
}

void YVQABaikeMultiMeansView::setTitleLabelText(const std::string& text) { titleLabel->setText(text); }

// Reloads the rows but leaves the list's height, bOpen and currentIndex as they are. If the list
// is open, its height follows the new names only when it is next opened.
void YVQABaikeMultiMeansView::setDataSource(const std::vector<std::string>& names) {
    dataSource = names;
    m_tableView->reloadData();
}

void YVQABaikeMultiMeansView::headerViewClick() {
    bOpen = !bOpen;
    const double target = bOpen ? m_tableView->contentSize().height : 0;
    // Only opening is counted, not closing.
    if (bOpen) YVStatisticsManager::buttonClickedAtPageExtra("baikeMultiMeanBtn", YVQACardView::kStatisticsPage, {});
    // The animation works with the state as it was at this tap, even if the member changes
    // afterwards.
    const bool open = bOpen;
    UIView::animateWithDuration(kAnimationDuration, 0, UIViewAnimationOptionCurveEaseOut,
                                yv::weakBind(this,
                                             [open, target](YVQABaikeMultiMeansView& v) {
                                                 CGRect list = v.m_tableView->frame();
                                                 CGRect own = v.frame();
                                                 auto d = v.delegate.lock();
                                                 if (open) {
                                                     // The list and the view get their open heights
                                                     // before the delegate is told, so a delegate that
                                                     // reads the frames finds the final values.
                                                     list.size.height = target;
                                                     v.m_tableView->setFrame(list);
                                                     own.size.height = v.headerHeight_ + target;
                                                     v.setFrame(own);
                                                     if (d) d->headerViewClickExpanded(true);
                                                     // Half a turn makes the arrow point the other way;
                                                     // closing restores the identity transform.
                                                     v.statusImgView->setTransform(CGAffineTransformMakeRotation(M_PI));
                                                     v.topDividerView->setHidden(false);
                                                     CGRect bottom = v.bottomDividerView->frame();
                                                     // The line covers the list's last point. With a
                                                     // header of 32 and a list of 160, the list starts at
                                                     // 34 and the line goes to 34 + 160 − 1 = 193.
                                                     bottom.origin.y = list.origin.y + list.size.height - 1;
                                                     v.bottomDividerView->setFrame(bottom);
                                                     v.bottomDividerView->setHidden(false);
                                                 } else {
                                                     own.size.height = v.headerHeight_;
                                                     v.setFrame(own);
                                                     // The card reads the list's open height to know how far to move
                                                     // back.
                                                     if (d) d->headerViewClickExpanded(false);
                                                     // The lower line goes at once, while the upper one
                                                     // stays until animationEnded, so the shrinking list
                                                     // keeps its upper edge.
                                                     v.bottomDividerView->setHidden(true);
                                                     list.size.height = 0;
                                                     v.m_tableView->setFrame(list);
                                                     v.statusImgView->setTransform(CGAffineTransformIdentity);
                                                 }
                                             }),
                                yv::weakBind(this, &YVQABaikeMultiMeansView::animationEnded));
}

void YVQABaikeMultiMeansView::animationEnded() {
    if (auto d = delegate.lock()) d->headerViewAnimateFinish();
    // Reads the current bOpen and not the state the animation began with. If the header was tapped
    // again and the list is opening, the end of the earlier closing leaves the upper line visible.
    if (!bOpen) topDividerView->setHidden(true);
}

int64_t YVQABaikeMultiMeansView::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
    return static_cast<int64_t>(dataSource.size());
}

double YVQABaikeMultiMeansView::tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath&) {
    return kRowHeight;
}

double YVQABaikeMultiMeansView::tableViewHeightForFooterInSection(UITableView*, int64_t) {
    // No footer: the smallest positive height.
    return 0.000001;
}

std::shared_ptr<UITableViewCell> YVQABaikeMultiMeansView::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                                         const NSIndexPath& indexPath) {
    auto cell =
        std::dynamic_pointer_cast<YVQAMultiMeansCell>(tableView->dequeueReusableCellWithIdentifier(kReuseIdentifier));
    // Nothing to reuse, or a cell of another type, gives null here and a new cell is made.
    if (!cell) cell = std::make_shared<YVQAMultiMeansCell>(UITableViewCellStyle::Default, kReuseIdentifier);
    cell->selectionStyle = UITableViewCellSelectionStyle::None;
    cell->setBackgroundColor(colorWithRGBHex(0xf7f7f7));
    cell->contentView()->setBackgroundColor(colorWithRGBHex(0xf7f7f7));
    const auto row = static_cast<size_t>(indexPath.row);
    auto label = cell->textLabel();
    // Text and mark are set on each call, because a reused cell still carries those of its former
    // row. A row outside the list gets an empty text; a negative one also fails the test, as the
    // cast makes it a huge number.
    label->setText(YVQACardView::clipped(row < dataSource.size() ? dataSource[row] : std::string(), kNameLength));
    label->setFont(UIFont::systemFontOfSize(14));
    label->setTextAlignment(NSTextAlignment::Left);
    // Derived from currentIndex, so a row that was off screen when the choice changed gets the
    // right mark once it is shown.
    cell->setCurrent(indexPath.row == currentIndex);
    return cell;
}

void YVQABaikeMultiMeansView::tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) {
    // The old mark is cleared while currentIndex still names the old row. Without a cell for that
    // row there is nothing to clear. Tapping the chosen row again clears and sets the same mark,
    // so it stays marked.
    if (auto previous = std::dynamic_pointer_cast<YVQAMultiMeansCell>(
            tableView->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(currentIndex, 0))))
        previous->setCurrent(false);
    currentIndex = indexPath.row;
    if (auto chosen = std::dynamic_pointer_cast<YVQAMultiMeansCell>(tableView->cellForRowAtIndexPath(indexPath)))
        chosen->setCurrent(true);
    // Called after currentIndex has changed, so a delegate that reads it sees the new choice.
    // Tapping the row already chosen is reported and counted too, and the list stays open unless
    // the delegate acts.
    if (auto d = delegate.lock()) d->cellClickAtIndexPath(indexPath);
    YVStatisticsManager::buttonClickedAtPageExtra("baikeMultiMeanItemBtn", YVQACardView::kStatisticsPage, {});
}
