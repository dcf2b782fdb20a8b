/*
 * Runs a row of four cells in which the player enters one character at a position of their choice.
 * Each cell is a text field over a normal and a dimmed background, kept in three arrays that share
 * an index. Tapping a cell moves the marker and the wire into it, empties the row and dims the
 * other cells. When editing ends, the entry is cut to one character and checked; an accepted one
 * is stored with its position, and the delegate hears of it if it is new.
 */
#include "Yovenaiphone/games/YVIdiomInputView.h"

#include <string>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/games/YVAcrosticToolManager.h"
#include "Yovenaiphone/games/YVGamePicture.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIImage.h"

namespace {
constexpr const char* kPlainColor = "#a39b8d";
constexpr const char* kEditingColor = "#b54a4f";
// Points between the bottom of the cell (its letter box's) and the centre of the marker dot.
constexpr double kIdiomMarkerInset = 9;
// Prompts by cell position; build uses this set for type 0 and the other set for any other type.
const char* const kSolitairePlaceholders[] = {"单", "字", "接", "龙"};
const char* const kSearchPlaceholders[] = {"单", "字", "查", "询"};

// The text's code points (an unpaired surrogate stands for itself).
std::u32string codePoints(const std::string& text) {
    std::u16string units = yv::Text::toUTF16(text);
    std::u32string out;
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // The pair D840 DC0B gives 0x10000 + (0x40 << 10) + 0x0B = 0x2000B, a single entry;
            // the extra step of i skips the low half.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        out.push_back(c);
    }
    return out;
}
}  // namespace

// The limits count code points, not bytes, and one character outside U+4E00 to U+9FA5 fails the
// whole text. An empty text passes when min is 0.
bool YVIdiomInputView::isChinese(const std::string& text, size_t min, size_t max) {
    auto points = codePoints(text);
    if (points.size() < min || points.size() > max) return false;
    for (char32_t c : points)
        if (c < 0x4E00 || c > 0x9FA5) return false;
    return true;
}

std::string YVIdiomInputView::firstCharacter(const std::string& text) {
    auto points = codePoints(text);
    if (points.empty()) return "";
    // The prefix is counted in UTF-16 units, so a character above 0xFFFF needs two; taking one
    // would split its surrogate pair.
    return yv::Text::utf16Prefix(text, points[0] > 0xFFFF ? 2 : 1);
}

std::shared_ptr<YVIdiomInputView> YVIdiomInputView::make(const CGRect& frame, int64_t type) {
    auto board = std::make_shared<YVIdiomInputView>(frame, type);
    // Done after construction because build passes the board to its fields as their delegate,
    // which needs a shared pointer that already owns it.
    board->build();
    return board;
}

YVIdiomInputView::YVIdiomInputView(const CGRect& frame, int64_t mode) : UIView(frame), type(mode) {}

void YVIdiomInputView::build() {
    const double W = frame().size.width, H = frame().size.height;
    // The red guide line, segments 4 (rightmost) to 0 laid edge to edge leftwards.
    std::shared_ptr<UIImageView> segments[5];
    // The right edge of the next segment. With W = 320 and segments 64 wide, they start at 256,
    // 192, 128, 64 and 0.
    double right = W;
    for (int n = 4; n >= 0; --n) {
        segments[n] = YVGamePicture::viewNamed("idiomInputViewRedLine_" + std::to_string(n) + ".png", {W / 5, 2});
        CGSize s = segments[n]->bounds().size;
        segments[n]->setFrame(CGRectMake(right - s.width, 22, s.width, s.height));
        right -= s.width;
    }
    const auto* placeholders = type == 0 ? kSolitairePlaceholders : kSearchPlaceholders;
    // Cells are made from right to left, so arrTextField[0] is the cell at position 3. Look a
    // position up by its tag, as cellAt does, not by its place in the array.
    for (int p = 3; p >= 0; --p) {
        addSubview(segments[p + 1]);
        auto normal = YVGamePicture::viewNamed("idiomInputViewInputFieldBG.png", {62, 62});
        CGSize bg = normal->bounds().size;
        // Centres lie 72 points apart, at 55, 127, 199 and 271; boxes 62 wide leave 10 points
        // between them.
        normal->setFrame(CGRectMake(55 + 72 * p - bg.width / 2, 22, bg.width, bg.height));
        normal->setUserInteractionEnabled(true);
        normal->setAlpha(1);
        addSubview(normal);
        arrTextBGView.push_back(normal);

        // Sits exactly over the normal box. The two are switched by alpha alone, so both stay in
        // the view all the time.
        auto dimmed = YVGamePicture::viewNamed("idiomInputViewInputFieldBGEnable.png", bg);
        dimmed->setCenter(normal->center());
        dimmed->setUserInteractionEnabled(true);
        dimmed->setAlpha(0);
        addSubview(dimmed);
        arrTextEnableView.push_back(dimmed);

        auto field = std::make_shared<UITextField>(CGRectMake(0, 0, bg.width - 40, bg.height));
        field->setCenter(normal->center());
        field->setBackgroundColor(UIColor::clearColor());
        field->setClipsToBounds(true);
        field->clearsOnBeginEditing = true;
        field->setFont(UIFont::systemFontOfSize(23));
        field->textAlignment = NSTextAlignment::Center;
        field->returnKeyType = UIReturnKeyType::Done;
        field->setTextColor(colorFromHexString(kPlainColor));
        field->setDelegate(self<YVIdiomInputView>());
        field->setTag(p);
        field->setAccessibilityLabel("第" + std::to_string(p + 1) + "个字");
        field->setText(placeholders[p]);
        addSubview(field);
        arrTextField.push_back(field);
    }
    // There are five segments for four cells; the loop adds 4 down to 1, which leaves this one.
    addSubview(segments[0]);

    // The marker and the wire belong to no cell yet; textFieldShouldBeginEditing puts them into
    // the tapped one.
    SelectedLine = YVGamePicture::viewNamed("idiomInputViewInputFieldLine.png", {6, 6});
    SelectedLine->setAlpha(0);
    SelectedWire = YVGamePicture::viewNamed("idiomInputViewInputFieldRedLine.png", {62, 2});
    SelectedWire->setAlpha(0);

    tipLabel = std::make_shared<UILabel>(CGRectMake(10, H - 40, W - 38, 16));
    tipLabel->setText("试试在不同的位置输入文字");
    tipLabel->setTextColor(colorFromHexString("#8f8f8f"));
    tipLabel->setTextAlignment(NSTextAlignment::Right);
    tipLabel->setFont(UIFont::systemFontOfSize(12));
    addSubview(tipLabel);
}

