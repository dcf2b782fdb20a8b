/*
 * Shows a data source's items as a scrolling grid while keeping views just for what is in sight. A
 * layout pass runs updateVisible, which first has ensureLoaded refresh the item counts and the
 * layout if they are stale, then asks the layout which elements meet the bounds. Views that left
 * go to reuse pools, and missing ones are requested from the data source, which can draw on those
 * pools through the dequeue methods. The flow layout computes all frames in prepareLayout and
 * answers later queries from that result. Selection is held as index paths in the collection view,
 * so it outlasts the cells that display it.
 */
#include "platform/uikit/UICollectionView.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/uikit/UIEvent.h"

// ---- cells ----

UICollectionViewCell::UICollectionViewCell(const CGRect& frame) : UICollectionReusableView(frame) {
    contentView_ = std::make_shared<UIView>(bounds());
    // A clear content view lets the background views beneath it show through.
    contentView_->setBackgroundColor(UIColor::clearColor());
    addSubview(contentView_);
}

void UICollectionViewCell::setBackgroundView(std::shared_ptr<UIView> view) {
    // The superview test matters because the old view may have been added elsewhere in the
    // meantime; it must not be pulled out of its new parent.
    if (backgroundView_ && backgroundView_->superviewPointer() == this) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) insertSubviewAtIndex(backgroundView_, 0);
    setNeedsLayout();
}

// The new view is not added here. layoutSubviews inserts it the first time the cell is selected or
// highlighted, so cells that never reach that state do not carry it in their view tree.
void UICollectionViewCell::setSelectedBackgroundView(std::shared_ptr<UIView> view) {
    if (selectedBackgroundView_ && selectedBackgroundView_->superviewPointer() == this)
        selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(view);
    setNeedsLayout();
}

void UICollectionViewCell::setSelected(bool selected) {
    selected_ = selected;
    setNeedsLayout();
}

void UICollectionViewCell::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setNeedsLayout();
}

// Clears what the previous item left behind. The dequeue method calls this on a pooled cell before
// handing it out, and updateVisible sets the selection again for the new item.
void UICollectionViewCell::prepareForReuse() {
    selected_ = false;
    highlighted_ = false;
    setNeedsLayout();
}

void UICollectionViewCell::layoutSubviews() {
    CGRect b = bounds();
    if (backgroundView_) backgroundView_->setFrame(b);
    if (selectedBackgroundView_) {
        bool show = selected_ || highlighted_;
        // Inserted directly below the content view, so it covers the ordinary background, which
        // sits at index 0. Once inserted it stays a subview and is just hidden when not needed.
        if (show && selectedBackgroundView_->superviewPointer() != this)
            insertSubviewBelowSubview(selectedBackgroundView_, contentView_.get());
        selectedBackgroundView_->setHidden(!show);
        selectedBackgroundView_->setFrame(b);
    }
    contentView_->setFrame(b);
}

void UICollectionViewCell::appendDumpAttributes(std::string& line) const {
    if (selected_) line += " selected";
}

// ---- layouts ----

void UICollectionViewLayout::invalidateLayout() {
    if (collectionView_) collectionView_->setNeedsLayout();
}

namespace {
// Gives null for a null layout or one of another kind; the delegate defaults below then answer
// with zero sizes and spacing.
UICollectionViewFlowLayout* flow(UICollectionViewLayout* l) { return dynamic_cast<UICollectionViewFlowLayout*>(l); }
}  // namespace

