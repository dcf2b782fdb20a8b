#include "platform/uikit/UIAccessibility.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIActionSheet.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIPageControl.h"
#include "platform/uikit/UISearchBar.h"
#include "platform/uikit/UISegmentedControl.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITabBar.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextInput.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UITouchSimulation.h"
#include "platform/uikit/UIWebView.h"
#include "platform/uikit/UIWindow.h"

// The view's own values, made when one is first set: most views never set any.
struct UIAccessibilityValues {
    std::string label, hint;
    UIAccessibilityTraits traits = UIAccessibilityTraitNone;
    bool elementsHidden = false;
};

namespace {
const std::string& noAccessibilityText() {
    static const std::string empty;
    return empty;
}
UIAccessibilityValues& valuesOf(std::shared_ptr<UIAccessibilityValues>& values) {
    if (!values) values = std::make_shared<UIAccessibilityValues>();
    return *values;
}
}  // namespace

const std::string& UIView::accessibilityLabel() const {
    return accessibility_ ? accessibility_->label : noAccessibilityText();
}
void UIView::setAccessibilityLabel(const std::string& label) { valuesOf(accessibility_).label = label; }
const std::string& UIView::accessibilityHint() const {
    return accessibility_ ? accessibility_->hint : noAccessibilityText();
}
void UIView::setAccessibilityHint(const std::string& hint) { valuesOf(accessibility_).hint = hint; }
UIAccessibilityTraits UIView::accessibilityTraits() const {
    return accessibility_ ? accessibility_->traits : UIAccessibilityTraitNone;
}
void UIView::setAccessibilityTraits(UIAccessibilityTraits traits) { valuesOf(accessibility_).traits = traits; }
bool UIView::accessibilityElementsHidden() const { return accessibility_ && accessibility_->elementsHidden; }
void UIView::setAccessibilityElementsHidden(bool hidden) { valuesOf(accessibility_).elementsHidden = hidden; }

