/*
 * Answers a screen reader's AT-SPI calls about the view tree over D-Bus, and tells it when the
 * tree changes. A thread of its own connects to the accessibility bus and receives the calls, but
 * hands them to the main run loop, where State::handle reads the views and replies. Objects go by
 * path: the application, its one window, and a number for an element, which State maps to a weakly
 * held view. After a pass, afterPass compares the tree with what it last saw and emits the
 * differences. The destructor joins the thread before State goes.
 */
#include "platform/uikit/UIAccessibilityBus.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Threads.h"
#include "platform/foundation/WeakBind.h"
#include "platform/uikit/UIAccessibility.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIResponder.h"
#include "platform/uikit/UITextInput.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/UIWindowInput.h"

namespace a11y = yv::accessibility;

namespace {
// An element's path is this, a slash and its number in State::numbers. The root and window paths
// below share the prefix, but elementOf takes a tail of digits alone, so neither can be mistaken
// for an element.
constexpr const char* kPathPrefix = "/org/a11y/atspi/accessible";
constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";
constexpr const char* kWindowPath = "/org/a11y/atspi/accessible/window";
// Stands for "no object": reference sends it with an empty bus name, and desktopPath holds it
// until the registry has answered.
constexpr const char* kNullPath = "/org/a11y/atspi/null";
// Lies outside the subtree under kPathPrefix, so connectOnBusThread registers it as an object of
// its own, and handle answers its interface before it looks up any path.
constexpr const char* kCachePath = "/org/a11y/atspi/cache";

// The interfaces as the registry's clients call them (the part of at-spi2's that this
// application answers; GDBus refuses calls and properties not named here).
constexpr const char* kInterfaces = R"xml(<node>
<interface name="org.a11y.atspi.Accessible">
  <property name="Name" type="s" access="read"/>
  <property name="Description" type="s" access="read"/>
  <property name="Parent" type="(so)" access="read"/>
  <property name="ChildCount" type="i" access="read"/>
  <property name="Locale" type="s" access="read"/>
  <property name="AccessibleId" type="s" access="read"/>
  <method name="GetChildAtIndex"><arg direction="in" type="i"/><arg direction="out" type="(so)"/></method>
  <method name="GetChildren"><arg direction="out" type="a(so)"/></method>
  <method name="GetIndexInParent"><arg direction="out" type="i"/></method>
  <method name="GetRelationSet"><arg direction="out" type="a(ua(so))"/></method>
  <method name="GetRole"><arg direction="out" type="u"/></method>
  <method name="GetRoleName"><arg direction="out" type="s"/></method>
  <method name="GetLocalizedRoleName"><arg direction="out" type="s"/></method>
  <method name="GetState"><arg direction="out" type="au"/></method>
  <method name="GetAttributes"><arg direction="out" type="a{ss}"/></method>
  <method name="GetApplication"><arg direction="out" type="(so)"/></method>
  <method name="GetInterfaces"><arg direction="out" type="as"/></method>
</interface>
<interface name="org.a11y.atspi.Application">
  <property name="ToolkitName" type="s" access="read"/>
  <property name="Version" type="s" access="read"/>
  <property name="AtspiVersion" type="s" access="read"/>
  <property name="Id" type="i" access="readwrite"/>
  <method name="GetLocale"><arg direction="in" type="u"/><arg direction="out" type="s"/></method>
  <method name="GetApplicationBusAddress"><arg direction="out" type="s"/></method>
</interface>
<interface name="org.a11y.atspi.Component">
  <method name="Contains"><arg direction="in" type="i"/><arg direction="in" type="i"/><arg direction="in" type="u"/><arg direction="out" type="b"/></method>
  <method name="GetAccessibleAtPoint"><arg direction="in" type="i"/><arg direction="in" type="i"/><arg direction="in" type="u"/><arg direction="out" type="(so)"/></method>
  <method name="GetExtents"><arg direction="in" type="u"/><arg direction="out" type="(iiii)"/></method>
  <method name="GetPosition"><arg direction="in" type="u"/><arg direction="out" type="i"/><arg direction="out" type="i"/></method>
  <method name="GetSize"><arg direction="out" type="i"/><arg direction="out" type="i"/></method>
  <method name="GetLayer"><arg direction="out" type="u"/></method>
  <method name="GetMDIZOrder"><arg direction="out" type="n"/></method>
  <method name="GrabFocus"><arg direction="out" type="b"/></method>
  <method name="GetAlpha"><arg direction="out" type="d"/></method>
</interface>
<interface name="org.a11y.atspi.Action">
  <property name="NActions" type="i" access="read"/>
  <method name="GetDescription"><arg direction="in" type="i"/><arg direction="out" type="s"/></method>
  <method name="GetName"><arg direction="in" type="i"/><arg direction="out" type="s"/></method>
  <method name="GetLocalizedName"><arg direction="in" type="i"/><arg direction="out" type="s"/></method>
  <method name="GetKeyBinding"><arg direction="in" type="i"/><arg direction="out" type="s"/></method>
  <method name="GetActions"><arg direction="out" type="a(sss)"/></method>
  <method name="DoAction"><arg direction="in" type="i"/><arg direction="out" type="b"/></method>
</interface>
<interface name="org.a11y.atspi.Text">
  <property name="CharacterCount" type="i" access="read"/>
  <property name="CaretOffset" type="i" access="read"/>
  <method name="GetStringAtOffset"><arg direction="in" type="i"/><arg direction="in" type="u"/><arg direction="out" type="s"/><arg direction="out" type="i"/><arg direction="out" type="i"/></method>
  <method name="GetText"><arg direction="in" type="i"/><arg direction="in" type="i"/><arg direction="out" type="s"/></method>
  <method name="SetCaretOffset"><arg direction="in" type="i"/><arg direction="out" type="b"/></method>
  <method name="GetTextBeforeOffset"><arg direction="in" type="i"/><arg direction="in" type="u"/><arg direction="out" type="s"/><arg direction="out" type="i"/><arg direction="out" type="i"/></method>
  <method name="GetTextAtOffset"><arg direction="in" type="i"/><arg direction="in" type="u"/><arg direction="out" type="s"/><arg direction="out" type="i"/><arg direction="out" type="i"/></method>
  <method name="GetTextAfterOffset"><arg direction="in" type="i"/><arg direction="in" type="u"/><arg direction="out" type="s"/><arg direction="out" type="i"/><arg direction="out" type="i"/></method>
  <method name="GetCharacterAtOffset"><arg direction="in" type="i"/><arg direction="out" type="i"/></method>
  <method name="GetAttributeValue"><arg direction="in" type="i"/><arg direction="in" type="s"/><arg direction="out" type="s"/></method>
  <method name="GetAttributes"><arg direction="in" type="i"/><arg direction="out" type="a{ss}"/><arg direction="out" type="i"/><arg direction="out" type="i"/></method>
  <method name="GetDefaultAttributes"><arg direction="out" type="a{ss}"/></method>
  <method name="GetCharacterExtents"><arg direction="in" type="i"/><arg direction="in" type="u"/><arg direction="out" type="i"/><arg direction="out" type="i"/><arg direction="out" type="i"/><arg direction="out" type="i"/></method>
  <method name="GetOffsetAtPoint"><arg direction="in" type="i"/><arg direction="in" type="i"/><arg direction="in" type="u"/><arg direction="out" type="i"/></method>
  <method name="GetNSelections"><arg direction="out" type="i"/></method>
  <method name="GetSelection"><arg direction="in" type="i"/><arg direction="out" type="i"/><arg direction="out" type="i"/></method>
  <method name="AddSelection"><arg direction="in" type="i"/><arg direction="in" type="i"/><arg direction="out" type="b"/></method>
  <method name="RemoveSelection"><arg direction="in" type="i"/><arg direction="out" type="b"/></method>
  <method name="SetSelection"><arg direction="in" type="i"/><arg direction="in" type="i"/><arg direction="in" type="i"/><arg direction="out" type="b"/></method>
  <method name="GetRangeExtents"><arg direction="in" type="i"/><arg direction="in" type="i"/><arg direction="in" type="u"/><arg direction="out" type="i"/><arg direction="out" type="i"/><arg direction="out" type="i"/><arg direction="out" type="i"/></method>
  <method name="GetAttributeRun"><arg direction="in" type="i"/><arg direction="in" type="b"/><arg direction="out" type="a{ss}"/><arg direction="out" type="i"/><arg direction="out" type="i"/></method>
  <method name="GetDefaultAttributeSet"><arg direction="out" type="a{ss}"/></method>
</interface>
<interface name="org.a11y.atspi.EditableText">
  <method name="SetTextContents"><arg direction="in" type="s"/><arg direction="out" type="b"/></method>
  <method name="InsertText"><arg direction="in" type="i"/><arg direction="in" type="s"/><arg direction="in" type="i"/><arg direction="out" type="b"/></method>
  <method name="CopyText"><arg direction="in" type="i"/><arg direction="in" type="i"/></method>
  <method name="CutText"><arg direction="in" type="i"/><arg direction="in" type="i"/><arg direction="out" type="b"/></method>
  <method name="DeleteText"><arg direction="in" type="i"/><arg direction="in" type="i"/><arg direction="out" type="b"/></method>
  <method name="PasteText"><arg direction="in" type="i"/><arg direction="out" type="b"/></method>
</interface>
<interface name="org.a11y.atspi.Cache">
  <method name="GetItems"><arg direction="out" type="a((so)(so)(so)iiassusau)"/></method>
</interface>
</node>)xml";

