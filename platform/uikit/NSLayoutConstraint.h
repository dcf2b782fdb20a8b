#pragma once
// Layout constraints: "item1.attribute1 = multiplier × item2.attribute2 + constant", installed
// on a view (usually the common superview of the items) and solved in the layout pass.
//
// The subset built here, and refused otherwise when the constraint is made:
// - attributes left, right, top, bottom, leading, trailing (left and right: text runs left to
//   right), width, height, centerX and centerY; a width or height may stand alone (no second
//   item, NotAnAttribute) for a fixed size; both attributes of one axis;
// - the relation "equal" (priorities are kept but every constraint is required);
// - the visual format language with: an optional "H:" or "V:", the superview edge "|",
//   views "[name]" with an optional size "(64)", "(==64)", "(metric)" or "(==otherView)",
//   connections "-8-", "-metric-", "-" (the standard spacing: 8 between views, 20 to the
//   superview edge) or none (adjacent), and no format options.
// A refused constraint raises std::invalid_argument when no error is asked for (the platform
// raised an exception); with an `error` it is reported there and nothing is made.
//
// Solving: in the layout pass of a view V (before its layoutSubviews), the constraints
// installed on V, on its direct subviews and on its ancestors that involve V's direct subviews
// without translatesAutoresizingMaskIntoConstraints (and nothing deeper) place those subviews;
// every other view named is read where it is. The constraints are solved as linear equations,
// in the order installed; a subview whose size is still open takes its intrinsic content size
// or keeps its size, one whose place is still open keeps its place. A constraint that
// contradicts the ones before it is broken (ignored), as the platform broke unsatisfiable ones. Changing a constant,
// adding or removing a constraint marks the views concerned for layout: the frames follow at
// the next layout pass (at once with layoutIfNeeded, animated inside an animation block).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Badge.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"

class UIView;

enum class NSLayoutAttribute {
    NotAnAttribute = 0,
    Left = 1,
    Right,
    Top,
    Bottom,
    Leading,
    Trailing,
    Width,
    Height,
    CenterX,
    CenterY,
    Baseline,
    FirstBaseline,
    LeftMargin,
    RightMargin,
    TopMargin,
    BottomMargin,
    LeadingMargin,
    TrailingMargin,
    CenterXWithinMargins,
    CenterYWithinMargins,
};
enum class NSLayoutRelation { LessThanOrEqual = -1, Equal = 0, GreaterThanOrEqual = 1 };

using NSLayoutFormatOptions = uint64_t;
using UILayoutPriority = float;
inline constexpr UILayoutPriority UILayoutPriorityRequired = 1000;

// The domain of refused constraints (the platform's exception name).
inline constexpr const char* NSLayoutConstraintErrorDomain = "NSInvalidArgumentException";

class NSLayoutConstraint : public NSObject {
public:
    using Ref = std::shared_ptr<NSLayoutConstraint>;

    static Ref constraintWithItem(const std::shared_ptr<UIView>& view1, NSLayoutAttribute attr1,
                                  NSLayoutRelation relation, const std::shared_ptr<UIView>& view2,
                                  NSLayoutAttribute attr2, double multiplier, double c, NSError* error = nullptr);
    // The constraints of a visual format, in the order of the format (sizes first for each
    // view, then the connections from left to right). "|" needs the views to have a superview.
    static std::vector<Ref> constraintsWithVisualFormat(const std::string& format, NSLayoutFormatOptions options,
                                                        const std::map<std::string, double>& metrics,
                                                        const std::map<std::string, std::shared_ptr<UIView>>& views,
                                                        NSError* error = nullptr);
    // Installs each on the closest common ancestor of its items (or removes it from its view).
    static void activateConstraints(const std::vector<Ref>& constraints);
    static void deactivateConstraints(const std::vector<Ref>& constraints);

    // The items are not owned (the platform kept them unretained), so a view holding a
    // constraint on itself is no cycle.
    std::shared_ptr<UIView> firstItem() const { return first_.lock(); }
    NSLayoutAttribute firstAttribute() const { return attr1_; }
    NSLayoutRelation relation() const { return NSLayoutRelation::Equal; }
    std::shared_ptr<UIView> secondItem() const { return second_.lock(); }
    NSLayoutAttribute secondAttribute() const { return attr2_; }
    double multiplier() const { return multiplier_; }
    double constant() const { return constant_; }
    // Marks the views concerned for layout.
    void setConstant(double c);
    UILayoutPriority priority = UILayoutPriorityRequired;
    std::string identifier;

    bool isActive() const { return !installedOn_.expired(); }
    void setActive(bool active);

    // "<first>.<attr> == <second>.<attr> * m + c" with the views' class names and tags (dumps).
    std::string description() const;

    // The view the constraint is installed on (UIView::addConstraint).
    UIView* installedView() const { return installedOn_.lock().get(); }
    void setInstalledView(yv::Badge<UIView>, const std::shared_ptr<UIView>& view) { installedOn_ = view; }
    void markViewsForLayout() const;

    NSLayoutConstraint(const std::shared_ptr<UIView>& v1, NSLayoutAttribute a1, const std::shared_ptr<UIView>& v2,
                       NSLayoutAttribute a2, double m, double c);

private:
    std::weak_ptr<UIView> first_, second_;
    NSLayoutAttribute attr1_, attr2_;
    double multiplier_, constant_;
    std::weak_ptr<UIView> installedOn_;
};
