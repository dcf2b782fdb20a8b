#pragma once
// Table views, plain and grouped: sections of rows with optional headers and footers, a table
// header view above them and a table footer view below.
//
// Rows come from the data source and are realised only while visible: a row that scrolls out
// gives its cell back to the reuse pool of the cell's reuse identifier (cells without one are
// dropped), and dequeueReusableCellWithIdentifier hands such a cell out again (after
// prepareForReuse). Counts and heights are read at reloadData (every row's height from the
// delegate, else rowHeight), so the content size is known at once; cells are asked for when
// the table lays out or when a question about visible rows (visibleCells,
// cellForRowAtIndexPath, indexPathsForVisibleRows) needs them. Insertions, deletions and
// reloads of rows and sections keep the cells and selection of the rows that stay (moved to
// their new index paths); changes the data source does not account for reload the whole
// table. Rows do not animate.
//
// While a window's frames are drawn (yv::ScreenFrames) and the table scrolls, the rows about
// to come into sight in the direction it moves are readied after each frame is shown: the data
// source is asked for their cells, which are laid out and drawn off screen and given back to
// the reuse pool unshown (no willDisplay / didEndDisplaying), so the text they show is already
// shaped, and their pictures scaled, when they come in and are asked for again.
//
// Headers: a view from the delegate, or the section's title in the platform's look; their
// height is the delegate's, else (plain) sectionHeaderHeight for a titled section and 0 for
// the others, (grouped) sectionHeaderHeight for every section; footers likewise. Headers of a
// plain table float: they stay at the top of the visible area while their section scrolls
// under them.
//
// Selection: a tap selects a row (willSelect, the previous row's willDeselect / didDeselect,
// didSelect); with multiple selection (allowsMultipleSelection, or
// allowsMultipleSelectionDuringEditing while editing) a tap on a selected row deselects it.
// selectRowAtIndexPath / deselectRowAtIndexPath change the selection without telling the
// delegate. indexPathsForSelectedRows lists rows in the order they were selected; reloadData
// and a change of editing mode clear the selection.
//
// Editing: setEditing shows every row's editing control. Swipe-to-delete: a leftward swipe on
// a row of a table that is not editing shows the delete confirmation when the data source
// commits edits (UITableViewDataSourceEditing), the row can be edited and its editing style is
// Delete; tapping the confirmation calls tableViewCommitEditingStyleForRowAtIndexPath, a tap
// elsewhere (or a scroll) hides it.
//
// Separators are drawn by the cells; a plain table without a footer view also draws empty
// separator lines below its last row, rowHeight apart.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/NSIndexPath.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UIViewController.h"

class UITableView;
class UISwipeGestureRecognizer;

enum class UITableViewStyle { Plain = 0, Grouped };
enum class UITableViewScrollPosition { None = 0, Top, Middle, Bottom };
enum class UITableViewRowAnimation { Fade = 0, Right, Left, Top, Bottom, None, Middle, Automatic = 100 };
// Returned by the delegate's height operations: "use the table's own rule".
inline constexpr double UITableViewAutomaticDimension = -1;

class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;
    virtual int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) = 0;
    // Null draws nothing for the row.
    virtual std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                            const NSIndexPath& indexPath) = 0;
    virtual int64_t numberOfSectionsInTableView(UITableView* tableView) { return 1; }
    // An empty title: none.
    virtual std::string tableViewTitleForHeaderInSection(UITableView* tableView, int64_t section) { return {}; }
    virtual std::string tableViewTitleForFooterInSection(UITableView* tableView, int64_t section) { return {}; }
    virtual bool tableViewCanEditRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) { return true; }
};

// A data source that commits edits; only such a data source gets swipe-to-delete.
class UITableViewDataSourceEditing {
public:
    virtual ~UITableViewDataSourceEditing() = default;
    virtual void tableViewCommitEditingStyleForRowAtIndexPath(UITableView* tableView,
                                                              UITableViewCellEditingStyle editingStyle,
                                                              const NSIndexPath& indexPath) = 0;
};