// The defaults in this group return the layout's own properties, so a delegate can override one of
// them, say the item size, and keep the layout's spacing, insets and header sizes.
CGSize UICollectionViewDelegateFlowLayout::collectionViewLayoutSizeForItemAtIndexPath(UICollectionView*,
                                                                                      UICollectionViewLayout* layout,
                                                                                      const NSIndexPath&) {
    auto* f = flow(layout);
    return f ? f->itemSize : CGSizeZero;
}
UIEdgeInsets UICollectionViewDelegateFlowLayout::collectionViewLayoutInsetForSectionAtIndex(
    UICollectionView*, UICollectionViewLayout* layout, int64_t) {
    auto* f = flow(layout);
    return f ? f->sectionInset : UIEdgeInsetsZero;
}
double UICollectionViewDelegateFlowLayout::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
    UICollectionView*, UICollectionViewLayout* layout, int64_t) {
    auto* f = flow(layout);
    return f ? f->minimumLineSpacing : 0;
}
double UICollectionViewDelegateFlowLayout::collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
    UICollectionView*, UICollectionViewLayout* layout, int64_t) {
    auto* f = flow(layout);
    return f ? f->minimumInteritemSpacing : 0;
}
CGSize UICollectionViewDelegateFlowLayout::collectionViewLayoutReferenceSizeForHeaderInSection(
    UICollectionView*, UICollectionViewLayout* layout, int64_t) {
    auto* f = flow(layout);
    return f ? f->headerReferenceSize : CGSizeZero;
}
CGSize UICollectionViewDelegateFlowLayout::collectionViewLayoutReferenceSizeForFooterInSection(
    UICollectionView*, UICollectionViewLayout* layout, int64_t) {
    auto* f = flow(layout);
    return f ? f->footerReferenceSize : CGSizeZero;
}

// Computes the frames of all sections from top to bottom, with y as the running edge. It asks the
// collection view for its counts, so reloadNow must have stored them, and marked the load as done,
// before calling this.
void UICollectionViewFlowLayout::prepareLayout() {
    sections_.clear();
    contentSize_ = CGSizeZero;
    UICollectionView* cv = collectionView();
    if (!cv) return;
    // Null when the delegate does not implement the flow layout interface; the layout's own
    // properties are used instead.
    auto d = std::dynamic_pointer_cast<UICollectionViewDelegateFlowLayout>(cv->delegate());
    double width = cv->bounds().size.width;
    int64_t n = cv->numberOfSections();
    double y = 0;
    for (int64_t s = 0; s < n; ++s) {
        Section sec;
        sec.top = y;
        UIEdgeInsets inset = d ? d->collectionViewLayoutInsetForSectionAtIndex(cv, this, s) : sectionInset;
        double lineSpacing =
            d ? d->collectionViewLayoutMinimumLineSpacingForSectionAtIndex(cv, this, s) : minimumLineSpacing;
        double gapMin =
            d ? d->collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(cv, this, s) : minimumInteritemSpacing;
        CGSize header = d ? d->collectionViewLayoutReferenceSizeForHeaderInSection(cv, this, s) : headerReferenceSize;
        CGSize footer = d ? d->collectionViewLayoutReferenceSizeForFooterInSection(cv, this, s) : footerReferenceSize;
        // Just the height of a header or footer counts: the frame spans the full width, and a
        // height of zero leaves the frame empty, which the queries below treat as no header.
        if (header.height > 0) {
            sec.header = {{0, y}, {width, header.height}};
            y += header.height;
        }
        y += inset.top;
        int64_t count = cv->numberOfItemsInSection(s);
        std::vector<CGSize> sizes(static_cast<size_t>(count));
        for (int64_t i = 0; i < count; ++i)
            sizes[static_cast<size_t>(i)] =
                d ? d->collectionViewLayoutSizeForItemAtIndexPath(cv, this, {s, i}) : itemSize;
        sec.items.resize(sizes.size());
        double available = std::max(0.0, width - inset.left - inset.right);
        double lastGap = gapMin;
        bool hadFullLine = false;
        size_t i = 0;
        // Fills lines greedily. With width 320, side insets of 10, items 90 wide and a minimum gap
        // of 10, 300 points are available; three items use 290 and a fourth would need 390, so the
        // line holds three.
        while (i < sizes.size()) {
            double used = sizes[i].width, lineHeight = sizes[i].height;
            // The first item of a line is taken without a width test, so an item wider than the
            // available space gets a line of its own and the loop still advances.
            size_t j = i + 1;
            // The small tolerance keeps rounding from pushing out an item whose width fits
            // exactly, such as one of three thirds of the line.
            while (j < sizes.size() && used + gapMin + sizes[j].width <= available + 1e-6) {
                used += gapMin + sizes[j].width;
                lineHeight = std::max(lineHeight, sizes[j].height);
                ++j;
            }
            size_t inLine = j - i;
            double gap = gapMin;
            if (j < sizes.size()) {
                double widths = used - gapMin * static_cast<double>(inLine - 1);
                // A line with more items after it is stretched to both edges. In the example above
                // the widths sum to 270, so the gap becomes (300 - 270) / 2 = 15 and the items
                // start at 10, 115 and 220. A single item has no gap, and the test avoids dividing
                // by zero.
                gap = inLine > 1 ? (available - widths) / static_cast<double>(inLine - 1) : 0;
                lastGap = gap;
                hadFullLine = true;
            } else if (hadFullLine) {
                // The last line reuses the gap of the line before it, so equal-sized items stay in
                // the same columns instead of being spread out. If everything fits on one line the
                // minimum gap stays.
                gap = lastGap;
            }
            double x = inset.left;
            for (size_t k = i; k < j; ++k) {
                // Items lower than their line are centred in it: a 40-point item in a 60-point
                // line starts 10 points down.
                sec.items[k] = {{x, y + (lineHeight - sizes[k].height) / 2}, sizes[k]};
                x += sizes[k].width + gap;
            }
            y += lineHeight;
            // Spacing goes between lines and not after the last one, where the bottom inset
            // follows.
            if (j < sizes.size()) y += lineSpacing;
            i = j;
        }
        y += inset.bottom;
        if (footer.height > 0) {
            sec.footer = {{0, y}, {width, footer.height}};
            y += footer.height;
        }
        sec.bottom = y;
        sections_.push_back(std::move(sec));
    }
    // The content is as wide as the view, so this layout grows downwards.
    contentSize_ = {width, y};
}

