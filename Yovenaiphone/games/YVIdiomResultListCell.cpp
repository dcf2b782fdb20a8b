/*
 * Builds a button whose label fills its bounds; make() adds the label after construction, so a
 * cell built through the constructor alone has none and textLabel() returns null.
 */
#include "Yovenaiphone/games/YVIdiomResultListCell.h"

#include "platform/uikit/UILabel.h"

std::shared_ptr<YVIdiomResultListCell> YVIdiomResultListCell::make(const CGRect& frame, const std::string& text) {
    auto cell = std::make_shared<YVIdiomResultListCell>(frame);
    cell->label_ = std::make_shared<UILabel>(cell->bounds());
    cell->label_->setText(text);
    cell->label_->setTextColor(UIColor::blackColor());
    cell->label_->setBackgroundColor(UIColor::clearColor());
    cell->label_->setFont(UIFont::systemFontOfSize(14));
    cell->addSubview(cell->label_);
    return cell;
}

YVIdiomResultListCell::YVIdiomResultListCell(const CGRect& frame) : UIButton(frame) {}
