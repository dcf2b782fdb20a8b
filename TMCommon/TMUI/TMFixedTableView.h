#pragma once
// A table of fixed rows for settings-style screens: the screen hands it its sections, each a
// list of ready-made rows (TMFixedTableViewCell), and the table shows exactly those rows —
// never dequeued or reused — with each row's own height, uniform header and footer gaps
// (7.5 and 2.5 points unless set) drawn as empty views, and no scrolling.
//
// Setting the sections does not reload: the table asks for them when first shown or when the
// screen reloads it. The table owns its data source and delegate (TMFixedTableViewController).
#include <memory>
#include <vector>

#include "TMCommon/TMUI/TMFixedTableViewCell.h"
#include "platform/uikit/UITableView.h"

class TMFixedTableViewController;

class TMFixedTableView : public UITableView {
public:
    using Section = std::vector<std::shared_ptr<TMFixedTableViewCell>>;

    static constexpr double kDefaultHeaderHeight = 7.5;
    static constexpr double kDefaultFooterHeight = 2.5;

    // initWithFrame:style: — the table with its controller as data source and delegate, no
    // sections and scrolling off.
    TMFixedTableView(const CGRect& frame, UITableViewStyle style);
    ~TMFixedTableView() override;

    const std::vector<Section>& fixedSections() const { return fixedSections_; }
    void setFixedSections(std::vector<Section> sections) { fixedSections_ = std::move(sections); }
    const std::shared_ptr<TMFixedTableViewController>& fixedTableViewController() const { return controller_; }
    void setFixedTableViewController(std::shared_ptr<TMFixedTableViewController> controller);

    double heightForHeader = kDefaultHeaderHeight;
    double heightForFooter = kDefaultFooterHeight;

    // The row at (section, row), or null outside the sections.
    std::shared_ptr<TMFixedTableViewCell> fixedCellAt(int64_t section, int64_t row) const;

private:
    std::vector<Section> fixedSections_;
    std::shared_ptr<TMFixedTableViewController> controller_;
};
