#include "app/tour/TourChecks.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>

#include "TMCommon/TMUI/TMMessageView.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "platform/clients/SystemNotice.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Luminance.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CAAnimation.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIActionSheet.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIStatusBar.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWebView.h"
#include "platform/uikit/UIWindow.h"

namespace yv::tour {
namespace {
// Text is measured and placed to fractions of a point: a text must reach more than this into a
// clipped area, and be seen by more than this, to count as cut.
constexpr double kClipTolerance = 1.0;
// Lines of neighbouring texts may touch: two texts must share more than this in both directions
// to count as drawn over each other.
constexpr double kOverlapTolerance = 2.0;

bool showsOnScreen(const UIView& view) { return !view.isHidden() && view.alpha() > 0.01; }

// Where a label draws its text within its bounds: the lines that fit, centred vertically, placed
// by the alignment.
CGRect drawnTextRect(UILabel& label) {
    const CGRect bounds = label.bounds();
    const CGRect used = label.textRectForBounds(bounds, label.numberOfLines());
    double x = bounds.origin.x;
    if (label.textAlignment() == NSTextAlignment::Center)
        x += (bounds.size.width - used.size.width) / 2;
    else if (label.textAlignment() == NSTextAlignment::Right)
        x += bounds.size.width - used.size.width;
    return {{x, bounds.origin.y + (bounds.size.height - used.size.height) / 2}, used.size};
}

double overlap(double a0, double a1, double b0, double b1) { return std::min(a1, b1) - std::max(a0, b0); }

// Seen in part and cut in part.
bool partlyOutside(const CGRect& r, const CGRect& clip) {
    const double x0 = r.origin.x, x1 = x0 + r.size.width, y0 = r.origin.y, y1 = y0 + r.size.height;
    const double c0 = clip.origin.x, c1 = c0 + clip.size.width, d0 = clip.origin.y, d1 = d0 + clip.size.height;
    const bool seen = overlap(x0, x1, c0, c1) > kClipTolerance && overlap(y0, y1, d0, d1) > kClipTolerance;
    const bool cut =
        x0 < c0 - kClipTolerance || y0 < d0 - kClipTolerance || x1 > c1 + kClipTolerance || y1 > d1 + kClipTolerance;
    return seen && cut;
}

std::string describeRect(const CGRect& r) {
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g, %g)", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return text;
}

void checkLabel(UILabel& label, const ClipsAtFrameStart& atFrameStart, std::vector<std::string>& found) {
    if (label.text().empty()) return;
    const CGRect text = drawnTextRect(label);
    if (text.size.width <= 0 || text.size.height <= 0) return;
    const CGRect textOnScreen = label.convertRectToView(text, nullptr);
    for (UIView* ancestor = label.superviewPointer(); ancestor; ancestor = ancestor->superviewPointer()) {
        if (dynamic_cast<UIScrollView*>(ancestor)) return;
        if (!ancestor->clipsToBounds()) continue;
        CGRect clip = ancestor->convertRectToView(ancestor->bounds(), nullptr);
        // A view that changed its size in place while the picture was drawn (a view that sizes
        // itself as it draws) may have clipped with either size; one that moved was drawn after
        // the change, where it is now.
        auto before = atFrameStart.clips.find(ancestor);
        if (before != atFrameStart.clips.end() && before->second.first.lock().get() == ancestor &&
            before->second.second.origin.x == clip.origin.x && before->second.second.origin.y == clip.origin.y)
            clip = CGRectIntersection(clip, before->second.second);
        if (!partlyOutside(textOnScreen, clip)) continue;
        found.push_back("\"" + label.text() + "\" (" + label.className() + " at " + describeRect(textOnScreen) +
                        ") is cut by " + ancestor->className() + " " + describeRect(clip));
        return;
    }
}

void walkLabels(UIView& view, const ClipsAtFrameStart& atFrameStart, std::vector<std::string>& found) {
    if (!showsOnScreen(view)) return;
    if (auto* label = dynamic_cast<UILabel*>(&view)) checkLabel(*label, atFrameStart, found);
    for (auto& child : view.subviews()) walkLabels(*child, atFrameStart, found);
}

// Words of the failure messages, failure footers and empty views of the screens ("加载失败.",
// "网络不给力", "服务器数据不可用", "暂无数据", "您的问题暂时没有答案", "登录已失效，请重新登录",
// a web page's "页面暂时无法打开，请稍后再试" and "页面内容过于复杂，无法显示。", ...), which are short.
constexpr const char* kFailureWords[] = {"失败", "错误",     "不给力",   "不可用",     "暂无",     "重试",    "超时",
                                         "失效", "网络不好", "暂时没有", "还没有登录", "无法打开", "无法显示"};
constexpr size_t kMaxFailureBytes = 30 * 3;  // 30 Chinese characters

}  // namespace

bool saysFailure(const std::string& text) {
    return text.size() <= kMaxFailureBytes &&
           std::any_of(std::begin(kFailureWords), std::end(kFailureWords),
                       [&](const char* word) { return text.find(word) != std::string::npos; });
}

