// UIView animation blocks, the layout pass and resets of the layer's singletons.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIKitInternal.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UITabBar.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"

namespace {
// Turns property changes made inside UIView animation blocks into layer animations, and runs the
// coalesced layout pass. A block pushes a context on a stack and calls the caller's code;
// recordViewAnimation then reads the innermost context, builds an animation from it and counts it
// in that block's transaction. As animations stop, the transaction counts down, and its completion
// runs once the block has been sealed and none are outstanding. Blocks that create no animation
// rely on a run loop timer instead. The stack, the enabled flag, the list of live transactions and
// the pending layout task are process-wide state, which resetAnimationState puts back to its
// starting values.
struct AnimationContext {
    double duration = 0;
    double delay = 0;
    UIViewAnimationOptions options = 0;
    bool spring = false;
    double damping = 1, velocity = 0;
    bool disabled = false;
    std::shared_ptr<CAViewAnimationTransaction> transaction;
};

// A stack, so that blocks can nest: the last entry governs, and popping it brings the outer
// block's settings back. Allocated with new and not deleted, so no destructor runs at exit.
std::vector<AnimationContext>& contexts() {
    static auto* v = new std::vector<AnimationContext>();
    return *v;
}
bool& animationsEnabled() {
    static bool enabled = true;
    return enabled;
}
// Transactions still waiting for their completion (reset between tests drops their blocks,
// which may hold the views that hold them).
std::vector<std::weak_ptr<CAViewAnimationTransaction>>& liveTransactions() {
    static auto* v = new std::vector<std::weak_ptr<CAViewAnimationTransaction>>();
    return *v;
}
// Holds weak references, so tracking keeps no transaction alive. Once the list exceeds 64 entries,
// expired and finished ones are swept out before the new one is added.
void track(const std::shared_ptr<CAViewAnimationTransaction>& t) {
    auto& v = liveTransactions();
    if (v.size() > 64)
        std::erase_if(v, [](const auto& w) {
            auto p = w.lock();
            return !p || p->done;
        });
    v.push_back(t);
}
yv::RunLoop::TaskId& layoutTask() {
    static yv::RunLoop::TaskId id = 0;
    return id;
}

// A spring overrides the curve bits. Otherwise bits 16 and 17 choose: CurveEaseOut is 2 << 16,
// which shifts down to 2. The transition bits start at 20 and are masked off, so CrossDissolve
// alone (5 << 20) gives 80 & 3 = 0, ease in and out.
std::shared_ptr<CAMediaTimingFunction> curveFor(const AnimationContext& c) {
    if (c.spring) return CAMediaTimingFunction::springFunction(c.damping, c.velocity);
    switch ((c.options >> 16) & 3) {
        case 1:
            return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseIn);
        case 2:
            return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseOut);
        case 3:
            return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionLinear);
        default:
            return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut);
    }
}

void runBlock(const AnimationContext& ctx, const UIView::Animations& animations, UIView::Completion completion) {
    auto txn = std::make_shared<CAViewAnimationTransaction>();
    txn->completion = std::move(completion);
    track(txn);
    // With delay 0.2 and duration 0.3, a block that changes nothing animatable completes after 0.5
    // seconds; with animations disabled it completes after the 0.2 delay alone.
    double total = ctx.delay + ctx.duration;
    if (!animationsEnabled() || ctx.duration <= 0) {
        // No animation: the changes apply at once, the completion runs after the delay.
        AnimationContext none;
        none.disabled = true;
        contexts().push_back(none);
        if (animations) animations();
        contexts().pop_back();
        txn->sealed = true;
        txn->timerTask = yv::RunLoop::main().postDelayed(std::max(0.0, ctx.delay), [txn] { txn->finish(true, false); });
        return;
    }
    AnimationContext c = ctx;
    c.transaction = txn;
    contexts().push_back(c);
    if (animations) animations();
    contexts().pop_back();
    // Sealing comes after the block has returned. Until then animationStopped only counts, so an
    // animation that ends while the block is still running cannot complete the transaction before
    // later changes have joined it.
    txn->sealed = true;
    if (txn->created == 0) {
        // Nothing animatable changed: the completion still comes when the animation is due.
        if (!(ctx.options & UIViewAnimationOptionRepeat))
            txn->timerTask = yv::RunLoop::main().postDelayed(total, [txn] { txn->finish(true, false); });
    } else if (txn->outstanding == 0) {
        // Whatever was created has already stopped during the block, when sealed was still false,
        // so nobody else will finish the transaction. The completion is posted, so it does not run
        // inside the animate call.
        txn->finish(txn->allFinished, true);
    }
}
}  // namespace

// ---- transactions ----

void CAViewAnimationTransaction::animationStopped(bool finished, bool async) {
    --outstanding;
    if (!finished) allFinished = false;
    if (outstanding <= 0 && sealed) finish(allFinished, async);
}

// The done flag lets the completion run at most once, whether the timer or the last animation gets
// here first. The callback is moved out before the call, so the transaction no longer holds what
// it captured.
void CAViewAnimationTransaction::finish(bool finished, bool async) {
    if (done) return;
    done = true;
    yv::RunLoop::main().cancel(timerTask);
    auto c = std::move(completion);
    completion = nullptr;
    if (!c) return;
    if (async)
        yv::RunLoop::main().post([c, finished] { c(finished); });
    else
        c(finished);
}

// ---- UIView statics ----

