/*
 * Builds one scroll view per component, fills it with rows, and turns scroll offsets into selected
 * rows. A build asks the data source for counts and the delegate for sizes and contents, then
 * restores earlier selections; queries and layout trigger it on first use. Each wheel is inset
 * above and below by half the height its row leaves free, so row r is in the band at offset r *
 * rowHeight - inset. Drags reach a row through the scroll delegate calls and comeToRest, taps
 * through wheelTapped, and both report a changed row to the delegate.
 */
#include "platform/uikit/UIPickerView.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UILabel.h"

namespace {
double allowedHeight(double height) {
    // Works because kHeights is ascending: 200 gives 180, 300 gives 216, and 100 matches none and
    // keeps 162.
    double chosen = UIPickerView::kHeights[0];
    for (double h : UIPickerView::kHeights)
        if (h <= height) chosen = h;
    return chosen;
}
}  // namespace

UIPickerView::UIPickerView() : UIPickerView(CGRectMake(0, 0, 320, 216)) {}

UIPickerView::UIPickerView(const CGRect& frame) : UIView(frame) {
    UIView::setFrame(CGRectMake(frame.origin.x, frame.origin.y, frame.size.width, allowedHeight(frame.size.height)));
}

void UIPickerView::setFrame(const CGRect& frame) {
    // Read before the base call replaces the frame, or the old width would be lost.
    const bool resized = frame.size.width != this->frame().size.width;
    UIView::setFrame(CGRectMake(frame.origin.x, frame.origin.y, frame.size.width, allowedHeight(frame.size.height)));
    if (resized && built_) build();
}

UIPickerView::Wheel* UIPickerView::wheel(int64_t component) {
    buildIfNeeded();
    if (component < 0 || component >= static_cast<int64_t>(wheels_.size())) return nullptr;
    // The pointer goes into wheels_, so a full build makes it invalid.
    return &wheels_[static_cast<size_t>(component)];
}

int64_t UIPickerView::numberOfComponents() {
    buildIfNeeded();
    return static_cast<int64_t>(wheels_.size());
}

int64_t UIPickerView::numberOfRowsInComponent(int64_t component) {
    auto* w = wheel(component);
    return w ? static_cast<int64_t>(w->rows.size()) : 0;
}

CGSize UIPickerView::rowSizeForComponent(int64_t component) {
    auto* w = wheel(component);
    return w ? CGSize{w->scroll->bounds().size.width, w->rowHeight} : CGSize{0, 0};
}

std::shared_ptr<UIView> UIPickerView::viewForRowForComponent(int64_t row, int64_t component) {
    auto* w = wheel(component);
    if (!w || row < 0 || row >= static_cast<int64_t>(w->rows.size())) return nullptr;
    return w->rows[static_cast<size_t>(row)];
}

int64_t UIPickerView::selectedRowInComponent(int64_t component) {
    auto* w = wheel(component);
    return w && !w->rows.empty() ? w->selected : -1;
}

void UIPickerView::reloadAllComponents() { build(); }

void UIPickerView::reloadComponent(int64_t component) {
    // With nothing built or an unknown component there is no single wheel to replace, so
    // everything is built.
    if (!built_ || component < 0 || component >= static_cast<int64_t>(wheels_.size())) return build();
    auto& w = wheels_[static_cast<size_t>(component)];
    const CGRect f = w.scroll->frame();
    // Saved because buildWheel resets the selection to 0.
    const int64_t selected = w.selected;
    w.scroll->removeFromSuperview();
    buildWheel(static_cast<size_t>(component), f.origin.x, f.size.width);
    selectRowInComponentAnimated(selected, component, false);
}

void UIPickerView::selectRowInComponentAnimated(int64_t row, int64_t component, bool animated) {
    auto* w = wheel(component);
    if (!w || w->rows.empty()) return;
    // Recorded at once, so an animated turn already reports its new row while still moving.
    w->selected = std::clamp<int64_t>(row, 0, static_cast<int64_t>(w->rows.size()) - 1);
    w->scroll->setContentOffset(CGPointMake(0, static_cast<double>(w->selected) * w->rowHeight - insetFor(*w)),
                                animated);
}

