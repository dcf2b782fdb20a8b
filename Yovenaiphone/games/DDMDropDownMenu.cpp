/*
 * Lays out a column of idiom rows, animates it between folded and expanded, and passes the rows'
 * taps on to a delegate. reloadView gives each row its index and delegate, and the frame
 * calculations and tap reports depend on that index. A toggle stores expanding_, and updateView
 * then moves the rows through expandView or foldView. Each layout ends in updateSelfFrame, which
 * fits the menu's own frame to the result. Taking a choice back goes through an alert, with
 * selectedIndex holding the row until the answer comes.
 */
#include "Yovenaiphone/games/DDMDropDownMenu.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/CALayer.h"

std::shared_ptr<DDMDropDownMenu> DDMDropDownMenu::make(const CGRect& frame) {
    return std::make_shared<DDMDropDownMenu>(frame);
}

DDMDropDownMenu::DDMDropDownMenu(const CGRect& frame) : UIControl(frame) {
    resetParams();
    menuButton = DDMDropDownItem::make();
}

// Returns to oldFrame and the folded state without laying out the rows. The items, menuText,
// paddingLeft and itemOrginY keep their values, so a reloadView is needed to show the change.
void DDMDropDownMenu::resetParams() {
    setFrame(oldFrame);
    offsetX = 0;
    animationDuration = 0.3;
    animationOption = kDefaultOptions;
    itemAnimationDelay = 0;
    rotate = 0;
    type = 0;
    slidingInOffset = -1;
    gutterY = 0;
    flipWhenToggleView = false;
    expanding_ = false;
    selectedIndex = -1;
}

void DDMDropDownMenu::reloadView() {
    // The base is the frame the owner gave, never one this menu shifted or grew itself: a second
    // reload would otherwise move the menu left by offsetX and widen it by the gutter again.
    const bool ownFrame = placedFrame_ && frame() == *placedFrame_;
    if (!expanding_ && !ownFrame) oldFrame = frame();
    setFrame(oldFrame);
    itemSize = oldFrame.size;
    // Goes through a copy of the list, because removing a view changes the list of subviews.
    for (auto& v : std::vector(subviews())) v->removeFromSuperview();
    const double n = static_cast<double>(dropDownItems.size());
    // Room on the left for a column that bends that way. Four rows 54 high give 16 * 54 / 28,
    // about 30.9 points; the menu moves left by this much and the folded rows start at x =
    // offsetX, so they appear where the owner put them.
    offsetX = rotate == 1 ? n * n * itemSize.height / 28 : 0;
    setFrame(CGRectMake(oldFrame.origin.x - offsetX, oldFrame.origin.y, oldFrame.size.width + gutterY,
                        oldFrame.size.height));
    auto me = self<DDMDropDownMenu>();
    // Added from last to first, so row 0 ends up on top of the folded stack. Null entries are
    // skipped but still count as a position.
    for (auto i = static_cast<int64_t>(dropDownItems.size()) - 1; i >= 0; --i) {
        auto& item = dropDownItems[static_cast<size_t>(i)];
        if (!item) continue;
        // Must come before setUpFoldItem, which computes the place from the index.
        item->index = i;
        item->setDelegate(me);
        item->setPaddingLeft(paddingLeft);
        setUpFoldItem(*item);
        addSubview(item);
    }
    if (menuButton) {
        menuButton->setText(menuText);
        menuButton->setPaddingLeft(paddingLeft);
        // The anchor is set before the frame, since changing it afterwards would shift the view.
        menuButton->layer()->setAnchorPoint(CGPointMake(0.5, 0));
        menuButton->setFrame(CGRectMake(offsetX, 0, itemSize.width, itemSize.height));
        addSubview(menuButton);
        // Hidden, yet still needed: updateSelfFrame takes the folded size from this item's frame.
        menuButton->setHidden(true);
    }
    updateSelfFrame();
}

void DDMDropDownMenu::toggleView(bool animate) {
    // Stored first, because setExpanding reads it to choose between the delayed and the immediate
    // layout.
    animated = animate;
    setExpanding(!expanding_);
}

void DDMDropDownMenu::setExpanding(bool expanding) {
    expanding_ = expanding;
    // The delayed call reads expanding_ when it runs. Two toggles within 0.2 seconds therefore
    // both lay out the final state.
    if (animated)
        yv::RunLoop::main().postDelayed(kToggleDelay, yv::weakBind(this, &DDMDropDownMenu::updateView));
    else
        updateView();
}

void DDMDropDownMenu::updateView() {
    if (expanding_)
        expandView();
    else
        foldView();
}

void DDMDropDownMenu::expandView() {
    const auto n = static_cast<int64_t>(dropDownItems.size());
    for (int64_t i = n - 1; i >= 0; --i) {
        auto item = dropDownItems[static_cast<size_t>(i)];
        if (!item) continue;
        if (!animated) {
            setUpExpandItem(*item);
            updateSelfFrame();
            continue;
        }
        // The last row starts first. With four rows and a delay of 0.1, row 3 starts at once and
        // row 0 after 0.3 seconds; foldView uses the opposite order.
        const double k = static_cast<double>(n - 1 - i);
        // Held weakly, so a waiting animation doesn't keep a row alive that has been dropped from
        // dropDownItems.
        std::weak_ptr<DDMDropDownItem> weakItem = item;
        UIView::animateWithDuration(animationDuration, startDelay() + k * itemAnimationDelay, animationOption,
                                    yv::weakBind(this,
                                                 [weakItem](DDMDropDownMenu& menu) {
                                                     if (auto it = weakItem.lock()) menu.setUpExpandItem(*it);
                                                 }),
                                    yv::weakBind(this, &DDMDropDownMenu::updateSelfFrame));
    }
}