// AT-SPI's numbers for roles and states (atspi-constants.h).
enum : uint32_t {
    kRoleAlert = 2,
    kRoleDialog = 16,
    kRoleFrame = 23,
    kRoleImage = 27,
    kRoleLabel = 29,
    kRoleList = 31,
    kRoleListItem = 32,
    kRolePageTab = 37,
    kRolePageTabList = 38,
    kRolePasswordText = 40,
    kRolePushButton = 43,
    kRoleScrollPane = 49,
    kRoleToggleButton = 62,
    kRoleApplication = 75,
    kRoleEntry = 79,
    kRoleHeading = 83,
    kRoleLink = 88,
    kRoleDocumentWeb = 95,
};
// Positions of bits, not masks as a11y::kEnabled and its like are. GetState sends two 32-bit
// words, so a state numbered 32 or more falls in the second: kStateCheckable, 41, is bit 9 of the
// high word. A mask put here by mistake would shift by far too much in stateBits.
enum : uint32_t {
    kStateActive = 1,
    kStateChecked = 4,
    kStateEditable = 7,
    kStateEnabled = 8,
    kStateFocusable = 11,
    kStateFocused = 12,
    kStateModal = 16,
    kStateMultiLine = 17,
    kStateSelectable = 22,
    kStateSelected = 23,
    kStateSensitive = 24,
    kStateShowing = 25,
    kStateSingleLine = 26,
    kStateVisible = 30,
    kStateSelectableText = 38,
    kStateCheckable = 41,
};
// Text boundaries of GetTextAtOffset and granularities of GetStringAtOffset.
enum : uint32_t { kBoundaryChar = 0, kBoundaryLineStart = 5, kBoundaryLineEnd = 6 };
// Both sets have the single character at 0. The text calls tell only that value apart and answer
// any other kind, known or not, with the line around the offset.
enum : uint32_t { kGranularityChar = 0, kGranularityLine = 3, kGranularityParagraph = 4 };

// The switch has no default, so a compiler that checks enum switches can point out a Role added
// without a number here.
uint32_t atspiRole(a11y::Role role) {
    switch (role) {
        case a11y::Role::PushButton:
            return kRolePushButton;
        case a11y::Role::ToggleButton:
            return kRoleToggleButton;
        case a11y::Role::Label:
            return kRoleLabel;
        case a11y::Role::Heading:
            return kRoleHeading;
        case a11y::Role::TextEntry:
            return kRoleEntry;
        case a11y::Role::PasswordText:
            return kRolePasswordText;
        case a11y::Role::List:
            return kRoleList;
        case a11y::Role::ListItem:
            return kRoleListItem;
        case a11y::Role::PageTabList:
            return kRolePageTabList;
        case a11y::Role::PageTab:
            return kRolePageTab;
        case a11y::Role::Image:
            return kRoleImage;
        case a11y::Role::Dialog:
            return kRoleDialog;
        case a11y::Role::Alert:
            return kRoleAlert;
        case a11y::Role::ScrollPane:
            return kRoleScrollPane;
        case a11y::Role::WebDocument:
            return kRoleDocumentWeb;
        case a11y::Role::Link:
            return kRoleLink;
        // A path stays good for as long as its view lives, so a client can still ask about a view
        // that has stopped being an element since. It gets the label's number, as the call has to
        // answer with some role.
        case a11y::Role::None:
            break;
    }
    return kRoleLabel;
}

// Text offsets on the bus count characters (code points); the inputs count UTF-16 units.
std::u32string codePoints(const std::string& text) {
    // Goes through UTF-16 because that is what the text helpers offer, then joins surrogate pairs
    // so that one entry is one character on the bus. Offsets in the result match neither bytes nor
    // the input's own indexes: utf16Index and characterOffset convert them.
    std::u32string out;
    const std::u16string u16 = yv::Text::toUTF16(text);
    for (size_t i = 0; i < u16.size(); ++i) {
        char32_t c = u16[i];
        // A pair is joined only when a high half is followed by a low one. D83D DE00 gives 0x10000
        // + (0x3D << 10) + 0x200 = 0x1F600. A half that stands alone is kept as a character of its
        // own, so the count still agrees with the UTF-16 text.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < u16.size() && u16[i + 1] >= 0xDC00 && u16[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (u16[i + 1] - 0xDC00);
            ++i;
        }
        out.push_back(c);
    }
    return out;
}
std::string fromCodePoints(std::u32string_view cps) {
    std::u16string u16;
    for (char32_t c : cps) {
        if (c >= 0x10000) {
            // The reverse of the joining in codePoints: 0x1F600 less 0x10000 is 0xF600, whose
            // upper bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
            c -= 0x10000;
            u16.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            u16.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            u16.push_back(static_cast<char16_t>(c));
        }
    }
    return yv::Text::fromUTF16(u16);
}
// The UTF-16 index of a character offset, and back (clamped to the text).
uint64_t utf16Index(const std::u32string& cps, int64_t offset) {
    // Clients may send any number, so it is clamped before the walk: a negative offset means the
    // start and one past the end means the end. For "a", an emoji and "b", offset 2 gives 1 + 2 =
    // 3.
    offset = std::clamp<int64_t>(offset, 0, static_cast<int64_t>(cps.size()));
    uint64_t index = 0;
    for (int64_t i = 0; i < offset; ++i) index += cps[static_cast<size_t>(i)] >= 0x10000 ? 2 : 1;
    return index;
}
int32_t characterOffset(const std::u32string& cps, uint64_t utf16) {
    // Counts characters until their units reach the index. An index in the middle of a pair is
    // rounded up past the character: with "a", an emoji and "b", both 2 and 3 give offset 2. An
    // index beyond the text gives the text's length.
    uint64_t index = 0;
    int32_t offset = 0;
    for (char32_t c : cps) {
        if (index >= utf16) break;
        index += c >= 0x10000 ? 2 : 1;
        ++offset;
    }
    return offset;
}
}  // namespace

namespace yv {

// What the bridge shares between its thread and the main thread. The context, the loop and the
// cancellable are set before the thread starts and used by both; the rest belongs to the main
// thread, so none of it is locked. The thread must post to the main run loop to change it, as
// connectOnBusThread does.
struct AccessibilityBus::State : public std::enable_shared_from_this<AccessibilityBus::State> {
    // The name given for both the application and its window.
    std::string title;
    // Asked anew for each conversion of coordinates, as the window may have moved or been scaled
    // since the last one. It may be empty: a default Placement then stands in.
    std::function<Placement()> placement;

    // The bridge's thread and its context (the calls arrive there).
    std::thread thread;
    // Pushed as the thread's default context before the objects are registered; GDBus delivers
    // their calls to the context that was the default at registration.
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    // Cancels the calls the thread makes while it connects (each may wait five seconds for a bus
    // that does not answer), so that the application quits at once whatever the bus does.
    GCancellable* connecting = nullptr;

    // Main thread: the connection once made, the name it has and the registry's desktop.
    GDBusConnection* bus = nullptr;
    // Our own name on the accessibility bus. A reference to an object is this name and a path, so
    // a client knows whom to ask.
    std::string uniqueName;
    std::string desktopName, desktopPath = kNullPath;
    // Written by the client through the Properties interface's Set and read back as the Id
    // property; nothing else here uses it.
    int32_t appId = 0;
    bool asked = false;  // a client has asked something: events are worth sending

    // The objects handed out: number → element (its view held weakly), and back.
    struct Known {
        std::weak_ptr<UIView> view;
        a11y::Element element;
    };
    // Together with the map below it, keeps a path steady while its view lives: pathOf fills both
    // and has to change both, or an element would answer to two numbers or to none.
    std::map<uint64_t, Known> byNumber;
    // Keyed by the view's address and the part, so a segmented control and each of its segments
    // get numbers of their own. The address is only a key: whether it still means the same view is
    // for the weak reference in byNumber to say.
    std::map<std::pair<const UIView*, int>, uint64_t> numbers;
    // Counts up and a number is not given out twice, so a path that a client kept from a view now
    // gone cannot come to mean another view.
    uint64_t nextNumber = 1;

    // What the last pass saw (events tell the differences).
    std::vector<a11y::Element> top;
    // Weak, so that following the focus does not keep a closed screen's field alive. It also tells
    // a new view at the old one's address from the old one: the lock fails, and the focus counts
    // as moved.
    std::weak_ptr<UIView> focused;
    std::string focusedText, focusedName;
    int32_t focusedCaret = -1;

    // Gives back the reference that connectOnBusThread handed over. It is null when the connection
    // was not made or had not been passed on yet.
    ~State() {
        if (bus) g_object_unref(bus);
    }

    // --- objects ---

    std::string pathOf(const a11y::Element& e) {
        // Gives an element its path, with a new number the first time it is met. The view must be
        // alive, since a new number takes a weak reference from it. Call it on the main thread
        // only, as it changes the maps.
        if (!e.view) return kNullPath;
        const auto key = std::make_pair(static_cast<const UIView*>(e.view), e.part);
        auto it = numbers.find(key);
        if (it != numbers.end()) {
            // The address alone proves nothing: a view freed and another made in the same place
            // have the same key. Only a reference that still locks to this very view keeps the
            // number; otherwise both entries go and the new view gets the next number, leaving the
            // old path dead.
            Known& known = byNumber[it->second];
            if (!known.view.expired() && known.view.lock().get() == e.view)
                return std::string(kPathPrefix) + "/" + std::to_string(it->second);
            byNumber.erase(it->second);
            numbers.erase(it);
        }
        const uint64_t n = nextNumber++;
        numbers[key] = n;
        byNumber[n] = Known{e.view->weakSelf<UIView>(), e};
        return std::string(kPathPrefix) + "/" + std::to_string(n);
    }