std::vector<UICollectionViewLayoutAttributes> UICollectionViewFlowLayout::layoutAttributesForElementsInRect(
    const CGRect& rect) {
    std::vector<UICollectionViewLayoutAttributes> out;
    for (size_t s = 0; s < sections_.size(); ++s) {
        const Section& sec = sections_[s];
        // The stored top and bottom let a whole section be skipped without testing its items. A
        // section that merely touches the edge of the rectangle is skipped too.
        if (sec.bottom <= rect.origin.y || sec.top >= rect.origin.y + rect.size.height) continue;
        auto si = static_cast<int64_t>(s);
        if (sec.header.size.height > 0 && CGRectIntersectsRect(sec.header, rect))
            out.push_back({{si, 0}, sec.header, UICollectionElementKindSectionHeader});
        for (size_t i = 0; i < sec.items.size(); ++i)
            if (CGRectIntersectsRect(sec.items[i], rect))
                out.push_back({{si, static_cast<int64_t>(i)}, sec.items[i], {}});
        if (sec.footer.size.height > 0 && CGRectIntersectsRect(sec.footer, rect))
            out.push_back({{si, 0}, sec.footer, UICollectionElementKindSectionFooter});
    }
    return out;
}

std::optional<UICollectionViewLayoutAttributes> UICollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(
    const NSIndexPath& p) {
    // An unknown section or row gives no attributes rather than an out-of-range access;
    // scrollToItemAtIndexPath relies on this to ignore such paths.
    if (p.section < 0 || p.section >= static_cast<int64_t>(sections_.size())) return std::nullopt;
    const Section& sec = sections_[static_cast<size_t>(p.section)];
    if (p.row < 0 || p.row >= static_cast<int64_t>(sec.items.size())) return std::nullopt;
    return UICollectionViewLayoutAttributes{p, sec.items[static_cast<size_t>(p.row)], {}};
}

std::optional<UICollectionViewLayoutAttributes>
UICollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKindAtIndexPath(const std::string& kind,
                                                                                  const NSIndexPath& p) {
    if (p.section < 0 || p.section >= static_cast<int64_t>(sections_.size())) return std::nullopt;
    const Section& sec = sections_[static_cast<size_t>(p.section)];
    const CGRect& r = kind == UICollectionElementKindSectionHeader ? sec.header : sec.footer;
    if (r.size.height <= 0) return std::nullopt;
    return UICollectionViewLayoutAttributes{p, r, kind};
}

