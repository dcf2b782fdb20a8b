/*
 * Shows sections of rows in a scroll view while holding cells for the rows in sight. reloadNow
 * reads counts, titles and heights from the data source and delegate, computePositions turns them
 * into offsets, and updateVisible, run at each layout, matches the cells to the visible area.
 * Cells leaving it go to a pool by identifier, from which the data source takes them again.
 * Batched changes go through applyUpdates, which renumbers the surviving cells. Calls to the data
 * source or delegate may change the table, hence the `keep` pointers and the repeated checks of
 * needsReload_ and isValid.
 */
#include "platform/uikit/UITableView.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/InkCanvas.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/ScreenFrames.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIKitInternal.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"

namespace {
UIColorRef groupedBackground() { return UIColor::colorWithRed(0.937, 0.937, 0.957); }
}  // namespace

UITableView::UITableView() : UITableView(CGRectZero) {}

UITableView::UITableView(const CGRect& frame, UITableViewStyle style) : UIScrollView(frame), style_(style) {
    alwaysBounceVertical = true;
    // A grouped table gives these heights to sections without a title too, as spacing. A plain one
    // uses them just for sections that have a title.
    if (style == UITableViewStyle::Grouped) {
        sectionHeaderHeight = 35;
        sectionFooterHeight = 10;
        setBackgroundColor(groupedBackground());
    } else {
        sectionHeaderHeight = 22;
        sectionFooterHeight = 22;
        setBackgroundColor(UIColor::whiteColor());
    }
}

UITableView::~UITableView() = default;

void UITableView::setDataSource(const std::shared_ptr<UITableViewDataSource>& dataSource) {
    dataSource_ = dataSource;
    // Nothing is read yet. The next layout or geometry query loads the data, so setting data
    // source and delegate one after the other costs one load.
    needsReload_ = true;
    setNeedsLayout();
}

void UITableView::setDelegate(const std::shared_ptr<UITableViewDelegate>& delegate) {
    tableDelegate_ = delegate;
    // The scroll view keeps the delegate as well, for its own callbacks. Heights come from the
    // delegate, so a new one also calls for a reload.
    UIScrollView::setDelegate(delegate);
    needsReload_ = true;
    setNeedsLayout();
}

void UITableView::setBackgroundView(std::shared_ptr<UIView> view) {
    if (view == backgroundView_) return;
    if (backgroundView_ && backgroundView_->superviewPointer() == this) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        backgroundView_->setFrame(bounds());
        // At the very back: managedSubviewBase counts on this place when cells are inserted above
        // it.
        insertSubviewAtIndex(backgroundView_, 0);
    }
}

void UITableView::setTableHeaderView(std::shared_ptr<UIView> view) {
    if (tableHeaderView_ && tableHeaderView_->superviewPointer() == this) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(view);
    if (tableHeaderView_) addSubview(tableHeaderView_);
    // While a reload is pending the positions are left to it. The header still gets its width just
    // below, since computePositions may not have run.
    if (!needsReload_) computePositions();
    if (tableHeaderView_)
        tableHeaderView_->setFrame({{0, 0}, {bounds().size.width, tableHeaderView_->frame().size.height}});
    setNeedsLayout();
}

void UITableView::setTableFooterView(std::shared_ptr<UIView> view) {
    if (tableFooterView_ && tableFooterView_->superviewPointer() == this) tableFooterView_->removeFromSuperview();
    tableFooterView_ = std::move(view);
    if (tableFooterView_) addSubview(tableFooterView_);
    if (!needsReload_) computePositions();
    setNeedsLayout();
}

// ---- loading and geometry ----

void UITableView::ensureLoaded() {
    // Queries call this first, so they answer from loaded data even before the first layout.
    if (needsReload_) reloadNow();
}

void UITableView::reloadData() {
    auto keep = self<UITableView>();
    // An explicit reload forgets the selection. The implicit one through ensureLoaded goes
    // straight to reloadNow, which keeps selected rows that still exist.
    selected_.clear();
    hideDeleteConfirmation();
    reloadNow();
}

void UITableView::reloadNow() {
    auto keep = self<UITableView>();
    // Cleared before the data source is asked: if it queries the table in return, ensureLoaded
    // would otherwise start the reload again without end.
    needsReload_ = false;
    confirmRow_.reset();
    touchRow_.reset();
    preparedRows_.clear();
    // Cells must go before the geometry is read, because their index paths refer to the old data.
    // They land in the pool, ready for the data source to reuse.
    recycleAllCells(true);
    recycleHeaders();
    readGeometry();
    std::erase_if(selected_, [&](const NSIndexPath& p) { return !isValid(p); });
    setNeedsLayout();
}

double UITableView::headerHeightFor(int64_t section, const std::string& title) {
    auto d = delegate();
    double h = d ? d->tableViewHeightForHeaderInSection(this, section) : UITableViewAutomaticDimension;
    // A finite height of zero or more from the delegate wins, so 0 hides the header. Anything else
    // means the default: a plain section without a title gets 0, a grouped one gets
    // sectionHeaderHeight.
    if (h >= 0 && std::isfinite(h)) return h;
    if (style_ == UITableViewStyle::Grouped) return sectionHeaderHeight;
    return title.empty() ? 0 : sectionHeaderHeight;
}

double UITableView::footerHeightFor(int64_t section, const std::string& title) {
    auto d = delegate();
    double h = d ? d->tableViewHeightForFooterInSection(this, section) : UITableViewAutomaticDimension;
    // Chosen as for headers, with sectionFooterHeight as the default.
    if (h >= 0 && std::isfinite(h)) return h;
    if (style_ == UITableViewStyle::Grouped) return sectionFooterHeight;
    return title.empty() ? 0 : sectionFooterHeight;
}

// Asks for the height of each row, in sight or not, so a reload costs calls in proportion to the
// number of rows. Scrolling then works from the stored numbers without asking again.
void UITableView::readGeometry() {
    auto ds = dataSource();
    auto d = delegate();
    // Negative counts are taken as zero, here and for rows, since they size vectors. Without a
    // data source there are no sections, so ds is not used below.
    int64_t n = ds ? std::max<int64_t>(0, ds->numberOfSectionsInTableView(this)) : 0;
    sections_.assign(static_cast<size_t>(n), Section{});
    for (int64_t s = 0; s < n; ++s) {
        Section& sec = sections_[static_cast<size_t>(s)];
        sec.rows = std::max<int64_t>(0, ds->tableViewNumberOfRowsInSection(this, s));
        sec.headerTitle = ds->tableViewTitleForHeaderInSection(this, s);
        sec.footerTitle = ds->tableViewTitleForFooterInSection(this, s);
        sec.headerHeight = headerHeightFor(s, sec.headerTitle);
        sec.footerHeight = footerHeightFor(s, sec.footerTitle);
        sec.heights.resize(static_cast<size_t>(sec.rows));
        for (int64_t r = 0; r < sec.rows; ++r) {
            double h = d ? d->tableViewHeightForRowAtIndexPath(this, {s, r}) : UITableViewAutomaticDimension;
            // The negated comparison also catches NaN, for which h >= 0 is false. One such height
            // would spoil the offsets of all rows after it.
            if (!(h >= 0) || !std::isfinite(h)) h = rowHeight;
            sec.heights[static_cast<size_t>(r)] = h;
        }
    }
    computePositions();
}

