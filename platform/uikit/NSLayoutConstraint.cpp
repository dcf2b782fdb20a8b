/*
 * Builds layout constraints, installs them on views and turns them into subview frames.
 * Constraints come from constraintWithItem, which checks its arguments, or from the visual format,
 * whose whole string is parsed before the first constraint is made. Activating one adds it to the
 * nearest view that contains its items and marks the views concerned for layout.
 * applyLayoutConstraints then gathers the constraints that can affect a view's direct subviews,
 * solves them as linear equations and sets the frames. A count of installed constraints, shared by
 * all views, must follow every add and remove, since a pass returns at once when it is zero.
 */
#include "platform/uikit/NSLayoutConstraint.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "platform/uikit/UIView.h"

namespace {
// Views that hold constraints anywhere: a layout pass without any skips the solver at once.
std::atomic<int64_t> gInstalledConstraints{0};

// The gaps meant by a bare "-" in a visual format: 8 between two views, 20 between a view and a
// superview edge. So "|-[a]-[b]" puts a 20 from the edge and b 8 after a.
constexpr double kStandardSpacing = 8;
constexpr double kStandardSuperviewSpacing = 20;

// The range test needs the enumerators from Left to CenterY to be consecutive; NotAnAttribute must
// stay outside them.
bool supportedAttribute(NSLayoutAttribute a) { return a >= NSLayoutAttribute::Left && a <= NSLayoutAttribute::CenterY; }
bool isSize(NSLayoutAttribute a) { return a == NSLayoutAttribute::Width || a == NSLayoutAttribute::Height; }
// 0: horizontal, 1: vertical.
int axisOf(NSLayoutAttribute a) {
    // Attributes not listed here, NotAnAttribute included, count as horizontal, so the support
    // check has to come before any comparison of axes.
    switch (a) {
        case NSLayoutAttribute::Top:
        case NSLayoutAttribute::Bottom:
        case NSLayoutAttribute::Height:
        case NSLayoutAttribute::CenterY:
            return 1;
        default:
            return 0;
    }
}

const char* attributeName(NSLayoutAttribute a) {
    // Indexed by the enumerator's value, so the order must match NSLayoutAttribute. A value past
    // the end gives "unsupported" instead of reading outside the table.
    static const char* names[] = {"notAnAttribute", "left",  "right",  "top",     "bottom", "leading",
                                  "trailing",       "width", "height", "centerX", "centerY"};
    auto i = static_cast<size_t>(a);
    return i < std::size(names) ? names[i] : "unsupported";
}

// The common exit for bad input. Without an error object it throws std::invalid_argument; with one
// it fills it in and returns null, which callers can return directly.
NSLayoutConstraint::Ref refuse(NSError* error, const std::string& message) {
    if (!error) throw std::invalid_argument(message);
    *error = NSError(NSLayoutConstraintErrorDomain, 0, message);
    return nullptr;
}

// Gives the class name, plus the tag when it is not zero, as in "UILabel#3". A view that no longer
// exists shows as "nil".
std::string viewName(const UIView* v) {
    if (!v) return "nil";
    std::string s = v->className();
    if (v->tag() != 0) s += "#" + std::to_string(v->tag());
    return s;
}
}  // namespace

// Checks nothing itself: constraintWithItem validates before calling it, and the visual format
// only pairs attributes of one axis. The items are held weakly, so a constraint does not keep its
// views alive and later code has to lock them.
NSLayoutConstraint::NSLayoutConstraint(const std::shared_ptr<UIView>& v1, NSLayoutAttribute a1,
                                       const std::shared_ptr<UIView>& v2, NSLayoutAttribute a2, double m, double c)
    : first_(v1), second_(v2), attr1_(a1), attr2_(a2), multiplier_(m), constant_(c) {}

