#include "platform/uikit/UIKeyboard.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIResponder.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITextInput.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"

namespace {
using yv::UIKeyboard::Key;
using yv::UIKeyboard::Page;

// Rows of 42-point keys, 12 points apart, from 8 points below the keyboard's top edge.
constexpr double kMarginX = 3, kTop = 8, kKeyHeight = 42, kRowGap = 12;

enum class KeyKind { Type, Shift, Delete, Space, Return, ToPage };

struct LaidKey {
    Key key;  // its frame in the keyboard's coordinates
    KeyKind kind = KeyKind::Type;
    Page target = Page::Letters;  // ToPage
};

// Everything drawRect decides for one key: what its pixels depend on, and no more.
struct KeyLook {
    KeyKind kind = KeyKind::Type;
    std::string label;
    CGRect r;  // the key's face, in the keyboard's coordinates
    UIColor fill, ink;
    double fontSize = 0;
    bool filledArrow = false;  // Shift while shifted
    bool operator==(const KeyLook&) const = default;
};

// The keys as one kept picture shows them: the looks of its keys, the background they lie on, the
// keyboard's size and the pixels a point it was drawn at.
struct KeyboardLook {
    std::vector<KeyLook> keys;
    UIColor background;
    CGSize size;
    double scale = 0;
};

// The largest kept picture (a keyboard 414 points wide at 4 pixels a point is 1.4 million); a
// larger one is not kept and the keys are drawn straight into the frame.
constexpr double kMaxPicturePixels = 4e6;

uint64_t keysDrawn = 0, picturesMade = 0;  // main thread, as the keyboard's window
bool drawsFromPicture = true;

double rowY(int row) { return kTop + row * (kKeyHeight + kRowGap); }

std::vector<std::string> charactersOf(const char* text) {
    std::vector<std::string> out;
    const std::u16string u = yv::Text::toUTF16(text);
    for (char16_t c : u) out.push_back(yv::Text::fromUTF16(std::u16string(1, c)));
    return out;
}

// A row of keys of one width, centred in the keyboard (or in [left, right)).
void typingRow(std::vector<LaidKey>& out, const std::vector<std::string>& keys, int row, double left, double right,
               double keyWidth) {
    const double width = keyWidth * static_cast<double>(keys.size());
    double x = left + (right - left - width) / 2;
    for (const auto& k : keys) {
        out.push_back({{k, k, {{x, rowY(row)}, {keyWidth, kKeyHeight}}}, KeyKind::Type});
        x += keyWidth;
    }
}

LaidKey special(const std::string& name, const std::string& label, KeyKind kind, const CGRect& frame,
                Page target = Page::Letters) {
    return {{name, label, frame}, kind, target};
}

std::vector<LaidKey> layOutKeys(Page page, bool shifted, CGSize size, const std::string& returnTitle,
                                bool decimalPoint) {
    std::vector<LaidKey> out;
    const double inner = size.width - 2 * kMarginX;
    const double keyW = inner / 10;
    if (page == Page::NumberPad) {
        const double w = inner / 3;
        const char* digits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
        for (int i = 0; i < 9; ++i)
            out.push_back({{digits[i], digits[i], {{kMarginX + w * (i % 3), rowY(i / 3)}, {w, kKeyHeight}}}});
        if (decimalPoint) out.push_back({{".", ".", {{kMarginX, rowY(3)}, {w, kKeyHeight}}}});
        out.push_back({{"0", "0", {{kMarginX + w, rowY(3)}, {w, kKeyHeight}}}});
        out.push_back(special("delete", "", KeyKind::Delete, {{kMarginX + 2 * w, rowY(3)}, {w, kKeyHeight}}));
        return out;
    }
    const double sideW = keyW * 1.3;
    const CGRect left{{kMarginX, rowY(2)}, {sideW, kKeyHeight}};
    const CGRect right{{size.width - kMarginX - sideW, rowY(2)}, {sideW, kKeyHeight}};
    if (page == Page::Letters) {
        typingRow(out, charactersOf("qwertyuiop"), 0, kMarginX, size.width - kMarginX, keyW);
        typingRow(out, charactersOf("asdfghjkl"), 1, kMarginX, size.width - kMarginX, keyW);
        typingRow(out, charactersOf("zxcvbnm"), 2, kMarginX, size.width - kMarginX, keyW);
        for (auto& k : out)
            if (shifted) k.key.label = yv::Text::toUpper(k.key.label);
        out.push_back(special("shift", "", KeyKind::Shift, left));
    } else if (page == Page::Numbers) {
        typingRow(out, charactersOf("1234567890"), 0, kMarginX, size.width - kMarginX, keyW);
        typingRow(out, charactersOf("-/：；（）¥@“”"), 1, kMarginX, size.width - kMarginX, keyW);
        typingRow(out, charactersOf("。，、？！."), 2, CGRectGetMaxX(left), CGRectGetMinX(right),
                  (CGRectGetMinX(right) - CGRectGetMaxX(left)) / 6);
        out.push_back(special("#+=", "#+=", KeyKind::ToPage, left, Page::Symbols));
    } else {
        typingRow(out, charactersOf("【】｛｝#%^*+="), 0, kMarginX, size.width - kMarginX, keyW);
        typingRow(out, charactersOf("_—\\｜～《》$&·"), 1, kMarginX, size.width - kMarginX, keyW);
        typingRow(out, {"…", "，", "^_^", "？", "！", "’"}, 2, CGRectGetMaxX(left), CGRectGetMinX(right),
                  (CGRectGetMinX(right) - CGRectGetMaxX(left)) / 6);
        out.push_back(special("123", "123", KeyKind::ToPage, left, Page::Numbers));
    }
    out.push_back(special("delete", "", KeyKind::Delete, right));
    const double y = rowY(3);
    const bool letters = page == Page::Letters;
    out.push_back(special(letters ? "123" : "ABC", letters ? "123" : "ABC", KeyKind::ToPage,
                          {{kMarginX, y}, {keyW * 2.5, kKeyHeight}}, letters ? Page::Numbers : Page::Letters));
    out.push_back(special("space", "空格", KeyKind::Space, {{kMarginX + keyW * 2.5, y}, {keyW * 5, kKeyHeight}}));
    out.push_back(
        special("return", returnTitle, KeyKind::Return, {{kMarginX + keyW * 7.5, y}, {keyW * 2.5, kKeyHeight}}));
    return out;
}

UITextInput* editedInput() {
    auto fr = UIResponder::currentFirstResponder();
    return fr ? dynamic_cast<UITextInput*>(fr.get()) : nullptr;
}

UITextInputKeyboardTraits currentTraits() {
    if (auto* input = editedInput()) return input->keyboardTraits();
    return {};
}

Page firstPageFor(UIKeyboardType type) {
    switch (type) {
        case UIKeyboardType::NumberPad:
        case UIKeyboardType::PhonePad:
        case UIKeyboardType::DecimalPad:
            return Page::NumberPad;
        case UIKeyboardType::NumbersAndPunctuation:
            return Page::Numbers;
        default:
            return Page::Letters;
    }
}
}  // namespace

