/*
 * Walks a view tree depth first, sorting each view into a kind and handing each child its parent's
 * path plus its own index.
 */
#include "Yovenaiphone/services/debug/DumpTool.h"

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIView.h"

std::string DumpTool::stringPad(int64_t n) {
    std::string pad;
    for (int64_t i = 0; i < n; ++i) pad += "  ";
    return pad;
}

// Subclasses pass the casts too, so View is what remains after the three tests.
DumpTool::Kind DumpTool::kindOfView(const UIView& view) {
    if (dynamic_cast<const UIImageView*>(&view)) return Kind::ImageView;
    if (dynamic_cast<const UILabel*>(&view)) return Kind::Label;
    if (dynamic_cast<const UIButton*>(&view)) return Kind::Button;
    return Kind::View;
}

void DumpTool::inspectView(UIView* view, int64_t depth, const std::string& path) {
    if (!view) return;
    // The pad and the kind are what a dump line would be made of; the walk keeps neither.
    [[maybe_unused]] const std::string pad = stringPad(depth);
    [[maybe_unused]] const Kind kind = kindOfView(*view);
    const auto subviews = view->subviews();
    // Under the path "root" the second subview is visited as "root/1"; a view without subviews
    // ends the recursion.
    for (size_t i = 0; i < subviews.size(); ++i)
        inspectView(subviews[i].get(), depth + 1, path + "/" + std::to_string(i));
}