// Gives null for a position outside 0 to 3.
std::shared_ptr<UITextField> YVIdiomInputView::cellAt(int position) const {
    for (auto& f : arrTextField)
        if (f->tag() == position) return f;
    return nullptr;
}

void YVIdiomInputView::TextFieldResignFirstResponder() {
    // Ending the edit leads to textFieldDidEndEditing, where the entry is taken.
    for (auto& f : arrTextField) f->resignFirstResponder();
}

void YVIdiomInputView::touchesBegan(const UITouchSet&, UIEvent*) { TextFieldResignFirstResponder(); }

bool YVIdiomInputView::textFieldShouldReturn(UITextField*) {
    TextFieldResignFirstResponder();
    return true;
}

bool YVIdiomInputView::textFieldShouldChangeCharactersInRangeReplacementString(UITextField* field, NSRange,
                                                                               const std::string& string) {
    // An empty replacement is a deletion. Other input is judged by what the cell already holds,
    // not by the new text, so letters can gather there while a character is being composed;
    // trimming and checking wait until editing ends.
    if (string.empty()) return true;
    // A cell that holds committed Chinese characters takes nothing but deletions.
    return !isChinese(field->text(), 1, 100);
}

bool YVIdiomInputView::textFieldShouldBeginEditing(UITextField* tapped) {
    if (auto d = delegate_.lock()) d->YVIdiomInputViewShouldBeginEditing();
    // Forgets the last accepted character, so entering the same one again, perhaps in another
    // cell, still reaches the delegate.
    text.reset();
    SelectedLine->removeFromSuperview();
    tapped->addSubview(SelectedLine);
    // The marker is a dot low in the letter box, centred across: at the cell's middle it would
    // strike the character through, and a line just under the character read as a stroke of it
    // ("一" over it looked like "二").
    SelectedLine->setCenter(
        CGPointMake(tapped->bounds().size.width / 2, tapped->bounds().size.height - kIdiomMarkerInset));
    SelectedWire->removeFromSuperview();
    tapped->addSubview(SelectedWire);
    // A centre at half the wire's own height puts its upper edge on the top of the cell.
    SelectedWire->setCenter(CGPointMake(tapped->bounds().size.width / 2, SelectedWire->bounds().size.height / 2));

    YVAcrosticToolManager::myAnimateWithDuration(
        0.8, 0, 0.7, 0.9, 0,
        yv::weakBind(this,
                     [tapped](YVIdiomInputView& board) {
                         for (size_t i = 0; i < board.arrTextField.size(); ++i) {
                             auto& cell = board.arrTextField[i];
                             auto normal = board.arrTextBGView[i];
                             auto dimmed = board.arrTextEnableView[i];
                             // Empties the tapped cell as well, which removes its prompt character
                             // before typing.
                             cell->setText("");
                             const bool isTapped = cell.get() == tapped;
                             if (isTapped) cell->setTextColor(colorFromHexString(kEditingColor));
                             UIView::animateWithDuration(
                                 0.4, 0, 0,
                                 [normal, dimmed, isTapped] {
                                     normal->setAlpha(isTapped ? 1 : 0);
                                     dimmed->setAlpha(isTapped ? 0 : 1);
                                 },
                                 [](bool) {});
                             if (isTapped) {
                                 board.SelectedLine->setAlpha(1);
                                 board.SelectedWire->setAlpha(1);
                             } else {
                                 cell->setTextColor(colorFromHexString(kPlainColor));
                             }
                         }
                     }),
        yv::weakBind(this, [tapped](YVIdiomInputView& board) {
            // The tapped cell is left out this time, since the player may have typed into it while
            // the animation ran.
            for (auto& cell : board.arrTextField)
                if (cell.get() != tapped) cell->setText("");
        }));
    return true;
}

void YVIdiomInputView::textFieldDidEndEditing(UITextField* field) {
    std::string t = field->text();
    auto d = delegate_.lock();
    if (t.empty()) {
        // 0 is also the leftmost position, so index only says something while text holds a
        // character.
        index = 0;
        // An accepted character is never empty, so an empty cell is always news.
        if (d) d->YVIdiomInputViewDidChangeText(std::nullopt);
        return;
    }
    // The cell itself is rewritten too, so that it shows the one character that is being judged.
    if (codePoints(t).size() > 1) {
        t = firstCharacter(t);
        field->setText(t);
    }
    // A refused entry leaves index and text as they were, and the delegate is not told.
    if (!isChinese(t, 0, 2)) {
        TMMessageCenter::defaultCenter()->sendMessage(kNotChinese, true);
        return;
    }
    // Set before the delegate is called, so it can read the new position; text still holds the
    // earlier value during that call.
    index = static_cast<int32_t>(field->tag());
    if (t != text && d) d->YVIdiomInputViewDidChangeText(t);
    text = t;
}
