/*
 * Lays a chain's steps side by side in a paged scroll view, with guide lines behind the current
 * page's rows. make() runs build() first, since refreshViewWithDataAnimated() returns early
 * without a scroll view; a refresh then replaces the pages and moves to the last one. A drag
 * reports its offset to the delegate, while a move ordered from outside sets the offset without
 * such a report. The dragging flag keeps the two apart, and index names the page whose rows the
 * guide lines follow.
 */
#include "Yovenaiphone/games/YVIdiomResultContentView.h"

#include <algorithm>
#include <cmath>

#include "Yovenaiphone/data/models/YVIdiomListingData.h"
#include "Yovenaiphone/games/YVGamePicture.h"
#include "platform/uikit/UIScreen.h"

namespace {
bool idiomResultFourInch() {
    const CGSize pixels = UIScreen::mainScreen()->currentMode().size;
    return pixels.width == 640 && pixels.height == 1136;
}
}  // namespace

double YVIdiomResultContentView::pageTop() { return idiomResultFourInch() ? 0 : -15; }

std::shared_ptr<YVIdiomResultContentView> YVIdiomResultContentView::make(const CGRect& frame, const Chain& chain) {
    auto view = std::make_shared<YVIdiomResultContentView>(frame);
    view->build();
    view->refreshViewWithDataAnimated(chain, true);
    return view;
}

YVIdiomResultContentView::YVIdiomResultContentView(const CGRect& frame) : UIView(frame) {}

void YVIdiomResultContentView::build() {
    auto first = YVGamePicture::viewNamed("idiomResultListRedLine_1.png", {40, 30});
    first->setCenter(CGPointMake(first->center().x, first->center().y - 10));
    first->setAlpha(1);
    addSubview(first);
    redLineArr.push_back(first);
    // Each of these pieces starts 64 points, one row, under the one before: y is 20 for p = 2 and
    // 212 for p = 5. They begin transparent until showRedLines() fades them in.
    for (int p = 2; p <= 5; ++p) {
        auto piece = YVGamePicture::viewNamed("idiomResultListRedLine_" + std::to_string(p) + ".png", {40, 64});
        const CGSize size = piece->bounds().size;
        piece->setAlpha(0);
        piece->setFrame(CGRectMake(0, 20 + 64 * (p - 2), size.width, size.height));
        addSubview(piece);
        redLineArr.push_back(piece);
        if (p == 5) lastRedLine = piece;
    }
    // The end piece lies below the fourth row, which only the tall screen has room for.
    lastRedLine->setHidden(!idiomResultFourInch());

    scrollView = std::make_shared<UIScrollView>(bounds());
    scrollView->setDelegate(self<YVIdiomResultContentView>());
    scrollView->setBackgroundColor(UIColor::clearColor());
    scrollView->scrollEnabled = true;
    scrollView->pagingEnabled = true;
    addSubview(scrollView);
}

double YVIdiomResultContentView::pageWidth() const { return scrollView ? scrollView->bounds().size.width : 0; }

void YVIdiomResultContentView::refreshViewWithDataAnimated(const Chain& chain, bool animated) {
    if (!scrollView) return;
    for (auto& v : std::vector(scrollView->subviews())) v->removeFromSuperview();
    dataArr = chain;
    const double W = pageWidth(), H = scrollView->bounds().size.height;
    auto me = self<YVIdiomResultContentView>();
    for (size_t i = 0; i < dataArr.size(); ++i) {
        auto page = YVIdiomResultListView::make(CGRectMake(static_cast<double>(i) * W, pageTop(), W, H), dataArr[i]);
        page->setDelegate(me);
        page->setUserInteractionEnabled(true);
        page->index = static_cast<int32_t>(i);
        // The toggle is needed even without animation, as a new page starts folded. A chain of
        // several steps does not replay the drop.
        page->startDropAnimationAnimated(animated && dataArr.size() == 1);
        scrollView->addSubview(page);
    }
    scrollView->setContentSize(CGSizeMake(W * static_cast<double>(dataArr.size()), H));
    // Three steps give x = 2, the last page. An empty chain gives -1, for which index comes out as
    // 0 and showRedLines() stops at its range check.
    scrollWithContentOffSetXAnimatedFinished(static_cast<float>(dataArr.size()) - 1, false, false);
    showRedLines();
}