NSLayoutConstraint::Ref NSLayoutConstraint::constraintWithItem(const std::shared_ptr<UIView>& view1,
                                                               NSLayoutAttribute attr1, NSLayoutRelation relation,
                                                               const std::shared_ptr<UIView>& view2,
                                                               NSLayoutAttribute attr2, double multiplier, double c,
                                                               NSError* error) {
    if (!view1) return refuse(error, "A constraint needs a first item");
    if (!supportedAttribute(attr1))
        return refuse(error, std::string("Unsupported layout attribute for the first item: ") +
                                 std::to_string(static_cast<int>(attr1)));
    if (relation != NSLayoutRelation::Equal) return refuse(error, "Only the relation \"equal\" is supported");
    // Without a complete second side, only a plain size is accepted, such as width == 100 with a
    // null view2 and NotAnAttribute. A half-given second side, a view without an attribute or the
    // reverse, is refused.
    if (!view2 || attr2 == NSLayoutAttribute::NotAnAttribute) {
        if (!isSize(attr1) || view2 || attr2 != NSLayoutAttribute::NotAnAttribute)
            return refuse(
                error, std::string("A constraint on ") + attributeName(attr1) + " needs a second item and attribute");
    } else {
        if (!supportedAttribute(attr2))
            return refuse(error, std::string("Unsupported layout attribute for the second item: ") +
                                     std::to_string(static_cast<int>(attr2)));
        // The solver keeps horizontal and vertical unknowns apart, so leading can pair with
        // centerX or width but not with top.
        if (axisOf(attr1) != axisOf(attr2))
            return refuse(error, std::string("Invalid pairing of layout attributes ") + attributeName(attr1) + " and " +
                                     attributeName(attr2));
    }
    // A NaN or an infinity would spread through the elimination into the frames of the other views
    // solved in the same pass.
    if (!std::isfinite(multiplier) || !std::isfinite(c)) return refuse(error, "A constraint needs finite numbers");
    return std::make_shared<NSLayoutConstraint>(view1, attr1, view2, attr2, multiplier, c);
}

// ---- the visual format ----

namespace {
// A cursor over the format. It holds references only, so the string and both maps must outlive it.
// A failing read returns an empty result and leaves its reason in problem.
struct FormatParser {
    const std::string& f;
    const std::map<std::string, double>& metrics;
    const std::map<std::string, std::shared_ptr<UIView>>& views;
    size_t i = 0;
    std::string problem;

    bool done() const { return i >= f.size(); }
    // Gives '\0' at the end of the text, so callers can compare the next character without testing
    // the bounds first.
    char peek() const { return done() ? '\0' : f[i]; }
    bool fail(const std::string& why) {
        // The first reason is kept, as later failures may only follow from it.
        if (problem.empty()) problem = why;
        return false;
    }
    // Takes letters, digits and underscores. The result is empty, with the cursor unmoved, when
    // none follow; callers have to check for that.
    std::string name() {
        size_t s = i;
        while (!done() && (std::isalnum(static_cast<unsigned char>(f[i])) || f[i] == '_')) ++i;
        return f.substr(s, i - s);
    }
    // A number or a metric name.
    std::optional<double> value() {
        // Numbers carry no sign, because '-' marks a connection; a negative spacing has to come
        // from a metric.
        if (std::isdigit(static_cast<unsigned char>(peek())) || peek() == '.') {
            size_t s = i;
            while (!done() && (std::isdigit(static_cast<unsigned char>(f[i])) || f[i] == '.')) ++i;
            // std::stod throws on text such as a lone "." and on values out of range; both become
            // an ordinary parse failure.
            try {
                return std::stod(f.substr(s, i - s));
            } catch (...) {
                fail("bad number");
                return std::nullopt;
            }
        }
        std::string n = name();
        if (n.empty()) {
            fail("expected a number or a metric");
            return std::nullopt;
        }
        auto it = metrics.find(n);
        if (it == metrics.end()) {
            fail("unknown metric " + n);
            return std::nullopt;
        }
        return it->second;
    }
};

// One parsed "[view(size)]". At most one of size and sizeOf is set; with neither, the view gets no
// size constraint.
struct FormatView {
    std::shared_ptr<UIView> view;
    std::optional<double> size;
    std::shared_ptr<UIView> sizeOf;  // "(==other)"
};
// The gap before a view or the closing edge: none, standard or a number.
struct Gap {
    // False means that the neighbours touch, which still produces a constraint, with a spacing of
    // 0.
    bool present = false;
    std::optional<double> value;  // empty = standard
};
}  // namespace