namespace {

// Some of it inside its window and inside every ancestor that clips its subviews (a list's
// pull-down header above the list is not seen). Callers check that it is shown.
bool seenInWindow(const UIView& view) {
    auto window = view.window();
    if (!window) return false;
    CGRect r = CGRectIntersection(view.convertRectToView(view.bounds(), nullptr), window->bounds());
    for (UIView* ancestor = view.superviewPointer(); ancestor && r.size.width > 0 && r.size.height > 0;
         ancestor = ancestor->superviewPointer())
        if (ancestor->clipsToBounds())
            r = CGRectIntersection(r, ancestor->convertRectToView(ancestor->bounds(), nullptr));
    return r.size.width > 0 && r.size.height > 0;
}

// Bars around a screen's content: their titles, buttons and pictures are no content.
bool isBar(const UIView& view) {
    const std::string name = view.className();
    return name.find("NavigationBar") != std::string::npos || name.find("TabBar") != std::string::npos ||
           name.find("Toolbar") != std::string::npos;
}

// Some shown view of the tree under `view` with a background of some opacity lies over the point
// (window coordinates).
// With `pictures`, a picture shown by an image view counts as such a background too (a blurred
// snapshot laid over a screen, a bubble), and so does a bar (whatever it paints its own with).
bool paintsOver(const UIView& view, const CGPoint& point, bool pictures = false) {
    if (!showsOnScreen(view)) return false;
    auto background = view.backgroundColor();
    auto* imageView = pictures ? dynamic_cast<const UIImageView*>(&view) : nullptr;
    if (((background && background->alpha >= 0.5) || (imageView && imageView->image()) || (pictures && isBar(view))) &&
        CGRectContainsPoint(view.convertRectToView(view.bounds(), nullptr), point))
        return true;
    for (auto& child : view.subviews())
        if (paintsOver(*child, point, pictures)) return true;
    return false;
}

// A view laid later than the view or one of its ancestors (a screen laid over another, a page
// pushed over a list) paints over the view's centre: the user does not see it.
// Views for which `skip` answers true do not count (nor their subviews).
bool coveredByLaterViews(const UIView& view, const std::function<bool(const UIView&)>& skip = {},
                         bool pictures = false) {
    const CGRect r = view.convertRectToView(view.bounds(), nullptr);
    const CGPoint centre{r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
    for (const UIView* v = &view; UIView* parent = v->superviewPointer(); v = parent) {
        const auto siblings = parent->subviews();
        auto at = std::find_if(siblings.begin(), siblings.end(), [&](auto& s) { return s.get() == v; });
        if (at == siblings.end()) continue;
        for (auto later = at + 1; later != siblings.end(); ++later)
            if ((!skip || !skip(**later)) && paintsOver(**later, centre, pictures)) return true;
    }
    return false;
}

// The same, or a window above the view's own paints over its centre (the keyboard's, an alert's).
bool hiddenExcept(const UIView& view, const std::function<bool(const UIView&)>& skip, bool pictures = false) {
    if (coveredByLaterViews(view, skip, pictures)) return true;
    auto window = view.window();
    if (!window) return true;
    const CGRect r = view.convertRectToView(view.bounds(), nullptr);
    const CGPoint centre{window->frame().origin.x + r.origin.x + r.size.width / 2,
                         window->frame().origin.y + r.origin.y + r.size.height / 2};
    const auto windows = UIApplication::sharedApplication()->windows();
    auto at = std::find_if(windows.begin(), windows.end(), [&](auto& w) { return w.get() == window.get(); });
    for (auto later = at == windows.end() ? at : at + 1; later != windows.end(); ++later) {
        const CGPoint inLater{centre.x - (*later)->frame().origin.x, centre.y - (*later)->frame().origin.y};
        if (paintsOver(**later, inLater, pictures)) return true;
    }
    return false;
}

// The words a view shows itself (a label, a button's title, a text field, a text view, a toast).
std::string wordsOf(const UIView& view) {
    if (auto* label = dynamic_cast<const UILabel*>(&view)) return label->text();
    if (auto* button = dynamic_cast<const UIButton*>(&view)) return button->currentTitle();
    if (auto* field = dynamic_cast<const UITextField*>(&view))
        return !field->text().empty() ? field->text() : !field->placeholder().empty() ? field->placeholder() : " ";
    if (auto* text = dynamic_cast<const UITextView*>(&view)) return text->text();
    if (auto* toast = dynamic_cast<const TMMessageView*>(&view)) return toast->msgText();
    if (auto* web = dynamic_cast<const UIWebView*>(&view)) return web->pageText();
    return {};
}

// A picture that is content: at least 44 by 44 points seen, and not a background (most of the
// window, with views in front of it; a photo shown alone is content). Lines, shadows, small icons
// and the bars' pictures are no content.
bool showsPicture(const UIView& view) {
    const bool picture = [&] {
        if (auto* image = dynamic_cast<const UIImageView*>(&view)) return image->image() != nullptr;
        if (auto* button = dynamic_cast<const UIButton*>(&view))
            return button->currentImage() != nullptr || button->currentBackgroundImage() != nullptr;
        return false;
    }();
    auto window = view.window();
    if (!picture || !window) return false;
    const CGRect w = window->bounds();
    const CGRect r = CGRectIntersection(view.convertRectToView(view.bounds(), nullptr), w);
    if (r.size.width < 44 || r.size.height < 44) return false;
    const bool mostOfWindow = r.size.width * r.size.height >= 0.8 * w.size.width * w.size.height;
    if (!mostOfWindow) return true;
    auto* parent = view.superviewPointer();
    if (!parent) return true;
    const auto siblings = parent->subviews();
    auto at = std::find_if(siblings.begin(), siblings.end(), [&](auto& v) { return v.get() == &view; });
    return std::none_of(at == siblings.end() ? at : at + 1, siblings.end(), [](auto& v) { return showsOnScreen(*v); });
}

// The first view under `view` (shown ones only, each before its subviews, bars left out when
// `skipBars`) that `match` accepts.
const UIView* firstShown(const UIView& view, const std::function<bool(const UIView&)>& match, bool skipBars = false) {
    if (!showsOnScreen(view) || (skipBars && isBar(view))) return nullptr;
    if (match(view)) return &view;
    for (auto& child : view.subviews())
        if (auto* found = firstShown(*child, match, skipBars)) return found;
    return nullptr;
}

// Some of the label's text is drawn in a colour that shows (a text in clear colour only holds a
// place).
bool inkedText(const UILabel& label) {
    auto shows = [](const UIColorRef& color) { return !color || color->alpha > 0.05; };
    const auto& runs = label.attributedText();
    if (runs.empty()) return shows(label.textColor());
    return std::any_of(runs.begin(), runs.end(), [&](const yv::TextRun& run) {
        return !run.text.empty() && shows(run.color ? run.color : label.textColor());
    });
}

// Some of the label's text is in clear colour.
bool holdsAPlace(const UILabel& label) {
    const auto& runs = label.attributedText();
    return std::any_of(runs.begin(), runs.end(), [&](const yv::TextRun& run) {
        const auto& color = run.color ? run.color : label.textColor();
        return !run.text.empty() && color && color->alpha <= 0.05;
    });
}

// The part of a label's drawn text that is seen, in window coordinates: cut by every ancestor
// that clips its subviews (a scroll view included) and by the window. Empty when none is seen.
CGRect seenTextRect(UILabel& label) {
    if (label.text().find_first_not_of(" \t\n") == std::string::npos || !inkedText(label)) return {};
    const CGRect text = drawnTextRect(label);
    if (text.size.width <= 0 || text.size.height <= 0) return {};
    auto window = label.window();
    if (!window) return {};
    CGRect r = CGRectIntersection(label.convertRectToView(text, nullptr), window->bounds());
    for (UIView* ancestor = label.superviewPointer(); ancestor && r.size.width > 0 && r.size.height > 0;
         ancestor = ancestor->superviewPointer())
        if (ancestor->clipsToBounds())
            r = CGRectIntersection(r, ancestor->convertRectToView(ancestor->bounds(), nullptr));
    return r.size.width > 0 && r.size.height > 0 ? r : CGRect{};
}

bool seen(const CGRect& r) { return r.size.width > 0 && r.size.height > 0; }

// The shown views of a window in the order they are painted: each view before its subviews, a
// view's subviews in their order (a later one paints over an earlier one).
void paintOrder(UIView& view, std::vector<UIView*>& out) {
    if (!showsOnScreen(view)) return;
    out.push_back(&view);
    for (auto& child : view.subviews()) paintOrder(*child, out);
}

std::string quoted(const UILabel& label, const CGRect& r) {
    return "\"" + label.text() + "\" (" + label.className() + " at " + describeRect(r) + ")";
}

// The texts of a message view: a toast's, an alert's or an action sheet's.
std::vector<std::string> messageTexts(const UIView& view) {
    if (auto* toast = dynamic_cast<const TMMessageView*>(&view)) return {toast->msgText()};
    std::vector<std::string> texts;
    auto buttons = [&](const auto& sheet) {
        for (int64_t i = 0; i < sheet.numberOfButtons(); ++i) texts.push_back(sheet.buttonTitleAtIndex(i));
    };
    if (auto* alert = dynamic_cast<const UIAlertView*>(&view)) {
        texts = {alert->title(), alert->message()};
        buttons(*alert);
    } else if (auto* sheet = dynamic_cast<const UIActionSheet*>(&view)) {
        // Its buttons are choices, which may be data (a reading in pinyin, a name).
        texts = {sheet->title()};
    }
    return texts;
}

void walkMessages(const UIView& view, std::vector<std::string>& out) {
    if (!showsOnScreen(view)) return;
    for (auto& text : messageTexts(view))
        if (!readsAsChinese(text)) out.push_back("\"" + text + "\" (" + view.className() + ")");
    for (auto& child : view.subviews()) walkMessages(*child, out);
}

void walkClips(UIView& view, ClipsAtFrameStart& out) {
    if (!showsOnScreen(view)) return;
    if (view.clipsToBounds()) out.clips[&view] = {view.self<UIView>(), view.convertRectToView(view.bounds(), nullptr)};
    for (auto& child : view.subviews()) walkClips(*child, out);
}
}  // namespace

CGRect seenRect(const UIView& view) {
    auto window = view.window();
    if (!window) return {};
    CGRect r = CGRectIntersection(view.convertRectToView(view.bounds(), nullptr), window->bounds());
    for (UIView* ancestor = view.superviewPointer(); ancestor && seen(r); ancestor = ancestor->superviewPointer())
        if (ancestor->clipsToBounds())
            r = CGRectIntersection(r, ancestor->convertRectToView(ancestor->bounds(), nullptr));
    return seen(r) ? r : CGRect{};
}

bool hiddenFromUser(const UIView& view) { return hiddenExcept(view, {}); }

bool insideMessageOrSheet(const UIView& view) {
    const UIView* cover = YVLoadingCoverManager::defaultManager()->loadingView.get();
    const UIView* notice = yv::SystemNotice::window().get();
    for (const UIView* v = &view; v; v = v->superviewPointer())
        if (v == cover || v == notice || dynamic_cast<const TMMessageView*>(v) || dynamic_cast<const UIAlertView*>(v) ||
            dynamic_cast<const UIActionSheet*>(v) || v->className() == "UIAlertDimmingView")
            return true;
    return false;
}

bool insideBar(const UIView& view) {
    for (const UIView* v = &view; v; v = v->superviewPointer())
        if (isBar(*v)) return true;
    return false;
}

bool canScrollOut(const UIView& view, bool down) {
    for (const UIView* v = view.superviewPointer(); v; v = v->superviewPointer()) {
        auto* scroll = dynamic_cast<const UIScrollView*>(v);
        if (!scroll || !scroll->scrollEnabled) continue;
        const double y = scroll->contentOffset().y;
        const UIEdgeInsets inset = scroll->contentInset();
        if (down && y > -inset.top + kClipTolerance) return true;
        const double bottom = scroll->contentSize().height + inset.bottom - scroll->bounds().size.height;
        if (!down && y < bottom - kClipTolerance) return true;
    }
    return false;
}

ClipsAtFrameStart clipsBeforeDrawing() {
    ClipsAtFrameStart clips;
    for (auto& window : UIApplication::sharedApplication()->windows()) {
        window->layoutIfNeeded();
        walkClips(*window, clips);
    }
    return clips;
}

std::vector<std::string> clippedTexts(const ClipsAtFrameStart& atFrameStart) {
    std::vector<std::string> found;
    for (auto& window : UIApplication::sharedApplication()->windows()) walkLabels(*window, atFrameStart, found);
    return found;
}

std::vector<std::string> textsPartlyHidden() {
    std::vector<std::string> found;
    for (auto& window : UIApplication::sharedApplication()->windows()) {
        std::vector<UIView*> order;
        paintOrder(*window, order);
        // What may lie over text: bars, and views with a background of their own that are no
        // passing message, alert or sheet (those lie over a whole screen for a moment).
        std::vector<std::pair<size_t, CGRect>> covers;
        for (size_t i = 0; i < order.size(); ++i) {
            UIView& v = *order[i];
            if (insideMessageOrSheet(v)) continue;
            auto background = v.backgroundColor();
            if (!isBar(v) && !(background && background->alpha >= 0.5)) continue;
            const CGRect r = seenRect(v);
            if (seen(r)) covers.push_back({i, r});
        }
        for (size_t i = 0; i < order.size(); ++i) {
            auto* label = dynamic_cast<UILabel*>(order[i]);
            if (!label || insideBar(*label)) continue;
            const CGRect text = seenTextRect(*label);
            if (!seen(text)) continue;
            for (auto& [at, cover] : covers) {
                if (at <= i || order[at]->isDescendantOfView(label)) continue;
                const bool bar = isBar(*order[at]);
                const CGRect under = CGRectIntersection(text, cover);
                if (under.size.width <= kClipTolerance || under.size.height <= kClipTolerance) continue;
                if (text.size.height - under.size.height <= kClipTolerance) continue;  // wholly under it
                // A view that is no bar hides text across its whole width, as a card laid over a
                // list does (a panel beside the list shows what it does not cover).
                if (!bar && under.size.width < text.size.width - kClipTolerance) continue;
                const bool coverAbove = CGRectGetMidY(cover) < CGRectGetMidY(text);
                if (canScrollOut(*label, coverAbove)) continue;
                // The rest of the text is seen: nothing else laid later covers it.
                const double restY = coverAbove ? (CGRectGetMaxY(under) + CGRectGetMaxY(text)) / 2
                                                : (text.origin.y + under.origin.y) / 2;
                const CGPoint rest{CGRectGetMidX(text), restY};
                const bool restHidden = std::any_of(covers.begin(), covers.end(), [&, at = at](const auto& other) {
                    return other.first > i && other.first != at && !order[other.first]->isDescendantOfView(label) &&
                           CGRectContainsPoint(other.second, rest);
                });
                if (restHidden) continue;
                found.push_back(quoted(*label, text) + " lies partly under " + order[at]->className());
                break;
            }
        }
    }
    return found;
}

std::vector<std::string> overlappingTexts() {
    std::vector<std::string> found;
    for (auto& window : UIApplication::sharedApplication()->windows()) {
        std::vector<UIView*> order;
        paintOrder(*window, order);
        std::vector<std::pair<UILabel*, CGRect>> texts;
        // A message that goes by itself (a toast, the loading cover's text) passes over the screen.
        auto passing = [](const UIView& v) {
            return dynamic_cast<const TMMessageView*>(&v) ||
                   &v == YVLoadingCoverManager::defaultManager()->textLabel.get();
        };
        for (auto* view : order)
            if (auto* label = dynamic_cast<UILabel*>(view)) {
                bool inPassingMessage = false;
                for (const UIView* v = label; v && !inPassingMessage; v = v->superviewPointer())
                    inPassingMessage = passing(*v);
                const CGRect r = seenTextRect(*label);
                // Under a picture laid over it (a blurred snapshot, a bubble) it is not read.
                if (!inPassingMessage && seen(r) && !hiddenExcept(*label, {}, true)) texts.push_back({label, r});
            }
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j) {
                auto [a, ra] = texts[i];
                auto [b, rb] = texts[j];
                if (a->isDescendantOfView(b) || b->isDescendantOfView(a)) continue;
                // A text drawn in clear colour in part keeps the place of another laid over it.
                // (Within a few points: the two are sized and centred each in its own way.)
                auto around = [](const CGRect& r) {
                    return CGRectInset(r, -2 * kOverlapTolerance, -2 * kOverlapTolerance);
                };
                if ((holdsAPlace(*b) && CGRectContainsRect(around(rb), ra)) ||
                    (holdsAPlace(*a) && CGRectContainsRect(around(ra), rb)))
                    continue;
                const CGRect both = CGRectIntersection(ra, rb);
                if (both.size.width <= kOverlapTolerance || both.size.height <= kOverlapTolerance) continue;
                found.push_back(quoted(*a, ra) + " and " + quoted(*b, rb) + " are drawn over each other");
            }
    }
    return found;
}