void YVIdiomResultContentView::scrollWithContentOffSetXAnimatedFinished(float x, bool animated, bool finished) {
    if (!dragging && scrollView) {
        hideRedLines();
        const double W = pageWidth();
        scrollView->setContentOffset(CGPointMake(x * W, 0), animated);
        // Adding half a page before the cast rounds to the nearest page: x = 1.6 gives 2.1 and so
        // 2, x = 1.4 gives 1.9 and so 1. A zero width falls back to page 0 instead of dividing by
        // zero.
        index = W > 0 ? static_cast<int32_t>((x * W + W / 2) / W) : 0;
    }
    if (finished) showRedLines();
}

void YVIdiomResultContentView::finishScrollToContentOffSetX(float x) {
    scrollWithContentOffSetXAnimatedFinished(x, true, false);
    showRedLines();
}

void YVIdiomResultContentView::showRedLines() {
    if (index < 0 || index >= static_cast<int32_t>(dataArr.size()) || redLineArr.size() < 5) return;
    const auto& step = dataArr[static_cast<size_t>(index)];
    // A missing step counts as no rows. The cap keeps j within the pieces, as a step may hold more
    // candidates than its page shows.
    const size_t k = std::min<size_t>(step ? step->idiom.size() : 0, YVIdiomResultListView::kMaxRows);
    for (size_t j = 0; j <= k; ++j) {
        std::shared_ptr<UIImageView> piece = j < k ? redLineArr[j] : lastRedLine;
        if (j == k) {
            const CGSize size = piece->bounds().size;
            // This is the slot right after the last row's piece: three rows give y = 148, where
            // the fourth piece would sit, and four rows give 212.
            piece->setFrame(CGRectMake(0, 64.0 * static_cast<double>(k) - 44, size.width, size.height));
        }
        std::weak_ptr<UIImageView> weakPiece = piece;
        UIView::animateWithDuration(0.3, [weakPiece] {
            if (auto p = weakPiece.lock()) p->setAlpha(1);
        });
    }
}

void YVIdiomResultContentView::hideRedLines() {
    for (auto& piece : redLineArr) piece->setAlpha(0);
}

void YVIdiomResultContentView::idiomResultListViewSelectedAtIndexWithTextUpdateMethod(int32_t row,
                                                                                      const std::string& text,
                                                                                      bool update) {
    auto d = delegate_.lock();
    if (update) {
        if (d)
            d->YVIdiomResultContentViewScrollViewDidSelectedIdiomWithTextWithSectionIndexWithLineIndex(text, index,
                                                                                                       row);
        return;
    }
    // The row is already its step's choice, so the next step exists: move on to it. A mark on
    // the last page (its continuation is still on its way) has no page to move to.
    if (index + 1 >= static_cast<int32_t>(dataArr.size())) return;
    // Moving first advances index, unless a drag blocks it, so the report below names the new
    // page: from page 0 it sends 1.0 and 1.
    scrollWithContentOffSetXAnimatedFinished(static_cast<float>(index + 1), true, true);
    if (d)
        d->YVIdiomResultContentViewScrollViewDidScrollWithXWithIndexFinishScroll(static_cast<float>(index), index,
                                                                                 true);
}

void YVIdiomResultContentView::scrollViewWillBeginDragging(UIScrollView*) {
    dragging = true;
    hideRedLines();
}

void YVIdiomResultContentView::scrollViewDidScroll(UIScrollView* view) {
    // Offsets set by code arrive here too; reporting them would send the strip's own moves back to
    // it.
    if (!dragging || !view) return;
    const double W = view->bounds().size.width;
    if (auto d = delegate_.lock(); d && W > 0)
        d->YVIdiomResultContentViewScrollViewDidScrollWithXWithIndexFinishScroll(
            static_cast<float>(view->contentOffset().x / W), index, false);
}

void YVIdiomResultContentView::scrollViewDidEndDecelerating(UIScrollView* view) {
    if (!view) return;
    const double W = view->bounds().size.width;
    // Rounds to the nearest page. At offset 0 the quotient is -0.5, which floor turns into -1, so
    // index is 0; a plain cast would give 0 and then page 1.
    if (W > 0) index = static_cast<int32_t>(std::floor((view->contentOffset().x - W / 2) / W) + 1);
    if (auto d = delegate_.lock(); d && dragging && W > 0)
        d->YVIdiomResultContentViewScrollViewDidScrollWithXWithIndexFinishScroll(
            static_cast<float>(view->contentOffset().x / W), index, true);
    // Cleared after the report, so a move the delegate asks for in reply is still ignored.
    dragging = false;
    showRedLines();
}
