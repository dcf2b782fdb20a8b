/*
 * Lays out the debug panel and swaps its pages. build places the figures strip, makes one segment
 * per page class and opens the first page; after that the control's action leads through
 * changeCategory to switchTo. debugViewClasses is a copy taken together with the titles, so a
 * segment's index is also the index of its class.
 */
#include "Yovenaiphone/services/debug/XLDebugContainerView.h"

#include "Yovenaiphone/services/debug/XLDebugBaseView.h"
#include "Yovenaiphone/services/debug/XLSystemInfoView.h"
#include "platform/uikit/UISegmentedControl.h"

std::shared_ptr<XLDebugContainerView> XLDebugContainerView::create(const CGRect& frame) {
    auto view = std::make_shared<XLDebugContainerView>(Token{}, frame);
    // Separate from the constructor because build needs self() for the control's target, which
    // works only once a shared_ptr owns the view.
    view->build();
    return view;
}

XLDebugContainerView::XLDebugContainerView(Token, const CGRect& frame) : UIView(frame) {}

void XLDebugContainerView::build() {
    const CGRect f = frame();
    setBackgroundColor(UIColor::blackColor());
    systemInfoView = XLSystemInfoView::create(CGRectMake(f.origin.x, 0, f.size.width, f.size.height / 5));
    addSubview(systemInfoView);

    debugViewClasses = XLDebugBaseView::allDebugViews();
    std::vector<std::string> titles;
    for (const auto& c : debugViewClasses) titles.push_back(c.title());
    segmentedControl = std::make_shared<UISegmentedControl>(titles);
    segmentedControl->setFrame(CGRectMake(0, CGRectGetMaxY(systemInfoView->frame()) + 4, f.size.width, 40));
    segmentedControl->setAutoresizingMask(UIViewAutoresizingFlexibleTopMargin);
    segmentedControl->setTintColor(UIColor::brownColor());
    segmentedControl->setSelectedSegmentIndex(0);
    segmentedControl->addTarget(self<XLDebugContainerView>(), &XLDebugContainerView::changeCategory,
                                UIControlEventValueChanged);
    addSubview(segmentedControl);

    switchTo(0);
}

void XLDebugContainerView::switchTo(int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(debugViewClasses.size())) return;
    const auto& cls = debugViewClasses[static_cast<size_t>(index)];
    // An instance of a subclass counts as this page as well and is kept.
    if (currentView && cls.isKindOfClass(*currentView)) return;
    if (currentView) {
        currentView->removeFromSuperview();
        currentView.reset();
    }
    const CGRect f = frame();
    const CGRect control = segmentedControl->frame();
    // With H = 500 the strip ends at 100, the control spans 104 to 144, and the page starts at 148
    // with height 400 - 40 - 8 = 352, ending at 500.
    currentView = cls.create(CGRectMake(f.origin.x, CGRectGetMaxY(control) + 4, f.size.width,
                                        f.size.height * 4 / 5 - control.size.height - 8));
    if (currentView) addSubview(currentView);
}

void XLDebugContainerView::changeCategory(UISegmentedControl* sender) {
    if (sender) switchTo(sender->selectedSegmentIndex());
}