// The keyboard as shown, and its keys.
class UIKeyboardWindow : public UIWindow {
public:
    explicit UIKeyboardWindow(const CGRect& frame) : UIWindow(frame) {
        setWindowLevel(UIWindowLevelStatusBar + 500);
        setBackgroundColor(UIColor::colorWithRed(0.82, 0.835, 0.855));
    }
    ~UIKeyboardWindow() override { stopRepeating(); }

    Page page = Page::Letters;
    bool shifted = false;

    std::vector<LaidKey> laidKeys() const {
        const auto traits = currentTraits();
        auto keys = layOutKeys(page, shifted, bounds().size, UIReturnKeyTitle(traits.returnKeyType),
                               traits.keyboardType == UIKeyboardType::DecimalPad);
        const bool empty = !editedInput() || !editedInput()->hasText();
        for (auto& k : keys)
            if (k.kind == KeyKind::Return && traits.enablesReturnKeyAutomatically && empty) k.key.enabled = false;
        return keys;
    }

    // The key a finger at `p` means: the one in the nearest row nearest to it across.
    int keyAt(const std::vector<LaidKey>& keys, CGPoint p) const {
        int best = -1;
        double bestRow = 1e9, bestAcross = 1e9;
        for (size_t i = 0; i < keys.size(); ++i) {
            const CGRect f = keys[i].key.frame;
            const double row = std::abs(CGRectGetMidY(f) - p.y);
            const double across = p.x < f.origin.x ? f.origin.x - p.x : std::max(0.0, p.x - CGRectGetMaxX(f));
            if (row < bestRow - 0.5 || (std::abs(row - bestRow) <= 0.5 && across < bestAcross)) {
                best = static_cast<int>(i);
                bestRow = row;
                bestAcross = across;
            }
        }
        return best;
    }