    // The element of a path; null when the path is the root, the window or a view that went.
    a11y::Element elementOf(const std::string& path) {
        // Turns a client's path back into an element. The path is outside input, so anything but
        // the prefix and digits gives an empty element, and handle answers that with
        // UnknownObject.
        const std::string prefix = std::string(kPathPrefix) + "/";
        if (!path.starts_with(prefix)) return {};
        const std::string tail = path.substr(prefix.size());
        // The check for digits comes first because strtoull would accept a sign, leading spaces or
        // trailing letters: "12x" would otherwise reach element 12.
        if (tail.empty() || tail.find_first_not_of("0123456789") != std::string::npos) return {};
        auto it = byNumber.find(std::strtoull(tail.c_str(), nullptr, 10));
        if (it == byNumber.end()) return {};
        // The raw pointer in the element is handed on only after the weak reference has locked.
        // The lock is let go on return, which is sound because views live and die on the main
        // thread, where the call is being answered.
        auto view = it->second.view.lock();
        if (!view || view.get() != it->second.element.view) return {};
        return it->second.element;
    }

    // Builds the (bus name, path) pair AT-SPI uses to point at an object. The value is floating:
    // whoever puts it into a reply or a signal takes it over.
    GVariant* reference(const std::string& path) {
        return g_variant_new("(so)", path == kNullPath ? "" : uniqueName.c_str(), path.c_str());
    }
    // The application's parent lives in the registry's process, so this pair carries the
    // registry's name and not ours.
    GVariant* desktopReference() { return g_variant_new("(so)", desktopName.c_str(), desktopPath.c_str()); }

    // Turns points into pixels. Type 0 is AT-SPI's screen coordinates and adds the window's place
    // on the desktop; another type leaves it out. With screenX 20, windowX 100 and 2 pixels to a
    // point, x = 10 becomes 120 + 20 = 140 for type 0 and 20 + 20 = 40 otherwise.
    CGRect toScreen(const CGRect& points, uint32_t coordType) {
        const Placement p = placement ? placement() : Placement{};
        const double ox = p.screenX + (coordType == 0 ? p.windowX : 0);
        const double oy = p.screenY + (coordType == 0 ? p.windowY : 0);
        return CGRectMake(ox + points.origin.x * p.pixelsPerPoint, oy + points.origin.y * p.pixelsPerPoint,
                          points.size.width * p.pixelsPerPoint, points.size.height * p.pixelsPerPoint);
    }
    // The reverse of toScreen, and the two must change together: with the numbers given there,
    // pixel 140 of type 0 is (140 - 120) / 2 = 10 points.
    CGPoint toPoints(int32_t x, int32_t y, uint32_t coordType) {
        const Placement p = placement ? placement() : Placement{};
        const double ox = p.screenX + (coordType == 0 ? p.windowX : 0);
        const double oy = p.screenY + (coordType == 0 ? p.windowY : 0);
        // Guards the division: a scale of zero or less, as before the window has a size, counts as
        // 1.
        const double scale = p.pixelsPerPoint > 0 ? p.pixelsPerPoint : 1;
        return CGPointMake((x - ox) / scale, (y - oy) / scale);
    }
    // The window object's extents: the key window's bounds, or an empty rectangle when there is no
    // application or key window.
    CGRect screenFrame() {
        auto app = UIApplication::sharedApplication();
        auto window = app ? app->keyWindow() : nullptr;
        return window ? window->bounds() : CGRectZero;
    }

    // --- the calls ---

