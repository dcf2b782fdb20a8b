#pragma once
// The view tree as assistive technologies (the desktop's screen reader) read it, as the phone's
// interface kit gave each standard view a role, a name and actions by itself.
//
// - Elements: a view that a person sees or acts on is an element; a plain container is not (its
//   elements are its parent element's). Some views hold elements that are not views of their own
//   (a segmented control's segments, a web page's links): those are parts, numbered from 0.
// - Roles, by the view's class first, then its traits, then what it does:
//     UITextField                          text entry, password text when its entry is secure
//     UITextView                           text entry (multi-line) when editable, else label
//     UITabBar / its UITabBarButtons       page tab list / page tab
//     UISegmentedControl / its segments    page tab list / page tab (parts)
//     UISwitch                             toggle button (checked when on)
//     any other UIControl                  push button
//     UITableView, UICollectionView        list; their cells list items
//     UIAlertView                          alert; UIActionSheet dialog
//     UIWebView                            web document (its links: link parts)
//     other UIScrollView                   scroll pane
//     a view with a tap or long press      push button
//     traits: Button push button, Link link, Header heading, Image image (a picture view with a
//     label is an image too), StaticText label; a UILabel with text is a label
//   A push button, toggle button, page tab, link or text entry is a leaf: what it holds makes its
//   name. A view with a label and no other role is a label.
// - Names: the view's accessibilityLabel where set, else its visible text (a button's title, a
//   field's placeholder, the texts of the labels inside it in reading order, a web page's
//   title), else the label of the picture view inside it; never a picture's file name. The
//   description is the accessibilityHint.
// - Left out: hidden views, views nearly transparent (alpha <= 0.01, as hit testing), subtrees
//   with accessibilityElementsHidden, views wholly outside the window or what their ancestors
//   clip to, and views whose middle (as seen) a view laid later paints over with a background of
//   some opacity (alpha >= 0.5) or a picture and takes a tap there: a sibling of the view or of an
//   ancestor, or a window above (a screen laid over another; not a picture that draws a tab).
// - Children are in reading order: lines from the top, each from the left (an element begins a
//   new line when it starts below the middle of the line so far).
// - Frames are in screen points (a window's frame places it on the screen).
// Main thread only; an element is valid while its view lives (the bus keeps weak references).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"

class UIView;
class UIWindow;

namespace yv::accessibility {

enum class Role {
    None,  // not an element
    PushButton,
    ToggleButton,
    Label,
    Heading,
    TextEntry,
    PasswordText,
    List,
    ListItem,
    PageTabList,
    PageTab,
    Image,
    Dialog,
    Alert,
    ScrollPane,
    WebDocument,
    Link,
};
// Its lower-case English name ("push button"), for dumps and tests.
const char* roleName(Role role);

using States = uint32_t;
inline constexpr States kEnabled = 1 << 0;
inline constexpr States kFocusable = 1 << 1;
inline constexpr States kFocused = 1 << 2;
inline constexpr States kSelected = 1 << 3;
inline constexpr States kChecked = 1 << 4;
inline constexpr States kShowing = 1 << 5;  // on screen now (every element is: what is not is left out)
inline constexpr States kVisible = 1 << 6;
inline constexpr States kEditable = 1 << 7;
inline constexpr States kMultiLine = 1 << 8;
inline constexpr States kSelectable = 1 << 9;  // a page tab, a list item
inline constexpr States kCheckable = 1 << 10;
inline constexpr States kModal = 1 << 11;

// An element: a view, or one of its parts.
struct Element {
    UIView* view = nullptr;
    int part = -1;
    bool operator==(const Element&) const = default;
    explicit operator bool() const { return view != nullptr; }
};

struct Description {
    Role role = Role::None;
    std::string name;
    std::string description;
    States states = 0;
    CGRect frame = CGRectZero;  // screen points
};

// The role of a view (None: not an element of its own), and the description of an element.
Role roleOf(UIView& view);
Description describe(const Element& element);

// The elements of the windows shown, front window last, each window's in reading order.
std::vector<Element> topElements();
// An element's elements, in reading order.
std::vector<Element> children(const Element& element);
// The element an element lies in: null for a top element.
Element parent(const Element& element);
// Whether the view is shown: in a window shown, neither it nor an ancestor hidden, nearly
// transparent or accessibilityElementsHidden, some of it inside the window and what clips it,
// and not covered.
bool isShown(UIView& view);

// Acts on an element as a tap on the middle of what is seen of it does (a button, a cell, a tab,
// a link); false when it is not shown or cannot be pressed.
bool press(const Element& element);
// Whether an element takes `press`.
bool isPressable(const Element& element);

// The text of a text entry or text view (their UITextInput), or of a web document.
std::string textOf(const Element& element);

// Whether a name reads as a picture's file name ("nav_back", "icon@2x.png") rather than words.
bool looksLikeFileName(const std::string& name);
// The elements a person can act on (buttons, tabs, list items, links, text entries) of the
// windows shown that have no name, or a name that looksLikeFileName: one line each (role,
// class, frame, the name when there is one).
std::vector<std::string> unnamedActionableElements();

// A message the screen shows for a moment (a toast): a screen reader says it
// (UIAccessibilityPostNotification with the announcement notification). Kept until taken.
void announce(const std::string& text);
// The announcements made since the last call (the bus takes them after each pass).
std::vector<std::string> takeAnnouncements();

}  // namespace yv::accessibility