// Parses into items and gaps first, then builds the constraints, so a bad format yields none.
// "H:|-[a(100)]-12-[b]|" gives four: a.width == 100, a.leading == superview.leading + 20,
// b.leading == a.trailing + 12 and superview.trailing == b.trailing + 0. The result is not
// installed; the caller activates or adds it.
std::vector<NSLayoutConstraint::Ref> NSLayoutConstraint::constraintsWithVisualFormat(
    const std::string& format, NSLayoutFormatOptions options, const std::map<std::string, double>& metrics,
    const std::map<std::string, std::shared_ptr<UIView>>& views, NSError* error) {
    // Spaces are removed up front, so positions in error messages count characters of the
    // compacted text, while the message quotes the original.
    std::string compact;
    for (char c : format)
        if (!std::isspace(static_cast<unsigned char>(c))) compact += c;
    FormatParser p{compact, metrics, views, 0, {}};
    auto refused = [&](const std::string& why) -> std::vector<Ref> {
        refuse(error, "Unable to parse constraint format: " + why + "\n" + format);
        return {};
    };
    if (options != 0) return refused("format options are not supported");

    // A format without a prefix is horizontal.
    int axis = 0;
    if (compact.rfind("H:", 0) == 0) {
        p.i = 2;
    } else if (compact.rfind("V:", 0) == 0) {
        axis = 1;
        p.i = 2;
    }
    bool leadingEdge = false, trailingEdge = false;
    std::vector<FormatView> items;
    std::vector<Gap> gaps;  // gaps[k] comes before items[k]; gaps[items.size()] before the closing edge

    // Reads the connection at the cursor: nothing gives an absent gap, "-" before '[' or '|' the
    // standard one, and "-12-" or "-metric-" a value. An empty optional means a syntax error,
    // described in p.problem, and not a missing gap.
    auto readGap = [&]() -> std::optional<Gap> {
        Gap g;
        if (p.peek() != '-') return g;
        ++p.i;
        g.present = true;
        if (p.peek() == '[' || p.peek() == '|') return g;  // "-" alone: the standard spacing
        if (p.peek() == '(') {
            p.fail("predicates in connections are not supported");
            return std::nullopt;
        }
        auto v = p.value();
        if (!v) return std::nullopt;
        if (p.peek() != '-') {
            p.fail("a connection must end with '-'");
            return std::nullopt;
        }
        ++p.i;
        g.value = v;
        return g;
    };

    if (p.peek() == '|') {
        leadingEdge = true;
        ++p.i;
    }
    for (;;) {
        auto gap = readGap();
        if (!gap) return refused(p.problem);
        if (p.peek() == '|') {
            // Refuses forms such as "||", where no view stands between the edges.
            if (items.empty()) return refused("an edge needs a view before it");
            trailingEdge = true;
            ++p.i;
            gaps.push_back(*gap);
            break;
        }
        if (p.peek() != '[') {
            // Reached at the end of the text only when no view was read, as for an empty format or
            // a lone "|"; the check after the loop then reports "no view".
            if (p.done() && !gap->present) {
                gaps.push_back(*gap);
                break;
            }
            return refused("expected a view at position " + std::to_string(p.i));
        }
        ++p.i;
        std::string n = p.name();
        auto it = views.find(n);
        if (n.empty() || it == views.end() || !it->second) return refused("unknown view \"" + n + "\"");
        FormatView fv{it->second, std::nullopt, nullptr};
        if (p.peek() == '(') {
            ++p.i;
            if (p.peek() == '>' || p.peek() == '<') return refused("only equal sizes are supported");
            if (p.peek() == '=') {
                if (p.i + 1 < compact.size() && compact[p.i + 1] == '=')
                    p.i += 2;
                else
                    return refused("bad relation");
            }
            // A word in the size is looked up among the metrics first, so a metric hides a view of
            // the same name. "[a(==b)]" ties a's width, or its height after "V:", to b's when b is
            // only a view.
            if (std::isalpha(static_cast<unsigned char>(p.peek())) || p.peek() == '_') {
                std::string word = p.name();
                auto m = metrics.find(word);
                auto ov = views.find(word);
                if (m != metrics.end())
                    fv.size = m->second;
                else if (ov != views.end() && ov->second)
                    fv.sizeOf = ov->second;
                else
                    return refused("unknown metric or view \"" + word + "\"");
            } else {
                fv.size = p.value();
                if (!fv.size) return refused(p.problem);
            }
            if (p.peek() == '@') return refused("priorities are not supported");
            if (p.peek() == ',') return refused("only one size predicate is supported");
            if (p.peek() != ')') return refused("expected ')'");
            ++p.i;
        }
        if (p.peek() != ']') return refused("expected ']'");
        ++p.i;
        // A leading "-" needs the '|' before it: "-[a]" has nothing to measure from.
        if (items.empty() && !leadingEdge && gap->present) return refused("a connection needs something before it");
        gaps.push_back(*gap);
        items.push_back(fv);
        if (p.done()) {
            // The closing entry keeps gaps one longer than items, as gaps[items.size()] is read
            // for the trailing edge.
            gaps.push_back(Gap{});
            break;
        }
    }
    if (!p.done()) return refused("unexpected text at position " + std::to_string(p.i));
    if (items.empty()) return refused("no view");

    std::shared_ptr<UIView> superview;
    if (leadingEdge || trailingEdge) {
        // The first view's superview stands for both edges, so that view must already be in the
        // hierarchy when the format is parsed.
        superview = items.front().view->superview();
        if (!superview) return refused("'|' needs the views to have a superview");
    }
    const auto lead = axis == 0 ? NSLayoutAttribute::Leading : NSLayoutAttribute::Top;
    const auto trail = axis == 0 ? NSLayoutAttribute::Trailing : NSLayoutAttribute::Bottom;
    const auto size = axis == 0 ? NSLayoutAttribute::Width : NSLayoutAttribute::Height;
    auto spacing = [](const Gap& g, bool toEdge) {
        if (!g.present) return 0.0;
        return g.value ? *g.value : (toEdge ? kStandardSuperviewSpacing : kStandardSpacing);
    };

    std::vector<Ref> out;
    for (auto& it : items) {
        if (it.size)
            out.push_back(std::make_shared<NSLayoutConstraint>(it.view, size, nullptr,
                                                               NSLayoutAttribute::NotAnAttribute, 1, *it.size));
        else if (it.sizeOf)
            out.push_back(std::make_shared<NSLayoutConstraint>(it.view, size, it.sizeOf, size, 1, 0));
    }
    if (leadingEdge)
        out.push_back(
            std::make_shared<NSLayoutConstraint>(items.front().view, lead, superview, lead, 1, spacing(gaps[0], true)));
    for (size_t k = 1; k < items.size(); ++k)
        out.push_back(std::make_shared<NSLayoutConstraint>(items[k].view, lead, items[k - 1].view, trail, 1,
                                                           spacing(gaps[k], false)));
    // The superview comes first here so that the gap counts inwards as a positive number: with a
    // superview 320 wide and a gap of 20, the last view ends at 300.
    if (trailingEdge)
        out.push_back(std::make_shared<NSLayoutConstraint>(superview, trail, items.back().view, trail, 1,
                                                           spacing(gaps[items.size()], true)));
    return out;
}

