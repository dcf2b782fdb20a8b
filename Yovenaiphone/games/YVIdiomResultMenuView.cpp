/*
 * Draws the strip's entries and keeps it in step with the chain screen. A new chain rebuilds every
 * entry, and the scroll offset gives the current entry: 67 points are one step, and offset 67 * i
 * puts entry i in the middle. A drag sets controlling, and while it is set each scroll position
 * goes to the delegate as a fraction of steps. Moves ordered from outside leave controlling false
 * and are not reported back, so the strip and the pages do not drive each other in a circle. After
 * each move refreshMenuStatus redraws the entries from currentIndex.
 */
#include "Yovenaiphone/games/YVIdiomResultMenuView.h"

#include <algorithm>
#include <cmath>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVIdiomListingData.h"
#include "Yovenaiphone/games/YVGamePicture.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"

// The shared_ptr exists before build runs, because build hands the cell itself to its button as
// the target.
std::shared_ptr<YVIdiomResultMenuCellView> YVIdiomResultMenuCellView::make(const CGRect& frame) {
    auto cell = std::make_shared<YVIdiomResultMenuCellView>(frame);
    cell->build();
    return cell;
}

void YVIdiomResultMenuCellView::build() {
    const CGSize size = bounds().size;
    bgView = YVGamePicture::viewNamed("idiomResultMenuUnSelectedBg.png", {60, 115});
    bgView->setCenter(CGPointMake(size.width / 2, size.height / 2));
    addSubview(bgView);
    // The label is about one 16-point character wide and has no line limit, so the idiom wraps
    // into a column.
    label = std::make_shared<UILabel>(CGRectMake(0, 0, 20, 80));
    label->setNumberOfLines(0);
    label->setTextAlignment(NSTextAlignment::Center);
    label->setFont(UIFont::systemFontOfSize(16));
    label->setBackgroundColor(UIColor::clearColor());
    addSubview(label);
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(bounds());
    button->addTarget(self<YVIdiomResultMenuCellView>(), &YVIdiomResultMenuCellView::ButtonClicked,
                      UIControlEventTouchUpInside);
    addSubview(button);
}

void YVIdiomResultMenuCellView::ButtonClicked() {
    if (auto d = delegate_.lock()) d->YVIdiomResultMenuCellViewClickedAtIndex(static_cast<int32_t>(tag()));
}

