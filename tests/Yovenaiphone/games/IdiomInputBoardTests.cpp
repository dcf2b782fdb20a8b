// The idiom game's character board: placeholders of both modes, what a cell accepts while
// typing, what it accepts when left (first character, Chinese decided by code point), and
// that a tap on any cell empties them all.
#include <gtest/gtest.h>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUI/TMMessageView.h"
#include "Yovenaiphone/games/YVIdiomInputView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Canvas.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIWindowInput.h"
#include "tests/support/InputMethodRecordings.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/SDLInput.h"
#include "tests/support/Toast.h"

namespace {
using testenv::toast;
class Listener : public YVIdiomInputViewDelegate {
public:
    std::vector<std::string> heard;  // "begin", "text:<t>" or "nil"
    void YVIdiomInputViewShouldBeginEditing() override { heard.push_back("begin"); }
    void YVIdiomInputViewDidChangeText(const std::optional<std::string>& t) override {
        heard.push_back(t ? "text:" + *t : "nil");
    }
};

class IdiomInputBoard : public ::testing::Test {
protected:
    void SetUp() override {
        window = testenv::keyWindow(0, UIColor::whiteColor());
        board = YVIdiomInputView::make(CGRectMake(0, 100, 320, 140), 1);
        board->setDelegate(listener);
        window->addSubview(board);
    }
    // Taps the cell at the position, types the text and leaves the cell.
    // A pasted text arrives as one insertion.
    void enter(int position, const std::string& typed, bool paste = false) {
        auto cell = board->cellAt(position);
        cell->becomeFirstResponder();
        if (paste) cell->insertText(typed);
        for (auto& ch : paste ? std::vector<std::string>{} : splitCharacters(typed)) cell->insertText(ch);
        cell->resignFirstResponder();
        yv::RunLoop::main().fastForwardBy(1);
        yv::RunLoop::main().runUntilIdle();
    }
    static std::vector<std::string> splitCharacters(const std::string& s) {
        std::vector<std::string> out;
        for (size_t i = 0; i < s.size();) {
            size_t n = (s[i] & 0x80) == 0 ? 1 : (s[i] & 0xE0) == 0xC0 ? 2 : (s[i] & 0xF0) == 0xE0 ? 3 : 4;
            out.push_back(s.substr(i, n));
            i += n;
        }
        return out;
    }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<YVIdiomInputView> board;
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};
}  // namespace

TEST_F(IdiomInputBoard, ShowsTheModesPlaceholdersLeftToRight) {
    struct Case {
        int64_t type;
        const char* cells[4];
    } cases[] = {{0, {"单", "字", "接", "龙"}}, {1, {"单", "字", "查", "询"}}, {7, {"单", "字", "查", "询"}}};
    for (auto& c : cases) {
        auto b = YVIdiomInputView::make(CGRectMake(0, 0, 320, 140), c.type);
        double lastX = -1;
        for (int p = 0; p < 4; ++p) {
            auto cell = b->cellAt(p);
            EXPECT_EQ(cell->text(), c.cells[p]);
            EXPECT_GT(cell->center().x, lastX);
            lastX = cell->center().x;
        }
        EXPECT_EQ(b->arrTextField.front()->tag(), 3);  // made from the right
        EXPECT_FALSE(b->text);
    }
    EXPECT_EQ(board->cellAt(0)->center().x, 55);
    EXPECT_EQ(board->cellAt(3)->center().x, 271);
    EXPECT_EQ(board->tipLabel->frame(), CGRectMake(10, 100, 282, 16));
}

TEST_F(IdiomInputBoard, AcceptsOneChineseCharacterWhenACellIsLeft) {
    struct Case {
        const char* name;
        int position;
        const char* typed;
        const char* cellShows;
        std::optional<std::string> text;
        int index;
        std::vector<std::string> heard;
        const char* toast;
    } cases[] = {
        {"one character", 2, "水", "水", "水", 2, {"begin", "text:水"}, ""},
        {"second refused while typing", 1, "山水", "山", "山", 1, {"begin", "text:山"}, ""},
        {"pasted pair keeps the first", 3, "", "龙", "龙", 3, {"begin", "text:龙"}, ""},
        {"latin letter", 0, "a", "a", std::nullopt, 0, {"begin"}, "请输入一个汉字"},
        {"latin then chinese keeps the latin", 0, "a水", "a", std::nullopt, 0, {"begin"}, "请输入一个汉字"},
        {"beyond U+9FA5", 1, "龦", "龦", std::nullopt, 0, {"begin"}, "请输入一个汉字"},
        {"outside the basic plane", 1, "𠀀", "𠀀", std::nullopt, 0, {"begin"}, "请输入一个汉字"},
        {"left empty", 3, "", "", std::nullopt, 0, {"begin", "nil"}, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMMessageCenter::defaultCenter()->cancelAllMessage();
        listener->heard.clear();
        board->index = 3;
        auto cell = board->cellAt(c.position);
        const bool paste = std::string(c.name) == "pasted pair keeps the first";
        enter(c.position, paste ? "龙马" : c.typed, paste);
        EXPECT_EQ(cell->text(), c.cellShows);
        EXPECT_EQ(board->text, c.text);
        if (c.text || std::string(c.cellShows).empty()) {
            EXPECT_EQ(board->index, c.index);
        }
        EXPECT_EQ(listener->heard, c.heard);
        EXPECT_EQ(toast(), c.toast);
    }
}

// Pinyin through the desktop's input method (recorded from ibus, which shows each candidate in
// its composition: 在, then 中): the cell takes the composition and the character picked; of a
// phrase it keeps the first character when it is left.
TEST_F(IdiomInputBoard, TakesPinyinThroughTheInputMethod) {
    struct Case {
        const char* name;
        const testenv::InputMethodRecording* recording;
        const char* kept;
    } cases[] = {
        {"one syllable", &testenv::pinyinOneSyllable(), "中"},
        {"a phrase", &testenv::pinyinRecordings()[2], "中"},
    };
    ASSERT_EQ(std::string(cases[1].recording->result), "中国");
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        yv::WindowInput::reset();
        listener->heard.clear();
        testenv::SDLInput sdl;
        auto cell = board->cellAt(1);
        ASSERT_TRUE(cell->becomeFirstResponder());
        for (const auto& e : c.recording->events) {
            if (e.kind == testenv::InputMethodEvent::Editing) sdl.editing(e.text, e.start, e.length);
            if (e.kind == testenv::InputMethodEvent::Committed) sdl.typed(e.text);
        }
        EXPECT_EQ(cell->text(), c.recording->result);
        cell->resignFirstResponder();
        yv::RunLoop::main().fastForwardBy(1);
        yv::RunLoop::main().runUntilIdle();
        EXPECT_EQ(cell->text(), c.kept);
        EXPECT_EQ(board->text, std::optional<std::string>(c.kept));
        EXPECT_EQ(listener->heard, (std::vector<std::string>{"begin", std::string("text:") + c.kept}));
    }
}

