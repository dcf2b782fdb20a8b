/*
 * Builds a page filled by a navigation controller's view, with the file browser as its root
 * screen. Asking for the browser's view loads it, and loading lists the sandbox root, so the page
 * has its content from the start.
 */
#include "Yovenaiphone/services/debug/XLFileView.h"

#include "Yovenaiphone/services/debug/XLTableViewController.h"
#include "platform/uikit/UINavigationController.h"

std::shared_ptr<XLFileView> XLFileView::create(const CGRect& frame) {
    auto page = std::make_shared<XLFileView>(Token{}, frame);
    page->build();
    return page;
}

// Token is private, so other classes go through create, which also runs build; make_shared still
// needs a public constructor.
XLFileView::XLFileView(Token, const CGRect& frame) : XLDebugBaseView(frame) {}

void XLFileView::build() {
    setBackgroundColor(UIColor::blackColor());
    auto browser = std::make_shared<XLTableViewController>(UITableViewStyle::Plain);
    browser->view()->setFrame(bounds());
    navigationController = std::make_shared<UINavigationController>(browser);
    auto navView = navigationController->view();
    navView->setFrame(bounds());
    navView->setBackgroundColor(UIColor::blackColor());
    navView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    if (auto top = navigationController->navigationBar()->topItem()) top->setTitle("Debuger Root");
    navigationController->navigationBar()->setTintColor(UIColor::grayColor());
    addSubview(navView);
}