    void drawRect(const CGRect&) override;
    // What drawRect shows of every key now.
    std::vector<KeyLook> keyLooks() const;

    void touchesBegan(const UITouchSet& touches, UIEvent*) override {
        if (touches.empty()) return;
        const auto keys = laidKeys();
        const int k = keyAt(keys, touches.front()->locationInView(this));
        pressed_ = k >= 0 ? keys[static_cast<size_t>(k)].key.name : "";
        if (k >= 0 && keys[static_cast<size_t>(k)].kind == KeyKind::Delete) startDeleting();
    }
    void touchesMoved(const UITouchSet& touches, UIEvent*) override {
        if (touches.empty() || pressed_.empty()) return;
        const auto keys = laidKeys();
        const int k = keyAt(keys, touches.front()->locationInView(this));
        const std::string now = k >= 0 ? keys[static_cast<size_t>(k)].key.name : "";
        if (now == pressed_) return;
        // A finger sliding off Delete stops it; one sliding between typing keys picks another.
        if (pressed_ == "delete") {
            stopRepeating();
            pressed_.clear();
            return;
        }
        pressed_ = now == "delete" ? "" : now;
    }
    void touchesEnded(const UITouchSet& touches, UIEvent*) override {
        const std::string name = pressed_;
        pressed_.clear();
        stopRepeating();
        if (touches.empty() || name.empty() || name == "delete") return;
        for (const auto& k : laidKeys())
            if (k.key.name == name) {
                press(k);
                return;
            }
    }
    void touchesCancelled(const UITouchSet&, UIEvent*) override {
        pressed_.clear();
        stopRepeating();
    }

private:
    void press(const LaidKey& k) {
        auto keep = self<UIKeyboardWindow>();
        switch (k.kind) {
            case KeyKind::Type:
                yv::UIKeyboard::typeText(shifted ? yv::Text::toUpper(k.key.name) : k.key.name);
                shifted = false;
                break;
            case KeyKind::Shift:
                shifted = !shifted;
                break;
            case KeyKind::Space:
                yv::UIKeyboard::typeText(" ");
                break;
            case KeyKind::Return:
                if (k.key.enabled) yv::UIKeyboard::typeReturn();
                break;
            case KeyKind::ToPage:
                page = k.target;
                shifted = false;
                break;
            case KeyKind::Delete:
                break;
        }
    }

    void startDeleting() {
        stopRepeating();
        yv::UIKeyboard::typeBackspace();
        scheduleDelete(yv::UIKeyboard::kDeleteRepeatDelay);
    }
    void scheduleDelete(double after) {
        repeat_ = yv::RunLoop::main().postDelayed(after, [weak = weakSelf<UIKeyboardWindow>()] {
            auto me = weak.lock();
            if (!me) return;
            me->repeat_ = 0;
            if (me->pressed_ != "delete") return;
            yv::UIKeyboard::typeBackspace();
            me->scheduleDelete(yv::UIKeyboard::kDeleteRepeatInterval);
        });
    }
    void stopRepeating() {
        if (repeat_) yv::RunLoop::main().cancel(repeat_);
        repeat_ = 0;
    }