// ---- collection view ----

UICollectionView::UICollectionView(const CGRect& frame, std::shared_ptr<UICollectionViewLayout> layout)
    : UIScrollView(frame) {
    setBackgroundColor(UIColor::blackColor());
    setCollectionViewLayout(std::move(layout));
}

UICollectionView::~UICollectionView() {
    // The layout is shared and may have been given to another collection view since; its back
    // pointer is cleared just when it still points here, so that it does not outlive this view.
    if (layout_ && layout_->collectionView() == this) layout_->setCollectionView({}, nullptr);
}

void UICollectionView::setCollectionViewLayout(std::shared_ptr<UICollectionViewLayout> layout, bool) {
    if (layout_ && layout_->collectionView() == this) layout_->setCollectionView({}, nullptr);
    // A null layout is replaced by a default flow layout, so layout_ is never null after
    // construction and the other methods use it without a check.
    layout_ = layout ? std::move(layout) : std::make_shared<UICollectionViewFlowLayout>();
    layout_->setCollectionView({}, this);
    // No real width equals -1, so the next ensureLoaded runs the new layout even if the bounds
    // have not changed.
    laidOutWidth_ = -1;
    setNeedsLayout();
}

void UICollectionView::setDataSource(const std::shared_ptr<UICollectionViewDataSource>& dataSource) {
    dataSource_ = dataSource;
    needsReload_ = true;
    setNeedsLayout();
}

void UICollectionView::setDelegate(const std::shared_ptr<UICollectionViewDelegate>& delegate) {
    collectionDelegate_ = delegate;
    UIScrollView::setDelegate(delegate);
    // The delegate can supply item sizes, insets and spacing, so frames computed with the old one
    // no longer hold.
    needsReload_ = true;
    setNeedsLayout();
}

void UICollectionView::setBackgroundView(std::shared_ptr<UIView> view) {
    if (backgroundView_ && backgroundView_->superviewPointer() == this) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) insertSubviewAtIndex(backgroundView_, 0);
    setNeedsLayout();
}

void UICollectionView::ensureLoaded() {
    // Compares the width alone because the flow layout breaks its lines by width; a change of
    // height affects which elements are visible, not where they are.
    if (needsReload_ || laidOutWidth_ != bounds().size.width) reloadNow();
}

void UICollectionView::reloadNow() {
    // Holds a reference to this view so that a data source callback that drops the last outside
    // one cannot destroy it halfway through.
    auto keep = self<UICollectionView>();
    // Cleared before the callbacks, so that a new data source or delegate set from inside one
    // raises it again and leads to another load.
    needsReload_ = false;
    auto ds = dataSource();
    int64_t n = ds ? std::max<int64_t>(0, ds->numberOfSectionsInCollectionView(this)) : 0;
    counts_.assign(static_cast<size_t>(n), 0);
    for (int64_t s = 0; s < n; ++s)
        counts_[static_cast<size_t>(s)] = std::max<int64_t>(0, ds->collectionViewNumberOfItemsInSection(this, s));
    // Drops selected paths that no longer exist. If a section shrinks from five items to three,
    // rows 3 and 4 lose their selection and the others keep it.
    std::erase_if(selected_, [&](const NSIndexPath& p) { return !isValid(p); });
    // Must come after the counts and before prepareLayout. The layout calls numberOfSections,
    // which runs ensureLoaded, and with the old width still stored that would start this reload
    // again.
    laidOutWidth_ = bounds().size.width;
    layout_->prepareLayout();
    setContentSize(layout_->collectionViewContentSize());
    setNeedsLayout();
}