void DDMDropDownMenu::foldView() {
    const auto n = static_cast<int64_t>(dropDownItems.size());
    for (int64_t i = n - 1; i >= 0; --i) {
        auto item = dropDownItems[static_cast<size_t>(i)];
        if (!item) continue;
        std::weak_ptr<DDMDropDownItem> weakItem = item;
        // Folding runs as an animation whatever `animated` says; that flag affects only whether
        // setExpanding delays it.
        UIView::animateWithDuration(
            animationDuration, startDelay() + static_cast<double>(i) * itemAnimationDelay, animationOption,
            yv::weakBind(this,
                         [weakItem](DDMDropDownMenu& menu) {
                             auto it = weakItem.lock();
                             if (!it) return;
                             menu.setUpFoldItem(*it);
                             it->setTransform(CGAffineTransformRotate(it->transform(), kFoldTurn));
                         }),
            yv::weakBind(this, &DDMDropDownMenu::updateSelfFrame));
    }
}

void DDMDropDownMenu::setUpExpandItem(DDMDropDownItem& item) {
    // updateSelfFrame passes over rows with alpha 0, so the row must be visible to count towards
    // the menu's size.
    item.setAlpha(1);
    item.setFrame(frameOnExpandForItemAtIndex(item.index));
}

void DDMDropDownMenu::setUpFoldItem(DDMDropDownItem& item) {
    // The transform is cleared before the frame is set, because a view's frame is not reliable
    // under another transform. It also keeps the turns of repeated folds from adding up.
    item.setTransform(CGAffineTransformIdentity);
    item.setFrame(frameOnFoldForItemAtIndex(item.index));
    item.setAlpha(1);
}

CGRect DDMDropDownMenu::frameOnExpandForItemAtIndex(int64_t index) const {
    const double w = itemSize.width, h = itemSize.height, i = static_cast<double>(index);
    double x = 0;
    // The shift grows with the square of the index, which makes a curve. With rows 54 high and no
    // gutter, row 2 lies at x = 4 * 54 / 20 = 10.8 and y = 108 plus itemOrginY.
    if (rotate == 2) x = i * i * h / 20;
    if (rotate == 1) x = offsetX - i * i * h / 20;
    return CGRectMake(x, i * (h + gutterY) + itemOrginY, w, h);
}

CGRect DDMDropDownMenu::frameOnFoldForItemAtIndex(int64_t index) const {
    const double w = itemSize.width, h = itemSize.height, i = static_cast<double>(index);
    const double s = slidingInOffset == -1 ? w / 3 : slidingInOffset;
    // Rows from the third on share one place in the card stack. At width 300, row 0 is 300 wide at
    // y = 3, and row 2 and later are 292 wide at y = 9, moved 4 points to the right.
    const double m = std::min<double>(i, 2);
    switch (type) {
        case 1:
            return CGRectMake(offsetX + 2 * m, 3 * m + 3, w - 4 * m, h);
        case 2:
            // Even rows wait on the right and odd ones on the left, by 100 points each for a width
            // of 300 and the default offset.
            return CGRectMake(index % 2 == 0 ? s : -s, (i + 1) * (h + gutterY), w, h);
        case 3:
            return CGRectMake(-s, (i + 1) * (h + gutterY), w, h);
        case 4:
            return CGRectMake(s, (i + 1) * (h + gutterY), w, h);
        default:
            return CGRectMake(offsetX, 0, w, h);
    }
}

void DDMDropDownMenu::updateSelfFrame() {
    // The origin stays as it is and only the size changes. Four straight rows 54 high without a
    // gutter make the expanded menu 216 high.
    CGRect f = frame();
    f.size = menuButton ? menuButton->frame().size : CGSize{};
    if (expanding_) {
        for (auto& item : dropDownItems) {
            if (!item || item->alpha() <= 0) continue;
            const CGRect r = item->frame();
            f.size.width = std::max(f.size.width, r.origin.x + r.size.width);
            f.size.height = std::max(f.size.height, r.origin.y + r.size.height);
        }
    }
    setFrame(f);
    placedFrame_ = f;
}

void DDMDropDownMenu::DropDowmItemSelected(DDMDropDownItem* item) {
    if (!item) return;
    selectedIndex = item->index;
    // A tap on a row that is already chosen sends false, a request to deselect it.
    if (auto d = delegate()) d->selectedItemAtIndexUpdateMethod(selectedIndex, !item->idiomSelected());
}

void DDMDropDownMenu::DropDowmItemClickedCloseBtn(DDMDropDownItem* item) {
    if (!item) return;
    selectedIndex = item->index;
    auto alert = std::make_shared<UIAlertView>("确定要删除成语吗？", "删除后面所有成语", self<DDMDropDownMenu>(),
                                               "取消", std::vector<std::string>{"确定"});
    alert->setTag(kConfirmAlertTag);
    alert->show();
}

void DDMDropDownMenu::alertViewClickedButtonAtIndex(UIAlertView* alertView, int64_t buttonIndex) {
    // Button 0 is the cancel button, so 1 is "确定".
    if (!alertView || alertView->tag() != kConfirmAlertTag || buttonIndex != 1) return;
    // The rows may have been replaced while the alert was open, so the remembered index is checked
    // again.
    if (selectedIndex < 0 || selectedIndex >= static_cast<int64_t>(dropDownItems.size())) return;
    auto& item = dropDownItems[static_cast<size_t>(selectedIndex)];
    // The row changes before the delegate is told, so the delegate already finds it in its new
    // state. Later rows are not touched here.
    if (item) item->setIdiomSelected(!item->idiomSelected());
    if (auto d = delegate()) d->idiomDeselectedAtIndex(selectedIndex);
}