    // Draws the kept picture of `keys` where the canvas takes it one to one, making it first
    // when none is kept and the last frame drew the same keys, or from a kept picture of the same
    // keyboard where only a few keys look otherwise; false, having drawn nothing, where it does
    // not.
    bool drawKept(yv::Canvas& ctx, const std::vector<KeyLook>& keys);

    std::string pressed_;  // the name of the key under the finger
    yv::RunLoop::TaskId repeat_ = 0;
    // The keys drawn once at a frame's pixels and drawn again from here while nothing they show
    // changes: the latest used first, three at most (a keyboard at rest and with a key down, drawn
    // at two densities by turns, as the tour's pictures beside a window's frames).
    struct Kept {
        KeyboardLook look;
        std::shared_ptr<UIImage> picture;
    };
    static constexpr size_t kMostKept = 3;
    std::vector<Kept> kept_;
    void keep(Kept made) {
        if (kept_.size() >= kMostKept) kept_.pop_back();
        kept_.insert(kept_.begin(), std::move(made));
    }
    KeyboardLook drawnOnce_;  // the last look drawn directly where a picture could have been
};

namespace {
void drawShiftArrow(yv::Canvas& ctx, CGPoint c, const UIColor& colour, bool filled) {
    const std::vector<CGPoint> arrow{{c.x, c.y - 8},     {c.x + 8, c.y}, {c.x + 4, c.y}, {c.x + 4, c.y + 7},
                                     {c.x - 4, c.y + 7}, {c.x - 4, c.y}, {c.x - 8, c.y}};
    if (filled)
        ctx.fillPolygon(arrow, colour);
    else
        ctx.strokePolygon(arrow, colour, 1.2);
}

void drawDeleteSign(yv::Canvas& ctx, CGPoint c, const UIColor& colour) {
    ctx.strokePolygon(
        {{c.x - 11, c.y}, {c.x - 5, c.y - 7}, {c.x + 10, c.y - 7}, {c.x + 10, c.y + 7}, {c.x - 5, c.y + 7}}, colour,
        1.2);
    ctx.drawLine({c.x - 1, c.y - 3}, {c.x + 5, c.y + 3}, colour, 1.2);
    ctx.drawLine({c.x - 1, c.y + 3}, {c.x + 5, c.y - 3}, colour, 1.2);
}

// A key's label: one line centred on its face, in its size and ink.
yv::TextStyle labelStyle(const KeyLook& k) {
    yv::TextStyle s;
    s.font = UIFont::systemFontOfSize(k.fontSize);
    s.color = std::make_shared<UIColor>(k.ink);
    s.alignment = NSTextAlignment::Center;
    s.numberOfLines = 1;
    return s;
}

CGSize labelSize(const KeyLook& k, const yv::TextStyle& s) {
    return yv::TextLayout::measure(k.label, s, {k.r.size.width, 0});
}

// Each key: its shadow a point below it, its face, then its label or sign.
void drawKeys(yv::Canvas& ctx, const std::vector<KeyLook>& keys) {
    const UIColor shadow(0.53, 0.55, 0.58, 1);
    for (const auto& k : keys) {
        ++keysDrawn;
        ctx.fillRect(CGRectOffset(k.r, 0, 1), shadow, 5);
        ctx.fillRect(k.r, k.fill, 5);
        const CGPoint centre{CGRectGetMidX(k.r), CGRectGetMidY(k.r)};
        if (k.kind == KeyKind::Shift) {
            drawShiftArrow(ctx, centre, k.ink, k.filledArrow);
            continue;
        }
        if (k.kind == KeyKind::Delete) {
            drawDeleteSign(ctx, centre, k.ink);
            continue;
        }
        const yv::TextStyle s = labelStyle(k);
        const CGSize ts = labelSize(k, s);
        ctx.drawText({yv::TextRun{k.label, nullptr, nullptr}},
                     {{k.r.origin.x, k.r.origin.y + (k.r.size.height - ts.height) / 2}, {k.r.size.width, ts.height}},
                     s);
    }
}

bool wholePixel(double v) { return std::fabs(v - std::round(v)) < 1e-9; }

// The device pixels a key's drawing touches at `s` pixels a point: its face and its shadow a point
// below it (the label and signs lie within the face).
struct PixelArea {
    long x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool meets(const PixelArea& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};
PixelArea inkOf(const KeyLook& k, double s) {
    const CGRect r = CGRectUnion(k.r, CGRectOffset(k.r, 0, 1));
    return {static_cast<long>(std::floor(CGRectGetMinX(r) * s + 1e-9)),
            static_cast<long>(std::floor(CGRectGetMinY(r) * s + 1e-9)),
            static_cast<long>(std::ceil(CGRectGetMaxX(r) * s - 1e-9)),
            static_cast<long>(std::ceil(CGRectGetMaxY(r) * s - 1e-9))};
}

// Whether the label fits its key's face (a wider one would spill onto the pixels beside it).
bool labelFits(const KeyLook& k) {
    if (k.label.empty()) return true;
    const CGSize ts = labelSize(k, labelStyle(k));
    return ts.width <= k.r.size.width && ts.height <= k.r.size.height;
}

// The picture of `keys` made from `base`, a kept picture of the same keyboard (the same keys in
// the same places at the same scale, on the same background) by drawing again only the keys that
// look otherwise: a tap's key down, a return key of another kind. Each such key's pixels (its
// drawing's, a pixel around) are painted with the background and the key drawn over them, which
// are the very pixels drawing every key over the background gives, since no other key's drawing
// reaches them. Null where more than a quarter of the keys changed (another page of keys), or
// where a changed key's pixels are not its own.
std::shared_ptr<UIImage> patchedPicture(const KeyboardLook& base, const UIImage& basePicture,
                                        const std::vector<KeyLook>& keys) {
    const double s = base.scale;
    if (base.keys.size() != keys.size() || keys.empty()) return nullptr;
    std::vector<size_t> changed;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (!(keys[i].r == base.keys[i].r)) return nullptr;
        if (!(keys[i] == base.keys[i])) changed.push_back(i);
    }
    if (changed.empty() || changed.size() * 4 > keys.size()) return nullptr;
    const int pw = basePicture.pixelWidth(), ph = basePicture.pixelHeight();
    std::vector<PixelArea> areas;
    for (size_t i : changed) {
        if (!labelFits(keys[i]) || !labelFits(base.keys[i])) return nullptr;
        PixelArea a = inkOf(keys[i], s);
        a = {std::max(0L, a.x0 - 1), std::max(0L, a.y0 - 1), std::min<long>(pw, a.x1 + 1),
             std::min<long>(ph, a.y1 + 1)};
        for (size_t j = 0; j < keys.size(); ++j)
            if (j != i && a.meets(inkOf(keys[j], s))) return nullptr;
        areas.push_back(a);
    }
    std::vector<uint32_t> pixels = basePicture.pixels();
    if (pixels.size() != static_cast<size_t>(pw) * ph) return nullptr;
    {
        yv::CairoCanvas canvas(pixels.data(), pw, ph, pw * 4, s);
        std::vector<KeyLook> redrawn;
        for (size_t n = 0; n < changed.size(); ++n) {
            const PixelArea& a = areas[n];
            canvas.fillRect({{a.x0 / s, a.y0 / s}, {(a.x1 - a.x0) / s, (a.y1 - a.y0) / s}}, base.background);
            redrawn.push_back(keys[changed[n]]);
        }
        drawKeys(canvas, redrawn);
        canvas.endFrame();
    }
    return UIImage::imageWithPixels(pw, ph, std::move(pixels), s);
}
}  // namespace

