/*
 * Lays out and draws table cells with their editing control, accessory and delete button, and the
 * views used as section headers and footers. Most cell setters only store a value and ask for
 * layout; the cell's layoutSubviews then turns that state into frames and attaches or detaches the
 * optional subviews. The table passes per-row facts in through applyTableState, and the cell reads
 * separator settings back through tableView(). Taps travel the other way, from a control to a
 * small handler that passes the cell to its table. Separator drawing reads the content view's
 * frame, so it relies on layout having run first.
 */
#include "platform/uikit/UITableViewCell.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITableView.h"

namespace {
// Used only when the table's separatorColor is null.
UIColor separatorGrey() { return UIColor(0.78, 0.78, 0.8, 1); }
UIColorRef value2LabelBlue() { return UIColor::colorWithRed(0, 122 / 255.0, 1); }
}  // namespace

// The editing control at the left of a cell: a check circle (multiple selection), a red minus
// (delete) or a green plus (insert).
class UITableViewCellEditControl : public UIControl {
public:
    // These three fields are inputs to drawRect; the cell's layoutSubviews copies them in again on
    // each pass that shows the control.
    UITableViewCellEditingStyle editingStyle = UITableViewCellEditingStyle::Delete;
    bool multipleSelection = false;
    bool checked = false;

    void drawRect(const CGRect&) override {
        yv::Canvas* ctx = UIGraphicsGetCurrentContext();
        if (!ctx) return;
        CGRect b = bounds();
        double d = 22;
        // The circle is centred, then moved 2 points right: in bounds 40 wide and 44 high it
        // starts at x = 9 + 2 = 11 and y = 11.
        CGRect circle{{b.origin.x + (b.size.width - d) / 2 + 2, b.origin.y + (b.size.height - d) / 2}, {d, d}};
        double cx = CGRectGetMidX(circle), cy = CGRectGetMidY(circle);
        // Multiple selection takes precedence: this branch returns, so editingStyle has no effect
        // on the check circle.
        if (multipleSelection) {
            if (checked) {
                ctx->fillEllipse(circle, UIColor(0, 122 / 255.0, 1, 1));
                ctx->drawLine({cx - 5, cy}, {cx - 1.5, cy + 4}, UIColor(1, 1, 1, 1), 2);
                ctx->drawLine({cx - 1.5, cy + 4}, {cx + 5.5, cy - 4}, UIColor(1, 1, 1, 1), 2);
            } else {
                // A grey disc under a white one inset by 1 point leaves a ring 1 point wide.
                ctx->fillEllipse(circle, UIColor(0.78, 0.78, 0.8, 1));
                ctx->fillEllipse(CGRectInset(circle, 1, 1), UIColor(1, 1, 1, 1));
            }
            return;
        }
        // Style None matches neither branch and draws nothing.
        if (editingStyle == UITableViewCellEditingStyle::Delete) {
            ctx->fillEllipse(circle, UIColor(1, 0.23, 0.19, 1));
            ctx->fillRect({{cx - 6, cy - 1}, {12, 2}}, UIColor(1, 1, 1, 1));
        } else if (editingStyle == UITableViewCellEditingStyle::Insert) {
            ctx->fillEllipse(circle, UIColor(0.3, 0.85, 0.39, 1));
            ctx->fillRect({{cx - 6, cy - 1}, {12, 2}}, UIColor(1, 1, 1, 1));
            // The upright bar crosses the same horizontal bar that the minus uses, at the circle's
            // centre.
            ctx->fillRect({{cx - 1, cy - 6}, {2, 12}}, UIColor(1, 1, 1, 1));
        }
    }
    bool preventsParentSingleTapRecognizers() const override { return true; }
};

// The accessory drawn for an accessory type; the detail types take taps.
class UITableViewCellAccessory : public UIControl {
public:
    UITableViewCellAccessoryType type = UITableViewCellAccessoryType::None;

    // The sizes match what drawRect paints, so change them together. For the detail disclosure
    // type the circle takes 22 points, the chevron runs from x = 30 to 36, and half of its 2-point
    // stroke brings the width to 37.
    static CGSize sizeFor(UITableViewCellAccessoryType t) {
        switch (t) {
            case UITableViewCellAccessoryType::DisclosureIndicator:
                return {8, 13};
            case UITableViewCellAccessoryType::Checkmark:
                return {14, 11};
            case UITableViewCellAccessoryType::DetailButton:
                return {22, 22};
            case UITableViewCellAccessoryType::DetailDisclosureButton:
                return {37, 22};
            default:
                return {0, 0};
        }
    }