// Unlike reloadNow, this forgets the selection and gives up every displayed view, so the data
// source is asked for fresh ones on the next pass.
void UICollectionView::reloadData() {
    auto keep = self<UICollectionView>();
    selected_.clear();
    // The map is emptied before the loop because recycle calls the delegate, and a delegate that
    // queries or changes the visible cells must not disturb the iteration.
    auto old = std::move(visible_);
    visible_.clear();
    for (auto& [p, c] : old) recycle(p, c);
    recycleSupplementary();
    reloadNow();
}

// Changes to sections and items are handled as a full reload, which also clears the selection.
void UICollectionView::reloadSections(const NSIndexSet&) { reloadData(); }
void UICollectionView::insertItemsAtIndexPaths(const std::vector<NSIndexPath>&) { reloadData(); }
void UICollectionView::deleteItemsAtIndexPaths(const std::vector<NSIndexPath>&) { reloadData(); }

// Gives up the displayed cells at these paths, so the next pass finds them missing and requests
// new ones. Paths off screen or listed twice are skipped, and the selection stays as far as its
// paths remain valid.
void UICollectionView::reloadItemsAtIndexPaths(const std::vector<NSIndexPath>& paths) {
    auto keep = self<UICollectionView>();
    for (auto& p : paths) {
        auto it = visible_.find(p);
        if (it == visible_.end()) continue;
        auto cell = it->second;
        visible_.erase(it);
        recycle(p, cell);
    }
    reloadNow();
}

// Tests against the stored counts, so they have to be loaded first, as selectItemAtIndexPath does
// with ensureLoaded.
bool UICollectionView::isValid(const NSIndexPath& p) const {
    return p.section >= 0 && p.section < static_cast<int64_t>(counts_.size()) && p.row >= 0 &&
           p.row < counts_[static_cast<size_t>(p.section)];
}

int64_t UICollectionView::numberOfSections() {
    ensureLoaded();
    return static_cast<int64_t>(counts_.size());
}

int64_t UICollectionView::numberOfItemsInSection(int64_t section) {
    int64_t n = numberOfSections();
    if (section < 0 || section >= n) return 0;
    return counts_[static_cast<size_t>(section)];
}

std::optional<UICollectionViewLayoutAttributes> UICollectionView::layoutAttributesForItemAtIndexPath(
    const NSIndexPath& p) {
    ensureLoaded();
    return layout_->layoutAttributesForItemAtIndexPath(p);
}

std::optional<NSIndexPath> UICollectionView::indexPathForItemAtPoint(CGPoint point) {
    ensureLoaded();
    // The one-point query rectangle can also meet a neighbouring item, so the point itself is
    // tested as well. Headers and footers carry a kind and are passed over; a point on one of
    // them, or in a gap, gives no path.
    for (auto& a : layout_->layoutAttributesForElementsInRect({point, {1, 1}}))
        if (a.representedElementKind.empty() && CGRectContainsPoint(a.frame, point)) return a.indexPath;
    return std::nullopt;
}

std::optional<NSIndexPath> UICollectionView::indexPathForCell(const UICollectionViewCell* cell) {
    for (auto& [p, c] : visible_)
        if (c.get() == cell) return p;
    return std::nullopt;
}

// Callers take the cell out of visible_ first. It joins the pool after the delegate has been told,
// so a dequeue from inside that callback cannot hand out the same cell. A cell without a reuse
// identifier is not pooled.
void UICollectionView::recycle(const NSIndexPath& p, const std::shared_ptr<UICollectionViewCell>& cell) {
    if (cell->superviewPointer() == this) cell->removeFromSuperview();
    if (auto d = delegate()) d->collectionViewDidEndDisplayingCellForItemAtIndexPath(this, cell.get(), p);
    if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(cell);
}

void UICollectionView::recycleSupplementary() {
    for (auto& [key, v] : supplementary_) {
        if (v->superviewPointer() == this) v->removeFromSuperview();
        // The pool key joins kind and identifier, so a header and a footer registered under the
        // same identifier do not get mixed up.
        if (!v->reuseIdentifier().empty()) viewPool_[key.first + "\n" + v->reuseIdentifier()].push_back(v);
    }
    supplementary_.clear();
}

