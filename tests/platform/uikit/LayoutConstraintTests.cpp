/*
 * Builds small view trees, ties them with constraints made from visual format strings or one at a
 * time, and compares the resulting frames. The usual path is to make a root with a known frame,
 * add children, install constraints, call layoutIfNeeded on the root and read the frames. Changing
 * a constant moves nothing until that pass, so the order matters. Where constraints leave a
 * position or size open, the view's earlier frame supplies it, which is why starting frames show
 * up in expected results.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"
#include "tests/support/TestEnvironment.h"

namespace {
// The initialiser runs while static objects are set up, so the reset is registered without a test
// having to ask for it.
const bool kLayoutReset = [] {
    testenv::addPerTestReset([] { UIApplication::resetForTesting(); });
    return true;
}();

// Translation has to be off: a view that leaves it on keeps its frame whatever the constraints
// say. The frame passed in still counts for whatever the constraints leave open.
std::shared_ptr<UIView> child(const std::shared_ptr<UIView>& parent, const CGRect& frame = CGRectZero) {
    auto v = std::make_shared<UIView>(frame);
    v->setTranslatesAutoresizingMaskIntoConstraints(false);
    parent->addSubview(v);
    return v;
}

std::string frameOf(const std::shared_ptr<UIView>& v) { return NSStringFromCGRect(v->frame()); }
}  // namespace

TEST(LayoutConstraints, VisualFormatTable) {
    // A 320 × 568 root with a bar and a table, and a 320 × 36 header with a logo and a title,
    // as the question screen and the cover page's table header build them.
    struct Case {
        const char* name;
        std::vector<std::string> formats;
        std::map<std::string, double> metrics;
        std::map<std::string, std::string> frames;  // view name → expected frame
    };
    // The table gets 568 - 64 = 504 of height. The title starts at 12 + 15 + 4 = 31 and keeps 320
    // - 31 = 289. A bare dash is 20 at the superview's edge and 8 between siblings, so two equal
    // widths share 320 - 20 - 8 - 20 = 272, 136 each, and the second starts at 20 + 136 + 8 = 164.
    const Case cases[] = {
        {"bar and table fill the screen",
         {"V:[navigationBar(64)]", "H:|-0-[navigationBar]-0-|", "H:|-0-[tableView]-0-|",
          "V:|-0-[navigationBar]-0-[tableView]-0-|"},
         {},
         {{"navigationBar", "{{0, 0}, {320, 64}}"}, {"tableView", "{{0, 64}, {320, 504}}"}}},
        {"fixed sizes, spacings and a flush edge",
         {"H:[logo(15)]", "V:[logo(13)]", "H:|-12-[logo]-4-[title]-0-|", "V:|-0-[title]-0-|"},
         {},
         {{"logo", "{{12, 0}, {15, 13}}"}, {"title", "{{31, 0}, {289, 568}}"}}},
        {"standard spacing and metrics",
         {"H:|-[navigationBar]-[tableView(==navigationBar)]-|", "V:|-top-[navigationBar(h)]", "V:|-top-[tableView(h)]"},
         {{"top", 30}, {"h", 40}},
         {{"navigationBar", "{{20, 30}, {136, 40}}"}, {"tableView", "{{164, 30}, {136, 40}}"}}},
        {"adjacent views and no orientation prefix",
         {"|[logo(100)][title(50)]", "V:[logo(10)]", "V:[title(10)]"},
         {},
         {{"logo", "{{0, 0}, {100, 10}}"}, {"title", "{{100, 0}, {50, 10}}"}}},
    };
    for (const auto& c : cases) {
        auto root = std::make_shared<UIView>(CGRectMake(0, 0, 320, 568));
        std::map<std::string, std::shared_ptr<UIView>> views;
        for (const char* n : {"navigationBar", "tableView", "logo", "title"}) views[n] = child(root);
        for (const auto& f : c.formats)
            root->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(f, 0, c.metrics, views));
        root->layoutIfNeeded();
        for (const auto& [name, frame] : c.frames) EXPECT_EQ(frameOf(views[name]), frame) << c.name << ": " << name;
    }
}

TEST(LayoutConstraints, CentresAndTheConstraintListOfAFormat) {
    auto header = std::make_shared<UIView>(CGRectMake(0, 0, 320, 36));
    auto logo = child(header);
    auto title = child(header);
    std::map<std::string, std::shared_ptr<UIView>> views{{"logo", logo}, {"title", title}, {"header", header}};
    auto list = NSLayoutConstraint::constraintsWithVisualFormat("H:|-12-[logo(15)]-4-[title]-0-|", 0, {}, views);
    std::vector<std::string> described;
    for (auto& c : list) described.push_back(c->description());
    // The order is part of the check: the logo's width comes before the gap in front of it,
    // although the format writes the gap first. Descriptions print the class, so the third one
    // stands for title.leading == logo.trailing + 4.
    EXPECT_EQ(described, (std::vector<std::string>{"UIView.width == 15", "UIView.leading == UIView.leading + 12",
                                                   "UIView.leading == UIView.trailing + 4",
                                                   "UIView.trailing == UIView.trailing + 0"}));
    header->addConstraints(list);
    header->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat("V:[logo(13)]", 0, {}, views));
    // The centre is tied directly, not through a format: the header's centre is 36 / 2 = 18, so
    // the 13 high logo starts at 18 - 6.5 = 11.5.
    header->addConstraint(NSLayoutConstraint::constraintWithItem(
        logo, NSLayoutAttribute::CenterY, NSLayoutRelation::Equal, header, NSLayoutAttribute::CenterY, 1, 0));
    header->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat("V:|-0-[title]-0-|", 0, {}, views));
    header->layoutIfNeeded();
    EXPECT_EQ(frameOf(logo), "{{12, 11.5}, {15, 13}}");
    EXPECT_EQ(frameOf(title), "{{31, 0}, {289, 36}}");
}

TEST(LayoutConstraints, ChangingAConstantMovesTheViewAtTheNextLayoutPass) {
    // The cover page: the superview's bottom is the cover's bottom plus c; raising c raises it.
    auto root = std::make_shared<UIView>(CGRectMake(0, 0, 320, 568));
    auto cover = child(root, CGRectMake(0, 0, 320, 300));
    // With root as the first item the equation reads 568 = cover bottom + c, so layout has to
    // solve for the second item. For c = -118 the bottom is 686 and the top 686 - 300 = 386; for c
    // = 0 the top is 268.
    auto bottom = NSLayoutConstraint::constraintWithItem(root, NSLayoutAttribute::Bottom, NSLayoutRelation::Equal,
                                                         cover, NSLayoutAttribute::Bottom, 1, -118);
    root->addConstraint(bottom);
    root->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat("H:|[cover]|", 0, {}, {{"cover", cover}}));
    root->addConstraint(NSLayoutConstraint::constraintWithItem(
        cover, NSLayoutAttribute::Height, NSLayoutRelation::Equal, nullptr, NSLayoutAttribute::NotAnAttribute, 1, 300));
    root->layoutIfNeeded();
    EXPECT_EQ(frameOf(cover), "{{0, 386}, {320, 300}}");

    bottom->setConstant(0);
    EXPECT_EQ(frameOf(cover), "{{0, 386}, {320, 300}}") << "frames follow at the layout pass, not at once";
    // The change must mark the view holding the constraint, or the next layoutIfNeeded would have
    // nothing to do.
    EXPECT_TRUE(root->needsLayout());
    root->layoutIfNeeded();
    EXPECT_EQ(frameOf(cover), "{{0, 268}, {320, 300}}");

    // Removing the constraint leaves the view where it is.
    root->removeConstraint(bottom);
    root->layoutIfNeeded();
    // Only the height is left on the vertical axis, so y keeps the last result and does not fall
    // back to the 0 the cover was made with.
    EXPECT_EQ(cover->frame().origin.y, 268);
}

TEST(LayoutConstraints, ASizeInstalledOnTheViewItselfFollowsItsConstant) {
    auto root = std::make_shared<UIView>(CGRectMake(0, 0, 320, 568));
    auto topic = child(root, CGRectMake(10, 20, 300, 100));
    auto height = NSLayoutConstraint::constraintWithItem(topic, NSLayoutAttribute::Height, NSLayoutRelation::Equal,
                                                         nullptr, NSLayoutAttribute::NotAnAttribute, 1, 205);
    // The constraint is held by the topic while the pass starts at root, so the pass has to reach
    // constraints installed on a descendant.
    topic->addConstraint(height);
    root->layoutIfNeeded();
    EXPECT_EQ(frameOf(topic), "{{10, 20}, {300, 205}}");  // width and place as they were
    height->setConstant(160);
    root->layoutIfNeeded();
    EXPECT_EQ(frameOf(topic), "{{10, 20}, {300, 160}}");
}

TEST(LayoutConstraints, ViewsThatTranslateTheirMaskKeepTheirFrames) {
    auto root = std::make_shared<UIView>(CGRectMake(0, 0, 320, 100));
    // Built without child(), so mask translation stays on. The leading dash in the format would
    // put this view at x = 20, yet it stays at 5, and the follower lands at 5 + 7 + 10 = 22.
    auto fixed = std::make_shared<UIView>(CGRectMake(5, 6, 7, 8));
    root->addSubview(fixed);
    auto follower = child(root);
    std::map<std::string, std::shared_ptr<UIView>> views{{"fixed", fixed}, {"follower", follower}};
    root->addConstraints(
        NSLayoutConstraint::constraintsWithVisualFormat("H:|-[fixed]-10-[follower(20)]", 0, {}, views));
    root->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat("V:|[follower(30)]", 0, {}, views));
    root->layoutIfNeeded();
    EXPECT_EQ(frameOf(fixed), "{{5, 6}, {7, 8}}");
    EXPECT_EQ(frameOf(follower), "{{22, 0}, {20, 30}}");  // placed from where the fixed view is
}

// Refusal takes two forms: given an error pointer, the call returns an empty list or null and
// fills in the error; without one it throws std::invalid_argument.
TEST(LayoutConstraints, UnsupportedFormatsAndAttributesAreRefusedWhenMade) {
    auto root = std::make_shared<UIView>(CGRectMake(0, 0, 320, 100));
    auto a = child(root), b = child(root);
    std::map<std::string, std::shared_ptr<UIView>> views{{"a", a}, {"b", b}};
    const char* refused[] = {
        "H:|-[a(>=20)]",    // inequalities
        "H:|-[a(20@750)]",  // priorities
        "H:|-[a(20,40)]",   // several predicates
        "H:|-(>=8)-[a]",    // predicates in connections
        "H:|-[c]",          // unknown view
        "H:|-[a]-",         // a connection to nothing
        "W:|[a]",           // unknown orientation
        "H:|-[a(width)]",   // unknown metric
        "",
    };
    for (const char* f : refused) {
        // A fresh error for each format, so a domain left by the previous refusal cannot satisfy
        // the checks.
        NSError error;
        EXPECT_TRUE(NSLayoutConstraint::constraintsWithVisualFormat(f, 0, {}, views, &error).empty()) << f;
        EXPECT_EQ(error.domain, NSLayoutConstraintErrorDomain) << f;
        EXPECT_NE(error.localizedDescription.find("Unable to parse constraint format"), std::string::npos) << f;
        EXPECT_THROW(NSLayoutConstraint::constraintsWithVisualFormat(f, 0, {}, views), std::invalid_argument) << f;
    }
    // Format options and the superview edge of views without a superview.
    NSError error;
    // Adjacent views pass in VisualFormatTable, so here it is the nonzero options argument that is
    // refused.
    EXPECT_TRUE(NSLayoutConstraint::constraintsWithVisualFormat("H:[a][b]", 1 << 1, {}, views, &error).empty());
    auto loose = std::make_shared<UIView>();
    EXPECT_TRUE(NSLayoutConstraint::constraintsWithVisualFormat("H:|[x]|", 0, {}, {{"x", loose}}, &error).empty());

    struct Item {
        NSLayoutAttribute a1;
        NSLayoutRelation relation;
        bool second;
        NSLayoutAttribute a2;
    };
    // The third entry fails for its relation, as a width may equal a bare constant. The last fails
    // for lacking a second item: an edge has to be measured from something.
    const Item items[] = {
        {NSLayoutAttribute::Baseline, NSLayoutRelation::Equal, true, NSLayoutAttribute::Baseline},
        {NSLayoutAttribute::LeadingMargin, NSLayoutRelation::Equal, true, NSLayoutAttribute::Leading},
        {NSLayoutAttribute::Width, NSLayoutRelation::GreaterThanOrEqual, false, NSLayoutAttribute::NotAnAttribute},
        {NSLayoutAttribute::Top, NSLayoutRelation::Equal, true, NSLayoutAttribute::Left},  // mixed axes
        {NSLayoutAttribute::Top, NSLayoutRelation::Equal, false, NSLayoutAttribute::NotAnAttribute},
    };
    for (const auto& it : items) {
        NSError e;
        EXPECT_EQ(
            NSLayoutConstraint::constraintWithItem(a, it.a1, it.relation, it.second ? b : nullptr, it.a2, 1, 0, &e),
            nullptr);
        EXPECT_EQ(e.domain, NSLayoutConstraintErrorDomain);
        EXPECT_THROW(
            NSLayoutConstraint::constraintWithItem(a, it.a1, it.relation, it.second ? b : nullptr, it.a2, 1, 0),
            std::invalid_argument);
    }
}

TEST(LayoutConstraints, ContradictionsAreBrokenNotApplied) {
    auto root = std::make_shared<UIView>(CGRectMake(0, 0, 320, 100));
    auto a = child(root, CGRectMake(0, 0, 10, 10));
    std::map<std::string, std::shared_ptr<UIView>> views{{"a", a}};
    root->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat("H:|-10-[a(50)]", 0, {}, views));
    // Both widths cannot hold. The one added first stays and the later 80 is dropped; y = 0 and
    // the height of 10 come from the starting frame.
    root->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat("H:[a(80)]", 0, {}, views));
    root->layoutIfNeeded();
    EXPECT_EQ(frameOf(a), "{{10, 0}, {50, 10}}");
}

TEST(LayoutConstraints, ActivatingInstallsOnTheCommonAncestor) {
    auto root = std::make_shared<UIView>(CGRectMake(0, 0, 200, 200));
    auto box = child(root, CGRectMake(0, 0, 100, 100));
    auto inner = child(box);
    auto c1 = NSLayoutConstraint::constraintWithItem(inner, NSLayoutAttribute::Width, NSLayoutRelation::Equal, box,
                                                     NSLayoutAttribute::Width, 0.5, 0);
    auto c2 = NSLayoutConstraint::constraintWithItem(inner, NSLayoutAttribute::CenterX, NSLayoutRelation::Equal, box,
                                                     NSLayoutAttribute::CenterX, 1, 0);
    // No addConstraint call is needed, because activation picks the holder. Box is inner's parent
    // and also the second item, so it is the nearest common ancestor.
    NSLayoutConstraint::activateConstraints({c1, c2});
    EXPECT_EQ(c1->installedView(), box.get());
    EXPECT_TRUE(c2->isActive());
    root->layoutIfNeeded();
    // The width is 0.5 × 100 = 50 and the centre is at 50, so x = 50 - 25 = 25. Nothing sets the
    // vertical axis, which keeps inner's initial zeros.
    EXPECT_EQ(frameOf(inner), "{{25, 0}, {50, 0}}");
    NSLayoutConstraint::deactivateConstraints({c1});
    EXPECT_FALSE(c1->isActive());
    EXPECT_TRUE(box->constraints().size() == 1);
}