TEST_F(IdiomInputBoard, ATapEmptiesEveryCellAndMarksTheTappedOne) {
    enter(0, "画");
    ASSERT_EQ(board->text, "画");
    auto second = board->cellAt(2);
    second->becomeFirstResponder();
    EXPECT_FALSE(board->text);
    yv::RunLoop::main().fastForwardBy(1);
    yv::RunLoop::main().runUntilIdle();
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(board->cellAt(p)->text(), "");
        size_t i = static_cast<size_t>(3 - p);
        EXPECT_EQ(board->arrTextBGView[i]->alpha(), p == 2 ? 1 : 0);
        EXPECT_EQ(board->arrTextEnableView[i]->alpha(), p == 2 ? 0 : 1);
    }
    EXPECT_EQ(board->SelectedLine->superview().get(), second.get());
    // The marker lies under the character's line, never across the character, and is no stroke
    // that would join the character's ("一" over a line reads "二").
    const double lineBottom = second->bounds().size.height / 2 + second->font()->lineHeight() / 2;
    const CGRect marker = board->SelectedLine->frame();
    EXPECT_GE(CGRectGetMinY(marker), lineBottom);
    EXPECT_LE(CGRectGetMaxY(marker), second->bounds().size.height);
    EXPECT_LE(marker.size.width, 2 * marker.size.height);
    EXPECT_EQ(board->SelectedWire->alpha(), 1);
    second->insertText("龙");
    second->insertText("马");  // refused: the cell holds a Chinese character
    board->textFieldShouldReturn(second.get());
    EXPECT_FALSE(second->isFirstResponder());
    EXPECT_EQ(board->text, "龙");
    EXPECT_EQ(board->index, 2);

    // Deleting the character and typing another works.
    second->becomeFirstResponder();
    second->insertText("凤");
    second->deleteBackward();
    second->insertText("虎");
    EXPECT_EQ(second->text(), "虎");
}

// The red rule over the letter boxes runs at one thickness from edge to edge, before any tap and
// with a cell being edited: the boxes hang under it and none covers part of it.
TEST_F(IdiomInputBoard, TheRedRuleRunsEvenAcrossTheLetterBoxes) {
    for (const bool editing : {false, true}) {
        SCOPED_TRACE(editing ? "a cell being edited" : "before any tap");
        if (editing) {
            board->cellAt(3)->becomeFirstResponder();
            yv::RunLoop::main().fastForwardBy(1);
            yv::RunLoop::main().runUntilIdle();
        }
        const double scale = 2;
        auto pixels = yv::UIRender::renderView(*board, scale);
        const int stride = pixels->pixelStride() / 4;
        const uint32_t rule = 0xFFC05C62;  // the rule's colour, opaque
        int off = 0;
        // The rule's rows (22 to 24 points), every pixel across.
        for (int y = 22 * 2; y < 24 * 2; ++y)
            for (int x = 0; x < 320 * 2; ++x) {
                const uint32_t p = pixels->pixelData()[y * stride + x];
                auto channel = [](uint32_t v, int shift) { return int((v >> shift) & 0xFF); };
                const bool near = std::abs(channel(p, 16) - channel(rule, 16)) <= 6 &&
                                  std::abs(channel(p, 8) - channel(rule, 8)) <= 6 &&
                                  std::abs(channel(p, 0) - channel(rule, 0)) <= 6;
                if (!near && off++ < 3) ADD_FAILURE() << "not the rule's red at (" << x << ", " << y << ") px";
            }
        EXPECT_EQ(off, 0) << "pixels of the rule not red";
    }
}