void UIPickerView::layoutSubviews() {
    UIView::layoutSubviews();
    buildIfNeeded();
}

// A picker 216 high with rows of 32 gives (216 - 32) / 2 = 92.
double UIPickerView::insetFor(const Wheel& wheel) const { return (bounds().size.height - wheel.rowHeight) / 2; }

void UIPickerView::build() {
    std::vector<int64_t> kept;
    for (auto& w : wheels_) {
        // Selections are kept by component index; wheels beyond the old count start at row 0, and
        // selectRowInComponentAnimated clamps rows that no longer exist.
        kept.push_back(w.selected);
        w.scroll->removeFromSuperview();
    }
    wheels_.clear();
    // Set before any callback, so a data source or delegate that queries the picker meanwhile
    // doesn't start another build.
    built_ = true;
    auto source = dataSource_.lock();
    const int64_t count = source ? std::max<int64_t>(0, source->numberOfComponentsInPickerView(this)) : 0;
    auto d = delegate_.lock();
    std::vector<double> widths;
    double total = 0;
    for (int64_t c = 0; c < count; ++c) {
        double w = d ? d->pickerViewWidthForComponent(this, c) : 0;
        // The share is of the whole width, not of what the others leave: in a 320 picker with two
        // components, widths 100 and 0 become 100 and 160, and the first wheel starts at (320 -
        // 260) / 2 = 30.
        if (w <= 0) w = bounds().size.width / static_cast<double>(count);
        widths.push_back(w);
        total += w;
    }
    wheels_.resize(static_cast<size_t>(count));
    double x = (bounds().size.width - total) / 2;
    for (size_t c = 0; c < widths.size(); ++c) {
        buildWheel(c, x, widths[c]);
        x += widths[c];
    }
    for (size_t c = 0; c < wheels_.size(); ++c)
        selectRowInComponentAnimated(c < kept.size() ? kept[c] : 0, static_cast<int64_t>(c), false);
}

void UIPickerView::buildWheel(size_t component, double x, double width) {
    auto source = dataSource_.lock();
    auto d = delegate_.lock();
    const auto c = static_cast<int64_t>(component);
    Wheel& w = wheels_[component];
    // Old row views are offered to the delegate for reuse by row index. Only reloadComponent has
    // them here, since build clears the wheels first.
    std::vector<std::shared_ptr<UIView>> old = std::move(w.rows);
    w.rows.clear();
    const double asked = d ? d->pickerViewRowHeightForComponent(this, c) : 0;
    w.rowHeight = asked > 0 ? asked : kDefaultRowHeight;
    w.scroll = std::make_shared<UIScrollView>(CGRectMake(x, 0, width, bounds().size.height));
    w.scroll->setBackgroundColor(UIColor::clearColor());
    w.scroll->showsVerticalScrollIndicator = false;
    w.scroll->showsHorizontalScrollIndicator = false;
    w.scroll->setDelegate(self<UIPickerView>());
    w.scroll->addGestureRecognizer(
        std::make_shared<UITapGestureRecognizer>(self<UIPickerView>(), &UIPickerView::wheelTapped));
    const int64_t rows = source ? std::max<int64_t>(0, source->pickerViewNumberOfRowsInComponent(this, c)) : 0;
    for (int64_t r = 0; r < rows; ++r) {
        const auto reusable = static_cast<size_t>(r) < old.size() ? old[static_cast<size_t>(r)] : nullptr;
        std::shared_ptr<UIView> view =
            d ? d->pickerViewViewForRowForComponentReusingView(this, r, c, reusable) : nullptr;
        if (!view) {
            auto label = std::make_shared<UILabel>(CGRectZero);
            label->setTextAlignment(NSTextAlignment::Center);
            label->setBackgroundColor(UIColor::clearColor());
            label->setText(d ? d->pickerViewTitleForRowForComponent(this, r, c).value_or("") : "");
            view = label;
        }
        view->setFrame(CGRectMake(0, static_cast<double>(r) * w.rowHeight, width, w.rowHeight));
        w.scroll->addSubview(view);
        w.rows.push_back(view);
    }
    const double inset = insetFor(w);
    w.scroll->setContentInset(UIEdgeInsets{inset, 0, inset, 0});
    w.scroll->setContentSize(CGSizeMake(width, static_cast<double>(rows) * w.rowHeight));
    w.selected = 0;
    // Offset -inset puts row 0 in the band.
    w.scroll->setContentOffset(CGPointMake(0, -inset));
    addSubview(w.scroll);
}