namespace yv::accessibility {
namespace {
// As hit testing: nearly transparent views take no touch and are not seen.
constexpr double kSeenAlpha = 0.01;

bool isLeaf(Role role) {
    switch (role) {
        case Role::PushButton:
        case Role::ToggleButton:
        case Role::PageTab:
        case Role::Link:
        case Role::TextEntry:
        case Role::PasswordText:
        case Role::Image:
        case Role::Label:
        case Role::Heading:
            return true;
        default:
            return false;
    }
}

bool isActionable(Role role) {
    switch (role) {
        case Role::PushButton:
        case Role::ToggleButton:
        case Role::PageTab:
        case Role::Link:
        case Role::TextEntry:
        case Role::PasswordText:
        case Role::ListItem:
            return true;
        default:
            return false;
    }
}

// A tap or a long press on the view itself does something.
bool takesTaps(UIView& view) {
    if (!view.isUserInteractionEnabled()) return false;
    for (const auto& r : view.gestureRecognizers()) {
        if (!r || !r->isEnabled()) continue;
        if (dynamic_cast<UITapGestureRecognizer*>(r.get()) || dynamic_cast<UILongPressGestureRecognizer*>(r.get()))
            return true;
    }
    return false;
}

// A rectangle of the view's window on the screen (windows need not start at the screen's top).
CGRect onScreen(const UIView& view, CGRect inWindow) {
    const UIView* root = &view;
    while (root->superviewPointer()) root = root->superviewPointer();
    if (dynamic_cast<const UIWindow*>(root)) {
        inWindow.origin.x += root->frame().origin.x;
        inWindow.origin.y += root->frame().origin.y;
    }
    return inWindow;
}

// Something in the subtree takes touches of its own (a control, a text input, a list): a view
// that also takes taps around them is a background that does something (ends editing), not a
// button.
bool holdsControls(UIView& view) {
    bool found = false;
    view.forEachSubview([&](UIView& sub) {
        if (found || sub.isHidden()) return;
        found = dynamic_cast<UIControl*>(&sub) || dynamic_cast<UIScrollView*>(&sub) ||
                dynamic_cast<UITextInput*>(&sub) || holdsControls(sub);
    });
    return found;
}

// The part of the view inside its window and every ancestor that clips, in window points; null
// when none of it is.
CGRect seenRect(const UIView& view) {
    CGRect seen = view.convertRectToView(view.bounds(), nullptr);
    for (const UIView* v = view.superviewPointer(); v; v = v->superviewPointer()) {
        if (v->clipsToBounds() || !v->superviewPointer())
            seen = CGRectIntersection(seen, v->convertRectToView(v->bounds(), nullptr));
        if (CGRectIsNull(seen) || CGRectIsEmpty(seen)) return CGRectNull;
    }
    return seen;
}

// Some shown view of the subtree paints over the point (window coordinates): a background of
// some opacity, or a picture (a screen's backdrop, a bar).
bool paintsOver(const UIView& view, CGPoint point) {
    if (view.isHidden() || view.alpha() <= kSeenAlpha) return false;
    const UIColorRef background = view.backgroundColor();
    const auto* picture = dynamic_cast<const UIImageView*>(&view);
    if (((background && background->alpha >= 0.5) || (picture && picture->image())) &&
        CGRectContainsPoint(view.convertRectToView(view.bounds(), nullptr), point))
        return true;
    for (const auto& child : view.subviews())
        if (paintsOver(*child, point)) return true;
    return false;
}

// A view laid later paints over the point and takes a tap there (a picture laid over a tab to
// draw it does not: the tab shows through it and takes the tap).
bool laidOver(UIView& later, CGPoint point) {
    return paintsOver(later, point) && later.hitTest(later.convertPointFromView(point, nullptr), nullptr) != nullptr;
}

// A view laid later than the view or one of its ancestors, or a window above the view's own,
// is laid over the middle of what is seen of it (a screen laid over another): a tap there would
// not reach it either.
bool covered(const UIView& view, const CGRect& seen) {
    const CGPoint middle = CGPointMake(CGRectGetMidX(seen), CGRectGetMidY(seen));
    const UIView* root = &view;
    for (const UIView* v = &view; v->superviewPointer(); v = v->superviewPointer()) {
        const UIView* parent = v->superviewPointer();
        root = parent;
        bool after = false;
        for (const auto& sibling : parent->subviews()) {
            if (sibling.get() == v)
                after = true;
            else if (after && laidOver(*sibling, middle))
                return true;
        }
    }
    auto app = UIApplication::sharedApplication();
    if (!app) return false;
    // The point on the screen, then in each window above (windows need not start at the screen's top).
    const CGPoint onScreen{middle.x + root->frame().origin.x, middle.y + root->frame().origin.y};
    bool above = false;
    for (const auto& window : app->windows()) {
        const CGPoint inWindow{onScreen.x - window->frame().origin.x, onScreen.y - window->frame().origin.y};
        if (window.get() == root)
            above = true;
        else if (above && laidOver(*window, inWindow))
            return true;
    }
    return false;
}

// The texts of the labels in the subtree that are shown, in reading order, joined by blanks.
void collectTexts(UIView& view, std::vector<std::pair<CGRect, std::string>>& texts) {
    if (view.isHidden() || view.alpha() <= kSeenAlpha || view.accessibilityElementsHidden()) return;
    if (!view.accessibilityLabel().empty()) {
        texts.emplace_back(view.convertRectToView(view.bounds(), nullptr), view.accessibilityLabel());
        return;
    }
    if (auto* label = dynamic_cast<UILabel*>(&view)) {
        const std::string text = yv::Text::trim(label->text());
        if (!text.empty()) texts.emplace_back(view.convertRectToView(view.bounds(), nullptr), text);
        return;
    }
    view.forEachSubview([&](UIView& sub) { collectTexts(sub, texts); });
}

// Reading order: lines from the top, each from the left.
template <typename T, typename FrameOf>
void sortInReadingOrder(std::vector<T>& items, FrameOf frameOf) {
    std::stable_sort(items.begin(), items.end(),
                     [&](const T& a, const T& b) { return frameOf(a).origin.y < frameOf(b).origin.y; });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    size_t lineStart = 0;
    double lineMiddle = 0;
    auto flush = [&](size_t end) {
        std::stable_sort(items.begin() + static_cast<ptrdiff_t>(lineStart), items.begin() + static_cast<ptrdiff_t>(end),
                         [&](const T& a, const T& b) { return frameOf(a).origin.x < frameOf(b).origin.x; });
        for (size_t i = lineStart; i < end; ++i) sorted.push_back(items[i]);
        lineStart = end;
    };
    for (size_t i = 0; i < items.size(); ++i) {
        const CGRect f = frameOf(items[i]);
        if (i > lineStart && f.origin.y >= lineMiddle) flush(i);
        if (i == lineStart) lineMiddle = f.origin.y + f.size.height / 2;
    }
    flush(items.size());
    items = std::move(sorted);
}

std::string joinedTexts(UIView& view);

// The texts of the labels beside the view (in its superview's subtree, outside the view) whose
// middle lies inside it, in reading order, joined by blanks.
std::string textsUnder(UIView& view) {
    UIView* parent = view.superviewPointer();
    if (!parent) return {};
    const CGRect box = view.convertRectToView(view.bounds(), nullptr);
    std::vector<std::pair<CGRect, std::string>> texts, inside;
    parent->forEachSubview([&](UIView& sub) {
        if (&sub != &view) collectTexts(sub, texts);
    });
    for (auto& [frame, text] : texts)
        if (CGRectContainsPoint(box, CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame))))
            inside.emplace_back(frame, std::move(text));
    sortInReadingOrder(inside, [](const std::pair<CGRect, std::string>& t) { return t.first; });
    std::string joined;
    for (const auto& [frame, text] : inside) joined += (joined.empty() ? "" : " ") + text;
    return joined;
}