// Lays everything out from top to bottom. With a header view 50 high and one section with a header
// of 22, two rows of 44 and no footer, top is 50, tops is 72, 116, 160 and the content height is
// 160. It asks neither data source nor delegate, so it can run whenever a width or an outer view
// changes.
void UITableView::computePositions() {
    double w = bounds().size.width;
    double y = tableHeaderView_ ? tableHeaderView_->frame().size.height : 0;
    if (tableHeaderView_) tableHeaderView_->setFrame({{0, 0}, {w, y}});
    for (auto& sec : sections_) {
        sec.top = y;
        y += sec.headerHeight;
        // One entry more than there are rows: the last is the end of the rows and the start of the
        // footer. It exists even in a section without rows, so tops.back() can be read there.
        sec.tops.resize(sec.heights.size() + 1);
        sec.tops[0] = y;
        for (size_t r = 0; r < sec.heights.size(); ++r) {
            y += sec.heights[r];
            sec.tops[r + 1] = y;
        }
        y += sec.footerHeight;
    }
    if (tableFooterView_) {
        double h = tableFooterView_->frame().size.height;
        tableFooterView_->setFrame({{0, y}, {w, h}});
        y += h;
    }
    contentHeight_ = y;
    setContentSize({w, contentHeight_});
}

const UITableView::Section* UITableView::sectionAt(int64_t section) const {
    // Null for an index out of range; isValid and the rect queries rely on this.
    if (section < 0 || section >= static_cast<int64_t>(sections_.size())) return nullptr;
    return &sections_[static_cast<size_t>(section)];
}

std::vector<UITableView::Section>::const_iterator UITableView::sectionFrom(double y) const {
    // Finds the last section that starts at or above y. With tops 0, 100 and 200, y = 150 finds
    // the one at 200 and steps back to 100. A y above them all gives the first section, and an
    // empty table gives end(), so callers check for both.
    auto it =
        std::upper_bound(sections_.begin(), sections_.end(), y, [](double at, const Section& s) { return at < s.top; });
    return it == sections_.begin() ? it : std::prev(it);
}

bool UITableView::isValid(const NSIndexPath& p) const {
    const Section* sec = sectionAt(p.section);
    return sec && p.row >= 0 && p.row < sec->rows;
}

int64_t UITableView::numberOfSections() {
    ensureLoaded();
    return static_cast<int64_t>(sections_.size());
}

int64_t UITableView::numberOfRowsInSection(int64_t section) {
    ensureLoaded();
    const Section* sec = sectionAt(section);
    return sec ? sec->rows : 0;
}

CGRect UITableView::rectForSection(int64_t section) {
    ensureLoaded();
    const Section* sec = sectionAt(section);
    if (!sec) return CGRectZero;
    return {{0, sec->top}, {bounds().size.width, sec->bottom() - sec->top}};
}

CGRect UITableView::rectForHeaderInSection(int64_t section) {
    ensureLoaded();
    const Section* sec = sectionAt(section);
    if (!sec) return CGRectZero;
    return {{0, sec->top}, {bounds().size.width, sec->headerHeight}};
}

CGRect UITableView::rectForFooterInSection(int64_t section) {
    ensureLoaded();
    const Section* sec = sectionAt(section);
    if (!sec) return CGRectZero;
    // The footer starts where the last row ends, which is the extra entry in tops.
    return {{0, sec->tops.back()}, {bounds().size.width, sec->footerHeight}};
}

CGRect UITableView::rectForRowAtIndexPath(const NSIndexPath& p) {
    ensureLoaded();
    if (!isValid(p)) return CGRectZero;
    const Section& sec = *sectionAt(p.section);
    auto r = static_cast<size_t>(p.row);
    return {{0, sec.tops[r]}, {bounds().size.width, sec.heights[r]}};
}

std::optional<NSIndexPath> UITableView::indexPathForRowAtPoint(CGPoint point) {
    ensureLoaded();
    auto it = sectionFrom(point.y);
    if (it == sections_.end() || point.y < it->top) return std::nullopt;
    const Section& sec = *it;
    // Header and footer areas belong to no row. Rows own their top edge but not their bottom one.
    if (sec.rows == 0 || point.y < sec.tops.front() || point.y >= sec.tops.back()) return std::nullopt;
    // With tops 72, 116, 160 and y = 116, the first entry above y is 160 at index 2, so the row is
    // 1. Among rows that share a top because of zero heights, this picks the last.
    auto rt = std::upper_bound(sec.tops.begin(), sec.tops.end(), point.y);
    int64_t row = static_cast<int64_t>(rt - sec.tops.begin()) - 1;
    if (row < 0 || row >= sec.rows) return std::nullopt;
    return NSIndexPath{static_cast<int64_t>(it - sections_.begin()), row};
}

std::vector<NSIndexPath> UITableView::indexPathsForRowsInRect(const CGRect& rect) {
    std::vector<NSIndexPath> out;
    rowsInRect(rect, out);
    return out;
}

// The rows in `rect`, in order, into `out` (emptied first).
void UITableView::rowsInRect(const CGRect& rect, std::vector<NSIndexPath>& out) {
    ensureLoaded();
    out.clear();
    // A rect with negative width or height is turned round first, so lo is its upper edge.
    CGRect r = CGRectStandardize(rect);
    double lo = r.origin.y, hi = r.origin.y + r.size.height;
    if (hi <= lo) return;
    for (auto it = sectionFrom(lo); it != sections_.end() && it->top < hi; ++it) {
        const Section& sec = *it;
        if (sec.rows == 0) continue;
        auto s = static_cast<int64_t>(it - sections_.begin());
        // Jumps to the row containing lo, so the cost depends on the rows found and not on the
        // table's length. With tops 72, 116, 160 and lo = 100 the entry found is at index 1,
        // giving row 0. A lo above the rows gives -1, raised to 0.
        auto first = std::upper_bound(sec.tops.begin(), sec.tops.end(), lo);
        int64_t row = std::max<int64_t>(0, static_cast<int64_t>(first - sec.tops.begin()) - 1);
        for (; row < sec.rows; ++row) {
            double top = sec.tops[static_cast<size_t>(row)], bottom = sec.tops[static_cast<size_t>(row) + 1];
            if (top >= hi) break;
            // Rows that merely touch the edge are left out, and so are rows of zero height: no
            // cell is asked for them.
            if (bottom > lo && bottom > top) out.push_back({s, row});
        }
    }
}

// ---- visible rows ----

size_t UITableView::managedSubviewBase() const {
    // The background view takes the lowest subview slot, so the table's own subviews start one
    // higher while it is there.
    return backgroundView_ && backgroundView_->superviewPointer() == this ? 1 : 0;
}

UITableViewCell::TableState UITableView::stateForRow(const NSIndexPath& p) {
    UITableViewCell::TableState st;
    if (editing_) {
        auto ds = dataSource();
        // Without a data source a row counts as editable, and without a delegate its style is
        // Delete. A refusal by the data source overrides both the style and multiple selection.
        bool canEdit = !ds || ds->tableViewCanEditRowAtIndexPath(this, p);
        auto d = delegate();
        st.editingStyle = !canEdit ? UITableViewCellEditingStyle::None
                          : d      ? d->tableViewEditingStyleForRowAtIndexPath(this, p)
                                   : UITableViewCellEditingStyle::Delete;
        st.multipleSelectionEditing = allowsMultipleSelectionDuringEditing && canEdit;
    }
    if (style_ == UITableViewStyle::Grouped && isValid(p)) {
        // Grouped sections are closed above the first row and below the last; a row alone in its
        // section gets both marks.
        st.separatorTop = p.row == 0;
        st.separatorFullWidth = p.row == sectionAt(p.section)->rows - 1;
    }
    return st;
}