// ---- installing ----

void NSLayoutConstraint::setConstant(double c) {
    if (c == constant_) return;
    constant_ = c;
    markViewsForLayout();
}

// An item is placed in the pass of its superview, so the superviews of both items are marked. The
// installing view's own superview is marked as well, because a constraint held by a subview, such
// as its own width, is solved one level up.
void NSLayoutConstraint::markViewsForLayout() const {
    auto mark = [](UIView* v) {
        if (!v) return;
        v->setNeedsLayout();
        if (auto s = v->superviewPointer()) s->setNeedsLayout();
    };
    mark(installedOn_.lock().get());
    if (auto v = first_.lock()) mark(v->superviewPointer());
    if (auto v = second_.lock()) mark(v->superviewPointer());
}

void NSLayoutConstraint::setActive(bool active) {
    if (active == isActive()) return;
    if (!active) {
        if (auto v = installedOn_.lock()) v->removeConstraint(self<NSLayoutConstraint>());
        return;
    }
    auto a = first_.lock(), b = second_.lock();
    // A constraint with one item is installed on that item itself.
    std::shared_ptr<UIView> common = a;
    if (a && b) {
        common = nullptr;
        // Climbs from the first item, itself included, to the first view that is or contains the
        // second. Two siblings give their superview; a view and its own descendant give the view.
        // Without a common ancestor nothing is installed.
        for (auto v = a; v; v = v->superview())
            if (b.get() == v.get() || b->isDescendantOfView(v.get())) {
                common = v;
                break;
            }
    }
    if (common) common->addConstraint(self<NSLayoutConstraint>());
}

void NSLayoutConstraint::activateConstraints(const std::vector<Ref>& constraints) {
    for (auto& c : constraints)
        if (c) c->setActive(true);
}
void NSLayoutConstraint::deactivateConstraints(const std::vector<Ref>& constraints) {
    for (auto& c : constraints)
        if (c) c->setActive(false);
}

