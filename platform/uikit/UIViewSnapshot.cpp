// Snapshots of a view tree into the current graphics context.
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIKitInternal.h"
#include "platform/uikit/UIView.h"

bool UIView::drawViewHierarchyInRect(const CGRect& rect, bool afterScreenUpdates) {
    yv::Canvas* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return false;
    if (afterScreenUpdates) layoutIfNeeded();
    const CGRect b = bounds();
    // Nothing to draw counts as success, and the divisions below need a non-zero size.
    if (b.size.width <= 0 || b.size.height <= 0) return true;
    ctx->save();
    // Moved before scaling, so the origin itself is not scaled: bounds of 100x200 drawn into
    // 50x100 at (10, 20) start at (10, 20) at half size.
    ctx->translate(rect.origin.x, rect.origin.y);
    ctx->concat(CGAffineTransformMakeScale(rect.size.width / b.size.width, rect.size.height / b.size.height));
    uikit_internal::renderViewContents(*this, *ctx, yv::RunLoop::main().now());
    ctx->restore();
    return true;
}
