#pragma once
// Table rows. A cell has a content view (where the text label, the detail label and the image
// view live, laid out by the cell's style), a background view and a selected background view
// (shown while the cell is selected or highlighted unless the selection style is None), an
// accessory (a drawn disclosure indicator, checkmark or detail button, or a view of one's own)
// at the right, and a separator line along its bottom edge, drawn above everything with the
// table's separator style, colour and inset (the cell's own inset when one is set).
//
// In editing mode the content moves right for the editing control (a check circle while the
// table allows multiple selection during editing, a red minus for the delete style, a green
// plus for the insert style); a red confirmation button at the right edge pushes the content
// left while a delete is to be confirmed (after a swipe or a tap on the minus).
//
// Cells default to 320 × 44 points and a white background. The content view is as high as the
// cell less the separator (half a point) when the table draws separators.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Badge.h"
#include "platform/uikit/UIView.h"

class UILabel;
class UIImageView;
class UIButton;
class UIControl;
class UITableView;
class UITableViewCellEditControl;

enum class UITableViewCellStyle { Default = 0, Value1, Value2, Subtitle };
enum class UITableViewCellSelectionStyle { None = 0, Blue, Gray, Default };
enum class UITableViewCellAccessoryType {
    None = 0,
    DisclosureIndicator,
    DetailDisclosureButton,
    Checkmark,
    DetailButton
};
enum class UITableViewCellEditingStyle { None = 0, Delete, Insert };
enum class UITableViewCellSeparatorStyle { None = 0, SingleLine, SingleLineEtched };

class UITableViewCell : public UIView {
public:
    // Widths the cell's layout uses.
    static constexpr double kEditingIndent = 38;
    static constexpr double kDefaultHeight = 44;

    UITableViewCell();
    explicit UITableViewCell(const CGRect& frame);  // initWithFrame: (default style)
    UITableViewCell(UITableViewCellStyle style, const std::string& reuseIdentifier);

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    UITableViewCellStyle style() const { return style_; }

    std::shared_ptr<UIView> contentView() const { return contentView_; }
    // Made on first use (the detail label exists in every style but the default one).
    std::shared_ptr<UILabel> textLabel();
    std::shared_ptr<UILabel> detailTextLabel();
    std::shared_ptr<UIImageView> imageView();

    std::shared_ptr<UIView> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<UIView> view);
    // Made on first use: a light grey view.
    std::shared_ptr<UIView> selectedBackgroundView();
    void setSelectedBackgroundView(std::shared_ptr<UIView> view);

    UITableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(UITableViewCellAccessoryType type);
    std::shared_ptr<UIView> accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<UIView> view);
    UITableViewCellAccessoryType editingAccessoryType = UITableViewCellAccessoryType::None;
    UITableViewCellSelectionStyle selectionStyle = UITableViewCellSelectionStyle::Default;
    bool shouldIndentWhileEditing = true;
    int64_t indentationLevel = 0;
    double indentationWidth = 10;

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated = false);
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated = false);
    bool showingDeleteConfirmation() const { return showingDeleteConfirmation_; }
    // The confirmation button while it shows (tests tap it), else null.
    std::shared_ptr<UIButton> deleteConfirmationButton() const;
    // The editing control while editing (tests tap it), else null.
    std::shared_ptr<UIControl> editingControl() const;

    // The cell's own separator inset; without one the table's applies.
    UIEdgeInsets separatorInset() const;
    void setSeparatorInset(const UIEdgeInsets& inset);

    // Called by the table's dequeue before the cell is handed out again.
    virtual void prepareForReuse();

    void layoutSubviews() override;
    void drawAboveSubviews(const CGRect& rect) override;
    void appendDumpAttributes(std::string& line) const override;

    // What the table view decides for the row (it alone calls these).
    struct TableState {
        UITableViewCellEditingStyle editingStyle = UITableViewCellEditingStyle::Delete;
        bool multipleSelectionEditing = false;
        bool separatorTop = false;        // a full-width line along the top (first grouped row)
        bool separatorFullWidth = false;  // the bottom line without inset (last grouped row)
    };
    void applyTableState(yv::Badge<UITableView>, const TableState& state);
    void setShowingDeleteConfirmation(yv::Badge<UITableView>, bool showing, const std::string& title) {
        showDeleteConfirmation(showing, title);
    }
    // Laid out and drawn off screen for `table` as if in it (the table readies rows about to
    // scroll in); null once done.
    void setReadiedIn(yv::Badge<UITableView>, UITableView* table) { readiedIn_ = table; }

private:
    void showDeleteConfirmation(bool showing, const std::string& title);
    void editControlTapped(UIControl* sender);
    void deleteButtonTapped(UIButton* sender);
    void accessoryButtonTapped(UIControl* sender);

    void setUp();
    UITableView* tableView() const;
    void updateHighlightOfContent(bool on);
    double separatorHeight() const;

    std::string reuseIdentifier_;
    UITableViewCellStyle style_ = UITableViewCellStyle::Default;
    std::shared_ptr<UIView> contentView_;
    std::shared_ptr<UILabel> textLabel_, detailTextLabel_;
    std::shared_ptr<UIImageView> imageView_;
    std::shared_ptr<UIView> backgroundView_, selectedBackgroundView_;
    UITableViewCellAccessoryType accessoryType_ = UITableViewCellAccessoryType::None;
    std::shared_ptr<UIView> accessoryView_;
    std::shared_ptr<UIView> drawnAccessory_;
    std::shared_ptr<UITableViewCellEditControl> editControl_;
    std::shared_ptr<UIButton> deleteButton_;
    std::optional<UIEdgeInsets> separatorInset_;
    TableState tableState_;
    bool selected_ = false, highlighted_ = false, editing_ = false;
    bool showingDeleteConfirmation_ = false;
    UITableView* readiedIn_ = nullptr;
};

// Section headers and footers that can be reused (and the look of titled sections).
class UITableViewHeaderFooterView : public UIView {
public:
    UITableViewHeaderFooterView();
    explicit UITableViewHeaderFooterView(const std::string& reuseIdentifier);  // initWithReuseIdentifier:
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    std::shared_ptr<UIView> contentView() const { return contentView_; }
    std::shared_ptr<UILabel> textLabel();
    std::shared_ptr<UIView> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<UIView> view);
    virtual void prepareForReuse() {}
    void layoutSubviews() override;

    // Grouped tables put the title at the bottom in grey (set by the table view).
    void setGroupedLook(yv::Badge<UITableView>, bool grouped) { groupedLook_ = grouped; }

private:
    bool groupedLook_ = false;
    std::string reuseIdentifier_;
    std::shared_ptr<UIView> contentView_;
    std::shared_ptr<UILabel> textLabel_;
    std::shared_ptr<UIView> backgroundView_;
};