// Gives text such as "UILabel#3.width == 100" or "A.leading == B.trailing * 2 + 8". The multiplier
// is left out when it is 1, and a negative constant prints as "+ -8".
std::string NSLayoutConstraint::description() const {
    auto a = first_.lock(), b = second_.lock();
    char num[64];
    std::string s = viewName(a.get()) + "." + attributeName(attr1_) + " == ";
    if (b || attr2_ != NSLayoutAttribute::NotAnAttribute) {
        s += viewName(b.get()) + "." + attributeName(attr2_);
        if (multiplier_ != 1) {
            std::snprintf(num, sizeof num, " * %g", multiplier_);
            s += num;
        }
        std::snprintf(num, sizeof num, " + %g", constant_);
        s += num;
    } else {
        std::snprintf(num, sizeof num, "%g", constant_);
        s += num;
    }
    return s;
}

// A constraint is installed on one view at a time: adding it elsewhere removes it from the old
// view first, and adding it again to the same view does nothing, so it is neither solved nor
// counted twice.
void UIView::addConstraint(const std::shared_ptr<NSLayoutConstraint>& constraint) {
    if (!constraint) return;
    if (auto old = constraint->installedView(); old && old != this) {
        old->removeConstraint(constraint);
    } else if (old == this) {
        return;
    }
    constraints_.push_back(constraint);
    ++gInstalledConstraints;
    // Set before marking, because markViewsForLayout starts from the installed view.
    constraint->setInstalledView({}, self<UIView>());
    constraint->markViewsForLayout();
}

void UIView::addConstraints(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints) {
    for (auto& c : constraints) addConstraint(c);
}

void UIView::removeConstraint(const std::shared_ptr<NSLayoutConstraint>& constraint) {
    auto it = std::find(constraints_.begin(), constraints_.end(), constraint);
    if (it == constraints_.end()) return;
    // Marked while the constraint still knows its view; once that is cleared, the view that held
    // it would not be marked.
    constraint->markViewsForLayout();
    constraint->setInstalledView({}, nullptr);
    constraints_.erase(it);
    --gInstalledConstraints;
}

void UIView::removeConstraints(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints) {
    for (auto& c : constraints) removeConstraint(c);
}

void UIView::setTranslatesAutoresizingMaskIntoConstraints(bool translates) {
    if (translates == translatesAutoresizingMask_) return;
    translatesAutoresizingMask_ = translates;
    // The flag decides whether the superview's pass places this view or treats its frame as fixed,
    // so the superview has to lay out again.
    if (superview_) superview_->setNeedsLayout();
}

// ---- solving ----