// Every operation is optional.
class UITableViewDelegate : public virtual UIScrollViewDelegate {
public:
    virtual double tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) {
        return UITableViewAutomaticDimension;
    }
    virtual double tableViewHeightForHeaderInSection(UITableView* tableView, int64_t section) {
        return UITableViewAutomaticDimension;
    }
    virtual double tableViewHeightForFooterInSection(UITableView* tableView, int64_t section) {
        return UITableViewAutomaticDimension;
    }
    virtual std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView* tableView, int64_t section) {
        return nullptr;
    }
    virtual std::shared_ptr<UIView> tableViewViewForFooterInSection(UITableView* tableView, int64_t section) {
        return nullptr;
    }
    virtual void tableViewWillDisplayCellForRowAtIndexPath(UITableView* tableView, UITableViewCell* cell,
                                                           const NSIndexPath& indexPath) {}
    virtual void tableViewDidEndDisplayingCellForRowAtIndexPath(UITableView* tableView, UITableViewCell* cell,
                                                                const NSIndexPath& indexPath) {}
    virtual bool tableViewShouldHighlightRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) {
        return true;
    }
    // Returning another index path selects that row instead; nothing stops the selection.
    virtual std::optional<NSIndexPath> tableViewWillSelectRowAtIndexPath(UITableView* tableView,
                                                                         const NSIndexPath& indexPath) {
        return indexPath;
    }
    virtual std::optional<NSIndexPath> tableViewWillDeselectRowAtIndexPath(UITableView* tableView,
                                                                           const NSIndexPath& indexPath) {
        return indexPath;
    }
    virtual void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) {}
    virtual void tableViewDidDeselectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) {}
    virtual void tableViewAccessoryButtonTappedForRowWithIndexPath(UITableView* tableView,
                                                                   const NSIndexPath& indexPath) {}
    virtual UITableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(UITableView* tableView,
                                                                               const NSIndexPath& indexPath) {
        return UITableViewCellEditingStyle::Delete;
    }
    virtual std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(UITableView* tableView,
                                                                                   const NSIndexPath& indexPath) {
        return "删除";
    }
    virtual bool tableViewShouldIndentWhileEditingRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) {
        return true;
    }
    // Around a swipe-to-delete confirmation.
    virtual void tableViewWillBeginEditingRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) {}
    virtual void tableViewDidEndEditingRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) {}
};