std::vector<KeyLook> UIKeyboardWindow::keyLooks() const {
    const UIColor light(1, 1, 1, 1), dark(0.68, 0.7, 0.74, 1), blue(0.0, 0.48, 1.0, 1), black(0, 0, 0, 1),
        grey(0.55, 0.55, 0.58, 1);
    const auto traits = currentTraits();
    std::vector<KeyLook> out;
    for (const auto& k : laidKeys()) {
        const bool down = k.key.name == pressed_;
        const bool darkKey = k.kind == KeyKind::Shift || k.kind == KeyKind::Delete || k.kind == KeyKind::ToPage ||
                             k.kind == KeyKind::Return;
        UIColor fill = darkKey ? dark : light;
        UIColor ink = black;
        if (k.kind == KeyKind::Return && traits.returnKeyType != UIReturnKeyType::Default && k.key.enabled) {
            fill = blue;
            ink = light;
        }
        if (k.kind == KeyKind::Return && !k.key.enabled) ink = grey;
        if (k.kind == KeyKind::Shift && shifted) fill = light;
        if (down) fill = darkKey ? light : dark;
        const bool word = k.kind != KeyKind::Type || page == Page::NumberPad;
        const bool sign = k.kind == KeyKind::Shift || k.kind == KeyKind::Delete;
        out.push_back({k.kind, sign ? std::string() : k.key.label,
                       CGRectInset(k.key.frame, page == Page::NumberPad ? 1 : 3, 0), fill, ink,
                       sign                      ? 0.0
                       : page == Page::NumberPad ? 24.0
                       : word                    ? 15.0
                                                 : 20.0,
                       k.kind == KeyKind::Shift && shifted});
    }
    return out;
}