void UICollectionView::updateVisible() {
    // Callbacks made below may ask for visible cells, which leads back here; the flag turns such
    // nested calls into no-ops. An early return added further down would have to reset it, or the
    // view would stop updating.
    if (updating_) return;
    auto keep = self<UICollectionView>();
    updating_ = true;
    ensureLoaded();
    // The origin of the bounds is the scroll offset, so this is the part of the content in sight.
    // Giving the background view the same frame makes it stay in place while the content scrolls.
    CGRect vis = bounds();
    if (backgroundView_) backgroundView_->setFrame(vis);
    auto attrs = layout_->layoutAttributesForElementsInRect(vis);
    std::set<NSIndexPath> wantedItems;
    std::set<std::pair<std::string, int64_t>> wantedViews;
    for (auto& a : attrs) {
        if (a.representedElementKind.empty())
            wantedItems.insert(a.indexPath);
        else
            wantedViews.insert({a.representedElementKind, a.indexPath.section});
    }
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (wantedItems.count(it->first)) {
            ++it;
            continue;
        }
        // Path and cell are copied because the erase destroys the map entry that recycle still
        // needs.
        auto p = it->first;
        auto c = it->second;
        it = visible_.erase(it);
        recycle(p, c);
    }
    for (auto it = supplementary_.begin(); it != supplementary_.end();) {
        if (wantedViews.count(it->first)) {
            ++it;
            continue;
        }
        auto v = it->second;
        if (v->superviewPointer() == this) v->removeFromSuperview();
        if (!v->reuseIdentifier().empty()) viewPool_[it->first.first + "\n" + v->reuseIdentifier()].push_back(v);
        it = supplementary_.erase(it);
    }
    auto ds = dataSource();
    // The background view, when present, takes index 0, so cells start one place higher.
    size_t base = backgroundView_ && backgroundView_->superviewPointer() == this ? 1 : 0;
    for (auto& a : attrs) {
        // A callback that replaces the data source or delegate makes these attributes stale; the
        // rest is left to the pass those setters request.
        if (needsReload_ || !ds) break;
        if (a.representedElementKind.empty()) {
            auto found = visible_.find(a.indexPath);
            if (found != visible_.end()) {
                if (found->second->frame() != a.frame) found->second->setFrame(a.frame);
                continue;
            }
            auto cell = ds->collectionViewCellForItemAtIndexPath(this, a.indexPath);
            // With no cell from the data source the item stays out of visible_, so it is requested
            // again on the next pass.
            if (!cell || needsReload_) continue;
            cell->setFrame(a.frame);
            // A reused cell comes back with its selection cleared, so the state is taken from the
            // stored paths.
            cell->setSelected(std::find(selected_.begin(), selected_.end(), a.indexPath) != selected_.end());
            if (auto d = delegate()) d->collectionViewWillDisplayCellForItemAtIndexPath(this, cell.get(), a.indexPath);
            // Keeps the cells' subview order equal to their path order. With a background view and
            // rows 3 and 5 on screen, row 4 has one cell before it and goes in at index 1 + 1 = 2,
            // between them.
            auto before = std::distance(visible_.begin(), visible_.lower_bound(a.indexPath));
            insertSubviewAtIndex(cell, static_cast<int64_t>(base) + before);
            visible_[a.indexPath] = cell;
        } else {
            std::pair<std::string, int64_t> key{a.representedElementKind, a.indexPath.section};
            auto found = supplementary_.find(key);
            if (found != supplementary_.end()) {
                if (found->second->frame() != a.frame) found->second->setFrame(a.frame);
                continue;
            }
            auto v = ds->collectionViewViewForSupplementaryElementOfKindAtIndexPath(this, a.representedElementKind,
                                                                                    a.indexPath);
            if (!v || needsReload_) continue;
            v->setFrame(a.frame);
            // Placed after the cells shown so far. Cells added later go in at lower indexes, so
            // headers and footers stay above them.
            insertSubviewAtIndex(v, static_cast<int64_t>(base + visible_.size()));
            supplementary_[key] = v;
        }
    }
    updating_ = false;
}