void UITableView::recycleCell(const NSIndexPath& p, const std::shared_ptr<UITableViewCell>& cell, bool tell) {
    if (!cell) return;
    if (cell->superviewPointer() == this) cell->removeFromSuperview();
    // `tell` is false for cells that were just prepared off screen: the delegate never heard that
    // they were displayed.
    if (tell)
        if (auto d = delegate()) d->tableViewDidEndDisplayingCellForRowAtIndexPath(this, cell.get(), p);
    // Without an identifier nobody could ask for the cell again, so it is not pooled and goes away
    // with its last owner.
    if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(cell);
}

void UITableView::recycleAllCells(bool tell) {
    // Taken out of visible_ first, because the delegate is called for each cell and may ask the
    // table for its cells meanwhile.
    auto old = std::move(visible_);
    visible_.clear();
    for (auto& [p, cell] : old) recycleCell(p, cell, tell);
}

void UITableView::recycleHeaders() {
    for (auto* m : {&headers_, &footers_}) {
        for (auto& [s, v] : *m) {
            if (v->superviewPointer() == this) v->removeFromSuperview();
            // Other views supplied by the delegate have no identifier to pool them by, so they are
            // just released.
            if (auto hf = std::dynamic_pointer_cast<UITableViewHeaderFooterView>(v))
                headerPool_[hf->reuseIdentifier()].push_back(hf);
        }
        m->clear();
    }
}

// Gives the delegate's view if there is one, else a title view, else null, in which case the
// section's header or footer space stays blank. The section must exist: the result of sectionAt is
// used unchecked.
std::shared_ptr<UIView> UITableView::makeHeaderFooter(int64_t section, bool header) {
    auto d = delegate();
    std::shared_ptr<UIView> v;
    if (d)
        v = header ? d->tableViewViewForHeaderInSection(this, section)
                   : d->tableViewViewForFooterInSection(this, section);
    if (v) return v;
    const Section& sec = *sectionAt(section);
    const std::string& title = header ? sec.headerTitle : sec.footerTitle;
    if (title.empty()) return nullptr;
    auto hv = dequeueReusableHeaderFooterViewWithIdentifier("");
    if (!hv) hv = std::make_shared<UITableViewHeaderFooterView>("");
    bool grouped = style_ == UITableViewStyle::Grouped;
    // A pooled view may still carry the other look and old text, so look, font, colours and title
    // are all set again.
    hv->setGroupedLook({}, grouped);
    auto label = hv->textLabel();
    label->setFont(grouped ? UIFont::systemFontOfSize(14) : UIFont::boldSystemFontOfSize(14));
    label->setTextColor(grouped ? UIColor::colorWithRed(0.43, 0.43, 0.45) : UIColor::colorWithWhite(0.2));
    label->setText(title);
    hv->setBackgroundColor(grouped ? UIColor::clearColor() : UIColor::colorWithRed(0.97, 0.97, 0.97));
    hv->setNeedsLayout();
    return hv;
}

void UITableView::updateVisible() {
    // Asking for a cell may lead back here, for example when the data source calls
    // cellForRowAtIndexPath. The inner call returns at once and sees the cells placed so far.
    if (updatingVisible_) return;
    auto keep = self<UITableView>();
    updatingVisible_ = true;
    // After the flag is set, so a query made during loading cannot start a second pass.
    ensureLoaded();
    CGRect vis = bounds();
    double w = vis.size.width;
    if (contentSize().width != w) setContentSize({w, contentHeight_});
    if (backgroundView_) backgroundView_->setFrame(vis);

    // Rows.
    // In order of rows: membership is a binary search.
    std::vector<NSIndexPath>& wanted = wanted_;
    rowsInRect(vis, wanted);
    for (auto it = visible_.begin(); it != visible_.end();) {
        // Rows leaving the area go first, so the data source can already reuse their cells for the
        // rows coming in below. The search needs `wanted` sorted, as rowsInRect delivers it.
        if (std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            ++it;
            continue;
        }
        // Copied before the erase, which destroys the map entry they come from.
        auto p = it->first;
        auto cell = it->second;
        it = visible_.erase(it);
        recycleCell(p, cell, true);
    }
    auto ds = dataSource();
    for (auto& p : wanted) {
        if (needsReload_) break;  // the data source reloaded meanwhile: the next pass shows it
        CGRect r = rectForRowAtIndexPath(p);
        auto found = visible_.find(p);
        if (found != visible_.end()) {
            // A cell still in sight is kept and at most moved. The data source is not asked again,
            // so changed content shows after a reload and not by scrolling.
            if (found->second->frame() != r) found->second->setFrame(r);
            continue;
        }
        if (!ds) break;
        auto cell = ds->tableViewCellForRowAtIndexPath(this, p);
        // The data source may have reloaded or shortened the table while making the cell; the path
        // and rect would then be out of date.
        if (!cell || needsReload_ || !isValid(p)) continue;
        cell->setFrame(r);
        cell->applyTableState({}, stateForRow(p));
        // A reused cell still has the state of its former row, so each part is set here, without
        // animation, before the cell is seen.
        cell->setEditing(editing_, false);
        cell->setHighlighted(false, false);
        cell->setSelected(isSelected(p), false);
        // The row awaiting confirmation may have scrolled out and back, so its new cell gets the
        // button again.
        if (confirmRow_ == p) {
            auto d = delegate();
            cell->setShowingDeleteConfirmation(
                {}, true, d ? d->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(this, p) : "删除");
        }
        if (auto d = delegate()) d->tableViewWillDisplayCellForRowAtIndexPath(this, cell.get(), p);
        if (needsReload_) continue;
        // Cells keep the order of their rows among the subviews (dumps read top down).
        auto before = std::distance(visible_.begin(), visible_.lower_bound(p));
        // With a background view and rows 3 and 4 in place, row 2 has 0 cells before it and goes
        // to index 1; row 5 has 2 and goes to index 3.
        insertSubviewAtIndex(cell, static_cast<int64_t>(managedSubviewBase()) + before);
        visible_[p] = cell;
    }

    // Section headers and footers (plain headers float at the top of the visible area).
    if (!needsReload_) {
        double stick = vis.origin.y + contentInset().top;
        std::map<int64_t, CGRect> headerRects, footerRects;
        for (auto it = sectionFrom(vis.origin.y); it != sections_.end() && it->top < vis.origin.y + vis.size.height;
             ++it) {
            auto s = static_cast<int64_t>(it - sections_.begin());
            const Section& sec = *it;
            if (sec.headerHeight > 0) {
                double y = sec.top;
                // For a section from 100 to 300 with a header of 22, a stick of 150 keeps the
                // header at 150, a stick of 50 leaves it at its own 100, and a stick of 290 gives
                // 278, so the next section appears to push it out. The max keeps the upper bound
                // from falling below the lower, which std::clamp requires.
                if (style_ == UITableViewStyle::Plain)
                    y = std::clamp(stick, sec.top, std::max(sec.top, sec.bottom() - sec.headerHeight));
                CGRect hr{{0, y}, {w, sec.headerHeight}};
                if (CGRectIntersectsRect(hr, vis)) headerRects[s] = hr;
            }
            if (sec.footerHeight > 0) {
                CGRect fr{{0, sec.tops.back()}, {w, sec.footerHeight}};
                if (CGRectIntersectsRect(fr, vis)) footerRects[s] = fr;
            }
        }
        // Brings one map of shown views in line with the rects wanted: first it takes away
        // sections no longer there, which fills the pool, then it makes or moves the rest.
        auto sync = [&](std::map<int64_t, std::shared_ptr<UIView>>& shown, const std::map<int64_t, CGRect>& rects,
                        bool header) {
            for (auto i = shown.begin(); i != shown.end();) {
                if (rects.count(i->first)) {
                    ++i;
                    continue;
                }
                auto v = i->second;
                i = shown.erase(i);
                if (v->superviewPointer() == this) v->removeFromSuperview();
                if (auto hf = std::dynamic_pointer_cast<UITableViewHeaderFooterView>(v))
                    headerPool_[hf->reuseIdentifier()].push_back(hf);
            }
            for (auto& [s, r] : rects) {
                auto i = shown.find(s);
                std::shared_ptr<UIView> v;
                if (i != shown.end()) {
                    v = i->second;
                } else {
                    v = makeHeaderFooter(s, header);
                    // Making the view may call the delegate, which may have reloaded the table;
                    // null means this section has nothing to show.
                    if (!v || needsReload_) continue;
                    shown[s] = v;
                }
                if (v->frame() != r) v->setFrame(r);
                // Above the cells, below the views of others.
                if (v->superviewPointer() != this)
                    insertSubviewAtIndex(v, static_cast<int64_t>(managedSubviewBase() + visible_.size()));
            }
        };
        sync(headers_, headerRects, true);
        sync(footers_, footerRects, false);
    }
    updatingVisible_ = false;
    // Scrolling: ready the rows coming next once this frame is shown.
    if (!needsReload_) {
        // laidOutY_ is the offset of the pass before, and the first pass has none to compare with.
        // Moving from 200 to 230 gives a step of 30; the sign is the direction and the size is how
        // far to look ahead.
        if (laidOutY_ && *laidOutY_ != vis.origin.y) {
            scrollStep_ = vis.origin.y - *laidOutY_;
            yv::ScreenUpdates::prepareAhead(this, yv::weakBind(this, &UITableView::prepareRowsAhead));
        }
        laidOutY_ = vis.origin.y;
    }
}