void UIKeyboardWindow::drawRect(const CGRect&) {
    yv::Canvas* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    const auto keys = keyLooks();
    if (!drawKept(*ctx, keys)) drawKeys(*ctx, keys);
}

// Some 35 keys, each two rounded fills and a line of text laid out, cost a frame at four pixels
// a point more than copying their pixels does, and they change only with a tap. The picture is
// drawn only where it lands on the frame's pixels one to one (upright, at the canvas's scale, on
// whole pixels, under a clip of whole pixels); elsewhere (the keyboard sliding in between pixels,
// a transform, a canvas measuring where drawing lands) the keys are drawn as they are.
//
// The picture starts from the keyboard's opaque background, which the frame has just painted
// under drawRect: the same fills and texts then land on the same pixels in the same order, so the
// copy shows exactly what drawing directly shows. (Keys drawn over transparent pixels and then
// composited over the background round the antialiased edges of faces, shadows and labels in
// another order, up to 2 in a channel where a face's edge meets its shadow's.) Being opaque, the
// picture is also painted as a copy that never reads the frame.
bool UIKeyboardWindow::drawKept(yv::Canvas& ctx, const std::vector<KeyLook>& keys) {
    auto* cairo = dynamic_cast<yv::CairoCanvas*>(&ctx);
    if (!cairo || !drawsFromPicture) return false;
    const double s = cairo->scale();
    const CGAffineTransform m = ctx.deviceTransform();
    const CGSize size = bounds().size;
    if (std::fabs(m.a - s) > 1e-9 || std::fabs(m.d - s) > 1e-9 || m.b != 0 || m.c != 0 || !wholePixel(m.tx) ||
        !wholePixel(m.ty) || !wholePixel(size.width * s) || !wholePixel(size.height * s) || size.width <= 0 ||
        size.height <= 0 || size.width * s * size.height * s > kMaxPicturePixels || !ctx.clipsWholePixels())
        return false;
    const UIColorRef background = backgroundColor();
    if (!background || background->alpha < 1) return false;
    // Compared where they lie: a frame at rest copies no list of keys.
    const auto shows = [&](const KeyboardLook& look) {
        return look.scale == s && look.size == size && look.background == *background && look.keys == keys;
    };
    const auto found = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return shows(k.look); });
    if (found != kept_.end()) {
        std::rotate(kept_.begin(), found, found + 1);
    } else {
        // A kept picture of the same keyboard with a few keys otherwise (a key down, another
        // return key) serves from this frame on, made from it.
        std::shared_ptr<UIImage> made;
        for (const Kept& base : kept_)
            if (base.look.scale == s && base.look.size == size && base.look.background == *background &&
                (made = patchedPicture(base.look, *base.picture, keys)))
                break;
        if (made) {
            ++picturesMade;
            keep({{keys, *background, size, s}, std::move(made)});
        } else if (!shows(drawnOnce_)) {
            // A look's first frame draws its keys directly: a picture costs that frame more than
            // the keys do, and pays only from the next frame on, which a key held down for a tap
            // or the first frame of a screen may never have.
            drawnOnce_ = {keys, *background, size, s};
            return false;
        } else {
            // Drawn straight into the picture's own pixels: no copy of them made afterwards.
            const int pw = static_cast<int>(std::lround(size.width * s)),
                      ph = static_cast<int>(std::lround(size.height * s));
            std::vector<uint32_t> pixels(static_cast<size_t>(pw) * ph);
            {
                yv::CairoCanvas canvas(pixels.data(), pw, ph, pw * 4, s);
                canvas.fillRect({{0, 0}, size}, *background);
                drawKeys(canvas, keys);
                canvas.endFrame();
            }
            auto picture = UIImage::imageWithPixels(pw, ph, std::move(pixels), s);
            if (!picture) return false;
            ++picturesMade;
            keep({std::move(drawnOnce_), std::move(picture)});
            drawnOnce_ = {};
        }
    }
    ctx.drawImage(*kept_.front().picture, {{0, 0}, size});
    return true;
}