void UICollectionView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    updateVisible();
}

void UICollectionView::boundsSizeDidChange(CGSize oldSize) {
    UIScrollView::boundsSizeDidChange(oldSize);
    setNeedsLayout();
}

// Updates first, so the answer matches the current scroll offset even if no layout pass has run
// since. Items out of sight give null.
std::shared_ptr<UICollectionViewCell> UICollectionView::cellForItemAtIndexPath(const NSIndexPath& p) {
    updateVisible();
    auto it = visible_.find(p);
    return it != visible_.end() ? it->second : nullptr;
}

std::vector<std::shared_ptr<UICollectionViewCell>> UICollectionView::visibleCells() {
    updateVisible();
    std::vector<std::shared_ptr<UICollectionViewCell>> out;
    for (auto& [p, c] : visible_) out.push_back(c);
    return out;
}

std::vector<NSIndexPath> UICollectionView::indexPathsForVisibleItems() {
    updateVisible();
    std::vector<NSIndexPath> out;
    for (auto& [p, c] : visible_) out.push_back(p);
    return out;
}

// Works out a vertical offset and keeps the horizontal one. If several position bits are set, top
// wins over centred and centred over bottom; with no vertical bit it scrolls just far enough to
// show the item.
void UICollectionView::scrollToItemAtIndexPath(const NSIndexPath& p, UICollectionViewScrollPosition position,
                                               bool animated) {
    auto a = layoutAttributesForItemAtIndexPath(p);
    if (!a) return;
    CGRect r = a->frame;
    CGRect b = bounds();
    UIEdgeInsets in = contentInset();
    double y = b.origin.y;
    if (position & UICollectionViewScrollPositionTop)
        y = r.origin.y - in.top;
    else if (position & UICollectionViewScrollPositionCenteredVertically)
        y = CGRectGetMidY(r) - (b.size.height - in.top - in.bottom) / 2 - in.top;
    else if (position & UICollectionViewScrollPositionBottom)
        y = CGRectGetMaxY(r) - b.size.height + in.bottom;
    else
        return scrollRectToVisible(r, animated);
    // The clamp keeps the offset within the scrollable range, so an item near the end may stop
    // short of the requested position.
    setContentOffset({b.origin.x, std::clamp(y, minimumContentOffset().y, maximumContentOffset().y)}, animated);
}

// Takes the most recently pooled cell, or builds one with the registered factory, and returns null
// for an identifier that has neither. prepareForReuse runs for pooled cells and not for new ones.
std::shared_ptr<UICollectionViewCell> UICollectionView::dequeueReusableCellWithReuseIdentifier(const std::string& id,
                                                                                               const NSIndexPath&) {
    auto& pool = pool_[id];
    if (!pool.empty()) {
        auto c = pool.back();
        pool.pop_back();
        c->prepareForReuse();
        return c;
    }
    auto f = cellFactories_.find(id);
    if (f == cellFactories_.end()) return nullptr;
    auto c = f->second();
    // recycle reads this identifier to find the pool, so without it a new cell would be dropped
    // after its first use.
    c->setReuseIdentifier({}, id);
    return c;
}

std::shared_ptr<UICollectionReusableView> UICollectionView::dequeueReusableSupplementaryViewOfKindWithReuseIdentifier(
    const std::string& kind, const std::string& id, const NSIndexPath&) {
    auto& pool = viewPool_[kind + "\n" + id];
    if (!pool.empty()) {
        auto v = pool.back();
        pool.pop_back();
        v->prepareForReuse();
        return v;
    }
    auto f = viewFactories_.find(kind + "\n" + id);
    if (f == viewFactories_.end()) return nullptr;
    auto v = f->second();
    v->setReuseIdentifier({}, id);
    return v;
}

// ---- selection ----

void UICollectionView::setItemSelected(const NSIndexPath& p, bool selected) {
    auto it = std::find(selected_.begin(), selected_.end(), p);
    if (selected && it == selected_.end()) selected_.push_back(p);
    if (!selected && it != selected_.end()) selected_.erase(it);
    auto c = visible_.find(p);
    if (c != visible_.end()) c->second->setSelected(selected);
}