std::string joinedTexts(UIView& view) {
    std::vector<std::pair<CGRect, std::string>> texts;
    view.forEachSubview([&](UIView& sub) { collectTexts(sub, texts); });
    sortInReadingOrder(texts, [](const std::pair<CGRect, std::string>& t) { return t.first; });
    std::string joined;
    for (const auto& [frame, text] : texts) {
        if (!joined.empty()) joined += ' ';
        joined += text;
    }
    return joined;
}

// What the pictures show, in words (resources/picture-meanings.txt: a picture's name, a tab, its
// meaning; '#' begins a comment), read once.
const std::map<std::string, std::string>& pictureMeanings() {
    static const std::map<std::string, std::string> meanings = [] {
        std::map<std::string, std::string> read;
        std::ifstream in(yv::Resources::pathFor("picture-meanings.txt"));
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            const size_t tab = line.find('\t');
            if (tab == std::string::npos) continue;
            const std::string meaning = yv::Text::trim(line.substr(tab + 1));
            if (!meaning.empty()) read[yv::Text::trim(line.substr(0, tab))] = meaning;
        }
        return read;
    }();
    return meanings;
}

// A picture's name as the table knows it: without a folder, a scale suffix or an extension.
std::string pictureKey(std::string name) {
    if (const size_t slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
    for (const char* ext : {".png", ".jpg", ".svg"})
        if (name.ends_with(ext)) name.erase(name.size() - std::char_traits<char>::length(ext));
    if (name.ends_with("@2x") || name.ends_with("@3x")) name.erase(name.size() - 3);
    return name;
}

// The picture the view shows as its content: a button's picture (else its background picture), an
// image view's.
std::shared_ptr<UIImage> pictureOf(UIView& view) {
    if (auto* button = dynamic_cast<UIButton*>(&view))
        return button->currentImage() ? button->currentImage() : button->currentBackgroundImage();
    if (auto* picture = dynamic_cast<UIImageView*>(&view)) return picture->image();
    return nullptr;
}

// The meaning of the first picture shown in the subtree (the view's own first): a picture view's
// label, else what the table says its picture shows. A picture's file name is never said.
std::string pictureMeaning(UIView& view, std::string* pictureName = nullptr) {
    if (dynamic_cast<UIImageView*>(&view) && !view.accessibilityLabel().empty()) return view.accessibilityLabel();
    if (auto picture = pictureOf(view); picture && !picture->name().empty()) {
        auto it = pictureMeanings().find(pictureKey(picture->name()));
        if (it != pictureMeanings().end()) return it->second;
        if (pictureName && pictureName->empty()) *pictureName = picture->name();
    }
    std::string found;
    view.forEachSubview([&](UIView& sub) {
        if (found.empty() && !sub.isHidden() && sub.alpha() > kSeenAlpha) found = pictureMeaning(sub, pictureName);
    });
    return found;
}

std::string nameOfView(UIView& view, Role role) {
    if (!view.accessibilityLabel().empty()) return view.accessibilityLabel();
    std::string name;
    if (auto* field = dynamic_cast<UITextField*>(&view)) {
        name = field->placeholder();
        // A search bar's field says what it is for, as the phone's did.
        for (UIView* v = view.superviewPointer(); name.empty() && v; v = v->superviewPointer())
            if (dynamic_cast<UISearchBar*>(v)) name = "搜索";
    } else if (dynamic_cast<UITextView*>(&view)) {
        // A text view's text is its value, read through its text; an editable one has no name of its own.
        if (role == Role::Label) name = dynamic_cast<UITextView*>(&view)->text();
    } else if (auto* tab = dynamic_cast<UITabBarButton*>(&view)) {
        if (tab->item()) name = tab->item()->title();
    } else if (auto* button = dynamic_cast<UIButton*>(&view)) {
        name = button->currentTitle();
        if (name.empty())
            for (const auto& run : button->attributedTitleForState(button->state())) name += run.text;
    } else if (auto* label = dynamic_cast<UILabel*>(&view)) {
        name = label->text();
    } else if (auto* alert = dynamic_cast<UIAlertView*>(&view)) {
        name = alert->title();
    } else if (auto* sheet = dynamic_cast<UIActionSheet*>(&view)) {
        name = sheet->title();
    } else if (auto* web = dynamic_cast<UIWebView*>(&view)) {
        name = web->pageTitle();
    } else if (auto* dots = dynamic_cast<UIPageControl*>(&view)) {
        // What its dots show, in words.
        if (dots->numberOfPages() > 0)
            name = "第" + std::to_string(dots->currentPage() + 1) + "页，共" + std::to_string(dots->numberOfPages()) +
                   "页";
    } else if (auto* cell = dynamic_cast<UITableViewCell*>(&view)) {
        if (cell->textLabel() && !cell->textLabel()->isHidden()) name = cell->textLabel()->text();
    }
    name = yv::Text::trim(name);
    // Containers of elements are named by their own texts only; a leaf or a list item by what it holds.
    if (name.empty() && (isLeaf(role) || role == Role::ListItem) && role != Role::TextEntry &&
        role != Role::PasswordText)
        name = joinedTexts(view);
    // A text entry by the words shown in it while it is empty (a placeholder of labels).
    if (name.empty() && (role == Role::TextEntry || role == Role::PasswordText)) name = joinedTexts(view);
    if (name.empty() && isLeaf(role)) name = pictureMeaning(view);
    // A control laid over words without words of its own (a row's clear button) is named by the
    // words a person sees through it; a switch in a row by the row's words.
    if (name.empty() && (role == Role::PushButton || role == Role::ToggleButton)) name = textsUnder(view);
    if (name.empty() && role == Role::ToggleButton)
        for (UIView* v = view.superviewPointer(); v && name.empty(); v = v->superviewPointer())
            if (dynamic_cast<UITableViewCell*>(v) || dynamic_cast<UICollectionViewCell*>(v)) name = joinedTexts(*v);
    return name;
}

std::vector<std::pair<CGRect, std::string>> segmentsOf(UISegmentedControl& control) {
    std::vector<std::pair<CGRect, std::string>> segments;
    const int64_t count = control.numberOfSegments();
    if (count <= 0) return segments;
    const CGRect b = control.bounds();
    double fixed = 0;
    int64_t flexible = 0;
    for (int64_t i = 0; i < count; ++i) {
        const double w = control.widthForSegmentAtIndex(i);
        if (w > 0)
            fixed += w;
        else
            ++flexible;
    }
    const double share = flexible > 0 ? std::max(0.0, b.size.width - fixed) / static_cast<double>(flexible) : 0;
    double x = b.origin.x;
    for (int64_t i = 0; i < count; ++i) {
        const double w = control.widthForSegmentAtIndex(i) > 0 ? control.widthForSegmentAtIndex(i) : share;
        segments.emplace_back(CGRectMake(x, b.origin.y, w, b.size.height), control.titleForSegmentAtIndex(i));
        x += w;
    }
    return segments;
}

// A part's frame in its view's coordinates and its name.
bool partOf(const Element& e, CGRect& frame, std::string& name) {
    if (auto* control = dynamic_cast<UISegmentedControl*>(e.view)) {
        auto segments = segmentsOf(*control);
        if (e.part < 0 || static_cast<size_t>(e.part) >= segments.size()) return false;
        std::tie(frame, name) = segments[static_cast<size_t>(e.part)];
        return true;
    }
    if (auto* web = dynamic_cast<UIWebView*>(e.view)) {
        auto links = web->pageLinks();
        if (e.part < 0 || static_cast<size_t>(e.part) >= links.size()) return false;
        frame = links[static_cast<size_t>(e.part)].frame;
        name = yv::Text::trim(links[static_cast<size_t>(e.part)].text);
        return true;
    }
    return false;
}

size_t partCount(UIView& view) {
    if (auto* control = dynamic_cast<UISegmentedControl*>(&view))
        return static_cast<size_t>(std::max<int64_t>(0, control->numberOfSegments()));
    if (auto* web = dynamic_cast<UIWebView*>(&view)) return web->pageLinks().size();
    return 0;
}

bool partShown(const Element& e) {
    CGRect frame;
    std::string name;
    if (!partOf(e, frame, name)) return false;
    const CGRect inWindow = e.view->convertRectToView(frame, nullptr);
    const CGRect seen = CGRectIntersection(inWindow, seenRect(*e.view));
    return !CGRectIsNull(seen) && !CGRectIsEmpty(seen);
}

// A container is passed through even where it has no size of its own (what it holds may lie
// outside it): only its elements are judged by where they are seen.
void collectElements(UIView& view, std::vector<Element>& out) {
    view.forEachSubview([&](UIView& sub) {
        if (sub.isHidden() || sub.alpha() <= kSeenAlpha || sub.accessibilityElementsHidden()) return;
        if (roleOf(sub) == Role::None)
            collectElements(sub, out);
        else if (isShown(sub))
            out.push_back({&sub, -1});
    });
}

void inReadingOrder(std::vector<Element>& elements) {
    std::vector<std::pair<Element, CGRect>> framed;
    framed.reserve(elements.size());
    for (const Element& e : elements) framed.emplace_back(e, describe(e).frame);
    sortInReadingOrder(framed, [](const std::pair<Element, CGRect>& f) { return f.second; });
    elements.clear();
    for (const auto& [e, frame] : framed) elements.push_back(e);
}

std::string frameText(const CGRect& r) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%g %g; %g %g)", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return buffer;
}