namespace {
struct KeyboardState {
    bool visible = false;
    int switching = 0;
    std::shared_ptr<UIKeyboardWindow> window;
    std::weak_ptr<NSObject> input;  // the input the keyboard was last shown for
    yv::RunLoop::TaskId didTask = 0;
};
KeyboardState& keyboardState() {
    static auto* s = new KeyboardState();
    return *s;
}

CGRect shownFrame() {
    CGRect screen = UIScreen::mainScreen()->bounds();
    return {{0, screen.size.height - yv::UIKeyboard::kHeight}, {screen.size.width, yv::UIKeyboard::kHeight}};
}
CGRect hiddenFrame() {
    CGRect screen = UIScreen::mainScreen()->bounds();
    return {{0, screen.size.height}, {screen.size.width, yv::UIKeyboard::kHeight}};
}

void post(const std::string& name, const CGRect& begin, const CGRect& end) {
    nlohmann::json info = {{UIKeyboardFrameBeginUserInfoKey, NSStringFromCGRect(begin)},
                           {UIKeyboardFrameEndUserInfoKey, NSStringFromCGRect(end)},
                           {UIKeyboardAnimationDurationUserInfoKey, yv::UIKeyboard::kAnimationDuration},
                           {UIKeyboardAnimationCurveUserInfoKey, yv::UIKeyboard::kAnimationCurve},
                           {UIKeyboardIsLocalUserInfoKey, true}};
    NSNotificationCenter::defaultCenter().postNotificationName(name, nullptr, info);
}

void move(bool show, const CGRect& begin, const CGRect& end) {
    auto& st = keyboardState();
    yv::RunLoop::main().cancel(st.didTask);
    st.didTask = 0;
    post(UIKeyboardWillChangeFrameNotification, begin, end);
    post(show ? UIKeyboardWillShowNotification : UIKeyboardWillHideNotification, begin, end);
    if (!st.window) st.window = std::make_shared<UIKeyboardWindow>(hiddenFrame());
    auto w = st.window;
    if (show) {
        w->setFrame(begin);
        w->setHidden(false);
    }
    UIView::animateWithDuration(
        yv::UIKeyboard::kAnimationDuration, 0,
        UIViewAnimationOptionCurveEaseOut | UIViewAnimationOptionAllowUserInteraction, [w, end] { w->setFrame(end); },
        nullptr);
    st.didTask = yv::RunLoop::main().postDelayed(yv::UIKeyboard::kAnimationDuration, [show, begin, end] {
        auto& s = keyboardState();
        s.didTask = 0;
        if (!show && s.window && !s.visible) s.window->setHidden(true);
        post(UIKeyboardDidChangeFrameNotification, begin, end);
        post(show ? UIKeyboardDidShowNotification : UIKeyboardDidHideNotification, begin, end);
    });
}

UIKeyInput* keyInput() {
    auto fr = UIResponder::currentFirstResponder();
    return fr ? dynamic_cast<UIKeyInput*>(fr.get()) : nullptr;
}
}  // namespace