// Can be called again and again on the same cell: the label is rewritten each time, while badge
// and red line are made on the first highlight and then only shown or hidden. Without text it
// returns early and leaves the cell as it was.
void YVIdiomResultMenuCellView::setCellSelected(bool selected) {
    if (!text || text->empty()) return;
    const size_t length = yv::Text::utf16Length(*text);
    const bool single = length <= 1;
    // A single character is repeated to fill four slots, and the copies outside the key slot are
    // drawn clear. With keyWordIndex 2 the column has four rows, but only the third is visible, so
    // the character stands where it would in an idiom.
    const std::string shown = single ? *text + *text + *text + *text : *text;
    const size_t k = static_cast<size_t>(std::max(0, keyWordIndex));
    const bool hasKey = k < yv::Text::utf16Length(shown);
    const std::string key = hasKey ? yv::Text::utf16Substring(shown, k, 1) : "";
    const CGSize size = bounds().size;
    auto font = UIFont::systemFontOfSize(16);
    auto clear = UIColor::clearColor();
    auto grey = colorFromHexString("#b5aea2");
    UIColorRef rest, keyColor;
    if (selected) {
        bgView->setImage(UIImage::imageNamed("idiomResultMenuUnSelectedBg.png"));
        if (!keyWordBgView) {
            keyWordBgView = YVGamePicture::viewNamed("idiomResultListMenuRedIcon.png", {24, 24});
            // The badge centre follows the rows of the column: k 0, 1, 2, 3 give y 30, 54, 75, 99.
            // It is computed once, so a different key needs a new cell, which refreshViewWithData
            // makes.
            const double y = k == 0 ? 30 : k == 3 ? 21.0 * k + 36 : 21.0 * k + 33;
            keyWordBgView->setCenter(CGPointMake(size.width / 2, y));
            addSubview(keyWordBgView);
        }
        if (!keyWordBgLabel) {
            keyWordBgLabel = std::make_shared<UILabel>(keyWordBgView->bounds());
            keyWordBgLabel->setBackgroundColor(UIColor::clearColor());
            keyWordBgLabel->setTextColor(colorFromHexString("#fafaf6"));
            keyWordBgLabel->setText(key);
            keyWordBgLabel->setTextAlignment(NSTextAlignment::Center);
            keyWordBgLabel->setFont(font);
            keyWordBgView->addSubview(keyWordBgLabel);
        }
        if (!redWireView) {
            redWireView = YVGamePicture::viewNamed("idiomResultMenuRedLine.png", {2, 123});
            redWireView->setCenter(CGPointMake(size.width / 2, size.height / 2));
            addSubview(redWireView);
        }
        redWireView->setHidden(false);
        keyWordBgView->setHidden(false);
        rest = single ? clear : UIColor::blackColor();
        // The badge draws the key character itself. The label keeps it in clear colour, so the
        // other characters hold their rows.
        keyColor = clear;
    } else {
        bgView->setImage(UIImage::imageNamed("idiomResultMenuNormalBg.png"));
        if (keyWordBgView) keyWordBgView->setHidden(true);
        if (redWireView) redWireView->setHidden(true);
        rest = single ? clear : grey;
        keyColor = grey;
    }
    yv::AttributedText runs;
    if (hasKey) {
        runs = {{yv::Text::utf16Substring(shown, 0, k), font, rest},
                {key, font, keyColor},
                {yv::Text::utf16Substring(shown, k + 1), font, rest}};
    } else {
        runs = {{shown, font, rest}};
    }
    label->setAttributedText(runs, 2);
    // The label is sized to the new text first and centred after, since sizing changes its frame.
    label->sizeToFit();
    label->setCenter(CGPointMake(size.width / 2, size.height / 2 + 3));
    // Badge and red line were added later than the label and would otherwise lie over its
    // characters.
    bringSubviewToFront(label.get());
}

// paramsData is set before the first refresh because entry 0 takes its text and slot from it.
// keyWordIndex is still 0 in that refresh, so a caller that sets another value has to refresh
// again for entries 1 onward to use it.
std::shared_ptr<YVIdiomResultMenuView> YVIdiomResultMenuView::make(const CGRect& frame, const Chain& chain,
                                                                   std::shared_ptr<YVidiomListingParamsData> params) {
    auto menu = std::make_shared<YVIdiomResultMenuView>(frame);
    menu->build();
    menu->paramsData = std::move(params);
    menu->refreshViewWithData(chain);
    return menu;
}

void YVIdiomResultMenuView::build() {
    scrollView = std::make_shared<UIScrollView>(bounds());
    scrollView->setDelegate(self<YVIdiomResultMenuView>());
    scrollView->setBackgroundColor(UIColor::clearColor());
    scrollView->scrollEnabled = true;
    addSubview(scrollView);
}

void YVIdiomResultMenuView::refreshViewWithData(const Chain& chain) {
    if (!scrollView) return;
    dataArr = chain;
    // The loop walks a copy, since removing a view changes the list of subviews.
    for (auto& v : std::vector(scrollView->subviews())) v->removeFromSuperview();
    viewArr.clear();
    const double W = bounds().size.width;
    auto me = self<YVIdiomResultMenuView>();
    for (size_t i = 0; i < dataArr.size(); ++i) {
        auto cell = YVIdiomResultMenuCellView::make(
            CGRectMake(kEntryWidth * static_cast<double>(i), 0, kEntryWidth, kEntryHeight));
        // Half the strip's width is added so that entry i is centred at offset 67 * i. With W 320,
        // entry 2 has its centre at 294, and offset 134 shows it at 160.
        cell->setCenter(CGPointMake(kEntryWidth * static_cast<double>(i) + W / 2, cell->center().y));
        cell->setTag(static_cast<int64_t>(i));
        if (i == 0) {
            cell->text = paramsData ? paramsData->charWordCopy : std::nullopt;
            // position counts from 1 and keyWordIndex from 0.
            cell->keyWordIndex = paramsData ? paramsData->position - 1 : 0;
        } else {
            cell->keyWordIndex = keyWordIndex;
            cell->text = dataArr[i] ? dataArr[i]->previewIdiom : std::nullopt;
        }
        cell->setDelegate(me);
        viewArr.push_back(cell);
        scrollView->addSubview(cell);
    }
    const double count = static_cast<double>(dataArr.size());
    // The width lets the last entry just reach the middle: 3 entries with W 320 give 454, so the
    // largest offset is 134, which is 2 * 67.
    scrollView->setContentSize(CGSizeMake(kEntryWidth * count + W - kEntryWidth, scrollView->bounds().size.height));
    scrollWithContentOffSetXAnimated(static_cast<float>(count - 1), false);
    currentIndex = static_cast<int32_t>(count) - 1;
    refreshMenuStatus();
}