void collectUnnamed(const Element& e, std::vector<std::string>& out) {
    const Description d = describe(e);
    if (isActionable(d.role) && (d.states & kEnabled) && (d.name.empty() || looksLikeFileName(d.name))) {
        std::string line = std::string(roleName(d.role)) + " " + e.view->className() + " " + frameText(d.frame);
        for (UIView* v = e.view->superviewPointer(); v; v = v->superviewPointer())
            if (v->className() != "UIView") {
                line += " in " + v->className();
                break;
            }
        line += d.name.empty() ? " has no name" : " is named by a file name \"" + d.name + "\"";
        // The picture it shows, whose meaning picture-meanings.txt may give.
        std::string picture;
        if (e.part < 0) pictureMeaning(*e.view, &picture);
        if (!picture.empty()) line += " (picture " + picture + ")";
        out.push_back(std::move(line));
    }
    for (const Element& child : children(e)) collectUnnamed(child, out);
}
}  // namespace

const char* roleName(Role role) {
    switch (role) {
        case Role::None:
            return "none";
        case Role::PushButton:
            return "push button";
        case Role::ToggleButton:
            return "toggle button";
        case Role::Label:
            return "label";
        case Role::Heading:
            return "heading";
        case Role::TextEntry:
            return "text";
        case Role::PasswordText:
            return "password text";
        case Role::List:
            return "list";
        case Role::ListItem:
            return "list item";
        case Role::PageTabList:
            return "page tab list";
        case Role::PageTab:
            return "page tab";
        case Role::Image:
            return "image";
        case Role::Dialog:
            return "dialog";
        case Role::Alert:
            return "alert";
        case Role::ScrollPane:
            return "scroll pane";
        case Role::WebDocument:
            return "document web";
        case Role::Link:
            return "link";
    }
    return "none";
}