namespace {
// A linear form over the unknowns of a pass (x, width, y, height of each placed subview).
struct Linear {
    // One coefficient per unknown, four unknowns per placed view. As a row it reads: the sum of
    // k[i] times unknown i equals c.
    std::vector<double> k;
    double c = 0;
};

// Incremental Gauss–Jordan elimination: each accepted equation gets a pivot unknown that no
// other row mentions. An equation that adds nothing new is dropped; one that contradicts the
// rows already there is broken (dropped), as the platform broke unsatisfiable constraints.
class LinearSystem {
public:
    explicit LinearSystem(size_t n) : n_(n) {}
    // Rows added earlier win. With x = 20 present, x + w = 300 reduces to w = 280 and is accepted;
    // a later w = 100 reduces to 0 = -180, has no pivot left and is dropped with false.
    bool add(Linear row) {
        for (const auto& [pivot, r] : rows_) {
            double f = row.k[pivot];
            if (f == 0) continue;
            for (size_t i = 0; i < n_; ++i) row.k[i] -= f * r.k[i];
            row.c -= f * r.c;
        }
        size_t best = n_;
        // The largest coefficient becomes the pivot, which limits rounding errors, and the lowest
        // index wins a tie. Remainders up to 1e-9 count as zero, so rounding noise is not taken
        // for a new equation.
        for (size_t i = 0; i < n_; ++i)
            if (std::fabs(row.k[i]) > 1e-9 && (best == n_ || std::fabs(row.k[i]) > std::fabs(row.k[best]))) best = i;
        if (best == n_) return false;  // redundant or contradictory
        double p = row.k[best];
        for (auto& v : row.k) v /= p;
        row.c /= p;
        row.k[best] = 1;
        // Removes the new pivot from the older rows, so that a row left with only its pivot gives
        // that unknown's value directly.
        for (auto& [pivot, r] : rows_) {
            double f = r.k[best];
            if (f == 0) continue;
            for (size_t i = 0; i < n_; ++i) r.k[i] -= f * row.k[i];
            r.c -= f * row.c;
        }
        rows_.emplace_back(best, std::move(row));
        return true;
    }
    // True when the unknown's row mentions no other unknown. An unknown without a row, or one
    // still tied to a free unknown, is open.
    bool determined(size_t i) const {
        for (const auto& [pivot, r] : rows_) {
            if (pivot != i) continue;
            for (size_t j = 0; j < n_; ++j)
                if (j != i && std::fabs(r.k[j]) > 1e-9) return false;
            return true;
        }
        return false;
    }
    // The row's constant is the answer only once the unknown is determined; an unknown without a
    // row gives 0.
    double value(size_t i) const {
        for (const auto& [pivot, r] : rows_)
            if (pivot == i) return r.c;
        return 0;
    }

private:
    size_t n_;
    std::vector<std::pair<size_t, Linear>> rows_;
};

// Leading is the left side and trailing the right one, whatever the text direction. This has to
// agree with weights, which describes the same attributes for views still being solved.
double rectValue(const CGRect& r, NSLayoutAttribute a) {
    switch (a) {
        case NSLayoutAttribute::Left:
        case NSLayoutAttribute::Leading:
            return r.origin.x;
        case NSLayoutAttribute::Right:
        case NSLayoutAttribute::Trailing:
            return r.origin.x + r.size.width;
        case NSLayoutAttribute::Top:
            return r.origin.y;
        case NSLayoutAttribute::Bottom:
            return r.origin.y + r.size.height;
        case NSLayoutAttribute::Width:
            return r.size.width;
        case NSLayoutAttribute::Height:
            return r.size.height;
        case NSLayoutAttribute::CenterX:
            return r.origin.x + r.size.width / 2;
        case NSLayoutAttribute::CenterY:
            return r.origin.y + r.size.height / 2;
        default:
            return 0;
    }
}

// Position (0) and size (1) weights of an attribute on its axis: value = x·p + w·s.
std::pair<double, double> weights(NSLayoutAttribute a) {
    // For a view at p with size s, trailing is p + s and centerX is p + s/2; a width ignores p.
    switch (a) {
        case NSLayoutAttribute::Left:
        case NSLayoutAttribute::Leading:
        case NSLayoutAttribute::Top:
            return {1, 0};
        case NSLayoutAttribute::Right:
        case NSLayoutAttribute::Trailing:
        case NSLayoutAttribute::Bottom:
            return {1, 1};
        case NSLayoutAttribute::CenterX:
        case NSLayoutAttribute::CenterY:
            return {1, 0.5};
        case NSLayoutAttribute::Width:
        case NSLayoutAttribute::Height:
            return {0, 1};
        default:
            return {0, 0};
    }
}

bool near(double a, double b) { return std::fabs(a - b) < 1e-6; }
}  // namespace