class UITableView : public UIScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<UITableViewCell>(const std::string& reuseIdentifier)>;
    using HeaderFooterFactory = std::function<std::shared_ptr<UITableViewHeaderFooterView>(const std::string&)>;

    UITableView();
    explicit UITableView(const CGRect& frame, UITableViewStyle style = UITableViewStyle::Plain);
    ~UITableView() override;

    UITableViewStyle style() const { return style_; }
    std::shared_ptr<UITableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<UITableViewDataSource>& dataSource);
    std::shared_ptr<UITableViewDelegate> delegate() const { return tableDelegate_.lock(); }
    void setDelegate(const std::shared_ptr<UITableViewDelegate>& delegate);

    double rowHeight = UITableViewCell::kDefaultHeight;
    double sectionHeaderHeight;
    double sectionFooterHeight;
    UITableViewCellSeparatorStyle separatorStyle = UITableViewCellSeparatorStyle::SingleLine;
    UIColorRef separatorColor;  // null: the platform's light grey
    UIEdgeInsets separatorInset{0, 15, 0, 0};
    bool allowsSelection = true;
    bool allowsMultipleSelection = false;
    bool allowsSelectionDuringEditing = false;
    bool allowsMultipleSelectionDuringEditing = false;

    std::shared_ptr<UIView> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<UIView> view);
    std::shared_ptr<UIView> tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<UIView> view);
    std::shared_ptr<UIView> tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<UIView> view);

    bool isEditing() const { return editing_; }
    void setEditing(bool editing, bool animated = false);

    // Data.
    void reloadData();
    void reloadRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths, UITableViewRowAnimation animation);
    void insertRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths, UITableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths, UITableViewRowAnimation animation);
    void insertSections(const NSIndexSet& sections, UITableViewRowAnimation animation);
    void deleteSections(const NSIndexSet& sections, UITableViewRowAnimation animation);
    void reloadSections(const NSIndexSet& sections, UITableViewRowAnimation animation);
    // Changes between these apply together at the outermost endUpdates (deletions and reloads
    // in the old numbering, insertions in the new one).
    void beginUpdates();
    void endUpdates();

    // Geometry (content coordinates).
    int64_t numberOfSections();
    int64_t numberOfRowsInSection(int64_t section);
    CGRect rectForSection(int64_t section);
    CGRect rectForHeaderInSection(int64_t section);
    CGRect rectForFooterInSection(int64_t section);
    CGRect rectForRowAtIndexPath(const NSIndexPath& indexPath);
    std::optional<NSIndexPath> indexPathForRowAtPoint(CGPoint point);
    std::optional<NSIndexPath> indexPathForCell(const UITableViewCell* cell);
    std::vector<NSIndexPath> indexPathsForRowsInRect(const CGRect& rect);

    // Visible rows (null / empty for rows that are not realised).
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(const NSIndexPath& indexPath);
    std::vector<std::shared_ptr<UITableViewCell>> visibleCells();
    std::vector<NSIndexPath> indexPathsForVisibleRows();
    std::shared_ptr<UIView> headerViewForSection(int64_t section);
    std::shared_ptr<UIView> footerViewForSection(int64_t section);

    void scrollToRowAtIndexPath(const NSIndexPath& indexPath, UITableViewScrollPosition position, bool animated);
    void scrollToNearestSelectedRowAtScrollPosition(UITableViewScrollPosition position, bool animated);

    // Selection.
    std::optional<NSIndexPath> indexPathForSelectedRow();
    std::vector<NSIndexPath> indexPathsForSelectedRows();
    void selectRowAtIndexPath(const NSIndexPath& indexPath, bool animated, UITableViewScrollPosition position);
    void deselectRowAtIndexPath(const NSIndexPath& indexPath, bool animated);

    // Reuse.
    std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // With a registered class a new cell is made when the pool is empty.
    std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                       const NSIndexPath& indexPath);
    template <class Cell>
    void registerClassForCellReuseIdentifier(const std::string& identifier) {
        cellFactories_[identifier] = [](const std::string& id) {
            return std::make_shared<Cell>(UITableViewCellStyle::Default, id);
        };
    }
    // registerNib:forCellReuseIdentifier: — the "nib" is the function that makes a cell as its
    // interface file holds it (given the reuse identifier).
    void registerNibForCellReuseIdentifier(CellFactory nib, const std::string& identifier) {
        cellFactories_[identifier] = std::move(nib);
    }
    std::shared_ptr<UITableViewHeaderFooterView> dequeueReusableHeaderFooterViewWithIdentifier(
        const std::string& identifier);
    template <class View>
    void registerClassForHeaderFooterViewReuseIdentifier(const std::string& identifier) {
        headerFactories_[identifier] = [](const std::string& id) { return std::make_shared<View>(id); };
    }
    // Cells waiting in the reuse pools (tests).
    size_t reusableCellCount() const;
    // The row whose delete confirmation shows.
    std::optional<NSIndexPath> indexPathForDeleteConfirmation() const { return confirmRow_; }

    void layoutSubviews() override;
    void drawRect(const CGRect& rect) override;
    bool gestureRecognizerShouldBegin(UIGestureRecognizer* recognizer) override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;
    void willMoveToWindow(UIWindow* newWindow) override;
    void didMoveToWindow() override;

    // The cells report taps on their edit control, delete button and accessory.
    void editControlTappedInCell(yv::Badge<UITableViewCell>, UITableViewCell* cell);
    void deleteConfirmedInCell(yv::Badge<UITableViewCell>, UITableViewCell* cell);
    void accessoryTappedInCell(yv::Badge<UITableViewCell>, UITableViewCell* cell);

protected:
    void contentOffsetDidChange() override;
    void boundsSizeDidChange(CGSize oldSize) override;