    void handle(GDBusMethodInvocation* invocation) {
        // Answers one call, on the main thread. The invocation has to be answered exactly once on
        // whatever way out is taken, since the return functions take it over and a client would
        // wait for a reply that did not come. Any call at all, even one that fails below, turns
        // the events of afterPass on.
        asked = true;
        const std::string path = g_dbus_method_invocation_get_object_path(invocation);
        std::string interface = g_dbus_method_invocation_get_interface_name(invocation);
        std::string method = g_dbus_method_invocation_get_method_name(invocation);
        GVariant* parameters = g_dbus_method_invocation_get_parameters(invocation);
        // Properties arrive as the Properties interface's calls.
        std::string property;
        // kVTable has no property functions, so GDBus passes Get, GetAll and Set here as ordinary
        // calls. They are unpacked so that interface names the interface that was meant; property
        // stays empty unless it is a Get.
        if (interface == "org.freedesktop.DBus.Properties") {
            const gchar *iface = nullptr, *name = nullptr;
            if (method == "Get") {
                g_variant_get(parameters, "(&s&s)", &iface, &name);
                interface = iface;
                property = name;
            } else if (method == "GetAll") {
                g_variant_get(parameters, "(&s)", &iface);
                interface = iface;
                method = "GetAll";
            } else if (method == "Set") {
                GVariant* value = nullptr;
                // The two strings are borrowed from the parameters, but the value is a reference
                // of our own and is released below.
                g_variant_get(parameters, "(&s&sv)", &iface, &name, &value);
                // The type is checked because the value arrives wrapped in a variant and a client
                // can put anything in it. Setting another property, or Id with another type, is
                // answered as done and changes nothing.
                if (std::string(name) == "Id" && g_variant_is_of_type(value, G_VARIANT_TYPE_INT32))
                    appId = g_variant_get_int32(value);
                g_variant_unref(value);
                g_dbus_method_invocation_return_value(invocation, nullptr);
                return;
            }
        }
        // The cache is answered as empty, so a client learns about objects by asking them one by
        // one. This has to come before the path is looked up, as the cache's path is neither the
        // root, the window nor an element and would be refused.
        if (interface == "org.a11y.atspi.Cache") {
            g_dbus_method_invocation_return_value(
                invocation, g_variant_new("(@a((so)(so)(so)iiassusau))",
                                          g_variant_new_array(G_VARIANT_TYPE("((so)(so)(so)iiassusau)"), nullptr, 0)));
            return;
        }
        // From here on exactly one of three holds: isRoot, isWindow, or an element with a view.
        // The helpers below take all three and tell them apart in that order.
        const bool isRoot = path == kRootPath, isWindow = path == kWindowPath;
        const a11y::Element element = (isRoot || isWindow) ? a11y::Element{} : elementOf(path);
        if (!isRoot && !isWindow && !element) {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownObject",
                                                       "The object is gone");
            return;
        }
        if (method == "GetAll") {
            GVariantBuilder all;
            g_variant_builder_init(&all, G_VARIANT_TYPE("a{sv}"));
            // Walks the properties the XML declares for the interface. Those propertyValue gives
            // no value for are left out, and an interface the XML does not know gives an empty
            // dictionary, not an error.
            GDBusInterfaceInfo* info = interfaceInfo(interface);
            for (int i = 0; info && info->properties && info->properties[i]; ++i)
                if (GVariant* v = propertyValue(interface, info->properties[i]->name, isRoot, isWindow, element))
                    g_variant_builder_add(&all, "{sv}", info->properties[i]->name, v);
            // Passing the builder's address ends it and takes its contents, here and in the other
            // replies built this way, so it needs no clearing of its own.
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(a{sv})", &all));
            return;
        }
        if (!property.empty()) {
            GVariant* v = propertyValue(interface, property, isRoot, isWindow, element);
            // Null means the object does not offer that interface or property, such as NActions
            // asked of the window.
            if (!v) {
                g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.InvalidArgs",
                                                           "No such property");
                return;
            }
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", v));
            return;
        }
        // Picks the helper by interface. Each returns a floating tuple shaped as the method's out
        // arguments in kInterfaces, or null for a method it does not answer, which becomes an
        // error below. Action, Text and EditableText need a view, so the root and the window are
        // refused them here.
        GVariant* answer = nullptr;
        if (interface == "org.a11y.atspi.Accessible")
            answer = accessible(method, parameters, isRoot, isWindow, element);
        else if (interface == "org.a11y.atspi.Application")
            answer = method == "GetLocale" ? g_variant_new("(s)", "zh_CN.UTF-8") : g_variant_new("(s)", "");
        else if (interface == "org.a11y.atspi.Component")
            answer = component(method, parameters, isWindow, element);
        else if (interface == "org.a11y.atspi.Action" && element)
            answer = action(method, parameters, element);
        else if (interface == "org.a11y.atspi.Text" && element)
            answer = text(method, parameters, element);
        else if (interface == "org.a11y.atspi.EditableText" && element)
            answer = editableText(method, parameters, element);
        if (!answer) {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod",
                                                       "Not offered by this object");
            return;
        }
        g_dbus_method_invocation_return_value(invocation, answer);
    }

    static GDBusInterfaceInfo* interfaceInfo(const std::string& name) {
        // Parsed once and kept for the life of the process. Both threads come here, the bridge's
        // for introspection and the main one for GetAll, and the language makes the first call's
        // initialization of a local static exclusive. The node stays null if the XML does not
        // parse, and then no interface is found.
        static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterfaces, nullptr);
        return node ? g_dbus_node_info_lookup_interface(node, name.c_str()) : nullptr;
    }

    std::vector<a11y::Element> childrenOf(bool isRoot, bool isWindow, const a11y::Element& e) {
        // Empty for the root because its one child is the window, which is not an Element; callers
        // that list the root's children treat it themselves.
        if (isRoot) return {};
        if (isWindow) return a11y::topElements();
        return a11y::children(e);
    }
    int32_t childCount(bool isRoot, bool isWindow, const a11y::Element& e) {
        // The list is built afresh to be counted, so the count agrees with what GetChildren would
        // return at the same moment.
        return isRoot ? 1 : static_cast<int32_t>(childrenOf(false, isWindow, e).size());
    }
    std::string parentPath(bool isRoot, bool isWindow, const a11y::Element& e) {
        // The chain upward must mirror the one downward: an element without a parent element is
        // one of topElements, the window's children, and the window is the root's child. A client
        // that walks up and down would otherwise lose its place.
        if (isRoot) return kNullPath;
        if (isWindow) return kRootPath;
        const a11y::Element p = a11y::parent(e);
        return p ? pathOf(p) : kWindowPath;
    }

    GVariant* propertyValue(const std::string& interface, const std::string& name, bool isRoot, bool isWindow,
                            const a11y::Element& e) {
        // One property's value, floating, or null when this object does not have it. Name, role
        // and the rest are read from the view at the moment of the call, so there is no copy to go
        // stale.
        if (interface == "org.a11y.atspi.Accessible") {
            if (name == "Name")
                return g_variant_new_string(isRoot || isWindow ? title.c_str() : a11y::describe(e).name.c_str());
            if (name == "Description")
                return g_variant_new_string(isRoot || isWindow ? "" : a11y::describe(e).description.c_str());
            if (name == "Parent") {
                // The only parent outside this process, hence not built by reference, which would
                // put our own bus name on it.
                if (isRoot) return desktopReference();
                return reference(parentPath(isRoot, isWindow, e));
            }
            if (name == "ChildCount") return g_variant_new_int32(childCount(isRoot, isWindow, e));
            if (name == "Locale") return g_variant_new_string("zh_CN.UTF-8");
            if (name == "AccessibleId") return g_variant_new_string("");
        } else if (interface == "org.a11y.atspi.Application" && isRoot) {
            if (name == "ToolkitName") return g_variant_new_string("yovena");
            if (name == "Version") return g_variant_new_string("1.0");
            if (name == "AtspiVersion") return g_variant_new_string("2.1");
            if (name == "Id") return g_variant_new_int32(appId);
        } else if (interface == "org.a11y.atspi.Action" && e) {
            if (name == "NActions") return g_variant_new_int32(static_cast<int32_t>(actionsOf(e).size()));
        } else if (interface == "org.a11y.atspi.Text" && e) {
            // Counts and the caret are in characters, so the text is converted before either is
            // taken: "a" and an emoji count 2, though they are 3 UTF-16 units.
            const std::u32string cps = codePoints(a11y::textOf(e));
            if (name == "CharacterCount") return g_variant_new_int32(static_cast<int32_t>(cps.size()));
            if (name == "CaretOffset") return g_variant_new_int32(caretOf(e, cps));
        }
        return nullptr;
    }

    std::vector<std::string> interfacesOf(bool isRoot, bool isWindow, const a11y::Element& e) {
        // Clients decide by this list what to ask, so it has to agree with the choice of helpers
        // in handle and with what those answer. The list depends on the element's state now: a
        // field that stops being editable loses EditableText.
        std::vector<std::string> out = {"org.a11y.atspi.Accessible"};
        if (isRoot) {
            out.push_back("org.a11y.atspi.Application");
            return out;
        }
        out.push_back("org.a11y.atspi.Component");
        if (isWindow) return out;
        if (!actionsOf(e).empty()) out.push_back("org.a11y.atspi.Action");
        if (hasText(e)) out.push_back("org.a11y.atspi.Text");
        if (inputOf(e) && inputOf(e)->isTextEditable()) out.push_back("org.a11y.atspi.EditableText");
        return out;
    }

    static UITextInput* inputOf(const a11y::Element& e) {
        // Null for a part, whose view is the control or page that holds it: the part must not pass
        // for that view's own text input. Null too when the view is not a text input.
        return e.part < 0 ? dynamic_cast<UITextInput*>(e.view) : nullptr;
    }
    static bool hasText(const a11y::Element& e) {
        const a11y::Role role = a11y::describe(e).role;
        // Labels, headings and web documents offer Text for reading without being inputs, so the
        // text helper has to do without an input throughout.
        return inputOf(e) || role == a11y::Role::Label || role == a11y::Role::Heading ||
               role == a11y::Role::WebDocument;
    }

    // Each action: name and description.
    std::vector<std::pair<std::string, std::string>> actionsOf(const a11y::Element& e) {
        std::vector<std::pair<std::string, std::string>> out;
        // The order gives the actions their indexes, and DoAction comes with an index alone.
        // "close" is 1 on an element that can also be pressed and 0 on one that cannot, so names
        // and indexes must come from the same list.
        const a11y::Role role = a11y::describe(e).role;
        if (a11y::isPressable(e)) out.emplace_back("press", "按下");
        if (role == a11y::Role::Alert || role == a11y::Role::Dialog) out.emplace_back("close", "关闭");
        return out;
    }

    int32_t caretOf(const a11y::Element& e, const std::u32string& cps) {
        UITextInput* input = inputOf(e);
        if (!input) return 0;
        // The caret is taken as the selection's end. The input counts UTF-16 units, hence the
        // conversion: after "a" and an emoji its 3 becomes 2.
        const NSRange r = input->selectedRange();
        return characterOffset(cps, r.location + r.length);
    }

    GVariant* accessible(const std::string& method, GVariant* parameters, bool isRoot, bool isWindow,
                         const a11y::Element& e) {
        // Answers the Accessible interface, which the root, the window and elements all offer. The
        // cases for the root come first, as it has no view to ask.
        if (method == "GetChildAtIndex") {
            int32_t index = 0;
            g_variant_get(parameters, "(i)", &index);
            if (isRoot) return g_variant_new("(@(so))", reference(index == 0 ? kWindowPath : kNullPath));
            const auto kids = childrenOf(false, isWindow, e);
            // An index outside the list is answered with the null object and not with an error;
            // clients count children and fetch them in separate calls, and the tree may have
            // changed between the two.
            if (index < 0 || static_cast<size_t>(index) >= kids.size())
                return g_variant_new("(@(so))", reference(kNullPath));
            return g_variant_new("(@(so))", reference(pathOf(kids[static_cast<size_t>(index)])));
        }
        if (method == "GetChildren") {
            GVariantBuilder b;
            g_variant_builder_init(&b, G_VARIANT_TYPE("a(so)"));
            if (isRoot)
                g_variant_builder_add_value(&b, reference(kWindowPath));
            else
                for (const auto& kid : childrenOf(false, isWindow, e))
                    g_variant_builder_add_value(&b, reference(pathOf(kid)));
            return g_variant_new("(a(so))", &b);
        }
        if (method == "GetIndexInParent") {
            if (isRoot) return g_variant_new("(i)", -1);
            if (isWindow) return g_variant_new("(i)", 0);
            // Looks for the element among its siblings as they are now. One that is no longer
            // shown is not in that list and gives -1.
            const a11y::Element p = a11y::parent(e);
            const auto siblings = p ? a11y::children(p) : a11y::topElements();
            auto it = std::find(siblings.begin(), siblings.end(), e);
            return g_variant_new("(i)", it == siblings.end() ? -1 : static_cast<int32_t>(it - siblings.begin()));
        }
        // An array of no elements still needs its element type spelled out, since GVariant has no
        // value to take it from.
        if (method == "GetRelationSet")
            return g_variant_new("(@a(ua(so)))", g_variant_new_array(G_VARIANT_TYPE("(ua(so))"), nullptr, 0));
        if (method == "GetRole") return g_variant_new("(u)", roleNumber(isRoot, isWindow, e));
        if (method == "GetRoleName" || method == "GetLocalizedRoleName")
            return g_variant_new("(s)", isRoot     ? "application"
                                        : isWindow ? "frame"
                                                   : a11y::roleName(a11y::describe(e).role));
        if (method == "GetState") {
            // The two words are sent low first, in the order the receiver puts them together.
            const auto [low, high] = stateBits(isRoot, isWindow, e);
            GVariantBuilder b;
            g_variant_builder_init(&b, G_VARIANT_TYPE("au"));
            g_variant_builder_add(&b, "u", low);
            g_variant_builder_add(&b, "u", high);
            return g_variant_new("(au)", &b);
        }
        if (method == "GetAttributes") {
            GVariantBuilder b;
            g_variant_builder_init(&b, G_VARIANT_TYPE("a{ss}"));
            g_variant_builder_add(&b, "{ss}", "toolkit", "yovena");
            // The class name helps whoever inspects the tree to find the view; the root and the
            // window have no view and send the toolkit alone.
            if (e.view) g_variant_builder_add(&b, "{ss}", "class", e.view->className().c_str());
            return g_variant_new("(a{ss})", &b);
        }
        if (method == "GetApplication") return g_variant_new("(@(so))", reference(kRootPath));
        if (method == "GetInterfaces") {
            GVariantBuilder b;
            g_variant_builder_init(&b, G_VARIANT_TYPE("as"));
            for (const auto& name : interfacesOf(isRoot, isWindow, e)) g_variant_builder_add(&b, "s", name.c_str());
            return g_variant_new("(as)", &b);
        }
        return nullptr;
    }

    uint32_t roleNumber(bool isRoot, bool isWindow, const a11y::Element& e) {
        if (isRoot) return kRoleApplication;
        if (isWindow) return kRoleFrame;
        return atspiRole(a11y::describe(e).role);
    }

    std::pair<uint32_t, uint32_t> stateBits(bool isRoot, bool isWindow, const a11y::Element& e) {
        uint64_t bits = 0;
        auto set = [&bits](uint32_t state) { bits |= uint64_t{1} << state; };
        // The application itself has no states. The window's are fixed, and an element's are
        // translated from its description.
        if (isRoot) return {0, 0};
        if (isWindow) {
            for (uint32_t s : {kStateActive, kStateEnabled, kStateSensitive, kStateShowing, kStateVisible}) set(s);
            return {static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32)};
        }
        const a11y::Description d = a11y::describe(e);
        // One flag here gives two on the bus: AT-SPI separates enabled from sensitive, while the
        // view tree knows a single state.
        if (d.states & a11y::kEnabled) {
            set(kStateEnabled);
            set(kStateSensitive);
        }
        if (d.states & a11y::kFocusable) set(kStateFocusable);
        if (d.states & a11y::kFocused) set(kStateFocused);
        if (d.states & a11y::kSelected) set(kStateSelected);
        if (d.states & a11y::kSelectable) set(kStateSelectable);
        if (d.states & a11y::kChecked) set(kStateChecked);
        if (d.states & a11y::kCheckable) set(kStateCheckable);
        if (d.states & a11y::kShowing) set(kStateShowing);
        if (d.states & a11y::kVisible) set(kStateVisible);
        if (d.states & a11y::kEditable) set(kStateEditable);
        if (d.states & a11y::kModal) set(kStateModal);
        // Tells an input to be of one line or several, which AT-SPI has separate states for; other
        // elements get neither.
        if (inputOf(e)) {
            set((d.states & a11y::kMultiLine) ? kStateMultiLine : kStateSingleLine);
            // Text in a secure field is not announced as selectable, even where the input would
            // allow a selection.
            if (inputOf(e)->isTextSelectable() && !inputOf(e)->isTextSecure()) set(kStateSelectableText);
        }
        // Splits the 64 bits into the low and high words of the reply: bit 41 of the whole is bit
        // 9 of the second.
        return {static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32)};
    }

    GVariant* component(const std::string& method, GVariant* parameters, bool isWindow, const a11y::Element& e) {
        // Answers about place and size. Points are kept until the last step and converted by
        // toScreen, or the client's pixels are brought to points, so that the two are compared in
        // the same units.
        const CGRect points = isWindow ? screenFrame() : a11y::describe(e).frame;
        if (method == "GetExtents" || method == "GetPosition" || method == "GetSize") {
            // GetSize has no argument to read, and reading one would not match its empty
            // parameters. The type it leaves at 0 does not matter, as width and height do not
            // depend on it.
            uint32_t coordType = 0;
            if (method != "GetSize") g_variant_get(parameters, "(u)", &coordType);
            const CGRect r = toScreen(points, coordType);
            const auto x = static_cast<int32_t>(std::lround(r.origin.x)),
                       y = static_cast<int32_t>(std::lround(r.origin.y));
            const auto w = static_cast<int32_t>(std::lround(r.size.width)),
                       h = static_cast<int32_t>(std::lround(r.size.height));
            // The doubled brackets are meant: GetExtents returns one structure of four numbers,
            // while GetPosition and GetSize return two separate values.
            if (method == "GetExtents") return g_variant_new("((iiii))", x, y, w, h);
            if (method == "GetPosition") return g_variant_new("(ii)", x, y);
            return g_variant_new("(ii)", w, h);
        }
        if (method == "Contains" || method == "GetAccessibleAtPoint") {
            int32_t x = 0, y = 0;
            uint32_t coordType = 0;
            g_variant_get(parameters, "(iiu)", &x, &y, &coordType);
            const CGPoint p = toPoints(x, y, coordType);
            if (method == "Contains") return g_variant_new("(b)", CGRectContainsPoint(points, p));
            // The deepest element there, from the front.
            std::vector<a11y::Element> kids = isWindow ? a11y::topElements() : a11y::children(e);
            // Stays the null object when no child is at the point; the element that was asked is
            // not given as its own answer.
            std::string found = kNullPath;
            for (bool deeper = true; deeper;) {
                deeper = false;
                // Backwards, because the front window's elements come last in the list, so where
                // frames overlap the later one is found first. The search goes down through the
                // first hit alone and does not come back to try another.
                for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
                    if (!CGRectContainsPoint(a11y::describe(*it).frame, p)) continue;
                    found = pathOf(*it);
                    // This replaces the list being walked, so the iterator must not be used again;
                    // the break below leaves the loop and the outer one starts on the new list.
                    kids = a11y::children(*it);
                    deeper = true;
                    break;
                }
            }
            return g_variant_new("(@(so))", reference(found));
        }
        if (method == "GetLayer") return g_variant_new("(u)", isWindow ? 7u : 3u);  // window, widget
        if (method == "GetMDIZOrder") return g_variant_new("(n)", static_cast<int16_t>(0));
        if (method == "GetAlpha") return g_variant_new("(d)", 1.0);
        if (method == "GrabFocus") {
            // Only an editable input can take the focus from here; for the window and other
            // elements the answer is false. A field that already has it is left alone, so its
            // caret does not jump, and another starts editing with the caret after its last UTF-16
            // unit.
            UITextInput* input = isWindow ? nullptr : inputOf(e);
            bool done = false;
            if (input && input->isTextEditable()) {
                done =
                    e.view->isFirstResponder() || input->beginEditingWithCaretAt(yv::Text::utf16Length(input->text()));
            }
            return g_variant_new("(b)", done);
        }
        return nullptr;
    }

    GVariant* action(const std::string& method, GVariant* parameters, const a11y::Element& e) {
        // The actions are listed again for each call, so an index is judged by what the element
        // offers now and not by what the client saw earlier.
        const auto actions = actionsOf(e);
        if (method == "GetActions") {
            GVariantBuilder b;
            g_variant_builder_init(&b, G_VARIANT_TYPE("a(sss)"));
            for (const auto& [name, description] : actions)
                g_variant_builder_add(&b, "(sss)", name.c_str(), description.c_str(), "");
            return g_variant_new("(a(sss))", &b);
        }
        // The methods left all take a single index, so it is read once for them. A method added
        // with other arguments has to be handled before this line.
        int32_t index = 0;
        g_variant_get(parameters, "(i)", &index);
        // An index out of range leaves the name empty, and the calls below then give empty strings
        // or false with no further check.
        const bool valid = index >= 0 && static_cast<size_t>(index) < actions.size();
        const std::string name = valid ? actions[static_cast<size_t>(index)].first : "";
        if (method == "GetName") return g_variant_new("(s)", name.c_str());
        if (method == "GetLocalizedName" || method == "GetDescription")
            return g_variant_new("(s)", valid ? actions[static_cast<size_t>(index)].second.c_str() : "");
        if (method == "GetKeyBinding") return g_variant_new("(s)", name == "close" ? "Escape" : "");
        if (method == "DoAction") {
            bool done = false;
            // The name decides, not the index, since index 0 may be either action.
            if (name == "press") done = a11y::press(e);
            // Closing goes the way the back key does. It acts on what is in front and is not told
            // which element it was asked of.
            if (name == "close") done = yv::WindowInput::goBack();
            return g_variant_new("(b)", done);
        }
        return nullptr;
    }

    // The line (between newlines) around a character offset: its start and end.
    static std::pair<int32_t, int32_t> lineAround(const std::u32string& cps, int32_t offset) {
        // Finds the line by walking out from the offset in both directions. In "ab\ncd" offset 1
        // gives 0 to 3 and offset 4 gives 3 to 5. An offset on the newline itself, 2, belongs to
        // the line it ends.
        const auto n = static_cast<int32_t>(cps.size());
        offset = std::clamp(offset, 0, n);
        int32_t start = offset, end = offset;
        while (start > 0 && cps[static_cast<size_t>(start - 1)] != U'\n') --start;
        while (end < n && cps[static_cast<size_t>(end)] != U'\n') ++end;
        // Counting the newline in makes lines meet with no gap, so the end of one is the start of
        // the next, which the before and after calls rely on.
        if (end < n) ++end;  // with its newline
        return {start, end};
    }

    GVariant* textPiece(const std::u32string& cps, int32_t start, int32_t end) {
        // Both ends are clamped, with the end not before the start, so any offsets are allowed.
        // The range sent back is the clamped one: asked for -1 to 0, it answers an empty string
        // with 0 and 0.
        const auto n = static_cast<int32_t>(cps.size());
        start = std::clamp(start, 0, n);
        end = std::clamp(end, start, n);
        const std::string s = fromCodePoints(
            std::u32string_view(cps).substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
        return g_variant_new("(sii)", s.c_str(), start, end);
    }

    GVariant* text(const std::string& method, GVariant* parameters, const a11y::Element& e) {
        // Answers the Text interface for inputs and for text that is only read. Offsets are
        // characters on the way in and out; wherever the input is asked, they pass through
        // utf16Index or characterOffset.
        const std::u32string cps = codePoints(a11y::textOf(e));
        const auto n = static_cast<int32_t>(cps.size());
        UITextInput* input = inputOf(e);
        if (method == "GetText") {
            int32_t start = 0, end = 0;
            g_variant_get(parameters, "(ii)", &start, &end);
            // A negative end, usually -1, means up to the end of the text. With five characters, 2
            // and -1 give the last three. The end is settled first, as the start is then clamped
            // to it: 7 and 9 give an empty string.
            if (end < 0 || end > n) end = n;
            start = std::clamp(start, 0, end);
            const std::string s = fromCodePoints(
                std::u32string_view(cps).substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
            return g_variant_new("(s)", s.c_str());
        }
        if (method == "GetTextAtOffset" || method == "GetTextBeforeOffset" || method == "GetTextAfterOffset" ||
            method == "GetStringAtOffset") {
            int32_t offset = 0;
            uint32_t kind = 0;
            g_variant_get(parameters, "(iu)", &offset, &kind);
            // GetStringAtOffset passes a granularity and the older three calls a boundary, two
            // different enumerations, so each is compared with its own.
            const bool byChar = method == "GetStringAtOffset" ? kind == kGranularityChar : kind == kBoundaryChar;
            if (byChar) {
                // Moves by one character and leaves the edges to textPiece: before offset 0, or
                // after the last one, there is an empty string.
                if (method == "GetTextBeforeOffset") --offset;
                if (method == "GetTextAfterOffset") ++offset;
                return textPiece(cps, offset, offset + 1);
            }
            // Words, sentences, lines and paragraphs: the line (Chinese text has no spaces between words).
            auto [start, end] = lineAround(cps, offset);
            // The line before is the one around the newline that ends it, at start - 1. In
            // "ab\ncd" from offset 4, start is 3, and the line around 2 is 0 to 3. On the first
            // line there is nothing before, and the answer is empty at 0.
            if (method == "GetTextBeforeOffset")
                std::tie(start, end) = start > 0 ? lineAround(cps, start - 1) : std::make_pair(0, 0);
            // As a line's end counts its newline, it is already the next line's start. On the last
            // line the answer is empty, at the end of the text.
            if (method == "GetTextAfterOffset")
                std::tie(start, end) = end < n ? lineAround(cps, end) : std::make_pair(n, n);
            return textPiece(cps, start, end);
        }
        if (method == "GetCharacterAtOffset") {
            int32_t offset = 0;
            g_variant_get(parameters, "(i)", &offset);
            return g_variant_new(
                "(i)", offset >= 0 && offset < n ? static_cast<int32_t>(cps[static_cast<size_t>(offset)]) : 0);
        }
        if (method == "SetCaretOffset") {
            int32_t offset = 0;
            g_variant_get(parameters, "(i)", &offset);
            if (!input) return g_variant_new("(b)", false);
            // Converted before use, since the input's caret counts UTF-16 units; clamping there
            // also makes any offset a valid caret.
            const uint64_t at = utf16Index(cps, offset);
            // An editable field without the focus has to begin editing for a caret to mean
            // anything, so that is what the call does, and the input's own answer is passed on.
            // Otherwise the caret is an empty selection.
            if (!e.view->isFirstResponder() && input->isTextEditable())
                return g_variant_new("(b)", input->beginEditingWithCaretAt(at));
            input->setSelectedRange(NSMakeRange(at, 0));
            return g_variant_new("(b)", true);
        }
        if (method == "GetNSelections") {
            return g_variant_new("(i)", input && input->selectedRange().length > 0 ? 1 : 0);
        }
        if (method == "GetSelection") {
            // Without a selection both ends are 0, which a client tells from a real one by
            // GetNSelections.
            if (!input || input->selectedRange().length == 0) return g_variant_new("(ii)", 0, 0);
            const NSRange r = input->selectedRange();
            return g_variant_new("(ii)", characterOffset(cps, r.location), characterOffset(cps, r.location + r.length));
        }
        if (method == "AddSelection" || method == "SetSelection") {
            int32_t start = 0, end = 0, which = 0;
            // The calls differ by the selection's number, which AddSelection lacks; it stays 0 and
            // passes the check below.
            if (method == "AddSelection")
                g_variant_get(parameters, "(ii)", &start, &end);
            else
                g_variant_get(parameters, "(iii)", &which, &start, &end);
            // An input has one selection, number 0. Setting or adding one replaces it, and any
            // other number is refused.
            if (!input || which != 0) return g_variant_new("(b)", false);
            // Clients may give the ends in either order. They are sorted because the length b - a
            // is unsigned: 5 and 2 taken as they come would give a huge length.
            const uint64_t a = utf16Index(cps, std::min(start, end)), b = utf16Index(cps, std::max(start, end));
            input->setSelectedRange(NSMakeRange(a, b - a));
            return g_variant_new("(b)", true);
        }
        if (method == "RemoveSelection") {
            if (!input) return g_variant_new("(b)", false);
            const NSRange r = input->selectedRange();
            // Unselects by putting the caret at the selection's end and leaves the text as it is.
            input->setSelectedRange(NSMakeRange(r.location + r.length, 0));
            return g_variant_new("(b)", true);
        }
        if (method == "GetCharacterExtents" || method == "GetRangeExtents") {
            int32_t start = 0, end = 0;
            uint32_t coordType = 0;
            if (method == "GetCharacterExtents") {
                g_variant_get(parameters, "(iu)", &start, &coordType);
                end = start + 1;
            } else {
                g_variant_get(parameters, "(iiu)", &start, &end, &coordType);
            }
            // Starts from the null rectangle, which a union ignores; starting from zero would
            // stretch the box to the view's corner.
            CGRect box = CGRectNull;
            if (input) {
                const uint64_t a = utf16Index(cps, start), b = utf16Index(cps, end);
                // A range over several lines has a rectangle for each, and the box holds them all.
                // An end before the start counts as an empty range, so the unsigned subtraction
                // cannot wrap.
                for (const CGRect& r : input->selectionRectsForRange(NSMakeRange(a, b > a ? b - a : 0)))
                    box = CGRectUnion(box, r);
                // Nothing to enclose, as for an empty range: the caret's rectangle at that place
                // stands in, so a magnifier still has somewhere to go.
                if (CGRectIsNull(box)) box = input->caretRectForIndex(a);
                // The input measures in its view's own coordinates, which toScreen does not take,
                // so they are converted first.
                box = e.view->convertRectToView(box, nullptr);
            } else {
                // Text that is not an input has no way to say where a character lies, so the whole
                // element's frame is given for any range.
                box = a11y::describe(e).frame;
            }
            const CGRect r = toScreen(box, coordType);
            return g_variant_new(
                "(iiii)", static_cast<int32_t>(std::lround(r.origin.x)), static_cast<int32_t>(std::lround(r.origin.y)),
                static_cast<int32_t>(std::lround(r.size.width)), static_cast<int32_t>(std::lround(r.size.height)));
        }
        if (method == "GetOffsetAtPoint") {
            int32_t x = 0, y = 0;
            uint32_t coordType = 0;
            g_variant_get(parameters, "(iiu)", &x, &y, &coordType);
            // Without an input no character can be found at a point, and -1 says so; 0 would name
            // the first character.
            if (!input) return g_variant_new("(i)", -1);
            const CGPoint p = e.view->convertPointFromView(toPoints(x, y, coordType), nullptr);
            return g_variant_new("(i)", characterOffset(cps, input->indexAtPoint(p)));
        }
        // One empty dictionary serves the four calls below. It is floating, and the reply that
        // uses it takes it over.
        GVariant* noAttributes = g_variant_new_array(G_VARIANT_TYPE("{ss}"), nullptr, 0);
        // The text is described as a single run from 0 to n without attributes, so a client that
        // steps from run to run ends after one.
        if (method == "GetAttributes" || method == "GetAttributeRun")
            return g_variant_new("(@a{ss}ii)", noAttributes, 0, n);
        if (method == "GetDefaultAttributes" || method == "GetDefaultAttributeSet")
            return g_variant_new("(@a{ss})", noAttributes);
        // No reply took the dictionary, so it is freed here: sinking makes the floating reference
        // ours, and the release then drops it.
        g_variant_unref(g_variant_ref_sink(noAttributes));
        if (method == "GetAttributeValue") return g_variant_new("(s)", "");
        return nullptr;
    }

    GVariant* editableText(const std::string& method, GVariant* parameters, const a11y::Element& e) {
        UITextInput* input = inputOf(e);
        // Only inputs can be changed; for a label the null makes handle answer that the method is
        // not offered.
        if (!input) return nullptr;
        const std::string now = input->text();
        const std::u32string cps = codePoints(now);
        // As typing does: the change goes through the input (its delegate asked first).
        auto replace = [&](int32_t start, int32_t end, const std::string& with) {
            // Orders and clamps the ends, so a client's range cannot reach outside the text. Equal
            // ends make an insertion. The result is the input's own answer, and the client learns
            // from it whether the change was taken.
            const uint64_t a = utf16Index(cps, std::min(start, end)), b = utf16Index(cps, std::max(start, end));
            return input->replaceRangeWithText(NSMakeRange(a, b - a), with);
        };
        if (method == "SetTextContents") {
            const gchar* with = nullptr;
            g_variant_get(parameters, "(&s)", &with);
            return g_variant_new("(b)", replace(0, static_cast<int32_t>(cps.size()), with));
        }
        if (method == "InsertText") {
            int32_t position = 0, length = 0;
            const gchar* with = nullptr;
            g_variant_get(parameters, "(i&si)", &position, &with, &length);
            std::string inserted = with;
            // The length counts bytes (libatspi) or characters (some clients): either whole means all of it.
            const std::u32string insertedCps = codePoints(inserted);
            // Only a length shorter than the text in characters cuts it. For "héllo", 5 characters
            // and 6 bytes, lengths 5 and 6 both insert all of it, 2 inserts "hé", and a negative
            // length inserts all. The cut is made on characters, so it cannot split one.
            if (length >= 0 && static_cast<size_t>(length) < insertedCps.size() &&
                static_cast<size_t>(length) != inserted.size())
                inserted = fromCodePoints(std::u32string_view(insertedCps).substr(0, static_cast<size_t>(length)));
            return g_variant_new("(b)", replace(position, position, inserted));
        }
        if (method == "DeleteText" || method == "CutText" || method == "CopyText") {
            int32_t start = 0, end = 0;
            g_variant_get(parameters, "(ii)", &start, &end);
            if (method == "DeleteText") return g_variant_new("(b)", replace(start, end, ""));
            const uint64_t a = utf16Index(cps, std::min(start, end)), b = utf16Index(cps, std::max(start, end));
            // Copying and cutting work on the input's selection, so the range is selected first,
            // and after a copy it stays selected.
            input->setSelectedRange(NSMakeRange(a, b - a));
            if (method == "CopyText") {
                yv::TextEditing::copy(*input);
                // CopyText has no out argument in kInterfaces, so the reply is an empty tuple and
                // not a boolean.
                return g_variant_new("()");
            }
            return g_variant_new("(b)", yv::TextEditing::cut(*input));
        }
        if (method == "PasteText") {
            int32_t position = 0;
            g_variant_get(parameters, "(i)", &position);
            // An empty selection at the position makes the paste insert there; with the old
            // selection left in place it would go over that text instead.
            input->setSelectedRange(NSMakeRange(utf16Index(cps, position), 0));
            return g_variant_new("(b)", yv::TextEditing::paste(*input));
        }
        return nullptr;
    }

    // --- events ---

    void emit(const std::string& path, const char* interface, const char* member, const std::string& detail,
              int32_t one, int32_t two, GVariant* any) {
        // Callers pass a floating value and count on it being taken over. With no connection to
        // take it, it has to be sunk and released here or it would leak.
        if (!bus) {
            if (any) g_variant_unref(g_variant_ref_sink(any));
            return;
        }
        // The signal's fourth field is a variant and cannot be missing, so events without a value
        // carry a 0.
        if (!any) any = g_variant_new_int32(0);
        GVariant* properties = g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0);
        // A null destination sends the signal to whoever listens. The tuple's shape, a detail, two
        // numbers, a value and properties, is the one shared by AT-SPI's events, so a change to it
        // would break all of them.
        g_dbus_connection_emit_signal(bus, nullptr, path.c_str(), interface, member,
                                      g_variant_new("(siiv@a{sv})", detail.c_str(), one, two, any, properties),
                                      nullptr);
    }
    void emitObject(const std::string& path, const char* member, const std::string& detail, int32_t one, int32_t two,
                    GVariant* any = nullptr) {
        emit(path, "org.a11y.atspi.Event.Object", member, detail, one, two, any);
    }

    void afterPass() {
        // Until a client has asked something, a pass costs no more than this test, and nothing is
        // remembered. The first pass after that compares with an empty list, so the elements then
        // shown are reported as added.
        if (!bus || !asked) return;
        // The frame's children: a screen pushed or popped, an alert or a dialog shown.
        std::vector<a11y::Element> now = a11y::topElements();
        if (now != top) {
            // Removals go from the last index to the first, as each takes effect in the client's
            // copy at once. Going from A, B, C to B sends 2 and then 0; in the other order C would
            // already have moved to 1. Elements that merely changed places are not reported.
            for (size_t i = top.size(); i-- > 0;) {
                if (std::find(now.begin(), now.end(), top[i]) != now.end()) continue;
                emitObject(kWindowPath, "ChildrenChanged", "remove", static_cast<int32_t>(i), 0,
                           reference(pathOf(top[i])));
            }
            // Additions go upward after the removals, each with its index in the new list, so the
            // earlier ones are already in place when a later index is used.
            for (size_t i = 0; i < now.size(); ++i) {
                if (std::find(top.begin(), top.end(), now[i]) != top.end()) continue;
                const std::string path = pathOf(now[i]);
                emitObject(kWindowPath, "ChildrenChanged", "add", static_cast<int32_t>(i), 0, reference(path));
                const a11y::Role role = a11y::describe(now[i]).role;
                // A screen reader speaks up for an alert or dialog when it is told that it shows;
                // the change of children alone may pass in silence.
                if (role == a11y::Role::Alert || role == a11y::Role::Dialog)
                    emitObject(path, "StateChanged", "showing", 1, 0);
            }
            top = std::move(now);
        }
        // The focus: the first responder, when it is an element.
        auto responder = UIResponder::currentFirstResponder();
        // Not every responder is a view, and not every view is an element. In either case the
        // focus counts as nowhere, so no path is made for it.
        auto* view = dynamic_cast<UIView*>(responder.get());
        a11y::Element focus =
            view && a11y::roleOf(*view) != a11y::Role::None ? a11y::Element{view, -1} : a11y::Element{};
        auto before = focused.lock();
        if (focus.view != before.get()) {
            // The old element is told that it lost the focus before the new one gains it, and only
            // if its view still lives and is still an element.
            if (before && a11y::roleOf(*before) != a11y::Role::None)
                emitObject(pathOf({before.get(), -1}), "StateChanged", "focused", 0, 0);
            // Cleared even when no new focus follows, so the next field is not compared with this
            // one's text.
            focused.reset();
            focusedText.clear();
            focusedName.clear();
            focusedCaret = -1;
            if (focus) {
                focused = focus.view->weakSelf<UIView>();
                const std::string path = pathOf(focus);
                emitObject(path, "StateChanged", "focused", 1, 0);
                emit(path, "org.a11y.atspi.Event.Focus", "Focus", "", 0, 0, nullptr);
                // What the field already holds is the starting point. Without this the next pass
                // would report its whole text as just inserted.
                focusedText = a11y::textOf(focus);
                focusedName = a11y::describe(focus).name;
                focusedCaret = caretOf(focus, codePoints(focusedText));
            }
        } else if (focus) {
            textChanges(focus);
        }
        // Each message is sent from the window, as a toast need not be an element. Taking them
        // empties the list, so a message is said once.
        for (const std::string& message : a11y::takeAnnouncements())
            emitObject(kWindowPath, "Announcement", "", 1 /* polite */, 0, g_variant_new_string(message.c_str()));
    }

    // The focused input's text, caret and name since the last pass.
    void textChanges(const a11y::Element& focus) {
        // Finds what was typed by comparing whole texts, so a change made by the program is
        // reported as well as one made with the keys. Several edits within one pass come out as a
        // single change that covers them.
        const std::string path = pathOf(focus);
        const std::string textNow = a11y::textOf(focus);
        const std::u32string cps = codePoints(textNow);
        if (textNow != focusedText) {
            const std::u32string old = codePoints(focusedText);
            // The common start and end are skipped and what lies between has changed. From "hello"
            // to "help" the start is 3 characters and the end none: "lo" was removed at 3 and "p"
            // added at 3.
            size_t head = 0;
            while (head < old.size() && head < cps.size() && old[head] == cps[head]) ++head;
            size_t tail = 0;
            // The end may not run into the start already counted. From "aa" to "aaa" the start
            // takes both old characters, so the end must be 0; counting them again would make the
            // lengths below wrap around.
            while (tail < old.size() - head && tail < cps.size() - head &&
                   old[old.size() - 1 - tail] == cps[cps.size() - 1 - tail])
                ++tail;
            const std::u32string removed = old.substr(head, old.size() - head - tail);
            const std::u32string added = cps.substr(head, cps.size() - head - tail);
            // The deletion is sent before the insertion, and both give the same position: the
            // insertion's place is counted in the text with the old piece already out.
            if (!removed.empty())
                emitObject(path, "TextChanged", "delete", static_cast<int32_t>(head),
                           static_cast<int32_t>(removed.size()), g_variant_new_string(fromCodePoints(removed).c_str()));
            if (!added.empty())
                emitObject(path, "TextChanged", "insert", static_cast<int32_t>(head),
                           static_cast<int32_t>(added.size()), g_variant_new_string(fromCodePoints(added).c_str()));
            focusedText = textNow;
        }
        // After the text events, so that the client has the new text when it looks up the new
        // offset.
        const int32_t caret = caretOf(focus, cps);
        if (caret != focusedCaret) {
            emitObject(path, "TextCaretMoved", "", caret, 0);
            focusedCaret = caret;
        }
        // A field's name can change while it has the focus, and the client may have kept the old
        // one. Other elements' names are not watched.
        const std::string name = a11y::describe(focus).name;
        if (name != focusedName) {
            emitObject(path, "PropertyChange", "accessible-name", 0, 0, g_variant_new_string(name.c_str()));
            focusedName = name;
        }
    }
};