    void drawRect(const CGRect&) override {
        yv::Canvas* ctx = UIGraphicsGetCurrentContext();
        if (!ctx) return;
        CGRect b = bounds();
        UIColor tint = tintColorValue();
        UIColor chevron(0.78, 0.78, 0.8, 1);
        // x is the left end of both strokes and cy the height of the tip, which lies 6 points to
        // the right.
        auto drawChevron = [&](double x, double cy) {
            ctx->drawLine({x, cy - 6}, {x + 6, cy}, chevron, 2);
            ctx->drawLine({x + 6, cy}, {x, cy + 6}, chevron, 2);
        };
        // Draws a ring in the tint colour, then a bar and a dot forming the letter i, all placed
        // from the centre of c.
        auto drawInfo = [&](CGRect c) {
            ctx->fillEllipse(c, tint);
            ctx->fillEllipse(CGRectInset(c, 1, 1), UIColor(1, 1, 1, 1));
            double cx = CGRectGetMidX(c), cy = CGRectGetMidY(c);
            ctx->fillRect({{cx - 1, cy - 2}, {2, 7}}, tint);
            ctx->fillEllipse({{cx - 1.25, cy - 6}, {2.5, 2.5}}, tint);
        };
        // Everything is placed around the vertical middle, so the drawing stays centred if the
        // bounds are taller than sizeFor asks.
        double cy = CGRectGetMidY(b);
        switch (type) {
            case UITableViewCellAccessoryType::DisclosureIndicator:
                drawChevron(b.origin.x + 1, cy);
                break;
            case UITableViewCellAccessoryType::Checkmark:
                ctx->drawLine({b.origin.x + 1, cy}, {b.origin.x + 5, cy + 4.5}, tint, 2);
                ctx->drawLine({b.origin.x + 5, cy + 4.5}, {b.origin.x + 13, cy - 5}, tint, 2);
                break;
            case UITableViewCellAccessoryType::DetailButton:
                drawInfo({{b.origin.x, cy - 11}, {22, 22}});
                break;
            case UITableViewCellAccessoryType::DetailDisclosureButton:
                drawInfo({{b.origin.x, cy - 11}, {22, 22}});
                drawChevron(b.origin.x + 30, cy);
                break;
            default:
                break;
        }
    }
};

// ---- cell ----

UITableViewCell::UITableViewCell() : UITableViewCell(UITableViewCellStyle::Default, "") {}

UITableViewCell::UITableViewCell(const CGRect& frame) : UIView(frame) { setUp(); }