namespace yv::UIKeyboard {

bool isVisible() { return keyboardState().visible; }
CGRect frame() { return keyboardState().visible ? shownFrame() : hiddenFrame(); }
std::shared_ptr<UIWindow> window() { return keyboardState().window; }

Page page() {
    auto& st = keyboardState();
    return st.window ? st.window->page : Page::Letters;
}

bool isShifted() {
    auto& st = keyboardState();
    return st.window && st.window->shifted;
}

std::vector<Key> keys() {
    std::vector<Key> out;
    auto& st = keyboardState();
    if (!st.window) return out;
    const CGPoint o = st.window->frame().origin;
    for (auto& k : st.window->laidKeys()) {
        Key key = k.key;
        key.frame = CGRectOffset(key.frame, o.x, o.y);
        out.push_back(std::move(key));
    }
    return out;
}

std::unique_ptr<Key> keyNamed(const std::string& name) {
    for (auto& k : keys())
        if (k.name == name) return std::make_unique<Key>(k);
    return nullptr;
}

void inputDidBeginEditing(UIResponder* input) {
    auto& st = keyboardState();
    bool was = st.visible;
    st.visible = true;
    if (!st.window) st.window = std::make_shared<UIKeyboardWindow>(hiddenFrame());
    // Another input starts on the page its keyboard type asks for.
    auto current = st.input.lock();
    if (!input || current.get() != static_cast<NSObject*>(input)) {
        st.window->page = firstPageFor(currentTraits().keyboardType);
        st.window->shifted = false;
        st.input = input ? input->weak_from_this() : std::weak_ptr<NSObject>();
    }
    move(true, was ? shownFrame() : hiddenFrame(), shownFrame());
}

void inputDidEndEditing(UIResponder*) {
    auto& st = keyboardState();
    if (st.switching > 0 || !st.visible) return;
    st.visible = false;
    st.input.reset();
    move(false, shownFrame(), hiddenFrame());
}

void beginSwitch() { ++keyboardState().switching; }
void endSwitch() {
    if (keyboardState().switching > 0) --keyboardState().switching;
}

bool typeText(const std::string& text) {
    if (!keyInput()) return false;
    std::u16string u = yv::Text::toUTF16(text);
    for (size_t i = 0; i < u.size(); ++i) {
        size_t n = (u[i] >= 0xD800 && u[i] <= 0xDBFF && i + 1 < u.size()) ? 2 : 1;
        std::string ch = yv::Text::fromUTF16(u.substr(i, n));
        i += n - 1;
        auto* k = keyInput();  // the responder may change while typing
        if (!k) return false;
        k->insertText(ch);
    }
    return true;
}

bool typeBackspace(int count) {
    for (int i = 0; i < count; ++i) {
        auto* k = keyInput();
        if (!k) return false;
        k->deleteBackward();
    }
    return true;
}

bool typeReturn() {
    auto* k = keyInput();
    if (!k) return false;
    k->insertText("\n");
    return true;
}

CGRect frameFromUserInfo(const nlohmann::json& userInfo, const std::string& key) {
    if (!userInfo.is_object() || !userInfo.contains(key) || !userInfo[key].is_string()) return CGRectZero;
    return CGRectFromString(userInfo[key].get<std::string>());
}

uint64_t keysDrawnForTesting() { return keysDrawn; }
uint64_t picturesMadeForTesting() { return picturesMade; }
void setDrawsFromPictureForTesting(bool on) { drawsFromPicture = on; }

void resetForTesting() {
    auto& st = keyboardState();
    yv::RunLoop::main().cancel(st.didTask);
    if (st.window) st.window->setHidden(true);
    st = KeyboardState();
}
}  // namespace yv::UIKeyboard