bool readsAsChinese(const std::string& text) {
    bool letter = false;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        char32_t code = c;
        size_t length = 1;
        if (c >= 0xF0 && i + 3 < text.size()) {
            code = ((c & 0x07u) << 18) | ((text[i + 1] & 0x3Fu) << 12) | ((text[i + 2] & 0x3Fu) << 6) |
                   (text[i + 3] & 0x3Fu);
            length = 4;
        } else if (c >= 0xE0 && i + 2 < text.size()) {
            code = ((c & 0x0Fu) << 12) | ((text[i + 1] & 0x3Fu) << 6) | (text[i + 2] & 0x3Fu);
            length = 3;
        } else if (c >= 0xC0 && i + 1 < text.size()) {
            code = ((c & 0x1Fu) << 6) | (text[i + 1] & 0x3Fu);
            length = 2;
        }
        i += length;
        // CJK ideographs (with extension A and the compatibility block), CJK punctuation and
        // the full-width forms.
        if ((code >= 0x4E00 && code <= 0x9FFF) || (code >= 0x3400 && code <= 0x4DBF) ||
            (code >= 0xF900 && code <= 0xFAFF) || (code >= 0x3000 && code <= 0x303F) ||
            (code >= 0xFF00 && code <= 0xFFEF))
            return true;
        if ((code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z')) letter = true;
    }
    return !letter;
}

std::vector<std::string> messagesNotInChinese() {
    std::vector<std::string> found;
    for (auto& window : UIApplication::sharedApplication()->windows()) walkMessages(*window, found);
    auto cover = YVLoadingCoverManager::defaultManager()->textLabel;
    if (cover && cover->window() && showsOnScreen(*cover) && !readsAsChinese(cover->text()))
        found.push_back("\"" + cover->text() + "\" (the loading cover)");
    return found;
}

namespace {
// Where a view or a text lies on the screen: `r` in its window's coordinates moved by the
// window's place.
CGRect onScreen(const UIView& view, CGRect r) {
    if (auto window = view.window()) {
        r.origin.x += window->frame().origin.x;
        r.origin.y += window->frame().origin.y;
    }
    return r;
}

// What of a view shows in the status bar's band: a label's text (a button's title too), a
// button's picture (not the button's box, which may reach further to take taps), a field; other
// views are backgrounds and pictures, which screens lay under the bar on purpose.
CGRect seenInBand(UIView& view) {
    if (auto* label = dynamic_cast<UILabel*>(&view)) return seenTextRect(*label);
    auto* picture = dynamic_cast<UIImageView*>(&view);
    if (picture && picture->image() && dynamic_cast<UIButton*>(view.superviewPointer())) {
        // A button's picture is laid out at the picture's size: what it shows is its ink, not
        // the clear margin around it.
        const UIImage& image = *picture->image();
        const int w = image.pixelWidth(), h = image.pixelHeight();
        const auto& pixels = image.pixels();
        int x0 = w, y0 = h, x1 = -1, y1 = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((pixels[static_cast<size_t>(y) * w + x] >> 24) > 0x40) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        if (x1 < 0) return {};
        const CGRect b = view.bounds();
        const CGRect ink{{b.origin.x + b.size.width * x0 / w, b.origin.y + b.size.height * y0 / h},
                         {b.size.width * (x1 + 1 - x0) / w, b.size.height * (y1 + 1 - y0) / h}};
        const CGRect r = CGRectIntersection(view.convertRectToView(ink, nullptr), seenRect(view));
        return seen(r) ? r : CGRect{};
    }
    if (dynamic_cast<UITextField*>(&view) || dynamic_cast<UITextView*>(&view)) return seenRect(view);
    return {};
}

void walkBand(UIView& view, std::vector<std::string>& found) {
    if (!showsOnScreen(view)) return;
    {
        const CGRect r = seenInBand(view);
        if (seen(r)) {
            const CGRect s = onScreen(view, r);
            const double inBand = std::min(CGRectGetMaxY(s), yv::StatusBar::kHeight) - std::max(s.origin.y, 0.0);
            if (inBand > kClipTolerance && !hiddenFromUser(view) && !canScrollOut(view, true)) {
                const std::string words = wordsOf(view);
                found.push_back((words.empty() ? std::string() : "\"" + words + "\" ") + "(" + view.className() +
                                " at " + describeRect(s) + ")");
                return;
            }
        }
    }
    for (auto& child : view.subviews()) walkBand(*child, found);
}

// What a list row shows, in window coordinates: its avatars (a picture shown round, its view or
// the one holding it with corners of half its side, or a picture named as an avatar) and its
// words (a label's seen text, a button's title, a field, a text view).
struct RowParts {
    std::vector<CGRect> avatars, words;
};

bool round(const UIView& view) {
    auto layer = view.layer();
    const CGSize size = view.bounds().size;
    return layer && size.width > 0 && layer->cornerRadius() >= 0.4 * std::min(size.width, size.height);
}

bool showsAvatar(const UIView& view) {
    std::shared_ptr<UIImage> picture;
    if (auto* image = dynamic_cast<const UIImageView*>(&view)) picture = image->image();
    if (auto* button = dynamic_cast<const UIButton*>(&view))
        picture = button->currentImage() ? button->currentImage() : button->currentBackgroundImage();
    if (!picture) return false;
    std::string name = picture->name();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    const UIView* holder = view.superviewPointer();
    return name.find("avatar") != std::string::npos || name.find("avatr") != std::string::npos || round(view) ||
           (holder && !dynamic_cast<const UITableViewCell*>(holder) && round(*holder) &&
            holder->bounds().size.width <= view.bounds().size.width + 1);
}

void collectRowParts(UIView& view, RowParts& parts) {
    if (!showsOnScreen(view)) return;
    if (auto* label = dynamic_cast<UILabel*>(&view)) {
        if (const CGRect r = seenTextRect(*label); seen(r)) parts.words.push_back(r);
        return;
    }
    if (dynamic_cast<UITextField*>(&view) || dynamic_cast<UITextView*>(&view)) {
        const std::string words = wordsOf(view);
        if (const CGRect r = seenRect(view); seen(r) && words.find_first_not_of(" \t\n") != std::string::npos)
            parts.words.push_back(r);
        return;
    }
    if (showsAvatar(view))
        if (const CGRect r = seenRect(view); seen(r)) parts.avatars.push_back(r);
    for (auto& child : view.subviews()) collectRowParts(*child, parts);
}

void walkRows(UIView& view, std::vector<std::string>& found) {
    if (!showsOnScreen(view)) return;
    if (dynamic_cast<UITableViewCell*>(&view) || dynamic_cast<UICollectionViewCell*>(&view)) {
        const CGRect row = seenRect(view);
        if (row.size.height < 30 || hiddenFromUser(view)) return;
        RowParts parts;
        collectRowParts(view, parts);
        // An avatar with no word on its line: whose it is, and what they said, is missing.
        for (auto& a : parts.avatars) {
            const bool beside = std::any_of(parts.words.begin(), parts.words.end(), [&](const CGRect& w) {
                return overlap(w.origin.y, CGRectGetMaxY(w), a.origin.y, CGRectGetMaxY(a)) > kOverlapTolerance;
            });
            if (beside) continue;
            found.push_back(view.className() + " at " + describeRect(onScreen(view, row)) + ": an avatar at " +
                            describeRect(onScreen(view, a)) + " with no word beside it");
            return;
        }
        return;
    }
    for (auto& child : view.subviews()) walkRows(*child, found);
}

// A view that turns for ever (the loading rings) or an activity indicator that spins.
bool spins(const UIView& view) {
    if (auto* indicator = dynamic_cast<const UIActivityIndicatorView*>(&view)) return indicator->isAnimating();
    auto layer = view.layer();
    if (!layer) return false;
    for (auto& key : layer->animationKeys()) {
        auto animation = layer->animationForKey(key);
        auto* turn = dynamic_cast<CAPropertyAnimation*>(animation.get());
        if (turn && turn->keyPath.starts_with("transform.rotation") && turn->repeatCount > 1) return true;
    }
    return false;
}

void walkSpinners(UIView& view, std::vector<UIView*>& spinners, std::vector<UILabel*>& texts) {
    if (!showsOnScreen(view)) return;
    if (spins(view)) spinners.push_back(&view);
    if (auto* label = dynamic_cast<UILabel*>(&view)) texts.push_back(label);
    for (auto& child : view.subviews()) walkSpinners(*child, spinners, texts);
}
}  // namespace

std::vector<std::string> textsInStatusBarBand() {
    std::vector<std::string> found;
    if (!yv::StatusBar::isShown()) return found;
    for (auto& window : UIApplication::sharedApplication()->windows()) walkBand(*window, found);
    return found;
}

std::vector<std::string> rowsWithEmptyBody() {
    std::vector<std::string> found;
    for (auto& window : UIApplication::sharedApplication()->windows()) walkRows(*window, found);
    return found;
}

std::vector<std::string> spinnersOverTexts() {
    std::vector<std::string> found;
    std::vector<UIView*> spinners;
    std::vector<UILabel*> texts;
    for (auto& window : UIApplication::sharedApplication()->windows()) walkSpinners(*window, spinners, texts);
    for (UIView* spinner : spinners) {
        const CGRect ring = onScreen(*spinner, seenRect(*spinner));
        if (!seen(ring) || hiddenFromUser(*spinner)) continue;
        for (UILabel* label : texts) {
            if (label->isDescendantOfView(spinner)) continue;
            const CGRect text = onScreen(*label, seenTextRect(*label));
            const CGRect both = CGRectIntersection(ring, text);
            if (both.size.width <= kOverlapTolerance || both.size.height <= kOverlapTolerance) continue;
            found.push_back("a turning " + spinner->className() + " at " + describeRect(ring) + " over " +
                            quoted(*label, text));
        }
    }
    return found;
}

const char* screenShowsName(ScreenShows shows) {
    switch (shows) {
        case ScreenShows::Content:
            return "content";
        case ScreenShows::Failure:
            return "failure message";
        case ScreenShows::Nothing:
            break;
    }
    return "nothing";
}

std::string failureMessageOnScreen(bool passing) {
    // A failure message counts wherever it is: toasts and the loading cover lie over the screen.
    for (auto& window : UIApplication::sharedApplication()->windows()) {
        const UIView* failure = firstShown(*window, [passing](const UIView& v) {
            const std::string words = wordsOf(v);
            if (words.empty() || !seenInWindow(v) || coveredByLaterViews(v)) return false;
            return dynamic_cast<const TMMessageView*>(&v) != nullptr ||
                   &v == YVLoadingCoverManager::defaultManager()->textLabel.get() || (!passing && saysFailure(words));
        });
        if (failure) return wordsOf(*failure);
    }
    return {};
}

ScreenShows whatScreenShows(UIViewController* screen, std::string* what) {
    if (auto failure = failureMessageOnScreen(); !failure.empty()) {
        if (what) *what = failure;
        return ScreenShows::Failure;
    }
    const UIView* content =
        screen && screen->isViewLoaded()
            ? firstShown(
                  *screen->view(),
                  [](const UIView& v) { return seenInWindow(v) && (!wordsOf(v).empty() || showsPicture(v)); }, true)
            : nullptr;
    if (!content) return ScreenShows::Nothing;
    if (what) *what = wordsOf(*content).empty() ? content->className() : wordsOf(*content);
    return ScreenShows::Content;
}

namespace {
struct Channels {
    int c[4];
};

Channels channelsOf(uint32_t p) { return {{int(p >> 24), int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)}}; }

int difference(const Channels& a, const Channels& b) {
    int d = 0;
    for (int i = 0; i < 4; ++i) d = std::max(d, std::abs(a.c[i] - b.c[i]));
    return d;
}

constexpr int kHardStep = 128;  // half the range of a channel
constexpr int kNear = 24;       // the same colour, give or take a blend's rounding

class EdgeCounter {
public:
    EdgeCounter(const std::vector<uint32_t>& px, int w, int h) : w_(w), h_(h) {
        ch_.reserve(px.size());
        for (uint32_t p : px) ch_.push_back(channelsOf(p));
    }

    PictureEdges count() const {
        PictureEdges e;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                if (blended(x, y)) ++e.blendedPixels;
                for (int across = 0; across < 2; ++across) {
                    // across 0: (x, y) and (x + 1, y), an edge running down; 1: (x, y) and (x, y + 1).
                    const int qx = x + (across == 0), qy = y + (across == 1);
                    if (!hardStep(x, y, qx, qy)) continue;
                    ++e.hardSteps;
                    if (jagged(x, y, across)) ++e.jaggedSteps;
                }
            }
        return e;
    }

private:
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
    const Channels& at(int x, int y) const { return ch_[size_t(y) * w_ + x]; }

    // The pixel lies between two opposite neighbours that differ, apart from both: a blend.
    bool blended(int x, int y) const {
        static const int kOpposite[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
        const Channels& p = at(x, y);
        for (auto& o : kOpposite) {
            if (!inside(x - o[0], y - o[1]) || !inside(x + o[0], y + o[1])) continue;
            const Channels &a = at(x - o[0], y - o[1]), &b = at(x + o[0], y + o[1]);
            if (difference(a, b) < kHardStep / 2 || difference(p, a) < kNear || difference(p, b) < kNear) continue;
            bool between = true;
            for (int i = 0; i < 4 && between; ++i)
                between = p.c[i] >= std::min(a.c[i], b.c[i]) - 8 && p.c[i] <= std::max(a.c[i], b.c[i]) + 8;
            if (between) return true;
        }
        return false;
    }

    bool hardStep(int x, int y, int qx, int qy) const {
        return inside(qx, qy) && difference(at(x, y), at(qx, qy)) >= kHardStep && !blended(x, y) && !blended(qx, qy);
    }

    // The same two colours stepping between (x, y) and its neighbour across the edge.
    bool sameStep(int x, int y, int across, const Channels& from, const Channels& to) const {
        const int qx = x + (across == 0), qy = y + (across == 1);
        return inside(x, y) && inside(qx, qy) && difference(at(x, y), from) < kNear &&
               difference(at(qx, qy), to) < kNear;
    }

    // Along the edge, one row (or column) on, the step is not in line but one to three pixels
    // aside: a stair.
    bool jagged(int x, int y, int across) const {
        const int qx = x + (across == 0), qy = y + (across == 1);
        const Channels &from = at(x, y), &to = at(qx, qy);
        for (int along : {-1, 1}) {
            const int nx = across == 0 ? x : x + along, ny = across == 0 ? y + along : y;
            if (sameStep(nx, ny, across, from, to)) continue;  // a straight edge goes on
            for (int shift = 1; shift <= 3; ++shift)
                for (int sign : {-1, 1}) {
                    const int sx = across == 0 ? nx + sign * shift : nx, sy = across == 0 ? ny : ny + sign * shift;
                    if (sameStep(sx, sy, across, from, to)) return true;
                }
        }
        return false;
    }

    int w_, h_;
    std::vector<Channels> ch_;
};
}  // namespace