namespace {
// Whether a session bus can be reached without starting one (GLib would launch one through X
// where none is named: the desktop without a bus stays as it was).
bool sessionBusNamed() {
    // An address in the environment is taken at its word and not tried; connecting finds out
    // whether it answers.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    // The usual place of a user's bus socket when no address is set. Only its presence is checked.
    return runtime && *runtime && ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0;
}

// The bridge's thread's part: every call of the subtree is handed to the main thread.
void busMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                   GDBusMethodInvocation* invocation, gpointer data) {
    // Copies the weak reference and does not lock it, so the bridge's thread takes no share in
    // State, and State cannot end there.
    auto* weak = static_cast<std::weak_ptr<AccessibilityBus::State>*>(data);
    // The views belong to the main thread, so nothing is read here. Ownership of the invocation
    // goes with the closure, which must answer it even when the bridge has gone in the meantime:
    // the client would otherwise wait until its call timed out.
    yv::RunLoop::main().post([state = *weak, invocation] {
        if (auto s = state.lock())
            s->handle(invocation);
        else
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "Closing");
    });
}

// With the property functions null, GDBus sends property calls through busMethodCall too, so they
// reach the main thread like the rest. Filling in those functions would have them run on the
// bridge's thread.
const GDBusInterfaceVTable kVTable = {busMethodCall, nullptr, nullptr, {}};

