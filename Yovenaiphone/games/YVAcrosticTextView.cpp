/*
 * Shows the poems of one answer on a fixed row of labels and moves between them. SetText lays out
 * the first poem while it is invisible, and the appear animation fades it in. On a shake,
 * doShakeMotion decides, the closing steps fade the lines out, and the middle line's completion
 * starts the opening steps of the next poem. These steps share the labels, the underline slots and
 * finishShakeAnimation, which is true while a change runs. The one-poem board at the end reuses
 * the same labels but colours head characters instead of changing the poem.
 */
#include "Yovenaiphone/games/YVAcrosticTextView.h"

#include <algorithm>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVAcrosticObject.h"
#include "Yovenaiphone/games/YVGamePicture.h"
#include "platform/clients/AudioServices.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/UIImage.h"

namespace {
constexpr CGSize kHintDrawnFor{160, 20};
constexpr CGSize kShareDrawnFor{100, 36};
constexpr CGSize kUnderlineDrawnFor{160, 2};

// How many lines of a poem the board shows and animates.
size_t shownCount(const std::vector<std::string>& lines) {
    // The cap keeps indexes inside labelArray: a poem of 10 lines gives 8, so the animations never
    // reach for a ninth label.
    return std::min<size_t>(lines.size(), YVAcrosticTextView::kLabelCount);
}
}  // namespace

std::string YVAcrosticTextView::shownLine(const std::string& line) {
    std::string out;
    // Going byte by byte is enough for UTF-8 text, because the bytes of a multi-byte character are
    // 0x80 or above and cannot equal "_".
    for (char c : line)
        if (c != '_') out.push_back(c);
    return out;
}

bool YVAcrosticTextView::fourInch() { return contentAreaSize().height > 320; }

// Centres the block of lines on a fixed height, so fewer lines start lower. On the larger area 6
// lines give pitch 30 and top 58 + (226 - 180) / 2 = 81, while 4 lines give pitch 37 and top 58 +
// (226 - 148) / 2 = 97. On the smaller area 8 lines take 208 of 183 points, so the top moves up to
// 45.5.
YVAcrosticTextView::LineLayout YVAcrosticTextView::lineLayout(size_t lineCount) {
    const bool big = fourInch();
    const bool many = lineCount >= 6;
    const double pitch = many ? (big ? 30 : 26) : (big ? 37 : 32);
    const double fontSize = many ? (big ? 18 : 16) : (big ? 21 : 18);
    const double middle = big ? 226 : 183;
    return {pitch, fontSize, 58 + (middle - static_cast<double>(lineCount) * pitch) / 2};
}

std::shared_ptr<YVAcrosticTextView> YVAcrosticTextView::make(const CGRect& frame) {
    auto board = std::make_shared<YVAcrosticTextView>(frame);
    board->build();
    board->buildText();
    return board;
}

// Makes the views once; they start at alpha 0 and the animations reveal them. The labels have no
// frame yet, because pitch and font depend on the line count that SetText learns. Other methods
// index labelArray up to kLabelCount, so its size must stay as made here.
void YVAcrosticTextView::buildText() {
    const CGSize area = bgView->bounds().size;
    for (int i = 0; i < kLabelCount; ++i) {
        auto label = std::make_shared<UILabel>(CGRectZero);
        label->setBackgroundColor(UIColor::clearColor());
        label->setTextAlignment(NSTextAlignment::Center);
        label->setTextColor(colorFromHexString("#4D2521"));
        label->setAlpha(0);
        bgView->addSubview(label);
        labelArray.push_back(label);
    }
    underlineSlots_.assign(kLabelCount, nullptr);

    infoLabel = YVGamePicture::viewNamed("acrostic_button_shakeInfo.png", kHintDrawnFor);
    const CGSize hint = infoLabel->bounds().size;
    // The hint is placed from the bottom up and must come before the share button, whose frame is
    // measured from the hint's top. With a hint 20 high and a button 36 high on the larger area,
    // the hint starts 46 points above the area's bottom and the button 106 points above it.
    const double hintBottom = area.height - (fourInch() ? 26 : 11);
    infoLabel->setFrame(CGRectMake((area.width - hint.width) / 2, hintBottom - hint.height, hint.width, hint.height));
    infoLabel->setAlpha(0);
    bgView->addSubview(infoLabel);

    const CGSize share = YVGamePicture::sizeNamed("acrostic_button_share.png", kShareDrawnFor);
    shareButton = UIButton::buttonWithType(UIButtonType::Custom);
    shareButton->setImage(UIImage::imageNamed("acrostic_button_share.png"), UIControlStateNormal);
    // Centred on the whole board's width, though it lies in the content area.
    shareButton->setFrame(CGRectMake(frame().size.width / 2 - share.width / 2,
                                     infoLabel->frame().origin.y - 24 - share.height, share.width, share.height));
    shareButton->addTarget(self<YVAcrosticTextView>(), &YVAcrosticTextView::shareButtonClicked,
                           UIControlEventTouchUpInside);
    shareButton->setAlpha(0);
    bgView->addSubview(shareButton);
}