std::vector<NSIndexPath> UICollectionView::indexPathsForSelectedItems() { return selected_; }

// Selection from code: paths that do not exist are ignored, and the delegate is not told about the
// change, unlike a selection by touch.
void UICollectionView::selectItemAtIndexPath(const NSIndexPath& p, bool animated,
                                             UICollectionViewScrollPosition position) {
    ensureLoaded();
    if (!isValid(p)) return;
    if (!allowsMultipleSelection) {
        // Works on a copy because setItemSelected erases from selected_ during the loop.
        auto others = selected_;
        for (auto& o : others)
            if (o != p) setItemSelected(o, false);
    }
    setItemSelected(p, true);
    if (position != UICollectionViewScrollPositionNone) scrollToItemAtIndexPath(p, position, animated);
}

void UICollectionView::deselectItemAtIndexPath(const NSIndexPath& p, bool) { setItemSelected(p, false); }

void UICollectionView::touchesBegan(const UITouchSet& touches, UIEvent*) {
    // Reset before the early returns, so a touch that is not accepted leaves no item for the move
    // and end handlers to act on.
    touchItem_.reset();
    if (touches.empty() || !allowsSelection || touchStoppedScrolling()) return;
    auto p = indexPathForItemAtPoint(touches.front()->locationInView(this));
    if (!p) return;
    // A delegate that refuses the highlight also prevents selection, because touchesEnded needs
    // touchItem_.
    if (auto d = delegate(); d && !d->collectionViewShouldHighlightItemAtIndexPath(this, *p)) return;
    touchItem_ = p;
    if (auto c = cellForItemAtIndexPath(*p)) c->setHighlighted(true);
}

void UICollectionView::touchesMoved(const UITouchSet& touches, UIEvent*) {
    if (!touchItem_ || touches.empty()) return;
    // Once the finger leaves the item, the tap is given up for good; moving back does not
    // highlight the item again.
    if (indexPathForItemAtPoint(touches.front()->locationInView(this)) == touchItem_) return;
    if (auto c = cellForItemAtIndexPath(*touchItem_)) c->setHighlighted(false);
    touchItem_.reset();
}

void UICollectionView::touchesEnded(const UITouchSet& touches, UIEvent*) {
    if (!touchItem_ || touches.empty()) return;
    auto keep = self<UICollectionView>();
    // Copied and reset before any callback, so the finished touch is no longer pending while the
    // delegate runs.
    NSIndexPath p = *touchItem_;
    touchItem_.reset();
    if (auto c = cellForItemAtIndexPath(p)) c->setHighlighted(false);
    auto d = delegate();
    bool selected = std::find(selected_.begin(), selected_.end(), p) != selected_.end();
    // With multiple selection, a tap on a selected item toggles it off. With single selection it
    // goes on to the select path, so the delegate hears of the selection again.
    if (allowsMultipleSelection && selected) {
        if (d && !d->collectionViewShouldDeselectItemAtIndexPath(this, p)) return;
        setItemSelected(p, false);
        if (d) d->collectionViewDidDeselectItemAtIndexPath(this, p);
        return;
    }
    if (d && !d->collectionViewShouldSelectItemAtIndexPath(this, p)) return;
    // The previous items are deselected and reported before the new one is selected, so the
    // delegate sees the old selection end before the new one begins.
    if (!allowsMultipleSelection) {
        auto others = selected_;
        for (auto& o : others) {
            if (o == p) continue;
            setItemSelected(o, false);
            if (d) d->collectionViewDidDeselectItemAtIndexPath(this, o);
        }
    }
    setItemSelected(p, true);
    if (d) d->collectionViewDidSelectItemAtIndexPath(this, p);
}

// Takes the highlight back without changing the selection.
void UICollectionView::touchesCancelled(const UITouchSet&, UIEvent*) {
    if (touchItem_)
        if (auto c = cellForItemAtIndexPath(*touchItem_)) c->setHighlighted(false);
    touchItem_.reset();
}