gchar** subtreeEnumerate(GDBusConnection*, const gchar*, const gchar*, gpointer) {
    // Three zeroed places for two names, so the list ends in the null GDBus looks for; it frees
    // the list and the strings. Elements are not listed, as they are known on the main thread
    // only: the flag given at registration lets calls to them through.
    gchar** nodes = g_new0(gchar*, 3);
    nodes[0] = g_strdup("root");
    nodes[1] = g_strdup("window");
    return nodes;
}

GDBusInterfaceInfo** subtreeIntrospect(GDBusConnection*, const gchar*, const gchar*, const gchar* node, gpointer) {
    // Every object may be asked through every interface; what an object does not offer it refuses.
    static const char* kNames[] = {"org.a11y.atspi.Accessible", "org.a11y.atspi.Application",
                                   "org.a11y.atspi.Component",  "org.a11y.atspi.Action",
                                   "org.a11y.atspi.Text",       "org.a11y.atspi.EditableText"};
    // No node means the subtree's own path, which is not an object.
    if (!node) return nullptr;
    // GDBus drops a reference on each entry and frees the array, so every entry gets a reference
    // of its own; the parsed XML would otherwise lose its descriptions after a few calls.
    GPtrArray* infos = g_ptr_array_new();
    for (const char* name : kNames)
        if (GDBusInterfaceInfo* info = AccessibilityBus::State::interfaceInfo(name))
            g_ptr_array_add(infos, g_dbus_interface_info_ref(info));
    // The null that ends the list; the array is then handed over without its wrapper.
    g_ptr_array_add(infos, nullptr);
    return reinterpret_cast<GDBusInterfaceInfo**>(g_ptr_array_free(infos, FALSE));
}