// Null for an index past the slots and for a slot without an underline, such as an empty line or a
// board whose underlines were removed, so callers test it. The slot keeps ownership.
UIImageView* YVAcrosticTextView::underlineAt(size_t line) const {
    return line < underlineSlots_.size() ? underlineSlots_[line].get() : nullptr;
}

// lineArray and underlineSlots_ hold the same views, so both are reset together; otherwise
// underlineAt would hand out views that are off the board. The slots go back to a full row of
// nulls, not to an empty vector.
void YVAcrosticTextView::removeUnderlines() {
    for (auto& u : lineArray) u->removeFromSuperview();
    lineArray.clear();
    underlineSlots_.assign(kLabelCount, nullptr);
}

// Font, frames and underlines are set here from the first poem only. A later shake change replaces
// just the label texts, so this layout stays for the whole set.
void YVAcrosticTextView::SetText(const Poems& poems) {
    // Steps of a change of the previous set would move this set's index or labels.
    shakeSteps_.cancel();
    currntPoemIndex = 0;
    poemArray = poems;
    auto first = poemArray.empty() ? nullptr : poemArray.front();
    currentUrl = first ? first->url : std::nullopt;
    const std::vector<std::string> lines = first ? first->line : std::vector<std::string>{};
    if (lines.empty()) return;
    currentPoemArr = lines;
    const size_t n = lines.size();
    const LineLayout layout = lineLayout(n);
    // The disappear animation normally took them off already.
    removeUnderlines();
    const double width = bgView->bounds().size.width - 20;
    // Runs over every label, not just the first n, so that texts of a longer previous poem are
    // cleared and spare labels have a frame if a later poem needs them.
    for (size_t i = 0; i < labelArray.size(); ++i) {
        auto& label = labelArray[i];
        // Iterates over a copy, since removing a subview changes the label's own list.
        for (auto& sub : std::vector<std::shared_ptr<UIView>>(label->subviews())) sub->removeFromSuperview();
        label->setFont(UIFont::systemFontOfSize(layout.fontSize));
        label->setFrame(CGRectMake(10, layout.top + static_cast<double>(i) * layout.pitch, width, layout.pitch));
        // A spare label or an empty line gets an empty text and no underline; its slot stays null.
        if (i >= n || lines[i].empty()) {
            label->setText(i < n ? lines[i] : "");
            continue;
        }
        const std::string shown = shownLine(lines[i]);
        label->setText(shown);
        // The closing underline picture goes to the poem's final line. A poem longer than the
        // labels has that line off the board, so none of its labels gets it.
        const bool last = i == n - 1;
        auto underline = YVGamePicture::viewNamed(last ? "acrostic_bottomLine.png" : "acrostic_labelBottomLine.png",
                                                  kUnderlineDrawnFor);
        // The length is taken after the marks are gone: "_有风拂柳绿" counts 5 and gets 125, while a
        // seven-character line gets 160.
        const double w = yv::Text::utf16Length(shown) > 5 ? 160 : 125;
        const double h = underline->bounds().size.height;
        underline->setFrame(CGRectMake(0, 0, w, h));
        underline->setCenter(CGPointMake(label->center().x, CGRectGetMaxY(label->frame()) + (last ? 3 : 0)));
        underline->setAlpha(0);
        bgView->addSubview(underline);
        lineArray.push_back(underline);
        // The slot index follows the line, while lineArray is packed. For the lines "a", "", "b",
        // lineArray holds two views, and the second of them sits in slot 2.
        underlineSlots_[i] = underline;
    }
}

void YVAcrosticTextView::showOtherView(bool show) {
    shareButton->setAlpha(show ? 1 : 0);
    infoLabel->setAlpha(show ? 1 : 0);
}