namespace {
// Rows readied ahead after one frame at most, and rows remembered as readied.
constexpr size_t kTableRowsPreparedAtOnce = 4, kTableRowsRememberedPrepared = 16;
}  // namespace

// Gives the neighbouring row across section borders, passing over empty sections, and nothing at
// either end. With 2, 0 and 3 rows, the row below (0, 1) is (2, 0), and the row above (2, 0) is
// (0, 1).
std::optional<NSIndexPath> UITableView::rowNextTo(const NSIndexPath& p, bool below) const {
    if (!isValid(p)) return std::nullopt;
    if (below) {
        if (p.row + 1 < sectionAt(p.section)->rows) return NSIndexPath{p.section, p.row + 1};
        for (auto s = static_cast<size_t>(p.section) + 1; s < sections_.size(); ++s)
            if (sections_[s].rows > 0) return NSIndexPath{static_cast<int64_t>(s), 0};
        return std::nullopt;
    }
    if (p.row > 0) return NSIndexPath{p.section, p.row - 1};
    // Testing before the decrement lets the unsigned index count down to 0 and stop there, so p's
    // own section is not looked at.
    for (auto s = static_cast<size_t>(p.section); s-- > 0;)
        if (sections_[s].rows > 0) return NSIndexPath{static_cast<int64_t>(s), sections_[s].rows - 1};
    return std::nullopt;
}

// Run after a frame is shown, while the table scrolls: the next row beyond the visible ones in
// the direction of the last step, and those within one more such step, are asked of the data
// source, laid out and drawn off screen (which shapes and keeps their text at the widths they
// show it, and scales their pictures to the size they show them), then go back to the pool. When a row comes in, its
// cell is asked for as always; only the work is found done. The cells shown stay those the data source gives then, so a
// change of the data between now and then shows.
void UITableView::prepareRowsAhead() {
    auto keep = self<UITableView>();
    // The table may have changed since this was scheduled. Without visible rows there is no place
    // to start from.
    if (needsReload_ || updatingVisible_ || scrollStep_ == 0 || visible_.empty()) return;
    auto ds = dataSource();
    if (!ds) return;
    const bool below = scrollStep_ > 0;
    const CGRect vis = bounds();
    const double edge = below ? CGRectGetMaxY(vis) : CGRectGetMinY(vis);
    // With the edge at 480 and a step of 30 downwards, rows after the first are readied if they
    // start above 510.
    const double reach = std::fabs(scrollStep_);
    // visible_ is ordered by index path, so its first and last entries are the outermost rows in
    // sight.
    std::optional<NSIndexPath> p = rowNextTo(below ? visible_.rbegin()->first : visible_.begin()->first, below);
    for (size_t n = 0; p && n < kTableRowsPreparedAtOnce; ++n, p = rowNextTo(*p, below)) {
        const CGRect r = rectForRowAtIndexPath(*p);
        // Beyond the first row out of sight, only rows the next step would bring in.
        if (n > 0 && (below ? CGRectGetMinY(r) >= edge + reach : CGRectGetMaxY(r) <= edge - reach)) break;
        // Rows passed over here still count towards the limit, so one call looks at a fixed number
        // of rows at most.
        if (visible_.count(*p) || std::find(preparedRows_.begin(), preparedRows_.end(), *p) != preparedRows_.end())
            continue;
        // Remembered before the cell is asked for, so a row that yields none is not tried after
        // every frame. The oldest entry drops out when the list is full, and reloads and updates
        // empty it.
        preparedRows_.push_back(*p);
        if (preparedRows_.size() > kTableRowsRememberedPrepared) preparedRows_.erase(preparedRows_.begin());
        auto cell = ds->tableViewCellForRowAtIndexPath(this, *p);
        if (needsReload_) return;  // the data source reloaded meanwhile
        // A cell shown elsewhere (a data source handing one cell out twice) is left alone.
        if (!cell || cell->superviewPointer()) continue;
        // The cell has no superview here, so it is told for which table it is being readied. This
        // is undone after drawing, before the cell goes to the pool.
        cell->setReadiedIn({}, this);
        // Frame and state are set as updateVisible would set them; a different width or editing
        // state would prepare work that the real display could not use.
        cell->setFrame(r);
        cell->applyTableState({}, stateForRow(*p));
        cell->setEditing(editing_, false);
        cell->setHighlighted(false, false);
        cell->setSelected(isSelected(*p), false);
        cell->setNeedsLayout();
        cell->layoutIfNeeded();
        const double scale = yv::ScreenUpdates::scale();  // the window's density
        yv::InkCanvas offScreen(CGAffineTransformMakeScale(scale, scale), yv::PixelBox::unlimited(), false);
        offScreen.setPreparesPictures(true);
        uikit_internal::renderViewContents(*cell, offScreen, yv::RunLoop::main().now());
        cell->setReadiedIn({}, nullptr);
        // Shown, however it comes back, it is laid out again in the table.
        cell->setNeedsLayout();
        recycleCell(*p, cell, false);
    }
}

void UITableView::layoutSubviews() {
    // The scroll view's own layout comes first, then the cells are matched to the resulting
    // bounds.
    UIScrollView::layoutSubviews();
    updateVisible();
}

void UITableView::contentOffsetDidChange() {
    // Just a drag by the user puts the confirmation away; scrolling from code leaves it.
    if (confirmRow_ && isDragging()) hideDeleteConfirmation();
}