// Passes the weak reference from the registration on to busMethodCall as its data, the same for
// whatever node is called.
const GDBusInterfaceVTable* subtreeDispatch(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                            gpointer* outData, gpointer data) {
    *outData = data;
    return &kVTable;
}

const GDBusSubtreeVTable kSubtreeVTable = {subtreeEnumerate, subtreeIntrospect, subtreeDispatch, {}};

// Connects on the bridge's thread; what it learns goes to the main thread. False when there is no bus.
bool connectOnBusThread(const std::shared_ptr<AccessibilityBus::State>& state,
                        std::weak_ptr<AccessibilityBus::State>* weak) {
    // Each step here may block, which is why it has a thread of its own. A failure frees what was
    // made so far and returns false, and the application goes on without a bridge.
    if (!sessionBusNamed()) return false;
    GError* error = nullptr;
    GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, state->connecting, &error);
    if (!session) {
        g_clear_error(&error);
        return false;
    }
    // GLib ends the process when a shared bus connection closes unless told not to; losing the
    // desktop's bus must not take the application with it.
    g_dbus_connection_set_exit_on_close(session, FALSE);
    // The accessibility bus is separate from the session's, which serves here only to learn its
    // address. Besides the five seconds' limit, the cancellable lets the destructor cut the wait
    // short.
    GVariant* reply =
        g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
                                    G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, 5000, state->connecting, &error);
    g_object_unref(session);
    if (!reply) {
        g_clear_error(&error);
        return false;
    }
    const gchar* address = nullptr;
    // The address is borrowed from the reply, so the reply is released only after the connection
    // has been made with it.
    g_variant_get(reply, "(&s)", &address);
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, state->connecting, &error);
    g_variant_unref(reply);
    if (!bus) {
        std::fprintf(stderr, "yovena: the accessibility bus cannot be reached: %s\n", error ? error->message : "");
        g_clear_error(&error);
        return false;
    }
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    // The objects are registered before the registry hears of us, so they exist when it first
    // asks. The weak reference is given as a plain pointer with nothing to free it, so it must
    // outlive the registrations; it belongs to the thread's own function in start.
    if (!g_dbus_connection_register_subtree(bus, kPathPrefix, &kSubtreeVTable,
                                            G_DBUS_SUBTREE_FLAGS_DISPATCH_TO_UNENUMERATED_NODES, weak, nullptr,
                                            &error) ||
        !g_dbus_connection_register_object(bus, kCachePath,
                                           AccessibilityBus::State::interfaceInfo("org.a11y.atspi.Cache"), &kVTable,
                                           weak, nullptr, &error)) {
        g_clear_error(&error);
        g_object_unref(bus);
        return false;
    }
    const std::string uniqueName = g_dbus_connection_get_unique_name(bus);
    // The application in the registry's desktop: its answer names the desktop, our parent.
    GVariant* embedded =
        g_dbus_connection_call_sync(bus, "org.a11y.atspi.Registry", kRootPath, "org.a11y.atspi.Socket", "Embed",
                                    g_variant_new("((so))", uniqueName.c_str(), kRootPath), G_VARIANT_TYPE("((so))"),
                                    G_DBUS_CALL_FLAGS_NONE, 5000, state->connecting, &error);
    // If the registry does not answer, these stay empty and null and the connection is kept: a
    // client that knows our name can still ask, and the application just has no parent.
    std::string desktopName, desktopPath = kNullPath;
    if (embedded) {
        const gchar *name = nullptr, *path = nullptr;
        g_variant_get(embedded, "((&s&o))", &name, &path);
        desktopName = name;
        desktopPath = path;
        g_variant_unref(embedded);
    } else {
        std::fprintf(stderr, "yovena: the accessibility registry did not take the application: %s\n",
                     error ? error->message : "");
        g_clear_error(&error);
    }
    // Hands the connection's reference to State, whose destructor releases it, or releases it here
    // when the bridge has gone. Calls that came in during the setup wait in this thread's context
    // until its loop runs, so this is posted before any of them.
    yv::RunLoop::main().post([weak = std::weak_ptr(state), bus, uniqueName, desktopName, desktopPath] {
        auto s = weak.lock();
        if (!s) {
            g_object_unref(bus);
            return;
        }
        s->bus = bus;
        s->uniqueName = uniqueName;
        s->desktopName = desktopName;
        s->desktopPath = desktopPath;
    });
    return true;
}
}  // namespace