int64_t UIPickerView::wheelIndex(const UIScrollView* scrollView) const {
    for (size_t c = 0; c < wheels_.size(); ++c)
        if (wheels_[c].scroll.get() == scrollView) return static_cast<int64_t>(c);
    return -1;
}

int64_t UIPickerView::rowAtOffset(const Wheel& wheel, double offsetY) const {
    if (wheel.rows.empty()) return -1;
    // Rounds to the nearest row: with inset 92 and rows of 32, offset 10 gives 102 / 32 = 3.19, so
    // row 3. The clamp below handles offsets past either end.
    const double row = std::round((offsetY + insetFor(wheel)) / wheel.rowHeight);
    return std::clamp<int64_t>(static_cast<int64_t>(row), 0, static_cast<int64_t>(wheel.rows.size()) - 1);
}

void UIPickerView::scrollViewWillEndDraggingWithVelocityTargetContentOffset(UIScrollView* scrollView, CGPoint,
                                                                            CGPoint* target) {
    const int64_t c = wheelIndex(scrollView);
    if (c < 0 || !target) return;
    const Wheel& w = wheels_[static_cast<size_t>(c)];
    const int64_t row = rowAtOffset(w, target->y);
    // Moves the predicted stop onto a row, so the deceleration itself ends aligned: target 10
    // becomes 3 * 32 - 92 = 4.
    if (row >= 0) target->y = static_cast<double>(row) * w.rowHeight - insetFor(w);
}

void UIPickerView::scrollViewDidEndDraggingWillDecelerate(UIScrollView* scrollView, bool decelerate) {
    // A drag that will decelerate is settled by scrollViewDidEndDecelerating instead, so the row
    // isn't chosen while the wheel still turns.
    if (!decelerate) comeToRest(scrollView);
}

void UIPickerView::scrollViewDidEndDecelerating(UIScrollView* scrollView) { comeToRest(scrollView); }

void UIPickerView::comeToRest(UIScrollView* scrollView) {
    const int64_t c = wheelIndex(scrollView);
    if (c < 0) return;
    Wheel& w = wheels_[static_cast<size_t>(c)];
    const int64_t row = rowAtOffset(w, scrollView->contentOffset().y);
    if (row < 0) return;
    // A drag released between rows without speed rests where it was let go; put the row in the band.
    scrollView->setContentOffset(CGPointMake(0, static_cast<double>(row) * w.rowHeight - insetFor(w)));
    if (row == w.selected) return;
    // Stored before the delegate is told, so it can read the new selection. The reference isn't
    // used after that call, because a reload made from it would invalidate w.
    w.selected = row;
    if (auto d = delegate_.lock()) d->pickerViewDidSelectRowInComponent(this, row, c);
}

void UIPickerView::wheelTapped(UITapGestureRecognizer* tap) {
    if (!tap) return;
    const auto tapped = tap->view();
    auto* scrollView = dynamic_cast<UIScrollView*>(tapped.get());
    const int64_t c = wheelIndex(scrollView);
    if (c < 0) return;
    Wheel& w = wheels_[static_cast<size_t>(c)];
    const CGPoint p = tap->locationInView(scrollView);
    if (w.rows.empty() || p.y < 0) return;
    // The point is in the scroll view's content, where row r starts at r * rowHeight, so the inset
    // plays no part: y 70 with rows of 32 is row 2.
    const auto row = static_cast<int64_t>(std::floor(p.y / w.rowHeight));
    if (row < 0 || row >= static_cast<int64_t>(w.rows.size()) || row == w.selected) return;
    w.selected = row;
    scrollView->setContentOffset(CGPointMake(0, static_cast<double>(row) * w.rowHeight - insetFor(w)), true);
    if (auto d = delegate_.lock()) d->pickerViewDidSelectRowInComponent(this, row, c);
}