void UITableView::boundsSizeDidChange(CGSize oldSize) {
    UIScrollView::boundsSizeDidChange(oldSize);
    // Row heights do not depend on the width here, so the stored ones are kept and just frames and
    // content width are worked out again. The delegate is not asked for new heights.
    if (!needsReload_ && bounds().size.width != oldSize.width) computePositions();
}

std::shared_ptr<UITableViewCell> UITableView::cellForRowAtIndexPath(const NSIndexPath& p) {
    // Brings the cells up to date first, so a row just scrolled into view has its cell. Rows out
    // of sight give null even though they exist.
    updateVisible();
    auto it = visible_.find(p);
    return it != visible_.end() ? it->second : nullptr;
}

std::vector<std::shared_ptr<UITableViewCell>> UITableView::visibleCells() {
    updateVisible();
    std::vector<std::shared_ptr<UITableViewCell>> out;
    for (auto& [p, c] : visible_) out.push_back(c);
    return out;
}

std::vector<NSIndexPath> UITableView::indexPathsForVisibleRows() {
    updateVisible();
    std::vector<NSIndexPath> out;
    for (auto& [p, c] : visible_) out.push_back(p);
    return out;
}

std::optional<NSIndexPath> UITableView::indexPathForCell(const UITableViewCell* cell) {
    if (!cell) return std::nullopt;
    // Searches the cells in sight without starting a layout pass, so a cell that has gone back to
    // the pool has no path.
    for (auto& [p, c] : visible_)
        if (c.get() == cell) return p;
    return std::nullopt;
}

std::shared_ptr<UIView> UITableView::headerViewForSection(int64_t section) {
    updateVisible();
    auto it = headers_.find(section);
    return it != headers_.end() ? it->second : nullptr;
}

std::shared_ptr<UIView> UITableView::footerViewForSection(int64_t section) {
    updateVisible();
    auto it = footers_.find(section);
    return it != footers_.end() ? it->second : nullptr;
}

void UITableView::scrollToRowAtIndexPath(const NSIndexPath& p, UITableViewScrollPosition position, bool animated) {
    ensureLoaded();
    if (!isValid(p)) return;
    CGRect r = rectForRowAtIndexPath(p);
    if (position == UITableViewScrollPosition::None) {
        // The least scrolling that shows the row (under a floating header of a plain table).
        double floating = style_ == UITableViewStyle::Plain ? sectionAt(p.section)->headerHeight : 0;
        // In a plain table the header floats over the top edge. A row at 200, 44 high, under a
        // header of 22 is shown as the rect from 178 to 244, so the header does not cover it.
        scrollRectToVisible({{r.origin.x, r.origin.y - floating}, {r.size.width, r.size.height + floating}}, animated);
        return;
    }
    CGRect b = bounds();
    UIEdgeInsets in = contentInset();
    double y = b.origin.y;
    switch (position) {
        case UITableViewScrollPosition::Top:
            // The row goes just below the inset and the floating header: for a row at 200 with a
            // header of 22 and no inset, y is 178.
            y = r.origin.y - in.top - (style_ == UITableViewStyle::Plain ? sectionAt(p.section)->headerHeight : 0);
            break;
        case UITableViewScrollPosition::Middle:
            // Centres the row in the area between the insets. With the row's middle at 622, a
            // height of 400 and a top inset of 64, y is 622 - 168 - 64 = 390. The row's middle
            // then lies 232 below the top edge, halfway between 64 and 400.
            y = CGRectGetMidY(r) - (b.size.height - in.top - in.bottom) / 2 - in.top;
            break;
        case UITableViewScrollPosition::Bottom:
            y = CGRectGetMaxY(r) - b.size.height + in.bottom;
            break;
        default:
            break;
    }
    CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
    // Rows near either end cannot reach the wanted position, so the offset stops at the scrolling
    // limits.
    setContentOffset({b.origin.x, std::clamp(y, lo.y, hi.y)}, animated);
}

void UITableView::scrollToNearestSelectedRowAtScrollPosition(UITableViewScrollPosition position, bool animated) {
    // Uses the row that was selected earliest, and does nothing without a selection.
    auto p = indexPathForSelectedRow();
    if (p) scrollToRowAtIndexPath(*p, position, animated);
}

// ---- reuse ----

std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto it = pool_.find(identifier);
    if (it == pool_.end() || it->second.empty()) return nullptr;
    // The cell pooled last is handed out first, cleared by prepareForReuse. Null tells the data
    // source to make one itself.
    auto cell = it->second.back();
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                                const NSIndexPath&) {
    if (auto cell = dequeueReusableCellWithIdentifier(identifier)) return cell;
    auto f = cellFactories_.find(identifier);
    // With nothing in the pool, the factory for this identifier makes a new cell, and null comes
    // back just when none is known. The index path plays no part.
    return f != cellFactories_.end() ? f->second(identifier) : nullptr;
}

std::shared_ptr<UITableViewHeaderFooterView> UITableView::dequeueReusableHeaderFooterViewWithIdentifier(
    const std::string& identifier) {
    auto it = headerPool_.find(identifier);
    if (it != headerPool_.end() && !it->second.empty()) {
        auto v = it->second.back();
        it->second.pop_back();
        v->prepareForReuse();
        return v;
    }
    auto f = headerFactories_.find(identifier);
    return f != headerFactories_.end() ? f->second(identifier) : nullptr;
}

size_t UITableView::reusableCellCount() const {
    size_t n = 0;
    for (auto& [id, v] : pool_) n += v.size();
    return n;
}

// ---- selection ----

bool UITableView::isSelected(const NSIndexPath& p) const {
    // selected_ is kept in order of selection, not of rows, so the search is linear.
    return std::find(selected_.begin(), selected_.end(), p) != selected_.end();
}

bool UITableView::multipleSelectionNow() const {
    return editing_ ? allowsMultipleSelectionDuringEditing : allowsMultipleSelection;
}

bool UITableView::selectionAllowedNow() const {
    return editing_ ? (allowsSelectionDuringEditing || allowsMultipleSelectionDuringEditing)
                    : (allowsSelection || allowsMultipleSelection);
}

void UITableView::setCellSelected(const NSIndexPath& p, bool selected, bool animated) {
    // Keeps the list and the cell on screen in step and adds no row twice. A row out of sight has
    // just its list entry; updateVisible passes that on when the cell appears.
    auto it = std::find(selected_.begin(), selected_.end(), p);
    if (selected && it == selected_.end()) selected_.push_back(p);
    if (!selected && it != selected_.end()) selected_.erase(it);
    auto c = visible_.find(p);
    if (c != visible_.end()) c->second->setSelected(selected, animated);
}

std::optional<NSIndexPath> UITableView::indexPathForSelectedRow() {
    ensureLoaded();
    if (selected_.empty()) return std::nullopt;
    return selected_.front();
}

std::vector<NSIndexPath> UITableView::indexPathsForSelectedRows() {
    ensureLoaded();
    return selected_;
}

void UITableView::selectRowAtIndexPath(const NSIndexPath& p, bool animated, UITableViewScrollPosition position) {
    ensureLoaded();
    if (!isValid(p)) return;
    if (!multipleSelectionNow()) {
        // A copy, because setCellSelected removes entries from selected_ during the loop.
        // Selecting from code tells the delegate nothing, unlike userSelectRow.
        auto others = selected_;
        for (auto& o : others)
            if (o != p) setCellSelected(o, false, animated);
    }
    setCellSelected(p, true, animated);
    if (position != UITableViewScrollPosition::None) scrollToRowAtIndexPath(p, position, animated);
}