Role roleOf(UIView& view) {
    if (dynamic_cast<UIWindow*>(&view)) return Role::None;
    if (auto* field = dynamic_cast<UITextField*>(&view))
        return field->secureTextEntry ? Role::PasswordText : Role::TextEntry;
    if (auto* text = dynamic_cast<UITextView*>(&view)) return text->isTextEditable() ? Role::TextEntry : Role::Label;
    if (dynamic_cast<UITabBar*>(&view) || dynamic_cast<UISegmentedControl*>(&view)) return Role::PageTabList;
    if (dynamic_cast<UITabBarButton*>(&view)) return Role::PageTab;
    if (dynamic_cast<UISwitch*>(&view)) return Role::ToggleButton;
    if (dynamic_cast<UIControl*>(&view)) return Role::PushButton;
    if (dynamic_cast<UITableView*>(&view) || dynamic_cast<UICollectionView*>(&view)) return Role::List;
    if (dynamic_cast<UITableViewCell*>(&view) || dynamic_cast<UICollectionViewCell*>(&view)) return Role::ListItem;
    if (dynamic_cast<UIAlertView*>(&view)) return Role::Alert;
    if (dynamic_cast<UIActionSheet*>(&view)) return Role::Dialog;
    if (dynamic_cast<UIWebView*>(&view)) return Role::WebDocument;
    const UIAccessibilityTraits traits = view.accessibilityTraits();
    if (traits & UIAccessibilityTraitButton) return Role::PushButton;
    if (traits & UIAccessibilityTraitLink) return Role::Link;
    if (traits & UIAccessibilityTraitHeader) return Role::Heading;
    if (dynamic_cast<UIScrollView*>(&view)) return Role::ScrollPane;
    if (takesTaps(view) && !holdsControls(view)) return Role::PushButton;
    if (traits & UIAccessibilityTraitImage) return Role::Image;
    if (dynamic_cast<UIImageView*>(&view)) return view.accessibilityLabel().empty() ? Role::None : Role::Image;
    if (traits & UIAccessibilityTraitStaticText) return Role::Label;
    if (auto* label = dynamic_cast<UILabel*>(&view))
        return yv::Text::trim(label->text()).empty() ? Role::None : Role::Label;
    if (!view.accessibilityLabel().empty()) return Role::Label;
    return Role::None;
}