// For a duration of 0.8 and no delay, label i starts at 0.1 + 0.1 * i, so the last one ends at
// 0.9. The buttons start at 0.7 and end at 1.0, overlapping the last lines.
void YVAcrosticTextView::startAppearAnimationWithDuration(double duration, double delay) {
    const double step = duration / kLabelCount;
    const double start = delay + 0.1;
    for (size_t i = 0; i < labelArray.size(); ++i) {
        UIView::animateWithDuration(step, start + static_cast<double>(i) * step, UIViewAnimationOptionCurveEaseIn,
                                    yv::weakBind(this,
                                                 [i](YVAcrosticTextView& board) {
                                                     board.labelArray[i]->setAlpha(1);
                                                     if (auto u = board.underlineAt(i)) u->setAlpha(1);
                                                 }),
                                    [](bool) {});
    }
    // The lower bound matters for short durations: with 0 and 0 the sum is 0.1 - 0.2, which would
    // be a negative delay.
    UIView::animateWithDuration(
        0.3, std::max(0.0, start + kLabelCount * step - 0.2), 0,
        yv::weakBind(this,
                     [](YVAcrosticTextView& board) {
                         board.showOtherView(true);
                         auto& b = *board.createPoemBtn;
                         b.setCenter(CGPointMake(b.center().x, board.bounds().size.height - 53));
                     }),
        yv::weakBind(this, [](YVAcrosticTextView& board) {
            board.startTimer();
            YVStatisticsManager::enterPageExtra(kShownPage, std::nullopt);
        }));
}

void YVAcrosticTextView::startDisappearAnimationWithDuration(double duration, double delay) {
    stopTimer();
    removeUnderlines();
    showOtherView(false);
    const double step = duration / kLabelCount;
    for (int i = 0; i < kLabelCount; ++i) {
        UIView::animateWithDuration(
            step, std::max(0.0, delay + i * step - 0.5), UIViewAnimationOptionCurveEaseIn,
            yv::weakBind(labelArray[kLabelCount - 1 - i].get(), [](UIView& label) { label.setAlpha(0); }), [](bool) {});
    }
    // Read now, because the completion below clears the flag; the block works with the value at
    // the time of the call.
    const bool keepButton = finishShakeAnimation;
    UIView::animateWithDuration(
        0.5, 0, 0,
        yv::weakBind(this,
                     [keepButton](YVAcrosticTextView& board) {
                         if (keepButton) return;
                         auto& b = *board.createPoemBtn;
                         // A centre one full button height below the board's bottom puts the whole
                         // button out of the board.
                         b.setCenter(CGPointMake(b.center().x, board.bounds().size.height + b.bounds().size.height));
                     }),
        yv::weakBind(this, [](YVAcrosticTextView& board) { board.finishShakeAnimation = false; }));
}

// Also answers true while a change is running; the flag only keeps the vibration from repeating.
// With fewer than two poems it neither vibrates nor touches the flag.
bool YVAcrosticTextView::doShakeMotion() {
    if (poemArray.size() < 2) return false;
    if (!finishShakeAnimation) {
        finishShakeAnimation = true;
        AudioServicesPlaySystemSound(kSystemSoundID_Vibrate);
    }
    return true;
}

void YVAcrosticTextView::startShakeCloseAnimationWithDuration(float duration) {
    showOtherView(false);
    const size_t n = shownCount(currentPoemArr);
    if (n == 0) return;
    const double d = duration;
    const double step = d * 0.5 / static_cast<double>(n);
    for (size_t i = 0; i < n; ++i) {
        const size_t slot = i <= n / 2 ? i : n - i;
        UIView::Completion done = [](bool) {};
        // Exactly one line has index n / 2, even in a one-line poem, and no line starts later, so
        // the next poem opens once and after the fade. Binding through shakeSteps_ lets SetText
        // cancel this step.
        if (i == n / 2)
            done = shakeSteps_.bind(
                this, [duration](YVAcrosticTextView& board) { board.startShakeOpenAnimationWithDuration(duration); });
        UIView::animateWithDuration(step, static_cast<double>(slot) * step, 0,
                                    yv::weakBind(this,
                                                 [i](YVAcrosticTextView& board) {
                                                     board.labelArray[i]->setAlpha(0);
                                                     if (auto u = board.underlineAt(i)) u->setAlpha(0);
                                                 }),
                                    std::move(done));
    }
}