bool PictureEdges::hardEdged() const { return jaggedSteps >= kJaggedStepsSeen && jaggedSteps * 4 >= blendedPixels; }

PictureEdges pictureEdges(const UIImage& picture) {
    int w = 0, h = 0;
    const auto px = picture.orientedPixels(&w, &h);
    if (w <= 0 || h <= 0 || px.size() < size_t(w) * h) return {};
    return EdgeCounter(px, w, h).count();
}

namespace {
// What the status bar's glyphs cover, pixel by pixel, against the screen drawn with and without it.
struct GlyphBackdrop {
    double coverage = 0;      // the sum of the glyphs' coverage
    double luminanceSum = 0;  // of what is behind, each pixel weighted by its coverage
    double backdrop() const { return coverage > 0 ? luminanceSum / coverage : 0; }
};
}  // namespace

StatusBarContrast statusBarContrast() {
    StatusBarContrast result;
    if (!StatusBar::isShown()) return result;
    result.shown = true;
    result.styleAsked = StatusBar::style() != UIStatusBarStyle::Automatic;
    const double now = RunLoop::main().now();
    const auto shown = UIRender::renderScreen();
    const auto behind = UIRender::renderScreenWithoutStatusBar();
    const double width = UIScreen::mainScreen()->bounds().size.width;
    // The glyphs alone, white on nothing: their alpha is how much of each pixel they cover.
    CairoCanvas glyphs(width, StatusBar::kHeight, shown->scale());
    StatusBar::drawGlyphs(glyphs, now, UIColor(1, 1, 1, 1));

    const int columns = std::min(glyphs.pixelWidth(), shown->pixelWidth());
    const int rows = std::min(glyphs.pixelHeight(), shown->pixelHeight());
    const auto at = [](const CairoCanvas& c, int x, int y) {
        return c
            .pixelData()[static_cast<size_t>(y) * static_cast<size_t>(c.pixelStride() / 4) + static_cast<size_t>(x)];
    };
    // The ink: what the screen shows where a glyph covers a pixel whole.
    double inkSum = 0;
    int inkPixels = 0;
    GlyphBackdrop parts[3];
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            const uint32_t alpha = at(glyphs, x, y) >> 24;
            if (alpha == 0) continue;
            if (alpha == 0xFF) {
                inkSum += pixelLuminance(at(*shown, x, y));
                ++inkPixels;
            }
            // The signal dots on the left third, the time in the middle one, the battery on the right.
            GlyphBackdrop& part = parts[std::min(2, x * 3 / columns)];
            const double coverage = alpha / 255.0;
            part.coverage += coverage;
            part.luminanceSum += coverage * pixelLuminance(at(*behind, x, y));
        }
    const double ink = inkPixels > 0 ? inkSum / inkPixels : 0;
    double* ratios[] = {&result.signal, &result.time, &result.battery};
    for (int i = 0; i < 3; ++i) *ratios[i] = contrastRatio(ink, parts[i].backdrop());
    return result;
}

std::vector<std::string> StatusBarContrast::unreadable() const {
    std::vector<std::string> lines;
    if (!shown) return lines;
    const std::pair<const char*, double> parts[] = {
        {"the signal", signal}, {"the time", time}, {"the battery", battery}};
    for (auto& [name, ratio] : parts)
        if (ratio < kReadableContrast) {
            char line[96];
            std::snprintf(line, sizeof line, "%s at %.1f:1 (under %.1f:1)", name, ratio, kReadableContrast);
            lines.emplace_back(line);
        }
    return lines;
}

}  // namespace yv::tour