void UITableView::deselectRowAtIndexPath(const NSIndexPath& p, bool animated) {
    ensureLoaded();
    setCellSelected(p, false, animated);
}

// Handles a tap. The delegate may refuse by returning nothing, or name another row, which is then
// used in place of p.
void UITableView::userSelectRow(const NSIndexPath& p) {
    auto keep = self<UITableView>();
    auto d = delegate();
    bool multi = multipleSelectionNow();
    // With multiple selection, tapping a selected row takes it out again and the select callbacks
    // are skipped.
    if (multi && isSelected(p)) {
        auto q = d ? d->tableViewWillDeselectRowAtIndexPath(this, p) : std::optional<NSIndexPath>(p);
        if (!q || !isValid(*q)) return;
        setCellSelected(*q, false, false);
        // The delegate is fetched afresh, since the calls before this may have replaced it.
        if (auto dd = delegate()) dd->tableViewDidDeselectRowAtIndexPath(this, *q);
        return;
    }
    auto q = d ? d->tableViewWillSelectRowAtIndexPath(this, p) : std::optional<NSIndexPath>(p);
    if (!q || !isValid(*q)) return;
    if (!multi) {
        auto others = selected_;
        for (auto& o : others) {
            if (o == *q) continue;
            auto r = d ? d->tableViewWillDeselectRowAtIndexPath(this, o) : std::optional<NSIndexPath>(o);
            // A refusal leaves the older row selected, so two rows can be selected even in single
            // selection.
            if (!r || !isValid(*r)) continue;
            setCellSelected(*r, false, false);
            if (auto dd = delegate()) dd->tableViewDidDeselectRowAtIndexPath(this, *r);
        }
    }
    // Checked again because the deselection callbacks may have reloaded the table with fewer rows.
    if (!isValid(*q)) return;
    setCellSelected(*q, true, false);
    if (auto dd = delegate()) dd->tableViewDidSelectRowAtIndexPath(this, *q);
}

// ---- touches ----

void UITableView::touchesBegan(const UITouchSet& touches, UIEvent*) {
    touchRow_.reset();
    touchIgnored_ = false;
    if (touches.empty()) return;
    auto keep = self<UITableView>();
    // A touch that catches a moving table just stops it; it must not select the row that happens
    // to lie under it.
    if (touchStoppedScrolling()) {
        touchIgnored_ = true;
        return;
    }
    if (confirmRow_) {
        // A touch elsewhere only puts the delete confirmation away.
        hideDeleteConfirmation();
        touchIgnored_ = true;
        return;
    }
    auto p = indexPathForRowAtPoint(touches.front()->locationInView(this));
    if (!p || !selectionAllowedNow()) return;
    if (auto d = delegate(); d && !d->tableViewShouldHighlightRowAtIndexPath(this, *p)) return;
    // From here until the touch ends or leaves, this row is the candidate for selection. It stays
    // empty when the delegate refuses the highlight, which rules out the selection as well.
    touchRow_ = p;
    if (auto c = cellForRowAtIndexPath(*p)) c->setHighlighted(true, false);
}

void UITableView::touchesMoved(const UITouchSet& touches, UIEvent*) {
    if (!touchRow_ || touches.empty()) return;
    auto p = indexPathForRowAtPoint(touches.front()->locationInView(this));
    if (p == touchRow_) return;
    if (auto c = cellForRowAtIndexPath(*touchRow_)) c->setHighlighted(false, false);
    // Leaving the row gives it up for this touch: moving back neither highlights nor selects it
    // again.
    touchRow_.reset();
}

void UITableView::touchesEnded(const UITouchSet& touches, UIEvent*) {
    if (!touchRow_ || touchIgnored_ || touches.empty()) {
        touchRow_.reset();
        return;
    }
    auto keep = self<UITableView>();
    NSIndexPath p = *touchRow_;
    // Cleared before anything is called, so a reload in a callback finds no touch in progress; p
    // holds the copy used below.
    touchRow_.reset();
    if (auto c = cellForRowAtIndexPath(p)) c->setHighlighted(false, false);
    auto now = indexPathForRowAtPoint(touches.front()->locationInView(this));
    // The row under the finger is looked up again, as the touch or the content may have moved
    // since the last event.
    if (now != p) return;
    userSelectRow(p);
}

void UITableView::touchesCancelled(const UITouchSet&, UIEvent*) {
    if (touchRow_)
        if (auto c = cellForRowAtIndexPath(*touchRow_)) c->setHighlighted(false, false);
    touchRow_.reset();
}

// ---- editing ----

void UITableView::setEditing(bool editing, bool animated) {
    if (editing_ == editing) return;
    auto keep = self<UITableView>();
    // Done while editing_ still has the old value, so the confirmation is closed in the mode in
    // which it was opened.
    hideDeleteConfirmation();
    editing_ = editing;
    // Selection does not carry over between the modes in either direction. The copy is needed
    // because the loop empties selected_.
    auto sel = selected_;
    for (auto& p : sel) setCellSelected(p, false, false);
    ensureLoaded();
    // Cells in sight are changed in place, so the switch can be animated; those that come later
    // get their state in updateVisible.
    for (auto& [p, cell] : visible_) {
        cell->applyTableState({}, stateForRow(p));
        cell->setEditing(editing, animated);
    }
    setNeedsLayout();
}

bool UITableView::canSwipeDelete(const NSIndexPath& p) {
    if (editing_ || !isValid(p)) return false;
    auto ds = dataSource();
    // The cast finds out whether the data source can commit edits at all. Without that a delete
    // button would have no effect, so the swipe is not offered.
    if (!ds || !dynamic_cast<UITableViewDataSourceEditing*>(ds.get())) return false;
    if (!ds->tableViewCanEditRowAtIndexPath(this, p)) return false;
    auto d = delegate();
    auto style = d ? d->tableViewEditingStyleForRowAtIndexPath(this, p) : UITableViewCellEditingStyle::Delete;
    return style == UITableViewCellEditingStyle::Delete;
}

void UITableView::showDeleteConfirmation(const NSIndexPath& p, bool fromEditingControl) {
    if (confirmRow_ == p) return;
    auto keep = self<UITableView>();
    hideDeleteConfirmation();
    auto d = delegate();
    // A swipe is announced to the delegate as editing of this row; the control shown in editing
    // mode is not. confirmFromEditing_ remembers which it was, so hideDeleteConfirmation sends the
    // matching end or none.
    if (!fromEditingControl && d) d->tableViewWillBeginEditingRowAtIndexPath(this, p);
    if (!isValid(p)) return;
    // Set before the cell is looked up: that may run updateVisible, which gives the button to a
    // newly made cell through confirmRow_.
    confirmRow_ = p;
    confirmFromEditing_ = fromEditingControl;
    if (auto c = cellForRowAtIndexPath(p)) {
        auto dd = delegate();
        c->setShowingDeleteConfirmation(
            {}, true, dd ? dd->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(this, p) : "删除");
    }
}

void UITableView::hideDeleteConfirmation() {
    if (!confirmRow_) return;
    auto keep = self<UITableView>();
    NSIndexPath p = *confirmRow_;
    // Reset before the delegate is called, so a call back into this method returns at once.
    confirmRow_.reset();
    // Looks in visible_ directly, which avoids starting a layout pass; a row out of sight has no
    // button to remove.
    auto c = visible_.find(p);
    if (c != visible_.end()) c->second->setShowingDeleteConfirmation({}, false, "");
    if (!confirmFromEditing_)
        if (auto d = delegate()) d->tableViewDidEndEditingRowAtIndexPath(this, p);
}