// The 320-point width is only a starting size; layoutSubviews works from whatever bounds the cell
// has later.
UITableViewCell::UITableViewCell(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UIView(CGRectMake(0, 0, 320, kDefaultHeight)), reuseIdentifier_(reuseIdentifier), style_(style) {
    setUp();
}

// Both constructors that do the work come through here, so contentView_ exists from the start and
// the other methods use it without a null check. Labels, image view and controls are made later,
// on demand.
void UITableViewCell::setUp() {
    UIView::setBackgroundColor(UIColor::whiteColor());
    contentView_ = std::make_shared<UIView>(bounds());
    contentView_->setBackgroundColor(UIColor::clearColor());
    addSubview(contentView_);
}

// readiedIn_ takes precedence because a cell readied off screen need not be a subview of its
// table. Otherwise the table must be the direct superview; with any other parent, or none, the
// result is null and callers have to check it.
UITableView* UITableViewCell::tableView() const {
    return readiedIn_ ? readiedIn_ : dynamic_cast<UITableView*>(superviewPointer());
}

// Asking for the label creates it. Layout therefore reads the textLabel_ field instead of calling
// this, so a cell that never uses the label never gets one.
std::shared_ptr<UILabel> UITableViewCell::textLabel() {
    if (!textLabel_) {
        textLabel_ = std::make_shared<UILabel>();
        textLabel_->setBackgroundColor(UIColor::clearColor());
        if (style_ == UITableViewCellStyle::Value2) {
            textLabel_->setFont(UIFont::systemFontOfSize(12));
            textLabel_->setTextColor(value2LabelBlue());
            textLabel_->setTextAlignment(NSTextAlignment::Right);
        } else {
            textLabel_->setFont(UIFont::systemFontOfSize(17));
        }
        contentView_->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

std::shared_ptr<UILabel> UITableViewCell::detailTextLabel() {
    // The Default style has no detail label, so callers must be ready for null.
    if (style_ == UITableViewCellStyle::Default) return nullptr;
    if (!detailTextLabel_) {
        detailTextLabel_ = std::make_shared<UILabel>();
        detailTextLabel_->setBackgroundColor(UIColor::clearColor());
        switch (style_) {
            case UITableViewCellStyle::Value1:
                detailTextLabel_->setFont(UIFont::systemFontOfSize(17));
                detailTextLabel_->setTextColor(UIColor::colorWithRed(0.557, 0.557, 0.576));
                detailTextLabel_->setTextAlignment(NSTextAlignment::Right);
                break;
            case UITableViewCellStyle::Value2:
                detailTextLabel_->setFont(UIFont::systemFontOfSize(15));
                break;
            // Default has already returned above, so this is the branch Subtitle takes.
            default:
                detailTextLabel_->setFont(UIFont::systemFontOfSize(12));
                break;
        }
        contentView_->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_;
}

std::shared_ptr<UIImageView> UITableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<UIImageView>();
        // Index 0 keeps the image behind the labels, whichever of them was created first.
        contentView_->insertSubviewAtIndex(imageView_, 0);
        setNeedsLayout();
    }
    return imageView_;
}

void UITableViewCell::setBackgroundView(std::shared_ptr<UIView> view) {
    if (view == backgroundView_) return;
    // The old view may have been given another parent since; the check keeps this cell from
    // pulling it out of there.
    if (backgroundView_ && backgroundView_->superviewPointer() == this) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    // The bottom position puts it behind the content view, and also behind the selected
    // background, which layout inserts directly below the content view.
    if (backgroundView_) insertSubviewAtIndex(backgroundView_, 0);
    setNeedsLayout();
}

// Makes a grey view when none was set, but does not attach it; layoutSubviews does that while the
// cell is selected or highlighted.
std::shared_ptr<UIView> UITableViewCell::selectedBackgroundView() {
    if (!selectedBackgroundView_) {
        selectedBackgroundView_ = std::make_shared<UIView>(bounds());
        selectedBackgroundView_->setBackgroundColor(UIColor::colorWithWhite(0.85));
    }
    return selectedBackgroundView_;
}

void UITableViewCell::setSelectedBackgroundView(std::shared_ptr<UIView> view) {
    if (view == selectedBackgroundView_) return;
    if (selectedBackgroundView_ && selectedBackgroundView_->superviewPointer() == this)
        selectedBackgroundView_->removeFromSuperview();
    // Setting null does not switch the background off: the next layout of a selected cell calls
    // the getter, which makes the default grey view again. Use selectionStyle None for that.
    selectedBackgroundView_ = std::move(view);
    setNeedsLayout();
}

void UITableViewCell::setAccessoryType(UITableViewCellAccessoryType type) {
    accessoryType_ = type;
    setNeedsLayout();
}

void UITableViewCell::setAccessoryView(std::shared_ptr<UIView> view) {
    if (view == accessoryView_) return;
    if (accessoryView_ && accessoryView_->superviewPointer() == this) accessoryView_->removeFromSuperview();
    // Not attached here: layoutSubviews adds it, and only while the cell is not editing.
    accessoryView_ = std::move(view);
    setNeedsLayout();
}

// The cell's own inset wins, then the table's. The last value equals the table's initial
// separatorInset, so a cell outside a table reports the same left inset of 15.
UIEdgeInsets UITableViewCell::separatorInset() const {
    if (separatorInset_) return *separatorInset_;
    if (auto* t = tableView()) return t->separatorInset;
    return {0, 15, 0, 0};
}

void UITableViewCell::setSeparatorInset(const UIEdgeInsets& inset) { separatorInset_ = inset; }

// Visits the whole tree below the content view, including labels and image views an app has added,
// and overwrites their highlighted state. Accessories, backgrounds and the delete button lie
// outside that tree and are not touched.
void UITableViewCell::updateHighlightOfContent(bool on) {
    std::function<void(UIView&)> walk = [&](UIView& v) {
        if (auto* l = dynamic_cast<UILabel*>(&v)) l->setHighlighted(on);
        if (auto* i = dynamic_cast<UIImageView*>(&v)) i->setHighlighted(on);
        for (auto& s : v.subviews()) walk(*s);
    };
    walk(*contentView_);
}

void UITableViewCell::setSelected(bool selected, bool) {
    selected_ = selected;
    // Either flag lights the content, so clearing the selection while a touch still highlights the
    // row leaves the labels highlighted.
    updateHighlightOfContent(selected_ || highlighted_);
    if (editControl_) {
        editControl_->checked = selected;
    }
    setNeedsLayout();
}

void UITableViewCell::setHighlighted(bool highlighted, bool) {
    highlighted_ = highlighted;
    updateHighlightOfContent(selected_ || highlighted_);
    setNeedsLayout();
}

void UITableViewCell::setEditing(bool editing, bool) {
    editing_ = editing;
    // Leaving editing also closes an open confirmation, so the button and the shifted content do
    // not outlast the mode.
    if (!editing && showingDeleteConfirmation_) showDeleteConfirmation(false, "");
    setNeedsLayout();
}

// Only stores the state: layoutSubviews uses it to choose the editing control, and
// drawAboveSubviews to choose the separators.
void UITableViewCell::applyTableState(yv::Badge<UITableView>, const TableState& state) {
    tableState_ = state;
    setNeedsLayout();
}

// The button object is kept after it is hidden, so the flag decides whether it is reported.
std::shared_ptr<UIButton> UITableViewCell::deleteConfirmationButton() const {
    return showingDeleteConfirmation_ ? deleteButton_ : nullptr;
}

std::shared_ptr<UIControl> UITableViewCell::editingControl() const {
    return editControl_ && editControl_->superviewPointer() == this && !editControl_->isHidden() ? editControl_
                                                                                                 : nullptr;
}

// The title matters only when showing. The button is made once and then reused; its frame and the
// content's shift come from the next layout.
void UITableViewCell::showDeleteConfirmation(bool showing, const std::string& title) {
    showingDeleteConfirmation_ = showing;
    if (showing) {
        if (!deleteButton_) {
            deleteButton_ = UIButton::buttonWithType(UIButtonType::Custom);
            deleteButton_->setBackgroundColor(UIColor::colorWithRed(1, 0.23, 0.19));
            deleteButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
            deleteButton_->titleLabel()->setFont(UIFont::systemFontOfSize(17));
            // The target is added only at creation; adding it on every showing could register the
            // handler repeatedly.
            if (auto me = self<UITableViewCell>())
                deleteButton_->addTarget(me, &UITableViewCell::deleteButtonTapped, UIControlEventTouchUpInside);
        }
        deleteButton_->setTitle(title, UIControlStateNormal);
        if (deleteButton_->superviewPointer() != this) addSubview(deleteButton_);
    } else if (deleteButton_ && deleteButton_->superviewPointer() == this) {
        deleteButton_->removeFromSuperview();
    }
    setNeedsLayout();
}

void UITableViewCell::editControlTapped(UIControl*) {
    // Holds a reference to the cell during the call, because the table may let go of it while
    // handling the tap. The two handlers below do the same.
    auto keep = self<UITableViewCell>();
    if (auto* t = tableView()) t->editControlTappedInCell({}, this);
}

void UITableViewCell::deleteButtonTapped(UIButton*) {
    auto keep = self<UITableViewCell>();
    if (auto* t = tableView()) t->deleteConfirmedInCell({}, this);
}

void UITableViewCell::accessoryButtonTapped(UIControl*) {
    auto keep = self<UITableViewCell>();
    if (auto* t = tableView()) t->accessoryTappedInCell({}, this);
}

// Clears only the confirmation, selection and highlight. Text, images, accessories, the editing
// flag and the table state survive, so a data source must set whatever differs from row to row.
void UITableViewCell::prepareForReuse() {
    if (showingDeleteConfirmation_) showDeleteConfirmation(false, "");
    highlighted_ = false;
    selected_ = false;
    updateHighlightOfContent(false);
    setNeedsLayout();
}

double UITableViewCell::separatorHeight() const {
    auto* t = tableView();
    if (!t || t->separatorStyle == UITableViewCellSeparatorStyle::None) return 0;
    // One device pixel in points: 0.5 at scale 2. The lower bound of 1 keeps a scale below 1, or
    // 0, from making the line thicker or dividing by zero.
    return 1 / std::max(1.0, UIScreen::mainScreen()->scale());
}

// The order matters: the delete button's width gives the shift, the editing control gives the
// indent, the accessory gives the space lost on the right, and only then can the content view and
// its labels be placed.
void UITableViewCell::layoutSubviews() {
    CGRect b = bounds();
    double w = b.size.width, h = b.size.height;
    // The separator's strip is kept free of content: a 44-point row at scale 2 leaves 43.5 points.
    // Without separators the full height is used.
    double contentH = std::max(0.0, h - separatorHeight());

    // Editing control.
    bool controlShown = editing_ && (tableState_.multipleSelectionEditing ||
                                     tableState_.editingStyle != UITableViewCellEditingStyle::None);
    // With shouldIndentWhileEditing false the control still shows, but the content does not move
    // aside for it.
    double indent = controlShown && shouldIndentWhileEditing ? kEditingIndent : 0;
    double shift = 0;
    if (showingDeleteConfirmation_ && deleteButton_) {
        CGSize ts = deleteButton_->titleLabel()->sizeThatFits(CGSizeZero);
        // At least 82 points, else the title plus 30: a 34-point title gives 82, a 60-point title
        // 90. The content, editing control and accessory move left by the same amount.
        double bw = std::max(82.0, ts.width + 30);
        shift = bw;
        deleteButton_->setFrame({{b.origin.x + w - bw, b.origin.y}, {bw, contentH}});
        bringSubviewToFront(deleteButton_.get());
    }
    if (controlShown) {
        if (!editControl_) {
            editControl_ = std::make_shared<UITableViewCellEditControl>();
            if (auto me = self<UITableViewCell>())
                editControl_->addTarget(me, &UITableViewCell::editControlTapped, UIControlEventTouchUpInside);
        }
        // Copied again on each pass because the same control serves the cell for different rows
        // and modes.
        editControl_->multipleSelection = tableState_.multipleSelectionEditing;
        editControl_->editingStyle = tableState_.editingStyle;
        editControl_->checked = selected_;
        // Taps on the check circle select the row like taps elsewhere on it.
        editControl_->setUserInteractionEnabled(!tableState_.multipleSelectionEditing);
        if (editControl_->superviewPointer() != this) addSubview(editControl_);
        editControl_->setHidden(false);
        editControl_->setFrame({{b.origin.x - shift, b.origin.y}, {kEditingIndent, contentH}});
    } else if (editControl_ && editControl_->superviewPointer() == this) {
        // Detached but kept, so the next editing session reuses it with its target already in
        // place.
        editControl_->removeFromSuperview();
    }

    // Accessory.
    std::shared_ptr<UIView> accessory;
    // While editing, only editingAccessoryType counts and a custom accessoryView_ is left out.
    // Otherwise the custom view wins over the type.
    UITableViewCellAccessoryType type = editing_ ? editingAccessoryType : accessoryType_;
    if (!editing_ && accessoryView_) {
        accessory = accessoryView_;
    } else if (type != UITableViewCellAccessoryType::None) {
        auto drawn = std::dynamic_pointer_cast<UITableViewCellAccessory>(drawnAccessory_);
        if (!drawn) {
            drawn = std::make_shared<UITableViewCellAccessory>();
            drawn->setBackgroundColor(UIColor::clearColor());
            if (auto me = self<UITableViewCell>())
                drawn->addTarget(me, &UITableViewCell::accessoryButtonTapped, UIControlEventTouchUpInside);
            drawnAccessory_ = drawn;
        }
        drawn->type = type;
        // The chevron and checkmark are only decoration, so they take no touches of their own.
        drawn->setUserInteractionEnabled(type == UITableViewCellAccessoryType::DetailButton ||
                                         type == UITableViewCellAccessoryType::DetailDisclosureButton);
        CGSize s = UITableViewCellAccessory::sizeFor(type);
        drawn->setFrame({{0, 0}, s});
        accessory = drawn;
    }
    // Detaches whichever accessory is not in use now, such as the custom view once editing starts,
    // so that at most one shows.
    for (auto& candidate : {accessoryView_, drawnAccessory_})
        if (candidate && candidate != accessory && candidate->superviewPointer() == this)
            candidate->removeFromSuperview();
    double accessoryRegion = 0;
    if (accessory) {
        CGSize s = accessory->frame().size;
        // 25 is the 15-point right margin plus a 10-point gap. In a 320-point cell an 8-point
        // chevron starts at 297 and the content ends at 320 - 33 = 287.
        accessoryRegion = s.width + 25;
        if (accessory->superviewPointer() != this) addSubview(accessory);
        accessory->setFrame({{b.origin.x + w - 15 - s.width - shift, b.origin.y + (contentH - s.height) / 2}, s});
    }

    // Backgrounds and content.
    if (backgroundView_) backgroundView_->setFrame(b);
    // selectionStyle None suppresses only this background; updateHighlightOfContent still
    // highlights the labels and images.
    bool showSelected = (selected_ || highlighted_) && selectionStyle != UITableViewCellSelectionStyle::None;
    if (showSelected) {
        auto sbv = selectedBackgroundView();
        // Inserting it directly below the content view puts it above backgroundView_, which sits
        // at the bottom.
        if (sbv->superviewPointer() != this) insertSubviewBelowSubview(sbv, contentView_.get());
        sbv->setHidden(false);
        sbv->setFrame(b);
    } else if (selectedBackgroundView_ && selectedBackgroundView_->superviewPointer() == this) {
        selectedBackgroundView_->removeFromSuperview();
    }
    double indentation = static_cast<double>(indentationLevel) * indentationWidth;
    // The shift moves the content without narrowing it: with an 82-point button, no indent and no
    // accessory, a 320-point cell gets x = -82 and width 320, so labels slide instead of being cut
    // shorter.
    contentView_->setFrame({{b.origin.x + indent + indentation - shift, b.origin.y},
                            {std::max(0.0, w - indent - indentation - accessoryRegion), contentH}});

    // Labels and image by style, in the content view's coordinates.
    CGRect cb = contentView_->bounds();
    double cw = cb.size.width, ch = cb.size.height;
    double x = 15;
    if (imageView_ && imageView_->image()) {
        CGSize is = imageView_->image()->size();
        // Pictures are only ever scaled down, keeping their proportions: 100 by 87 in a content
        // height of 43.5 becomes 50 by 43.5, and the text then starts at 15 + 50 + 15 = 80.
        if (is.height > ch && is.height > 0) is = {is.width * ch / is.height, ch};
        imageView_->setFrame({{15, (ch - is.height) / 2}, is});
        x = 15 + is.width + 15;
    } else if (imageView_) {
        // An image view without a picture takes no room, and the text keeps its start at 15.
        imageView_->setFrame(CGRectZero);
    }
    double right = cw - 15;
    double avail = std::max(0.0, right - x);
    // A missing or empty label measures zero, so in the Subtitle style a cell without detail text
    // gets its title centred alone.
    auto fit = [](const std::shared_ptr<UILabel>& l) {
        return l && !l->text().empty() ? l->sizeThatFits(CGSizeZero) : CGSizeZero;
    };
    switch (style_) {
        case UITableViewCellStyle::Default:
            if (textLabel_) textLabel_->setFrame({{x, 0}, {avail, ch}});
            break;
        case UITableViewCellStyle::Subtitle: {
            CGSize ts = fit(textLabel_), ds = fit(detailTextLabel_);
            // The two lines are centred as one block and rounded down to a whole point: heights 20
            // and 15 in 43.5 give 4.25, so the title starts at 4 and the detail at 24.
            double top = std::floor((ch - ts.height - ds.height) / 2);
            if (textLabel_) textLabel_->setFrame({{x, top}, {avail, ts.height}});
            if (detailTextLabel_) detailTextLabel_->setFrame({{x, top + ts.height}, {avail, ds.height}});
            break;
        }
        case UITableViewCellStyle::Value1: {
            CGSize ts = fit(textLabel_), ds = fit(detailTextLabel_);
            // The title takes its width first and the detail gets what is left after a 10-point
            // gap. With avail 257 and a 200-point title, the detail has at most 47 points, set
            // against the right edge.
            double tw = std::min(ts.width, avail);
            double dw = std::min(ds.width, std::max(0.0, avail - tw - 10));
            if (textLabel_) textLabel_->setFrame({{x, (ch - ts.height) / 2}, {tw, ts.height}});
            if (detailTextLabel_) detailTextLabel_->setFrame({{right - dw, (ch - ds.height) / 2}, {dw, ds.height}});
            break;
        }
        case UITableViewCellStyle::Value2: {
            CGSize ts = fit(textLabel_), ds = fit(detailTextLabel_);
            // Fixed columns that ignore x, so an image does not move them: the title fills 15 to
            // 82 and the detail starts at 88.
            if (textLabel_) textLabel_->setFrame({{15, (ch - ts.height) / 2}, {67, ts.height}});
            if (detailTextLabel_)
                detailTextLabel_->setFrame({{88, (ch - ds.height) / 2}, {std::max(0.0, right - 88), ds.height}});
            break;
        }
    }
}

// Needs the table for style and colour, so a cell without one draws no separators.
void UITableViewCell::drawAboveSubviews(const CGRect&) {
    auto* t = tableView();
    if (!t || t->separatorStyle == UITableViewCellSeparatorStyle::None) return;
    yv::Canvas* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    CGRect b = bounds();
    double sep = separatorHeight();
    UIColor c = t->separatorColor ? *t->separatorColor : separatorGrey();
    UIEdgeInsets in = separatorInset();
    double left = b.origin.x, right = b.origin.x + b.size.width;
    // Full-width lines run from edge to edge and ignore the insets. For the others only the left
    // end follows the content; the right end stays at the cell's edge less the inset.
    if (!tableState_.separatorFullWidth) {
        // The line moves with the content (editing indent, delete confirmation).
        left = contentView_->frame().origin.x + in.left;
        right -= in.right;
    }
    // Insets that leave no width draw nothing, instead of a rectangle with negative width.
    if (right > left) ctx->fillRect({{left, b.origin.y + b.size.height - sep}, {right - left, sep}}, c);
    // The extra top line spans the full width whatever the insets, and lies inside this cell's own
    // bounds.
    if (tableState_.separatorTop) ctx->fillRect({b.origin, {b.size.width, sep}}, c);
}

// Each word brings its own leading space because it is appended to a line already begun.
void UITableViewCell::appendDumpAttributes(std::string& line) const {
    if (selected_) line += " selected";
    if (highlighted_) line += " highlighted";
    if (editing_) line += " editing";
}

// ---- header / footer views ----

UITableViewHeaderFooterView::UITableViewHeaderFooterView() : UITableViewHeaderFooterView(std::string()) {}

// The content view is made here, so textLabel and layoutSubviews can use it unchecked; the size is
// only a starting value.
UITableViewHeaderFooterView::UITableViewHeaderFooterView(const std::string& reuseIdentifier)
    : UIView(CGRectMake(0, 0, 320, 22)), reuseIdentifier_(reuseIdentifier) {
    contentView_ = std::make_shared<UIView>(bounds());
    addSubview(contentView_);
}

std::shared_ptr<UILabel> UITableViewHeaderFooterView::textLabel() {
    if (!textLabel_) {
        textLabel_ = std::make_shared<UILabel>();
        textLabel_->setBackgroundColor(UIColor::clearColor());
        contentView_->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

void UITableViewHeaderFooterView::setBackgroundView(std::shared_ptr<UIView> view) {
    // There is no early return for the same view here: it is taken out and put back at the bottom.
    if (backgroundView_ && backgroundView_->superviewPointer() == this) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) insertSubviewAtIndex(backgroundView_, 0);
    setNeedsLayout();
}

void UITableViewHeaderFooterView::layoutSubviews() {
    CGRect b = bounds();
    if (backgroundView_) backgroundView_->setFrame(b);
    contentView_->setFrame(b);
    // Reads the field, so a view that never asked for its label does not gain one through layout.
    if (!textLabel_) return;
    CGSize s = textLabel_->sizeThatFits(CGSizeZero);
    // 30 is the 15-point margin on both sides.
    double w = std::max(0.0, b.size.width - 30);
    // The grouped look sets the text 7 points above the bottom edge: height 40 and text 16 give y
    // = 17, and never less than 0. The plain look centres it: height 22 gives y = 3.
    if (groupedLook_)
        textLabel_->setFrame({{15, std::max(0.0, b.size.height - s.height - 7)}, {w, s.height}});
    else
        textLabel_->setFrame({{15, (b.size.height - s.height) / 2}, {w, s.height}});
}