void UIView::animateWithDuration(double duration, Animations animations) {
    animateWithDuration(duration, 0, 0, std::move(animations), nullptr);
}

void UIView::animateWithDuration(double duration, Animations animations, Completion completion) {
    animateWithDuration(duration, 0, 0, std::move(animations), std::move(completion));
}

void UIView::animateWithDuration(double duration, double delay, UIViewAnimationOptions options, Animations animations,
                                 Completion completion) {
    AnimationContext c;
    c.duration = duration;
    c.delay = delay;
    c.options = options;
    runBlock(c, animations, std::move(completion));
}

void UIView::animateWithDuration(double duration, double delay, double dampingRatio, double velocity,
                                 UIViewAnimationOptions options, Animations animations, Completion completion) {
    AnimationContext c;
    c.duration = duration;
    c.delay = delay;
    c.options = options;
    c.spring = true;
    c.damping = dampingRatio;
    c.velocity = velocity;
    runBlock(c, animations, std::move(completion));
}

void UIView::transitionWithView(const std::shared_ptr<UIView>&, double duration, UIViewAnimationOptions options,
                                Animations animations, Completion completion) {
    // The content changes at once; the completion comes after the duration.
    AnimationContext none;
    // A disabled entry on top hides an enclosing animation block, so changes made here are not
    // recorded even when nested in one.
    none.disabled = true;
    contexts().push_back(none);
    if (animations) animations();
    contexts().pop_back();
    auto txn = std::make_shared<CAViewAnimationTransaction>();
    txn->completion = std::move(completion);
    txn->sealed = true;
    txn->timerTask = yv::RunLoop::main().postDelayed(animationsEnabled() ? std::max(0.0, duration) : 0,
                                                     [txn] { txn->finish(true, false); });
}

void UIView::performWithoutAnimation(const Animations& actions) {
    AnimationContext none;
    none.disabled = true;
    contexts().push_back(none);
    if (actions) actions();
    contexts().pop_back();
}

void UIView::setAnimationsEnabled(bool enabled) { animationsEnabled() = enabled; }
bool UIView::areAnimationsEnabled() { return animationsEnabled(); }

// ---- recording ----

namespace uikit_internal {

bool viewAnimationRecording() {
    auto& v = contexts();
    return !v.empty() && !v.back().disabled && v.back().transaction;
}

void recordViewAnimation(CALayer& layer, const std::string& keyPath, const CAValue& from, const CAValue& to) {
    if (!viewAnimationRecording()) return;
    AnimationContext& c = contexts().back();
    auto anim = CABasicAnimation::animationWithKeyPath(keyPath);
    anim->fromValue = from;
    anim->toValue = to;
    anim->duration = c.duration;
    double now = yv::RunLoop::main().now();
    if (c.delay > 0) {
        anim->beginTime = now + c.delay;
        // Filling backwards shows the from value during the delay; the layer would otherwise show
        // the new value until beginTime.
        anim->fillMode = kCAFillModeBackwards;
    }
    anim->timingFunction = curveFor(c);
    if (c.options & UIViewAnimationOptionRepeat) anim->repeatCount = std::numeric_limits<float>::infinity();
    anim->autoreverses = (c.options & UIViewAnimationOptionAutoreverse) != 0;
    anim->allowsUserInteraction = (c.options & UIViewAnimationOptionAllowUserInteraction) != 0;
    anim->transaction = c.transaction;
    // created tells runBlock whether the block animated anything at all, while outstanding falls
    // again as animations stop.
    c.transaction->created++;
    c.transaction->outstanding++;
    // Several animations of one property run side by side; the newest shows.
    std::string key = keyPath;
    // A second animation of "opacity" running beside the first gets the key "opacity-2", the next
    // "opacity-3", so the earlier ones are not replaced.
    for (int n = 2; layer.animationForKey(key); ++n) key = keyPath + "-" + std::to_string(n);
    layer.addAnimation(anim, key);
}

// ---- layout pass ----

void scheduleLayoutPass() {
    auto& id = layoutTask();
    // Asked for every view that moves or needs layout, many times a frame: the pending pass is
    // moved behind what was posted since rather than dropped and posted anew.
    if (id) id = yv::RunLoop::main().postAgainDelayed(id, 0);
    // A nonzero id means the pending pass was moved. Zero means there was none to move, so a new
    // one is posted.
    if (id) return;
    id = yv::RunLoop::main().postDelayed(0, [] {
        // Cleared before the layout runs, so a view that asks for layout during the pass gets a
        // new task rather than this running one.
        layoutTask() = 0;
        layoutAllWindows();
    });
}

void layoutAllWindows() {
    for (auto& w : UIApplication::sharedApplication()->windows()) w->layoutIfNeeded();
}

void resetAppearance() {
    UINavigationBar::appearance() = UINavigationBar::Appearance();
    UIBarButtonItem::appearance() = UIBarButtonItem::Appearance();
    UITabBar::appearance() = UITabBar::Appearance();
}

void resetAnimationState() {
    for (auto& w : liveTransactions())
        if (auto t = w.lock()) {
            // Marked done as well as emptied, because a timer still pending holds the transaction
            // and will call finish, which then returns at once.
            t->done = true;
            t->completion = nullptr;
        }
    liveTransactions().clear();
    contexts().clear();
    animationsEnabled() = true;
    layoutTask() = 0;
}
}  // namespace uikit_internal