void YVIdiomResultMenuView::refreshMenuStatus() {
    for (size_t i = 0; i < viewArr.size(); ++i) viewArr[i]->setCellSelected(static_cast<int32_t>(i) == currentIndex);
}

void YVIdiomResultMenuView::scrollWithContentOffSetXFinishScroll(float x, bool) {
    scrollWithContentOffSetXAnimated(x, false);
    refreshMenuStatus();
}

void YVIdiomResultMenuView::scrollWithContentOffSetXAnimated(float x, bool animated) {
    if (!scrollView) return;
    scrollView->setContentOffset(CGPointMake(kEntryWidth * x, 0), animated);
    // Adding half an entry before truncating picks the nearest step: x 1.4 gives 1, x 1.6 gives 2.
    // The index changes at once, even if the scroll is animated.
    currentIndex = static_cast<int32_t>((67.0f * x + 33.5f) / 67.0f);
}

// The end position is reported once, as finished. A tap does not set controlling, so the animation
// it starts sends no reports of its own.
void YVIdiomResultMenuView::YVIdiomResultMenuCellViewClickedAtIndex(int32_t i) {
    scrollWithContentOffSetXAnimated(static_cast<float>(i), true);
    if (auto d = delegate_.lock())
        d->YVIdiomResultMenuViewScrollViewScrollToXAnimatedFinished(static_cast<float>(i), true, true);
    // Set again after the report, in case the delegate moved the strip during the call.
    currentIndex = i;
    refreshMenuStatus();
}

void YVIdiomResultMenuView::scrollViewWillBeginDragging(UIScrollView*) { controlling = true; }

void YVIdiomResultMenuView::scrollViewDidScroll(UIScrollView* view) {
    if (!controlling || !view) return;
    if (auto d = delegate_.lock())
        d->YVIdiomResultMenuViewScrollViewScrollToXAnimatedFinished(
            static_cast<float>(view->contentOffset().x / kEntryWidth), false, false);
}

void YVIdiomResultMenuView::scrollViewWillEndDraggingWithVelocityTargetContentOffset(UIScrollView* view,
                                                                                     CGPoint velocity,
                                                                                     CGPoint* target) {
    if (!view || !target) return;
    const double last = std::max<double>(0, static_cast<double>(dataArr.size()) - 1);
    // The stopping point is projected from the speed, rounded to a whole entry and kept within the
    // chain. Offset 150 with velocity 1 gives 210 / 67, about 3.1, so the strip stops on entry 3
    // at 201, or on the last entry if the chain is shorter.
    const double t = std::clamp(std::round((velocity.x * 60 + view->contentOffset().x) / kEntryWidth), 0.0, last);
    target->x = kEntryWidth * t;
}

void YVIdiomResultMenuView::scrollViewDidEndDecelerating(UIScrollView*) { scrollViewStopAnimation(); }

void YVIdiomResultMenuView::scrollViewDidEndScrollingAnimation(UIScrollView*) { scrollViewStopAnimation(); }

void YVIdiomResultMenuView::scrollViewStopAnimation() {
    if (!scrollView) return;
    const double offset = scrollView->contentOffset().x;
    // The final report has to go out before controlling is cleared, since it is sent only for a
    // move the user's drag began. The highlight below is redrawn in either case.
    if (auto d = delegate_.lock(); d && controlling)
        d->YVIdiomResultMenuViewScrollViewScrollToXAnimatedFinished(static_cast<float>(offset / kEntryWidth), false,
                                                                    true);
    controlling = false;
    currentIndex = static_cast<int32_t>((offset + 33.5) / kEntryWidth);
    refreshMenuStatus();
}