// Returns at once, before there is a connection. A bridge that cannot connect stays in place with
// no bus, and its afterPass does nothing. Null comes back only when NO_AT_BRIDGE is exactly "1",
// so callers must allow for it.
std::unique_ptr<AccessibilityBus> AccessibilityBus::start(std::string title, std::function<Placement()> placement) {
    if (const char* off = std::getenv("NO_AT_BRIDGE"); off && std::string(off) == "1") return nullptr;
    std::unique_ptr<AccessibilityBus> bridge(new AccessibilityBus());
    auto state = std::make_shared<State>();
    state->title = std::move(title);
    state->placement = std::move(placement);
    // The context, the loop and the cancellable have to exist before the thread starts, as it uses
    // them without a lock and the destructor may want them at any moment.
    state->context = g_main_context_new();
    state->loop = g_main_loop_new(state->context, FALSE);
    state->connecting = g_cancellable_new();
    // The thread holds the state's weak reference the subtrees are registered with, for its life;
    // the bridge joins it as it goes.
    state->thread = yv::startThread("yv-a11y-bus", [state = state.get(), weak = std::weak_ptr(state)]() mutable {
        // Must come before connecting: GDBus notes the thread's default context when objects are
        // registered and delivers their calls there. Without it they would go to the global
        // default context, which this loop does not run.
        g_main_context_push_thread_default(state->context);
        // A strong reference for the time of connecting only. While the loop runs the thread holds
        // just the weak one, so State belongs to the bridge.
        auto keep = weak.lock();
        const bool connected = keep && connectOnBusThread(keep, &weak);
        keep.reset();
        // Runs until the destructor quits it. With no connection the thread ends here, and the
        // destructor still has to join it.
        if (connected) g_main_loop_run(state->loop);
        g_main_context_pop_thread_default(state->context);
    });
    // The thread has a raw pointer to the state, so the bridge must keep it from here until the
    // join.
    bridge->state_ = std::move(state);
    return bridge;
}

AccessibilityBus::~AccessibilityBus() {
    if (!state_) return;
    // First of all, so that a thread waiting for an answer from the bus gives up now and the join
    // does not wait out its five seconds.
    g_cancellable_cancel(state_->connecting);
    g_main_loop_quit(state_->loop);
    // A thread still connecting quits once it runs its loop: the quit above is remembered only
    // by a running loop, so ask again until it ends.
    while (state_->thread.joinable()) {
        // Leaves the quit as a source in the thread's context. It waits there until the loop runs,
        // so a thread between connecting and its loop finds it at the first turn. A thread that
        // does not reach its loop simply ends without it.
        g_main_context_invoke(
            state_->context,
            [](gpointer loop) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            state_->loop);
        // After this the thread uses nothing of State any more, and only then may the loop and the
        // context be released.
        state_->thread.join();
    }
    // Signals are queued when they are emitted, so the last of them are pushed out before the
    // connection is given up.
    if (state_->bus) g_dbus_connection_flush_sync(state_->bus, nullptr, nullptr);
    g_main_loop_unref(state_->loop);
    g_main_context_unref(state_->context);
    g_object_unref(state_->connecting);
}

// To be called on the main thread once a pass over the views is done, so that events tell of the
// tree as it now stands.
void AccessibilityBus::afterPass() {
    if (state_) state_->afterPass();
}

}  // namespace yv