void YVAcrosticTextView::startShakeOpenAnimationWithDuration(float duration) {
    if (poemArray.empty()) return;
    // The next poem that has lines, in answer order; a poem without lines would leave the board
    // empty until the next shake.
    const auto count = static_cast<int32_t>(poemArray.size());
    std::shared_ptr<YVAcrosticContainerObject> next;
    // At most one full round: the last try is the current poem itself, so the search ends even
    // when no other poem has lines. From index 2 of 3 the next is (2 + 1) % 3 = 0. Null entries
    // are passed over too.
    for (int32_t tries = 0; tries < count && !next; ++tries) {
        currntPoemIndex = (currntPoemIndex + 1) % count;
        auto& candidate = poemArray[static_cast<size_t>(currntPoemIndex)];
        if (candidate && !candidate->line.empty()) next = candidate;
    }
    if (!next) {
        finishShakeAnimation = false;
        return;
    }
    currentUrl = next->url;
    currentPoemArr = next->line;
    const size_t n = shownCount(currentPoemArr);
    const double step = static_cast<double>(duration) * 0.5 / static_cast<double>(n);
    for (size_t i = 0; i < n; ++i) {
        // The text can change at once because the closing steps have already faded the labels. If
        // the new poem is shorter, the labels after its end simply stay faded.
        labelArray[i]->setText(shownLine(currentPoemArr[i]));
        const size_t slot = i < n / 2 ? n - i : i;
        UIView::Completion done = [](bool) {};
        if (i == n - 1)
            done = shakeSteps_.bind(this, [](YVAcrosticTextView& board) { board.finishShakeAnimation = false; });
        UIView::animateWithDuration(step, static_cast<double>(slot) * step + 0.3, 0,
                                    yv::weakBind(this,
                                                 [i, n](YVAcrosticTextView& board) {
                                                     board.labelArray[i]->setAlpha(1);
                                                     if (auto u = board.underlineAt(i)) u->setAlpha(1);
                                                     if (i == n / 2) board.showOtherView(true);
                                                 }),
                                    std::move(done));
    }
}

void YVAcrosticTextView::createPoemBtnClicked() {
    YVStatisticsManager::buttonClickedAtPageExtra("createPoemBtn", kScreenPage, std::nullopt);
    if (auto d = delegate.lock()) d->YVAcrosticTextViewFlipToMenuView();
}

void YVAcrosticTextView::shareButtonClicked() {
    YVStatisticsManager::buttonClickedAtPageExtra("shareBtn", kScreenPage, std::nullopt);
    if (auto d = delegate.lock()) d->YVAcrosticTextViewShareWithTextWithUrl(currentPoemArr, currentUrl);
}

// ---- one poem ----

std::shared_ptr<YVAcrosticOnePoemTextView> YVAcrosticOnePoemTextView::make(const CGRect& frame) {
    auto board = std::make_shared<YVAcrosticOnePoemTextView>(frame);
    board->build();
    board->buildText();
    return board;
}

// Hides the base class's SetText rather than overriding it, since the parameter type differs. It
// fills in texts only and leaves frames, fonts and alpha alone.
void YVAcrosticOnePoemTextView::SetText(const std::vector<std::string>& lines) {
    poem = lines;
    for (size_t i = 0; i < shownCount(poem); ++i) labelArray[i]->setText(shownLine(poem[i]));
}

// The first shake colours the heads and answers false. The flag then stays set here, so a later
// shake returns true at once and leaves the labels as they are.
bool YVAcrosticOnePoemTextView::doShakeMotion() {
    if (finishShakeAnimation) return true;
    finishShakeAnimation = true;
    AudioServicesPlaySystemSound(kSystemSoundID_Vibrate);
    if (poem.empty()) return false;
    for (size_t i = 0; i < shownCount(poem); ++i) {
        const std::string& line = poem[i];
        auto& label = *labelArray[i];
        const size_t mark = line.find('_');
        if (line.empty() || mark == std::string::npos) {
            label.setText(line);
            continue;
        }
        // The head character is the one right after the first mark.
        const std::string before = shownLine(line.substr(0, mark));
        const std::string rest = line.substr(mark + 1);
        // The prefix is one UTF-16 unit, but head.size() below counts bytes, three for a common
        // Chinese character, so the cut falls on a character boundary. "春_眠不_觉" gives "春", a red
        // "眠" and "不觉", the second mark being dropped.
        const std::string head = yv::Text::utf16Prefix(rest, 1);
        const std::string after = shownLine(rest.substr(head.size()));
        yv::AttributedText text;
        auto font = label.font();
        auto color = label.textColor();
        if (!before.empty()) text.push_back({before, font, color});
        text.push_back({head, font, UIColor::redColor()});
        if (!after.empty()) text.push_back({after, font, color});
        label.setAttributedText(text);
    }
    return false;
}