bool isShown(UIView& view) {
    UIView* root = &view;
    for (UIView* v = &view; v; v = v->superviewPointer()) {
        if (v->isHidden() || v->alpha() <= kSeenAlpha || v->accessibilityElementsHidden()) return false;
        root = v;
    }
    if (!dynamic_cast<UIWindow*>(root)) return false;
    const CGRect seen = seenRect(view);
    if (CGRectIsNull(seen) || CGRectIsEmpty(seen)) return false;
    return !covered(view, seen);
}

Description describe(const Element& e) {
    Description d;
    if (!e.view) return d;
    UIView& view = *e.view;
    if (e.part >= 0) {
        CGRect frame;
        if (!partOf(e, frame, d.name)) return d;
        d.frame = onScreen(view, view.convertRectToView(frame, nullptr));
        d.states = kEnabled | kShowing | kVisible;
        if (auto* control = dynamic_cast<UISegmentedControl*>(&view)) {
            d.role = Role::PageTab;
            d.states |= kSelectable;
            if (control->selectedSegmentIndex() == e.part) d.states |= kSelected;
            if (!control->isEnabled()) d.states &= ~kEnabled;
        } else {
            d.role = Role::Link;
        }
        return d;
    }
    d.role = roleOf(view);
    d.name = nameOfView(view, d.role);
    d.description = view.accessibilityHint();
    d.frame = onScreen(view, view.convertRectToView(view.bounds(), nullptr));
    d.states = kShowing | kVisible | kEnabled;
    for (UIView* v = &view; v; v = v->superviewPointer()) {
        auto* control = dynamic_cast<UIControl*>(v);
        if (!v->isUserInteractionEnabled() || (control && !control->isEnabled())) d.states &= ~kEnabled;
    }
    if (view.accessibilityTraits() & UIAccessibilityTraitNotEnabled) d.states &= ~kEnabled;
    if (view.accessibilityTraits() & UIAccessibilityTraitSelected) d.states |= kSelected;
    if (auto* control = dynamic_cast<UIControl*>(&view); control && control->isSelected()) d.states |= kSelected;
    if (auto* cell = dynamic_cast<UITableViewCell*>(&view); cell && cell->isSelected()) d.states |= kSelected;
    if (d.role == Role::PageTab || d.role == Role::ListItem) d.states |= kSelectable;
    if (auto* toggle = dynamic_cast<UISwitch*>(&view)) {
        d.states |= kCheckable;
        if (toggle->isOn()) d.states |= kChecked;
    }
    if (auto* input = dynamic_cast<UITextInput*>(&view)) {
        if (input->isTextEditable()) d.states |= kEditable | kFocusable;
        if (input->isMultiline()) d.states |= kMultiLine;
    }
    if (view.isFirstResponder()) d.states |= kFocused | kFocusable;
    if (d.role == Role::Alert || d.role == Role::Dialog) d.states |= kModal;
    return d;
}

