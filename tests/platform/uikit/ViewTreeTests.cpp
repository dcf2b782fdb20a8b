/*
 * Checks the view tree's basic rules: hit testing, coordinate conversion, autoresizing, move
 * callbacks, subview order, layout passes, walks over a changing list, text dumps and text sizing.
 * Several tests are tables whose cases each build a small tree, perform one step and compare the
 * result, with the case name in the failure message. Tags identify views where pointers would be
 * unreadable. Layout waits for the main run loop unless layoutIfNeeded is called, so tests that
 * count passes drive the loop themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/platform/uikit/UIKitTestSupport.h"

using uitest::view;

// The result is a tag: 99 for the window, 1 for the parent and higher numbers for what a case
// adds. A wanted 99 therefore means that the point fell through the parent and all it holds.
TEST(UIViewHitTest, TableOfCases) {
    struct Case {
        const char* name;
        std::function<void(UIView& parent)> build;  // the parent (tag 1) is at (0,0,200,200) in the window
        CGPoint point;
        int64_t want;
    };
    const Case cases[] = {
        {"child", [](UIView& p) { p.addSubview(view(CGRectMake(10, 10, 50, 50), 2)); }, {20, 20}, 2},
        {"parent beside the child",
         [](UIView& p) { p.addSubview(view(CGRectMake(10, 10, 50, 50), 2)); },
         {100, 100},
         1},
        {"outside everything", [](UIView&) {}, {300, 300}, 99},
        {"hidden child",
         [](UIView& p) {
             auto c = view(CGRectMake(10, 10, 50, 50), 2);
             // The point lies inside the child, but hidden views are skipped, so the parent behind
             // it answers.
             c->setHidden(true);
             p.addSubview(c);
         },
         {20, 20},
         1},
        {"alpha 0.005 child",
         [](UIView& p) {
             auto c = view(CGRectMake(10, 10, 50, 50), 2);
             // This case and the next lie on either side of the opacity limit: at 0.005 the child
             // no longer takes touches, at 0.02 it does.
             c->setAlpha(0.005);
             p.addSubview(c);
         },
         {20, 20},
         1},
        {"alpha 0.02 child",
         [](UIView& p) {
             auto c = view(CGRectMake(10, 10, 50, 50), 2);
             c->setAlpha(0.02);
             p.addSubview(c);
         },
         {20, 20},
         2},
        {"interaction off on the child",
         [](UIView& p) {
             auto c = view(CGRectMake(10, 10, 50, 50), 2);
             // Switching interaction off removes only this child from the search; its parent still
             // answers.
             c->setUserInteractionEnabled(false);
             p.addSubview(c);
         },
         {20, 20},
         1},
        {"interaction off on the parent hides its children",
         [](UIView& p) {
             // On the parent the same switch takes out the whole subtree, including a child that
             // would accept the touch itself, and the window is hit.
             p.setUserInteractionEnabled(false);
             p.addSubview(view(CGRectMake(10, 10, 50, 50), 2));
         },
         {20, 20},
         99},
        {"child outside its parent is not reached",
         [](UIView& p) { p.addSubview(view(CGRectMake(250, 10, 50, 50), 2)); },
         {260, 20},
         99},
        {"child sticking out is reached inside the parent",
         [](UIView& p) { p.addSubview(view(CGRectMake(180, 10, 50, 50), 2)); },
         {190, 20},
         2},
        {"scaled child covers more",
         [](UIView& p) {
             auto c = view(CGRectMake(50, 50, 20, 20), 2);
             // Scaling works about the centre (60, 60), so the 20-point square grows to cover 40
             // to 80 on both axes. The point (42, 42) is inside that, though outside the original
             // 50 to 70.
             c->setTransform(CGAffineTransformMakeScale(2, 2));
             p.addSubview(c);
         },
         {42, 42},
         2},
        {"rotated child",
         [](UIView& p) {
             auto c = view(CGRectMake(50, 90, 100, 20), 2);  // centre (100, 100)
             // A quarter turn about the centre makes the view 20 wide and 100 high. It now covers
             // x 90 to 110 and y 50 to 150, which includes (100, 140).
             c->setTransform(CGAffineTransformMakeRotation(M_PI / 2));
             p.addSubview(c);
         },
         {100, 140},
         2},
        {"rotated child no longer covers its old frame",
         [](UIView& p) {
             auto c = view(CGRectMake(50, 90, 100, 20), 2);
             // The same turn seen from the other side: (140, 100) was within the unrotated x range
             // 50 to 150 but is outside 90 to 110.
             c->setTransform(CGAffineTransformMakeRotation(M_PI / 2));
             p.addSubview(c);
         },
         {140, 100},
         1},
        {"offset bounds (scrolled content)",
         [](UIView& p) {
             // With the bounds origin at y 100, window y 20 becomes 120 in the parent's
             // coordinates, inside the child's 110 to 160.
             p.setBounds(CGRectMake(0, 100, 200, 200));
             p.addSubview(view(CGRectMake(10, 110, 50, 50), 2));
         },
         {20, 20},
         2},
        {"offset bounds move content away",
         [](UIView& p) {
             // The point is again 120 in the parent's coordinates, but this child ends at 60.
             p.setBounds(CGRectMake(0, 100, 200, 200));
             p.addSubview(view(CGRectMake(10, 10, 50, 50), 2));
         },
         {20, 20},
         1},
        {"the front sibling wins",
         [](UIView& p) {
             // Both children contain (40, 40). The one added later lies in front and is asked
             // first.
             p.addSubview(view(CGRectMake(10, 10, 50, 50), 2));
             p.addSubview(view(CGRectMake(30, 30, 50, 50), 3));
         },
         {40, 40},
         3},
        {"a label over a button lets the tap through",
         [](UIView& p) {
             auto b = std::make_shared<UIButton>(CGRectMake(10, 10, 100, 40));
             b->setTag(4);
             p.addSubview(b);
             // Labels do not take touches by default, so the search goes past this one to the
             // button behind it.
             auto l = std::make_shared<UILabel>(CGRectMake(10, 10, 100, 40));
             l->setTag(5);
             p.addSubview(l);
         },
         {20, 20},
         4},
    };
    for (const auto& c : cases) {
        auto window = testenv::keyWindow(uitest::kWindowTag);
        auto parent = view(CGRectMake(0, 0, 200, 200), 1);
        window->addSubview(parent);
        c.build(*parent);
        EXPECT_EQ(uitest::hitTag(*window, c.point), c.want) << c.name;
    }
}

TEST(UIViewGeometry, FrameBoundsCenterAndConversion) {
    auto window = testenv::keyWindow(uitest::kWindowTag);
    auto a = view(CGRectMake(10, 20, 100, 100));
    auto b = view(CGRectMake(5, 5, 40, 40));
    window->addSubview(a);
    a->addSubview(b);
    // The centre is the frame's origin plus half its size: 10 + 50 and 20 + 50.
    EXPECT_EQ(a->center(), CGPointMake(60, 70));
    EXPECT_EQ(a->bounds(), CGRectMake(0, 0, 100, 100));
    // The offsets of both levels add up, 10 + 5 and 20 + 5. A null target stands for the window.
    EXPECT_EQ(b->convertPointToView({0, 0}, nullptr), CGPointMake(15, 25));
    EXPECT_EQ(window->convertPointToView({15, 25}, b.get()), CGPointZero);
    a->setBounds(CGRectMake(0, 10, 100, 100));  // content moves up by 10
    // The bounds origin of `a` is subtracted on the way up: 20 + 5 - 10 = 15.
    EXPECT_EQ(b->convertPointToView({0, 0}, nullptr), CGPointMake(15, 15));
    // Converting to the direct parent stays within that parent's coordinates, so its shifted
    // bounds origin does not matter.
    EXPECT_EQ(b->convertRectToView(b->bounds(), a.get()), CGRectMake(5, 5, 40, 40));

    // A transform changes the frame but not the bounds; conversions follow it both ways.
    b->setTransform(CGAffineTransformMakeScale(2, 2));
    // The centre stays at (25, 25) while the size doubles to 80, which puts the origin at 25 - 40
    // = -15.
    EXPECT_EQ(b->frame(), CGRectMake(-15, -15, 80, 80));
    EXPECT_EQ(b->bounds().size, CGSizeMake(40, 40));
    // The point is (-10, 10) from the centre of `b`, so scaling takes it to (5, 45) in `a` and
    // then to (15, 55) in the window. Converting back has to undo each step, with a tolerance for
    // rounding.
    CGPoint p = b->convertPointToView({10, 30}, window.get());
    CGPoint q = b->convertPointFromView(p, window.get());
    EXPECT_NEAR(q.x, 10, 1e-9);
    EXPECT_NEAR(q.y, 30, 1e-9);
    // Views in trees without a window convert through their roots.
    auto loose = view(CGRectMake(100, 100, 10, 10));
    // Each root's coordinates count as the same space: 101 - 10 = 91 across, and 101 - 20 + 10 =
    // 91 down because of the bounds origin of `a`.
    EXPECT_EQ(loose->convertPointToView({1, 1}, a.get()), CGPointMake(91, 91));
}

// Along each axis the parent's change is split among the flexible parts in proportion to their old
// sizes. With both side margins flexible, 10 and 60 share +100, so the left one gains 100 * 10 /
// 70. With all three, the left margin gains 10 and the width 30, giving x 20 and width 60. A
// flexible right margin alone absorbs everything, which looks the same as no mask.
TEST(UIViewAutoresizing, TableOfMasks) {
    struct Case {
        const char* name;
        UIViewAutoresizing mask;
        CGRect want;
    };
    const auto L = UIViewAutoresizingFlexibleLeftMargin, W = UIViewAutoresizingFlexibleWidth,
               R = UIViewAutoresizingFlexibleRightMargin, T = UIViewAutoresizingFlexibleTopMargin,
               H = UIViewAutoresizingFlexibleHeight, B = UIViewAutoresizingFlexibleBottomMargin;
    // The child starts at (10, 10, 30, 30) in a 100 × 100 parent that becomes 200 × 150:
    // x axis: left 10, width 30, right 60, +100; y axis: top 10, height 30, bottom 60, +50.
    const Case cases[] = {
        {"none", UIViewAutoresizingNone, CGRectMake(10, 10, 30, 30)},
        {"width", W, CGRectMake(10, 10, 130, 30)},
        {"left margin", L, CGRectMake(110, 10, 30, 30)},
        {"right margin only", R, CGRectMake(10, 10, 30, 30)},
        {"both margins", L | R, CGRectMake(10 + 100.0 * 10 / 70, 10, 30, 30)},
        {"width and right margin", W | R, CGRectMake(10, 10, 30 + 100.0 * 30 / 90, 30)},
        {"all three", L | W | R, CGRectMake(20, 10, 60, 30)},
        {"height and top margin", H | T, CGRectMake(10, 10 + 50.0 * 10 / 40, 30, 30 + 50.0 * 30 / 40)},
        {"bottom margin", B, CGRectMake(10, 10, 30, 30)},
        {"width and height", W | H, CGRectMake(10, 10, 130, 80)},
    };
    for (const auto& c : cases) {
        auto parent = view(CGRectMake(0, 0, 100, 100));
        auto child = view(CGRectMake(10, 10, 30, 30));
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        // Resizing the parent is what triggers the adjustment, so the mask and the parent link
        // have to be in place by now.
        parent->setFrame(CGRectMake(0, 0, 200, 150));
        CGRect f = child->frame();
        // Compared with a tolerance because shares such as 1000 / 70 are not exact in floating
        // point.
        EXPECT_NEAR(f.origin.x, c.want.origin.x, 1e-9) << c.name;
        EXPECT_NEAR(f.origin.y, c.want.origin.y, 1e-9) << c.name;
        EXPECT_NEAR(f.size.width, c.want.size.width, 1e-9) << c.name;
        EXPECT_NEAR(f.size.height, c.want.size.height, 1e-9) << c.name;
    }

    // Flexible parts of zero size share the change equally; a parent that does not
    // autoresize its subviews leaves them; moving the parent changes nothing.
    auto parent = view(CGRectMake(0, 0, 100, 100));
    auto edge = view(CGRectMake(0, 0, 100, 20));
    // The child is as wide as its parent, so both margins are 0 and offer no proportions to split
    // by. The later +40 is halved, and x becomes 20.
    edge->setAutoresizingMask(L | R);
    auto fixed = view(CGRectMake(10, 10, 30, 30));
    fixed->setAutoresizingMask(W);
    parent->addSubview(edge);
    parent->addSubview(fixed);
    parent->setAutoresizesSubviews(true);
    // Only the origin differs from before; the size stays 100 by 100, so no child may be adjusted.
    parent->setFrame(CGRectMake(50, 50, 100, 100));
    EXPECT_EQ(fixed->frame(), CGRectMake(10, 10, 30, 30));
    parent->setFrame(CGRectMake(0, 0, 140, 100));
    EXPECT_EQ(edge->frame(), CGRectMake(20, 0, 100, 20));
    parent->setAutoresizesSubviews(false);
    parent->setFrame(CGRectMake(0, 0, 300, 100));
    // The width is 70 from the earlier growth, 30 + 40. The further +160 is ignored now that the
    // parent leaves its subviews alone.
    EXPECT_EQ(fixed->frame(), CGRectMake(10, 10, 70, 30));
}

namespace {
// Logs its move callbacks as "<name>.<callback>(<argument name>)".
class MoveLogView : public UIView {
public:
    // The log is not owned and must outlive the view, which can still write to it while trees are
    // being taken apart.
    MoveLogView(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    void willMoveToSuperview(UIView* s) override { add("willMoveToSuperview", s); }
    void didMoveToSuperview() override { add("didMoveToSuperview", nullptr, false); }
    void willMoveToWindow(UIWindow* w) override { add("willMoveToWindow", w); }
    void didMoveToWindow() override { add("didMoveToWindow", nullptr, false); }
    void didAddSubview(UIView* v) override { add("didAddSubview", v); }
    void willRemoveSubview(UIView* v) override { add("willRemoveSubview", v); }

private:
    // Views of this class appear under their given name, others under their class name, which is
    // how the window shows up as "UIWindow".
    static std::string nameOf(UIView* v) {
        if (!v) return "nil";
        if (auto m = dynamic_cast<MoveLogView*>(v)) return m->name_;
        return v->className();
    }
    // Callbacks without a parameter pass false for `withArg`; otherwise they would be logged with
    // a misleading "(nil)".
    void add(const std::string& what, UIView* arg, bool withArg = true) {
        log_->push_back(name_ + "." + what + (withArg ? "(" + nameOf(arg) + ")" : ""));
    }
    std::string name_;
    std::vector<std::string>* log_;
};
}  // namespace

// Superview callbacks go to the moved view alone, while window callbacks also reach its
// descendants, and the will calls finish for the whole subtree before the did calls begin. Where
// the window does not change, as in a move between two parents of one window, no window callback
// is expected.
TEST(UIViewMoveCallbacks, PlatformOrderTable) {
    using Step = std::function<void(UIView & p1, UIView & p2, const std::shared_ptr<UIView>& child)>;
    struct Case {
        const char* name;
        bool parentsInWindow;
        Step arrange;  // not logged
        Step act;      // logged
        std::vector<std::string> want;
    };
    const Step nothing = [](UIView&, UIView&, const auto&) {};
    const Step addToP1 = [](UIView& p1, UIView&, const auto& c) { p1.addSubview(c); };
    const Case cases[] = {
        {"add in a window",
         true,
         nothing,
         addToP1,
         {"child.willMoveToSuperview(p1)", "child.willMoveToWindow(UIWindow)", "grandchild.willMoveToWindow(UIWindow)",
          "child.didMoveToWindow", "grandchild.didMoveToWindow", "child.didMoveToSuperview",
          "p1.didAddSubview(child)"}},
        {"add outside any window",
         false,
         nothing,
         addToP1,
         {"child.willMoveToSuperview(p1)", "child.didMoveToSuperview", "p1.didAddSubview(child)"}},
        {"remove from a window",
         true,
         addToP1,
         [](UIView&, UIView&, const auto& c) { c->removeFromSuperview(); },
         {"p1.willRemoveSubview(child)", "child.willMoveToSuperview(nil)", "child.willMoveToWindow(nil)",
          "grandchild.willMoveToWindow(nil)", "child.didMoveToWindow", "grandchild.didMoveToWindow",
          "child.didMoveToSuperview"}},
        {"move between parents of one window",
         true,
         addToP1,
         [](UIView&, UIView& p2, const auto& c) { p2.addSubview(c); },
         {"p1.willRemoveSubview(child)", "child.willMoveToSuperview(p2)", "child.didMoveToSuperview",
          "p2.didAddSubview(child)"}},
        {"adding a subview again only reorders",
         true,
         [](UIView& p1, UIView&, const auto& c) {
             p1.addSubview(c);
             // A plain view is put in front, so that adding the child again really has an order to
             // change. Even so the list of expected callbacks is empty.
             p1.addSubview(view(CGRectZero));
         },
         addToP1,
         {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> log;
        auto window = testenv::keyWindow(uitest::kWindowTag);
        auto p1 = std::make_shared<MoveLogView>("p1", &log);
        auto p2 = std::make_shared<MoveLogView>("p2", &log);
        auto child = std::make_shared<MoveLogView>("child", &log);
        // The grandchild shows which callbacks travel down the subtree. Attaching it writes log
        // entries of its own, which are cleared before the step under test.
        child->addSubview(std::make_shared<MoveLogView>("grandchild", &log));
        if (c.parentsInWindow) {
            window->addSubview(p1);
            window->addSubview(p2);
        }
        c.arrange(*p1, *p2, child);
        // From here on the log holds only what `act` causes.
        log.clear();
        c.act(*p1, *p2, child);
        EXPECT_EQ(log, c.want) << c.name;
    }
}

TEST(UIViewTree, OrderingOperationsAndTags) {
    auto p = view(CGRectMake(0, 0, 10, 10), 1);
    // Tags 2 to 5 stand for a to d, which is the key to reading the number lists below.
    auto a = view(CGRectZero, 2), b = view(CGRectZero, 3), c = view(CGRectZero, 4), d = view(CGRectZero, 5);
    p->addSubview(a);
    p->addSubview(b);
    p->insertSubviewAtIndex(c, 0);             // c a b
    p->insertSubviewAboveSubview(d, a.get());  // c a d b
    // Reads the tags from back to front, the same order as the letters in the comments.
    auto tags = [&] {
        std::vector<int64_t> t;
        for (auto& s : p->subviews()) t.push_back(s->tag());
        return t;
    };
    EXPECT_EQ(tags(), (std::vector<int64_t>{4, 2, 5, 3}));
    p->bringSubviewToFront(c.get());  // a d b c
    p->sendSubviewToBack(b.get());    // b a d c
    EXPECT_EQ(tags(), (std::vector<int64_t>{3, 2, 5, 4}));
    p->exchangeSubviewAtIndexWithSubviewAtIndex(0, 3);  // c a d b
    p->exchangeSubviewAtIndexWithSubviewAtIndex(0, 9);  // out of range: nothing
    EXPECT_EQ(tags(), (std::vector<int64_t>{4, 2, 5, 3}));
    // The view is already in the list, so it is moved and not entered a second time. The same
    // holds for the next insertion, and the count stays at 4.
    p->insertSubviewBelowSubview(b, a.get());  // c b a d
    EXPECT_EQ(tags(), (std::vector<int64_t>{4, 3, 2, 5}));
    p->insertSubviewAtIndex(a, 99);  // clamped to the end: c b d a
    EXPECT_EQ(tags(), (std::vector<int64_t>{4, 3, 5, 2}));

    // A view cannot become its own descendant.
    a->addSubview(view(CGRectZero, 6));
    // `p` contains `a`, so putting `p` below a child of `a` would close a loop. The request is
    // ignored, as is adding `a` to itself, and the tree stays as it was.
    a->subviews()[0]->addSubview(p);
    a->addSubview(a);
    EXPECT_EQ(p->superview(), nullptr);
    EXPECT_EQ(a->subviews().size(), 1u);

    // viewWithTag searches the view itself first, then depth first in subview order.
    auto deep = view(CGRectZero, 7);
    // Tag 7 now exists twice: directly under `c`, and two levels down under `b`.
    b->addSubview(view(CGRectZero, 8));
    b->subviews()[0]->addSubview(deep);
    c->addSubview(view(CGRectZero, 7));
    EXPECT_EQ(p->viewWithTag(1), p);
    EXPECT_EQ(p->viewWithTag(7), c->subviews()[0]);  // c comes before b
    // Starting at `b` leaves the match under `c` out of reach, so the deeper one is found.
    EXPECT_EQ(b->viewWithTag(7), deep);
    EXPECT_EQ(p->viewWithTag(42), nullptr);

    // Removing a view leaves the tree; a released parent clears its children's back reference.
    d->removeFromSuperview();
    EXPECT_EQ(d->superview(), nullptr);
    EXPECT_EQ(p->subviews().size(), 3u);
    std::weak_ptr<UIView> weakParent = p;
    // This drops the last owner of `p`. That it really expires shows that its children do not keep
    // it alive.
    p.reset();
    EXPECT_TRUE(weakParent.expired());
    // The local variable keeps `a` alive beyond its parent, so a back reference that was not
    // cleared would dangle here. Both ways of reading it must give null.
    EXPECT_EQ(a->superview(), nullptr);
    EXPECT_EQ(a->superviewPointer(), nullptr);
}

namespace {
class CountingView : public UIView {
public:
    using UIView::UIView;
    int layouts = 0;
    // Counts the passes that really reach the view, as opposed to requests for one.
    void layoutSubviews() override { ++layouts; }
};
class LayoutController : public UIViewController {
public:
    std::vector<std::string> log;
    void loadView() override {
        auto v = std::make_shared<CountingView>(CGRectMake(0, 0, 100, 100));
        // The controller gets its own root view here, without a window, so the test decides when
        // it joins one.
        setView(v);
    }
    void viewWillLayoutSubviews() override { log.push_back("will"); }
    void viewDidLayoutSubviews() override { log.push_back("did"); }
};
}  // namespace

TEST(UIViewLayout, NeedsLayoutRunsOncePerPassAndLayoutIfNeededAtOnce) {
    auto window = testenv::keyWindow(uitest::kWindowTag);
    auto v = std::make_shared<CountingView>(CGRectMake(0, 0, 100, 100));
    window->addSubview(v);
    yv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(v->layouts, 1);  // a view entering a window is laid out once
    // Two requests before the next pass merge into one, and neither runs anything at once: the
    // count stays at 1 until the loop turns.
    v->setNeedsLayout();
    v->setNeedsLayout();
    EXPECT_EQ(v->layouts, 1);
    yv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(v->layouts, 2);
    v->setFrame(CGRectMake(5, 5, 100, 100));  // a move alone needs no layout
    yv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(v->layouts, 2);
    // The width changes this time, which marks the view for layout.
    v->setFrame(CGRectMake(5, 5, 120, 100));
    v->layoutIfNeeded();
    EXPECT_EQ(v->layouts, 3);
    // The first call used up the mark, so a second one finds nothing to do.
    v->layoutIfNeeded();
    EXPECT_EQ(v->layouts, 3);

    // The controller of a root view hears will/did around its layout.
    auto vc = std::make_shared<LayoutController>();
    window->addSubview(vc->view());
    // Only the log is compared. It must hold exactly one pair, so one pass may not report twice.
    vc->view()->layoutIfNeeded();
    EXPECT_EQ(vc->log, (std::vector<std::string>{"will", "did"}));
}

// The tree walks go over the live list of subviews. A step may change the list: the walk then
// goes on after the view it visited last, over the list as it is then, once, and a view that
// removed itself (its last owner the list) stays alive through its own step.
TEST(UIViewTree, AWalkGoesOnSoundlyWhenItsStepsChangeTheList) {
    struct Case {
        const char* name;
        // Runs when the walk visits the view with tag `when`, given the parent and that view.
        int64_t when;
        std::function<void(UIView& parent, UIView& visited)> change;
        std::vector<int64_t> visits;
        std::vector<int64_t> after;  // the tags of the parent's subviews afterwards
    };
    // Searches from the parent, whose tag 99 cannot be mistaken for a child's 1 to 5.
    auto at = [](UIView& p, int64_t tag) { return p.viewWithTag(tag); };
    const Case cases[] = {
        {"no change", 2, [](UIView&, UIView&) {}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"the visited view leaves", 2, [](UIView&, UIView& v) { v.removeFromSuperview(); }, {1, 2, 3, 4}, {1, 3, 4}},
        {"a later one leaves", 2, [&](UIView& p, UIView&) { at(p, 3)->removeFromSuperview(); }, {1, 2, 4}, {1, 2, 4}},
        {"an earlier one leaves",
         3,
         [&](UIView& p, UIView&) { at(p, 1)->removeFromSuperview(); },
         {1, 2, 3, 4},
         {2, 3, 4}},
        {"one comes in after",
         2,
         [](UIView& p, UIView&) { p.addSubview(view(CGRectMake(0, 0, 1, 1), 5)); },
         {1, 2, 3, 4, 5},
         {1, 2, 3, 4, 5}},
        {"one comes in before",
         3,
         [](UIView& p, UIView&) { p.insertSubviewAtIndex(view(CGRectMake(0, 0, 1, 1), 5), 0); },
         {1, 2, 3, 4},
         {5, 1, 2, 3, 4}},
        // After the visited view, now first: the views before it come again.
        {"the visited one goes to the back",
         3,
         [](UIView& p, UIView& v) { p.sendSubviewToBack(&v); },
         {1, 2, 3, 1, 2, 4},
         {3, 1, 2, 4}},
        {"an earlier one comes to the front",
         2,
         [&](UIView& p, UIView&) { p.bringSubviewToFront(at(p, 1).get()); },
         {1, 2, 3, 4, 1},
         {2, 3, 4, 1}},
        {"all leave",
         1,
         [](UIView& p, UIView&) {
             while (!p.subviews().empty()) p.subviews().back()->removeFromSuperview();
         },
         {1},
         {}},
    };
    // For the case that sends view 3 to the back, the list becomes 3, 1, 2, 4 during the visit.
    // The walk goes on after 3, so 1 and 2 are visited again and the visits read 1, 2, 3, 1, 2, 4.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = view(CGRectMake(0, 0, 100, 100), 99);
        // The parent's list is the only owner of these children, so a removal during the walk
        // gives up the last lasting reference.
        for (int64_t tag = 1; tag <= 4; ++tag) parent->addSubview(view(CGRectMake(0, 0, 10, 10), tag));
        std::vector<int64_t> visits;
        bool changed = false;
        parent->forEachSubview([&](UIView& v) {
            visits.push_back(v.tag());
            // The flag limits the change to one per walk, even if a reordered list were to bring
            // the same view round again.
            if (v.tag() == c.when && !changed) {
                changed = true;
                c.change(*parent, v);
                // Reads the view after the change may have removed it. This holds only because the
                // walk keeps the visited view alive until its step returns.
                EXPECT_EQ(v.tag(), c.when) << "the visited view is alive";
            }
        });
        EXPECT_EQ(visits, c.visits);
        std::vector<int64_t> after;
        // Read after the walk, to check that the list itself ended up right and not just the
        // visits.
        for (auto& s : parent->subviews()) after.push_back(s->tag());
        EXPECT_EQ(after, c.after);
    }
}

namespace {
// Removes itself and a sibling the first time it lays out (or draws, with `whenDrawn`).
class LeavingView : public UIView {
public:
    using UIView::UIView;
    // Weak, so that this view does not decide how long the sibling lives.
    std::weak_ptr<UIView> sibling;
    bool whenDrawn = false;
    void leave() {
        // The sibling goes first. It stands later in the same list, so the running pass loses a
        // view it has not reached yet along with the one it is visiting.
        if (auto s = sibling.lock()) s->removeFromSuperview();
        removeFromSuperview();
        setBackgroundColor(UIColor::redColor());  // still usable: it lives through its step
    }
    void layoutSubviews() override {
        // The flag picks one of the two hooks. Without it the view would already leave during
        // layout and drawing would never be tested.
        if (!whenDrawn) leave();
    }
    void drawRect(const CGRect&) override {
        if (whenDrawn) leave();
    }
};
class DrawCountingView : public CountingView {
public:
    using CountingView::CountingView;
    int draws = 0;
    void drawRect(const CGRect&) override { ++draws; }
};
}  // namespace

// Views that leave the tree from their own layout or drawing: the pass goes on over the others.
TEST(UIViewTree, ViewsThatLeaveDuringLayoutOrDrawing) {
    for (const bool whenDrawn : {false, true}) {
        SCOPED_TRACE(whenDrawn ? "drawing" : "layout");
        auto window = testenv::keyWindow(uitest::kWindowTag);
        auto parent = view(CGRectMake(0, 0, 100, 100), 99);
        auto leaving = std::make_shared<LeavingView>(CGRectMake(0, 0, 10, 10));
        auto sibling = std::make_shared<DrawCountingView>(CGRectMake(0, 0, 10, 10));
        auto last = std::make_shared<DrawCountingView>(CGRectMake(0, 0, 10, 10));
        leaving->sibling = sibling;
        leaving->whenDrawn = whenDrawn;
        parent->addSubview(leaving);
        parent->addSubview(sibling);
        parent->addSubview(last);
        window->addSubview(parent);
        std::weak_ptr<UIView> gone = leaving;
        // Gives up the test's own reference, so the parent's list is the last owner and the view
        // must be gone after the pass.
        leaving.reset();
        window->layoutIfNeeded();
        // In the layout run the views have already left above, and nothing is rendered at all.
        if (whenDrawn) yv::UIRender::renderScreen(2);
        EXPECT_TRUE(gone.expired());
        EXPECT_EQ(parent->subviews().size(), 1u);
        // The view behind the two that left must still get its turn, exactly once in either mode.
        EXPECT_EQ(last->layouts, 1);
        EXPECT_EQ(last->draws, whenDrawn ? 1 : 0);
        EXPECT_EQ(sibling->draws, 0) << "it left before its turn";
    }
}

TEST(UIViewDump, TextOfTheSubtree) {
    auto root = view(CGRectMake(0, 0, 320, 100), 1);
    auto label = std::make_shared<UILabel>(CGRectMake(10, 10, 200, 20));
    // The quotes and the line break have to be escaped in the dump, so that each view stays on a
    // single line.
    label->setText("你好 \"world\"\nline");
    root->addSubview(label);
    auto hidden = view(CGRectMake(0, 50, 10.5, 10), 7);
    hidden->setHidden(true);
    // Set to values other than the defaults, because the other views in the expected text show no
    // "hidden" or "alpha" part.
    hidden->setAlpha(0.5);
    root->addSubview(hidden);
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(CGRectMake(0, 70, 60, 30));
    button->setTitle("确定", UIControlStateNormal);
    button->setSelected(true);
    root->addSubview(button);
    std::string dump = root->recursiveDescription();
    // Compares exactly everything before the button. The expected text ends with two spaces, which
    // are the indentation of the button's line.
    EXPECT_EQ(dump.substr(0, dump.find("UIButton")),
              "UIView tag=1 frame={{0, 0}, {320, 100}}\n"
              "  UILabel frame={{10, 10}, {200, 20}} text=\"你好 \\\"world\\\"\\nline\"\n"
              "  UIView tag=7 frame={{0, 50}, {10.5, 10}} hidden alpha=0.5\n  ");
    // The button is checked by substring, so the frame of the label inside it is not pinned to
    // exact numbers.
    EXPECT_NE(dump.find("UIButton frame={{0, 70}, {60, 30}} title=\"确定\" selected\n"), std::string::npos) << dump;
    // Four spaces mean a second level of nesting, which sets this label apart from the first one
    // at two.
    EXPECT_NE(dump.find("    UILabel frame="), std::string::npos) << dump;  // the button's title label
}

TEST(UIViewSizing, SizeToFitUsesTheTextMeasurer) {
    auto label = std::make_shared<UILabel>(CGRectMake(10, 10, 5, 5));
    label->setText("悠维问答 Yovena");
    yv::TextStyle style;
    // The measurement must use the label's own font and line limit, or the two sizes could not be
    // compared.
    style.font = label->font();
    style.numberOfLines = 1;
    label->sizeToFit();
    CGSize one = yv::TextLayout::measure("悠维问答 Yovena", style, CGSizeZero);
    // The origin stays at (10, 10), and the old size of 5 by 5 puts no limit on a single line.
    EXPECT_EQ(label->frame(), CGRectMake(10, 10, one.width, one.height));

    // Several lines wrap at the current width and keep it.
    auto multi = std::make_shared<UILabel>(CGRectMake(0, 0, 60, 0));
    // Zero lifts the limit on the number of lines; the default of one would prevent wrapping.
    multi->setNumberOfLines(0);
    multi->setText("一二三四五六七八九十一二三四五六七八九十");
    multi->sizeToFit();
    EXPECT_LE(multi->frame().size.width, 60);
    // Twenty characters do not fit into two lines of 60 points, so the height must exceed twice
    // that of the single line above.
    EXPECT_GT(multi->frame().size.height, 2 * one.height);
    // A label without text needs no room, whatever size it is offered.
    EXPECT_EQ(std::make_shared<UILabel>()->sizeThatFits({100, 100}), CGSizeZero);
}