void UITableView::handleSwipe(UISwipeGestureRecognizer* swipe) {
    if (!swipe || swipe->state() != UIGestureRecognizerState::Ended) return;
    auto p = indexPathForRowAtPoint(swipe->locationInView(this));
    if (p && canSwipeDelete(*p)) showDeleteConfirmation(*p, false);
}

bool UITableView::gestureRecognizerShouldBegin(UIGestureRecognizer* recognizer) {
    if (swipe_ && recognizer == swipe_.get()) {
        // Refusing here over rows that cannot be deleted means the swipe is not recognised there.
        // Other recognisers are left to the scroll view.
        auto p = indexPathForRowAtPoint(swipe_->locationInView(this));
        return p && canSwipeDelete(*p);
    }
    return UIScrollView::gestureRecognizerShouldBegin(recognizer);
}

void UITableView::installSwipe() {
    if (swipe_) return;
    auto me = self<UITableView>();
    // The action needs a shared pointer to the table, which does not exist in the constructor.
    // That is why this is tried on each move to a window; once installed, further calls do
    // nothing.
    if (!me) return;
    swipe_ = std::make_shared<UISwipeGestureRecognizer>();
    swipe_->direction = UISwipeGestureRecognizerDirectionLeft;
    swipe_->addTarget(me, &UITableView::handleSwipe);
    addGestureRecognizer(swipe_);
}

void UITableView::willMoveToWindow(UIWindow* newWindow) {
    UIScrollView::willMoveToWindow(newWindow);
    installSwipe();
}

void UITableView::didMoveToWindow() {
    UIScrollView::didMoveToWindow();
    installSwipe();
}

void UITableView::editControlTappedInCell(yv::Badge<UITableViewCell>, UITableViewCell* cell) {
    auto p = indexPathForCell(cell);
    if (!p || !editing_) return;
    auto keep = self<UITableView>();
    auto style = stateForRow(*p).editingStyle;
    // Delete asks for confirmation first, and a second tap on the control puts it away again.
    // Insert is committed at once.
    if (style == UITableViewCellEditingStyle::Delete) {
        if (confirmRow_ == p)
            hideDeleteConfirmation();
        else
            showDeleteConfirmation(*p, true);
    } else if (style == UITableViewCellEditingStyle::Insert) {
        auto ds = dataSource();
        if (auto* commit = dynamic_cast<UITableViewDataSourceEditing*>(ds.get()))
            commit->tableViewCommitEditingStyleForRowAtIndexPath(this, UITableViewCellEditingStyle::Insert, *p);
    }
}

void UITableView::deleteConfirmedInCell(yv::Badge<UITableViewCell>, UITableViewCell* cell) {
    auto p = indexPathForCell(cell);
    if (!p) return;
    auto keep = self<UITableView>();
    // Read before the commit, since the data source may change the table and open another
    // confirmation.
    bool fromSwipe = !confirmFromEditing_;
    auto ds = dataSource();
    if (auto* commit = dynamic_cast<UITableViewDataSourceEditing*>(ds.get()))
        commit->tableViewCommitEditingStyleForRowAtIndexPath(this, UITableViewCellEditingStyle::Delete, *p);
    // If the commit left the row in place, the button is still up and is hidden here, which also
    // tells the delegate. Deleting the row through applyUpdates clears confirmRow_ without a
    // callback, so the end of a swipe is reported in the other branch.
    if (confirmRow_) {
        hideDeleteConfirmation();
    } else if (fromSwipe) {
        // The row went away in the commit.
        if (auto d = delegate()) d->tableViewDidEndEditingRowAtIndexPath(this, *p);
    }
}

void UITableView::accessoryTappedInCell(yv::Badge<UITableViewCell>, UITableViewCell* cell) {
    auto p = indexPathForCell(cell);
    if (!p) return;
    auto keep = self<UITableView>();
    if (auto d = delegate()) d->tableViewAccessoryButtonTappedForRowWithIndexPath(this, *p);
}

// ---- updates ----

void UITableView::beginUpdates() {
    // Loads now, while the data source still has its old contents. applyUpdates compares these
    // counts with the new ones, so this call must come before the data is changed.
    ensureLoaded();
    ++updateDepth_;
}

void UITableView::endUpdates() {
    if (updateDepth_ == 0) return;
    // Nested pairs add up to one batch, applied by the outermost end; an end without a begin is
    // ignored above.
    if (--updateDepth_ > 0) return;
    // Taken out before it is applied, so changes requested by callbacks start a batch of their
    // own.
    Updates u = std::move(pending_);
    pending_ = Updates{};
    if (!u.empty()) applyUpdates(u);
}

namespace {
template <class V>
void append(V& to, const V& from) {
    to.insert(to.end(), from.begin(), from.end());
}
}  // namespace

void UITableView::reloadRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation) {
    Updates u;
    u.reloadRows = paths;
    // Inside a begin and end pair the change is just collected. Outside one it is a batch of its
    // own, applied at once, so the data must already have changed.
    if (updateDepth_ > 0) return append(pending_.reloadRows, paths);
    applyUpdates(u);
}

void UITableView::insertRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation) {
    Updates u;
    u.insertRows = paths;
    if (updateDepth_ > 0) return append(pending_.insertRows, paths);
    applyUpdates(u);
}

void UITableView::deleteRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation) {
    Updates u;
    u.deleteRows = paths;
    if (updateDepth_ > 0) return append(pending_.deleteRows, paths);
    applyUpdates(u);
}

void UITableView::insertSections(const NSIndexSet& sections, UITableViewRowAnimation) {
    Updates u;
    u.insertSections = sections;
    if (updateDepth_ > 0) return pending_.insertSections.insert(sections.begin(), sections.end());
    applyUpdates(u);
}

void UITableView::deleteSections(const NSIndexSet& sections, UITableViewRowAnimation) {
    Updates u;
    u.deleteSections = sections;
    if (updateDepth_ > 0) return pending_.deleteSections.insert(sections.begin(), sections.end());
    applyUpdates(u);
}

void UITableView::reloadSections(const NSIndexSet& sections, UITableViewRowAnimation) {
    Updates u;
    u.reloadSections = sections;
    if (updateDepth_ > 0) return pending_.reloadSections.insert(sections.begin(), sections.end());
    applyUpdates(u);
}