std::vector<Element> topElements() {
    std::vector<Element> elements;
    auto app = UIApplication::sharedApplication();
    if (!app) return elements;
    for (const auto& window : app->windows()) {
        if (!window || window->isHidden() || window->alpha() <= kSeenAlpha) continue;
        std::vector<Element> own;
        collectElements(*window, own);
        inReadingOrder(own);
        elements.insert(elements.end(), own.begin(), own.end());
    }
    return elements;
}

std::vector<Element> children(const Element& e) {
    std::vector<Element> elements;
    if (!e.view || e.part >= 0) return elements;
    const Role role = roleOf(*e.view);
    if (const size_t parts = partCount(*e.view); parts > 0) {
        for (size_t i = 0; i < parts; ++i)
            if (Element part{e.view, static_cast<int>(i)}; partShown(part)) elements.push_back(part);
        if (dynamic_cast<UISegmentedControl*>(e.view)) return elements;  // no reordering: segments are a row
    }
    if (isLeaf(role) || role == Role::WebDocument) {
        inReadingOrder(elements);
        return elements;
    }
    collectElements(*e.view, elements);
    inReadingOrder(elements);
    return elements;
}

Element parent(const Element& e) {
    if (!e.view) return {};
    if (e.part >= 0) return {e.view, -1};
    for (UIView* v = e.view->superviewPointer(); v; v = v->superviewPointer())
        if (roleOf(*v) != Role::None) return {v, -1};
    return {};
}

