#pragma once
// The "File" page of the debug panel: a navigation controller whose root is the file browser
// (XLTableViewController) of the sandbox folder, its bar titled "Debuger Root" in grey. The
// browser's stack belongs to this page and goes with it.
#include <memory>
#include <string>

#include "Yovenaiphone/services/debug/XLDebugBaseView.h"

class UINavigationController;

class XLFileView : public XLDebugBaseView {
    struct Token {
        explicit Token() = default;
    };

public:
    // initWithFrame:
    static std::shared_ptr<XLFileView> create(const CGRect& frame);
    XLFileView(Token, const CGRect& frame);

    static std::string title() { return "File"; }

    std::shared_ptr<UINavigationController> navigationController;

private:
    void build();
};