private:
    void handleSwipe(UISwipeGestureRecognizer* swipe);
    struct Section {
        int64_t rows = 0;
        std::vector<double> heights;
        std::vector<double> tops;  // rows + 1 entries: top of each row, then the end of the rows
        double top = 0;
        double headerHeight = 0, footerHeight = 0;
        std::string headerTitle, footerTitle;
        double bottom() const { return tops.back() + footerHeight; }
    };
    struct Updates {
        std::vector<NSIndexPath> deleteRows, insertRows, reloadRows;
        NSIndexSet deleteSections, insertSections, reloadSections;
        bool empty() const {
            return deleteRows.empty() && insertRows.empty() && reloadRows.empty() && deleteSections.empty() &&
                   insertSections.empty() && reloadSections.empty();
        }
    };

    void ensureLoaded();
    void reloadNow();
    void readGeometry();
    void computePositions();
    void updateVisible();
    void prepareRowsAhead();
    std::optional<NSIndexPath> rowNextTo(const NSIndexPath& indexPath, bool below) const;
    void recycleCell(const NSIndexPath& indexPath, const std::shared_ptr<UITableViewCell>& cell, bool tell);
    void recycleAllCells(bool tell);
    void recycleHeaders();
    std::shared_ptr<UIView> makeHeaderFooter(int64_t section, bool header);
    void applyUpdates(const Updates& updates);
    UITableViewCell::TableState stateForRow(const NSIndexPath& indexPath);
    bool isValid(const NSIndexPath& indexPath) const;
    // The section lookups: the section of that number (null when there is none), and the first
    // section that reaches below y (the one holding y; the first when y is above them all).
    const Section* sectionAt(int64_t section) const;
    std::vector<Section>::const_iterator sectionFrom(double y) const;
    bool isSelected(const NSIndexPath& indexPath) const;
    bool multipleSelectionNow() const;
    bool selectionAllowedNow() const;
    void userSelectRow(const NSIndexPath& indexPath);
    void setCellSelected(const NSIndexPath& indexPath, bool selected, bool animated);
    bool canSwipeDelete(const NSIndexPath& indexPath);
    void showDeleteConfirmation(const NSIndexPath& indexPath, bool fromEditingControl);
    void hideDeleteConfirmation();
    void installSwipe();
    size_t managedSubviewBase() const;
    double headerHeightFor(int64_t section, const std::string& title);
    double footerHeightFor(int64_t section, const std::string& title);

    UITableViewStyle style_ = UITableViewStyle::Plain;
    std::weak_ptr<UITableViewDataSource> dataSource_;
    std::weak_ptr<UITableViewDelegate> tableDelegate_;
    std::shared_ptr<UIView> backgroundView_, tableHeaderView_, tableFooterView_;
    std::vector<Section> sections_;
    double contentHeight_ = 0;
    bool needsReload_ = true;
    bool updatingVisible_ = false;
    std::vector<NSIndexPath> wanted_;  // updateVisible's rows, kept for its next pass (it runs every frame)
    void rowsInRect(const CGRect& rect, std::vector<NSIndexPath>& out);
    std::map<NSIndexPath, std::shared_ptr<UITableViewCell>> visible_;
    // Where the rows were last laid out, the step since the layout before, and the rows readied
    // ahead since the data was last read (the most recent last).
    std::optional<double> laidOutY_;
    double scrollStep_ = 0;
    std::vector<NSIndexPath> preparedRows_;
    std::map<int64_t, std::shared_ptr<UIView>> headers_, footers_;
    std::map<std::string, std::vector<std::shared_ptr<UITableViewCell>>> pool_;
    std::map<std::string, std::vector<std::shared_ptr<UITableViewHeaderFooterView>>> headerPool_;
    std::map<std::string, CellFactory> cellFactories_;
    std::map<std::string, HeaderFooterFactory> headerFactories_;
    std::vector<NSIndexPath> selected_;
    bool editing_ = false;
    std::optional<NSIndexPath> confirmRow_;
    bool confirmFromEditing_ = false;
    std::optional<NSIndexPath> touchRow_;
    bool touchIgnored_ = false;
    int updateDepth_ = 0;
    Updates pending_;
    std::shared_ptr<UISwipeGestureRecognizer> swipe_;
};

// A controller whose view is a table; it is the table's data source and delegate.
class UITableViewController : public UIViewController, public UITableViewDelegate, public UITableViewDataSource {
public:
    explicit UITableViewController(UITableViewStyle style = UITableViewStyle::Plain) : style_(style) {}
    std::shared_ptr<UITableView> tableView();
    void setTableView(std::shared_ptr<UITableView> tableView);
    bool clearsSelectionOnViewWillAppear = true;

    void loadView() override;
    // Loads the table the first time and clears the selection (when asked to).
    void viewWillAppear(bool animated) override;
    void setEditing(bool editing, bool animated);
    bool isEditing() const { return editing_; }

    int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override { return 0; }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const NSIndexPath& indexPath) override {
        return nullptr;
    }

private:
    UITableViewStyle style_;
    std::shared_ptr<UITableView> tableView_;
    bool loadedOnce_ = false;
    bool editing_ = false;
};