bool isPressable(const Element& e) {
    if (!e.view) return false;
    const Description d = describe(e);
    return (d.states & kEnabled) && (d.role == Role::PushButton || d.role == Role::ToggleButton ||
                                     d.role == Role::PageTab || d.role == Role::Link || d.role == Role::ListItem);
}

bool press(const Element& e) {
    if (!isPressable(e)) return false;
    if (e.part < 0) {
        if (!isShown(*e.view)) return false;
        // The middle of what is seen of it: a row half scrolled out is tapped where it shows.
        const CGRect seen = onScreen(*e.view, seenRect(*e.view));
        yv::UITouchSimulation::tap(CGPointMake(CGRectGetMidX(seen), CGRectGetMidY(seen)));
        return true;
    }
    if (!partShown(e)) return false;
    // The middle of what is seen of the part.
    CGRect frame;
    std::string name;
    partOf(e, frame, name);
    const CGRect seen =
        onScreen(*e.view, CGRectIntersection(e.view->convertRectToView(frame, nullptr), seenRect(*e.view)));
    yv::UITouchSimulation::tap(CGPointMake(CGRectGetMidX(seen), CGRectGetMidY(seen)));
    return true;
}

std::string textOf(const Element& e) {
    if (!e.view || e.part >= 0) return {};
    if (auto* input = dynamic_cast<UITextInput*>(e.view)) return input->isTextSecure() ? std::string() : input->text();
    if (auto* web = dynamic_cast<UIWebView*>(e.view)) return web->pageText();
    return describe(e).name;
}

bool looksLikeFileName(const std::string& name) {
    static constexpr const char* kExtensions[] = {".png", ".jpg", ".jpeg", ".gif", ".svg", ".webp"};
    const std::string lower = yv::Text::toLower(name);
    for (const char* ext : kExtensions)
        if (lower.ends_with(ext)) return true;
    if (lower.find("@2x") != std::string::npos || lower.find("@3x") != std::string::npos) return true;
    // Words of a file name: ASCII letters, digits, '_' and '-' only, with an '_' (icon_back, btn_close_normal).
    bool underscore = false;
    for (unsigned char c : name) {
        if (c == '_') underscore = true;
        if (!(std::isalnum(c) || c == '_' || c == '-')) return false;
    }
    return underscore;
}

namespace {
// Main thread only; bounded, so announcements nobody takes (no bus) do not pile up.
std::vector<std::string>& pendingAnnouncements() {
    static std::vector<std::string> pending;
    return pending;
}
constexpr size_t kMostPendingAnnouncements = 16;
}  // namespace

void announce(const std::string& text) {
    auto& pending = pendingAnnouncements();
    if (text.empty()) return;
    if (pending.size() >= kMostPendingAnnouncements) pending.erase(pending.begin());
    pending.push_back(text);
}

std::vector<std::string> takeAnnouncements() { return std::exchange(pendingAnnouncements(), {}); }

std::vector<std::string> unnamedActionableElements() {
    std::vector<std::string> lines;
    for (const Element& e : topElements()) collectUnnamed(e, lines);
    return lines;
}

}  // namespace yv::accessibility