void UIView::applyLayoutConstraints() {
    if (gInstalledConstraints.load() == 0) return;
    // The constraints that may place this view's subviews.
    std::vector<NSLayoutConstraint*> candidates;
    // The order of collection is the order of precedence, as the solver drops the later of two
    // conflicting equations: this view's constraints, then its subviews', then those of its
    // ancestors. If this view pins a child's two sides, a differing width held by the child is
    // ignored.
    for (auto& c : constraints_) candidates.push_back(c.get());
    for (auto& s : subviews_)
        for (auto& c : s->constraints_) candidates.push_back(c.get());
    for (UIView* a = superview_; a; a = a->superview_)
        for (auto& c : a->constraints_) candidates.push_back(c.get());
    if (candidates.empty()) return;

    // Direct subviews without translatesAutoresizingMaskIntoConstraints are placed; a
    // constraint that reaches deeper is left to the pass of the view it places.
    std::vector<UIView*> placed;
    auto placedIndex = [&](const UIView* v) -> int {
        auto it = std::find(placed.begin(), placed.end(), v);
        return it == placed.end() ? -1 : static_cast<int>(it - placed.begin());
    };
    std::vector<NSLayoutConstraint*> uses;
    for (auto* c : candidates) {
        auto a = c->firstItem(), b = c->secondItem();
        bool unknown = false, deeper = false;
        for (UIView* v : {a.get(), b.get()}) {
            // This view's own size is known during its pass, so it is never an unknown. Subviews
            // that still translate their autoresizing mask also keep their frames and are read as
            // fixed values.
            if (!v || v == this) continue;
            if (v->superview_ == this)
                unknown = unknown || !v->translatesAutoresizingMask_;
            else if (v->isDescendantOfView(this))
                deeper = true;
        }
        if (!unknown || deeper) continue;
        uses.push_back(c);
        // The position in placed fixes where a view's four unknowns lie, so the list has to be
        // complete before n is computed and rows are built.
        for (UIView* v : {a.get(), b.get()})
            if (v && v != this && v->superview_ == this && !v->translatesAutoresizingMask_ && placedIndex(v) < 0)
                placed.push_back(v);
    }
    if (uses.empty()) return;

    const size_t n = placed.size() * 4;  // x, width, y, height of each
    // An attribute as a linear form: placed views through their unknowns, every other view read
    // where it is (in this view's bounds coordinates).
    auto formOf = [&](UIView* v, NSLayoutAttribute attr, double scale, Linear& into) {
        if (!v) return;
        if (int i = placedIndex(v); i >= 0) {
            auto [p, w] = weights(attr);
            // Horizontal unknowns come first: for the view at index 2, x and width are 8 and 9, y
            // and height 10 and 11.
            size_t base = static_cast<size_t>(i) * 4 + (axisOf(attr) == 1 ? 2 : 0);
            into.k[base] += scale * p;
            into.k[base + 1] += scale * w;
            return;
        }
        CGRect r = v == this ? bounds() : convertRectFromView(v->bounds(), v);
        // A known value moves to the right-hand side, hence the minus. For child.trailing ==
        // superview.trailing - 20 in a view 320 wide, c goes from -20 to 300, leaving x + width =
        // 300.
        into.c -= scale * rectValue(r, attr);
    };
    LinearSystem system(n);
    for (auto* c : uses) {
        // first − m · second = constant
        Linear row{std::vector<double>(n, 0.0), c->constant()};
        formOf(c->firstItem().get(), c->firstAttribute(), 1, row);
        formOf(c->secondItem().get(), c->secondAttribute(), -c->multiplier(), row);
        system.add(std::move(row));
    }
    // What the constraints leave open: sizes first (the intrinsic size, else the present one),
    // then places (the present ones).
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < placed.size(); ++i)
            for (int ax = 0; ax < 2; ++ax) {
                // Pass 0 picks the sizes, pass 1 the places. Sizes go first so that a view held
                // only by its trailing edge at 300, with an intrinsic width of 80, moves to x =
                // 220 rather than keeping its old x and stretching.
                size_t var = i * 4 + static_cast<size_t>(ax) * 2 + (pass == 0 ? 1 : 0);
                // Asked again for each unknown, since a value filled in just before may have
                // settled this one too.
                if (system.determined(var)) continue;
                CGRect f = placed[i]->frame();
                double value;
                if (pass == 0) {
                    CGSize intrinsic = placed[i]->intrinsicContentSize();
                    double iv = ax == 0 ? intrinsic.width : intrinsic.height;
                    // Each axis falls back to the present size on its own, so a view may have an
                    // intrinsic height but no intrinsic width.
                    value = iv != UIViewNoIntrinsicMetric ? iv : (ax == 0 ? f.size.width : f.size.height);
                } else {
                    value = ax == 0 ? f.origin.x : f.origin.y;
                }
                Linear row{std::vector<double>(n, 0.0), value};
                row.k[var] = 1;
                system.add(std::move(row));
            }
    for (size_t i = 0; i < placed.size(); ++i) {
        // Every unknown is settled by now. Conflicting edges can give a negative size, such as
        // leading 200 and trailing 150; the width then becomes 0 and x stays 200.
        CGRect r{{system.value(i * 4), system.value(i * 4 + 2)},
                 {std::max(0.0, system.value(i * 4 + 1)), std::max(0.0, system.value(i * 4 + 3))}};
        CGRect f = placed[i]->frame();
        // Differences under 1e-6 are rounding, so a pass that moves nothing sets no frame.
        if (!(near(f.origin.x, r.origin.x) && near(f.origin.y, r.origin.y) && near(f.size.width, r.size.width) &&
              near(f.size.height, r.size.height)))
            placed[i]->setFrame(r);
    }
}