// Moves cells, selection and confirmation from the old numbering to the new. Deleted and reloaded
// indexes count in the old data, inserted ones in the new. A map for sections and one for rows are
// built and checked against the data source's counts before anything is moved; a mismatch ends in
// a plain reload.
void UITableView::applyUpdates(const Updates& u) {
    auto keep = self<UITableView>();
    preparedRows_.clear();
    auto ds = dataSource();
    // With no geometry loaded there is nothing to compare the changes with, so the data is simply
    // read.
    if (needsReload_ || !ds) {
        reloadNow();
        return;
    }
    auto fallback = [&] {
        // The data source does not match the changes: show it as it is.
        selected_.clear();
        hideDeleteConfirmation();
        reloadNow();
    };
    auto oldN = static_cast<int64_t>(sections_.size());
    int64_t newN = std::max<int64_t>(0, ds->numberOfSectionsInTableView(this));
    // Sections that are neither deleted nor inserted are paired in order. Of old sections 0, 1, 2
    // with 1 deleted and a new 2 inserted, the survivors are 0, 2 and 0, 1, so 0 stays, 2 becomes
    // 1, and 1 maps to -1.
    std::vector<int64_t> oldSurvivors, newSurvivors;
    for (int64_t s = 0; s < oldN; ++s)
        if (!u.deleteSections.count(s)) oldSurvivors.push_back(s);
    for (int64_t t = 0; t < newN; ++t)
        if (!u.insertSections.count(t)) newSurvivors.push_back(t);
    if (oldSurvivors.size() != newSurvivors.size()) return fallback();
    std::vector<int64_t> sectionMap(static_cast<size_t>(oldN), -1);
    for (size_t i = 0; i < oldSurvivors.size(); ++i) sectionMap[static_cast<size_t>(oldSurvivors[i])] = newSurvivors[i];

    std::vector<std::vector<int64_t>> rowMap(static_cast<size_t>(oldN));
    for (int64_t s = 0; s < oldN; ++s) {
        int64_t t = sectionMap[static_cast<size_t>(s)];
        // The row map of a deleted or reloaded section stays empty, so none of its rows finds a
        // new place and their cells are recycled.
        if (t < 0 || u.reloadSections.count(s)) continue;
        int64_t oldRows = sections_[static_cast<size_t>(s)].rows;
        int64_t newRows = std::max<int64_t>(0, ds->tableViewNumberOfRowsInSection(this, t));
        // Sets, so a row named twice counts once. Rows out of range are left out of the count.
        std::set<int64_t> del, ins;
        for (auto& p : u.deleteRows)
            if (p.section == s && p.row >= 0 && p.row < oldRows) del.insert(p.row);
        for (auto& p : u.insertRows)
            if (p.section == t && p.row >= 0 && p.row < newRows) ins.insert(p.row);
        if (oldRows - static_cast<int64_t>(del.size()) != newRows - static_cast<int64_t>(ins.size())) return fallback();
        auto& map = rowMap[static_cast<size_t>(s)];
        map.assign(static_cast<size_t>(oldRows), -1);
        // Survivors take the new rows that are not inserted, in order. With 4 old rows, row 1
        // deleted and row 0 inserted, old row 0 becomes 1, row 2 stays 2 and row 3 stays 3.
        int64_t next = 0;
        for (int64_t r = 0; r < oldRows; ++r) {
            if (del.count(r)) continue;
            while (ins.count(next)) ++next;
            map[static_cast<size_t>(r)] = next++;
        }
    }
    std::set<NSIndexPath> reloaded(u.reloadRows.begin(), u.reloadRows.end());
    auto mapPath = [&](const NSIndexPath& p) -> std::optional<NSIndexPath> {
        if (p.section < 0 || p.section >= oldN) return std::nullopt;
        const auto& map = rowMap[static_cast<size_t>(p.section)];
        if (p.row < 0 || p.row >= static_cast<int64_t>(map.size())) return std::nullopt;
        int64_t r = map[static_cast<size_t>(p.row)];
        // A reloaded row counts as having no new place: its cell is recycled and asked for again
        // at the next layout, and its selection is dropped too.
        if (r < 0 || reloaded.count(p)) return std::nullopt;
        return NSIndexPath{sectionMap[static_cast<size_t>(p.section)], r};
    };

    // The old map is moved aside because old and new paths overlap: if row 1 becomes 2, it would
    // overwrite the cell of the old row 2 before that was handled.
    auto old = std::move(visible_);
    visible_.clear();
    for (auto& [p, cell] : old) {
        if (auto n = mapPath(p))
            visible_[*n] = cell;
        else
            recycleCell(p, cell, true);
    }
    std::vector<NSIndexPath> selection;
    for (auto& p : selected_)
        if (auto n = mapPath(p)) selection.push_back(*n);
    selected_ = selection;
    if (confirmRow_) {
        auto n = mapPath(*confirmRow_);
        if (n)
            confirmRow_ = n;
        else
            confirmRow_.reset();
    }
    // A touch in progress began on the old numbering, so it can no longer select a row.
    touchRow_.reset();
    recycleHeaders();
    // Comes after the mapping: it overwrites sections_, from which the old counts were taken.
    readGeometry();
    // A surviving cell may have become the first or last row of its section, which changes its
    // separators in a grouped table. Frames follow in the layout requested below.
    for (auto& [p, cell] : visible_) cell->applyTableState({}, stateForRow(p));
    setNeedsLayout();
}

// ---- drawing ----

void UITableView::drawRect(const CGRect&) {
    // Continues the separators below the last row, as if empty rows followed. This is for plain
    // tables; a footer view turns it off.
    if (style_ != UITableViewStyle::Plain || separatorStyle == UITableViewCellSeparatorStyle::None || tableFooterView_)
        return;
    yv::Canvas* ctx = UIGraphicsGetCurrentContext();
    // A row height of zero would keep the loop below from advancing, and a tiny one would draw a
    // huge number of lines.
    if (!ctx || rowHeight < 1) return;
    CGRect b = bounds();
    // One pixel in points: 0.5 at a scale of 2.
    double sep = 1 / std::max(1.0, UIScreen::mainScreen()->scale());
    UIColor c = separatorColor ? *separatorColor : UIColor(0.78, 0.78, 0.8, 1);
    double left = separatorInset.left, width = b.size.width - separatorInset.left - separatorInset.right;
    if (width <= 0) return;
    double maxY = b.origin.y + b.size.height;
    double line = contentHeight_ + rowHeight;
    // Skips lines above the visible area in whole rows, so the lines stay in place while
    // scrolling. With content 100 high, rows of 44 and the area starting at 300, line goes from
    // 144 by 3 rows to 276, and the next one falls at 320.
    if (line < b.origin.y) line += std::floor((b.origin.y - line) / rowHeight) * rowHeight;
    for (; line - sep < maxY; line += rowHeight) ctx->fillRect({{left, line - sep}, {width, sep}}, c);
}

// ---- controller ----

void UITableViewController::loadView() {
    // A table set earlier through setTableView is kept; otherwise one is made in the style given
    // to the controller.
    if (!tableView_) tableView_ = std::make_shared<UITableView>(UIScreen::mainScreen()->bounds(), style_);
    tableView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    if (auto me = self<UITableViewController>()) {
        tableView_->setDataSource(me);
        tableView_->setDelegate(me);
    }
    setView(tableView_);
}

std::shared_ptr<UITableView> UITableViewController::tableView() {
    // Called for its effect: the first use loads the view, which creates the table. loadView
    // itself therefore works on the member.
    view();
    return tableView_;
}

void UITableViewController::setTableView(std::shared_ptr<UITableView> tableView) {
    tableView_ = std::move(tableView);
    if (!tableView_) return;
    // The controller becomes data source and delegate of a replacement table as well, overriding
    // whatever it had.
    if (auto me = self<UITableViewController>()) {
        tableView_->setDataSource(me);
        tableView_->setDelegate(me);
    }
    setView(tableView_);
}

void UITableViewController::viewWillAppear(bool animated) {
    auto tv = tableView();
    if (!tv) return;
    // Loads the data on the first appearance. Later ones keep rows and scroll position, so the
    // selection is still there to be cleared below.
    if (!loadedOnce_) {
        loadedOnce_ = true;
        tv->reloadData();
    }
    // The list of selected rows is a copy, so deselecting does not disturb the loop.
    if (clearsSelectionOnViewWillAppear)
        for (auto& p : tv->indexPathsForSelectedRows()) tv->deselectRowAtIndexPath(p, animated);
}

void UITableViewController::setEditing(bool editing, bool animated) {
    editing_ = editing;
    // Goes through tableView(), so changing the mode before the view is loaded loads it.
    if (auto tv = tableView()) tv->setEditing(editing, animated);
}
