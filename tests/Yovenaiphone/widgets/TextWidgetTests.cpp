// The text widgets: the input box with its counter, placeholder and clear button; the labels
// that size themselves or space their lines; the in-house label's own line breaking and drawing.
#include <gtest/gtest.h>

#include "TMCommon/TMUI/TMLabel.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/widgets/YVAutoResizeLabel.h"
#include "Yovenaiphone/widgets/YVSpacingLabel.h"
#include "Yovenaiphone/widgets/YVTextField.h"
#include "platform/foundation/Bundle.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/Yovenaiphone/widgets/WidgetTestSupport.h"

namespace {
// Expected widths and wrapping widths come from the text layout engine itself, so no measured
// width is written into a test as a number. The result serves as the width of the text on one
// unbroken line. The in-house label tests use the default of 17 points; the self-sizing label is
// compared at 15.
double widthOf(const std::string& text, double size = 17) {
    yv::TextStyle style;
    style.font = UIFont::systemFontOfSize(size);
    return yv::TextLayout::measure(text, style, CGSizeZero).width;
}

// n counts pieces, not bytes or UTF-16 units: 100 times "问" is 300 bytes of UTF-8 but 100 units,
// and 51 times "😀" is 102 units.
std::string repeat(const std::string& piece, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += piece;
    return s;
}
}  // namespace

TEST(TextField, LaysOutItsPartsFromItsFrame) {
    auto field = YVTextField::createWithFrame(CGRectMake(0, 64, 320, 150));
    field->setPlaceholder("简单介绍一下自己");
    field->layoutIfNeeded();
    // One string pins the tree, its order and the frames. In a 320 × 150 field the button starts
    // 39 from the right edge and 33 above the bottom, at (281, 117); the counter starts 135 and 20
    // from them, at (185, 130). The 44-point button reaches 5 past the right edge, but its centred
    // 18-point picture ends at 312, inside the field. The placeholder, a text view too, comes
    // before the editable one and so lies beneath it.
    EXPECT_EQ(field->recursiveDescription(),
              "YVTextField frame={{0, 64}, {320, 150}}\n"
              "  UITextView frame={{7, 7}, {306, 150}} contentSize={306, 35} text=\"简单介绍一下自己\"\n"
              "  UITextView frame={{7, 7}, {306, 135}} contentSize={306, 35}\n"
              "  UIButton frame={{281, 117}, {44, 44}}\n"
              "    UIImageView frame={{13, 13}, {18, 18}} image=\"buttonDelete.png\"\n"
              "  UILabel frame={{185, 130}, {100, 20}} text=\"0\"\n");
    EXPECT_FALSE(field->placeholderView->editable);
    EXPECT_EQ(hexRGB(field->textView->textColor()), 0x222222u);
    EXPECT_EQ(field->textView->font()->pointSize(), 16);
    EXPECT_EQ(field->countLabel->textAlignment(), NSTextAlignment::Right);

    // The same offsets must hold from the new size: 300 − 39 = 261 and 100 − 33 = 67 for the
    // button, 300 − 135 = 165 and 100 − 20 = 80 for the counter. Parts placed only at creation
    // would fail here.
    field->setFrame(CGRectMake(0, 64, 300, 100));
    field->layoutIfNeeded();
    EXPECT_EQ(field->clearAllButton->frame(), CGRectMake(261, 67, 44, 44));
    EXPECT_EQ(field->countLabel->frame(), CGRectMake(165, 80, 100, 20));
}

// The counter shows the limit minus the text's length, so 30 letters leave 70 and 105 characters
// give -5 instead of stopping at 0. The colour changes only below zero: a text of exactly 100
// units still shows a grey 0.
TEST(TextField, CountsDownTheCharactersLeftInUTF16Units) {
    struct Case {
        std::string text;
        std::string shown;
        uint32_t colour;
        bool placeholderHidden;
    } cases[] = {
        {"", "100", 0x999999, false},
        {repeat("a", 30), "70", 0x999999, true},
        {repeat("问", 100), "0", 0x999999, true},
        {repeat("问", 105), "-5", 0xCE5642, true},
        {repeat("😀", 51), "-2", 0xCE5642, true},  // two units each
    };
    auto field = YVTextField::createWithFrame(CGRectMake(0, 0, 320, 150));
    EXPECT_EQ(field->countLabel->text(), "0");  // no limit yet
    field->setMaxWordNumber(100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        field->textView->setText(c.text);  // set in code: the observation counts
        EXPECT_EQ(field->countLabel->text(), c.shown);
        EXPECT_EQ(hexRGB(field->countLabel->textColor()), c.colour);
        EXPECT_EQ(field->placeholderView->isHidden(), c.placeholderHidden);
    }
}

TEST(TextField, TypingAndTheClearButtonUpdateTheCounter) {
    auto window = widgets::keyWindow();
    auto field = YVTextField::createWithFrame(CGRectMake(0, 64, 320, 150));
    window->addSubview(field);
    window->layoutIfNeeded();
    field->setMaxWordNumber(40);
    // Typed text goes to the first responder, so the field must be in the window and focused
    // before the keys arrive. Four characters of one unit each then leave 40 − 4 = 36.
    field->doBecomeFirstResponser();
    ASSERT_TRUE(yv::UIKeyboard::typeText("北京天气"));
    EXPECT_EQ(field->countLabel->text(), "36");
    EXPECT_TRUE(field->placeholderView->isHidden());

    ASSERT_TRUE(yv::UITouchSimulation::tapView(*field->clearAllButton));
    EXPECT_EQ(field->textView->text(), "");
    EXPECT_EQ(field->countLabel->text(), "40");
    EXPECT_FALSE(field->placeholderView->isHidden());
}

TEST(TextField, AFieldThatIsGoneIsNoLongerTold) {
    auto field = YVTextField::createWithFrame(CGRectMake(0, 0, 320, 150));
    // This second reference keeps the text view alive once the field is destroyed. An observation
    // still in place would then call into the dead field on setText, so the test is as much about
    // getting past that line as about the text.
    auto textView = field->textView;
    field.reset();
    textView->setText("still here");  // the observation ended with the field
    EXPECT_EQ(textView->text(), "still here");
}

TEST(AutoResizeLabel, SizesItselfByEachRule) {
    const std::string longText = "这是一段很长的说明文字，用来检查标签的宽度会不会被限制在一百七十点以内";
    auto label = std::make_shared<YVAutoResizeLabel>(CGRectMake(10, 20, 5, 5));
    label->initDataWithFixedHeight(longText);
    yv::TextStyle style;
    style.font = UIFont::systemFontOfSize(15);
    const double lineHeight = yv::TextLayout::measure("短", style, {}).height;
    // The origin stays and the 5 × 5 size is replaced. Thirty-odd characters at 15 points are far
    // wider than 170, so the width stops at that cap, while the height is that of a single line
    // even though the line count is unlimited.
    EXPECT_EQ(label->frame(), CGRectMake(10, 20, 170, lineHeight));
    EXPECT_EQ(label->numberOfLines(), 0);
    EXPECT_EQ(*label->backgroundColor(), *UIColor::clearColor());

    // A second call on the same label measures afresh: a text below the cap shrinks the width from
    // 170 to the text's own.
    label->initDataWithFixedHeight("短");
    EXPECT_EQ(label->frame().size.width, widthOf("短", 15));

    auto normal = std::make_shared<YVAutoResizeLabel>(CGRectMake(0, 0, 50, 20));
    normal->initDataWithNormalLabelWithContentWidth("附近的美食");
    EXPECT_EQ(normal->frame(), CGRectMake(0, 0, 50, 20));  // frame untouched
    // The measured width is reported through contentWidth alone, as a whole number with the
    // fraction cut off, not rounded.
    EXPECT_EQ(normal->contentWidth, static_cast<int32_t>(widthOf("附近的美食", 15)));
    EXPECT_EQ(normal->numberOfLines(), 1);

    auto wrapped = std::make_shared<YVAutoResizeLabel>(CGRectMake(0, 0, 0, 0));
    wrapped->initDataWithFixedWidthAndContent(100, longText);
    const CGSize plain = wrapped->frame().size;
    // The width given is an upper bound, since wrapped lines may all end short of it. A height
    // above 40 shows that the text took several lines.
    EXPECT_LE(plain.width, 100);
    EXPECT_GT(plain.height, 40);

    // Three points between lines: two lines grow by 3, the label takes the font.
    auto spaced = std::make_shared<YVAutoResizeLabel>(CGRectMake(0, 0, 0, 0));
    spaced->initDataWithFixedWidthAndContentWithFont(100, "第一行文字很长很长很长", UIFont::systemFontOfSize(12));
    auto unspaced = std::make_shared<YVAutoResizeLabel>(CGRectMake(0, 0, 0, 0));
    unspaced->initDataWithFixedWidthAndContent(100, "第一行文字很长很长很长");
    EXPECT_EQ(spaced->paragraphLineSpacing(), 3);
    // The text wraps into two lines, which have one gap between them, hence a single 3. The
    // comparison label was given no font, so the height does not follow the 12-point font that the
    // label itself takes.
    EXPECT_EQ(spaced->frame().size.height, unspaced->frame().size.height + 3);
    EXPECT_EQ(spaced->font()->pointSize(), 12);
}

TEST(AutoResizeLabel, MeasuresInTheGivenFontBySystemVersion) {
    const std::string text = "今天北京天气晴朗，气温二十度";
    auto font = UIFont::systemFontOfSize(13.5);
    yv::TextStyle style;
    style.font = font;
    struct Case {
        const char* version;
        // Both expected sizes use the same limits, and the version decides which of the two
        // measuring calls the label has to agree with. The methods below take the height first, so
        // 300, 120 there is CGSizeMake(120, 300) here.
        CGSize expected;
    } cases[] = {
        {"8.1", yv::TextLayout::boundingSize(text, style, CGSizeMake(120, 300))},
        {"6.1", yv::TextLayout::measure(text, style, CGSizeMake(120, 300))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // The version has to be set before the label is sized, because the measuring call is
        // chosen during that call.
        yv::DeviceProfile::current().systemVersion = c.version;
        auto label = std::make_shared<YVAutoResizeLabel>(CGRectMake(3, 4, 0, 0));
        label->initDataWithFixedHeightAndFixedWidthAndContentWithFont(300, 120, text, font);
        // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so
        // their commas would split the macro's arguments.
        EXPECT_EQ(label->frame(), (CGRect{{3, 4}, c.expected}));
        EXPECT_EQ(label->font()->pointSize(), 17);  // the label's own font stays
        auto g = std::make_shared<YVAutoResizeLabel>(CGRectMake(3, 4, 0, 0));
        g->initGDataWithFixedHeightAndFixedWidthAndContentWithFont(300, 120, text, font);
        EXPECT_EQ(g->frame(), (CGRect{{3, 4}, c.expected}));  // measured without the spacing
        EXPECT_EQ(g->paragraphLineSpacing(), 3);
    }
}

TEST(SpacingLabel, SpacesItsLinesAndIgnoresEmptyTexts) {
    auto label = std::make_shared<YVSpacingLabel>(CGRectMake(0, 0, 200, 60));
    label->setText("百科：故宫");
    EXPECT_EQ(label->recursiveDescription(),
              "YVSpacingLabel frame={{0, 0}, {200, 60}} text=\"百科：故宫\" lineSpacing=4\n");
    // Both an empty text and an absent one must leave the earlier text standing; the check comes
    // after the two calls and covers both.
    label->setText("");
    label->setTextWithSpaceHeight(std::nullopt, 8);
    EXPECT_EQ(label->text(), "百科：故宫");
    label->setTextWithSpaceHeight("第二段", 8);
    EXPECT_EQ(label->paragraphLineSpacing(), 8);
    EXPECT_EQ(label->text(), "第二段");
}

// The extra point or two in each width keeps rounding from pushing out the last character meant to
// fit. The space at a break is dropped, so "hello " gives "hello". A word too wide for the label
// gets a line of its own and overflows uncut, and an empty text gives no lines at all, not one
// empty line.
TEST(InHouseLabel, BreaksLatinWordsWholeAndOtherCharactersAnywhere) {
    struct Case {
        const char* what;
        std::string text;
        double width;
        std::vector<std::string> lines;
    } cases[] = {
        {"two words", "hello world", widthOf("hello ") + 2, {"hello", "world"}},
        {"both fit", "hello world", widthOf("hello world") + 1, {"hello world"}},
        {"Chinese", "一二三四五", widthOf("一二") + 1, {"一二", "三四", "五"}},
        {"a word wider than the label",
         "go extraordinarily far",
         widthOf("go far") + 1,
         {"go", "extraordinarily", "far"}},
        {"digits and punctuation one by one", "12,34", widthOf("12,") + 1, {"12,", "34"}},
        {"line feeds do not end lines", "ab\ncd", 300, {"ab\ncd"}},
        {"empty", "", 100, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto label = std::make_shared<TMLabel>(CGRectMake(0, 0, c.width, 100));
        label->setNumberOfLines(0);
        EXPECT_EQ(label->stringsFromText(c.text), c.lines);
    }
}

TEST(InHouseLabel, EndsTheLastAllowedLineWithAnEllipsis) {
    auto label = std::make_shared<TMLabel>(CGRectMake(0, 0, widthOf("一二") + 1, 100));
    label->setNumberOfLines(2);
    label->setText("一二三四五六七八");
    // The ellipsis is three full stops and takes the place of "四" on the second line. The lines
    // past the limit are still returned; it is drawing that stops after two.
    EXPECT_EQ(label->stringsFromText(label->text()), (std::vector<std::string>{"一二", "三...", "五六", "七八"}));
    auto drawn = widgets::recordDrawing(*label);
    ASSERT_EQ(drawn.texts.size(), 2u);
    EXPECT_EQ(drawn.texts[1].text, "三...");
}

// Three lines at a pitch of 20 fill 60 of the 100 points. Alignment 0 starts at the top; 2 puts
// the first line at 100 − 20 = 80 and each later one a pitch higher; 3 centres the block, from
// (100 − 60) / 2 = 20. The value 7 gives the same positions as 3.
TEST(InHouseLabel, PlacesLinesByPitchAndAlignment) {
    const double fontLine = UIFont::systemFontOfSize(17)->lineHeight();
    struct Case {
        int32_t vertical;
        NSTextAlignment horizontal;
        std::vector<double> ys;
    } cases[] = {
        {0, NSTextAlignment::Left, {0, 20, 40}},
        {1,
         NSTextAlignment::Left,
         {std::trunc(20 - fontLine), std::trunc(20 - fontLine) + 20, std::trunc(20 - fontLine) + 40}},
        {2, NSTextAlignment::Left, {80, 60, 40}},
        {3, NSTextAlignment::Left, {20, 40, 60}},
        {7, NSTextAlignment::Center, {20, 40, 60}},
    };
    const double w = widthOf("一二") + 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vertical);
        auto label = std::make_shared<TMLabel>(CGRectMake(0, 0, w, 100));
        // The defaults are read before the setters below replace them.
        EXPECT_EQ(label->lineHeight(), 10);
        EXPECT_EQ(label->verticalAlignment(), 1);
        label->setNumberOfLines(0);
        label->setLineHeight(20);
        label->setVerticalAlignment(c.vertical);
        label->setTextAlignment(c.horizontal);
        label->setText("一二三四五");
        auto drawn = widgets::recordDrawing(*label);
        ASSERT_EQ(drawn.texts.size(), 3u);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(drawn.texts[i].rect.origin.y, c.ys[i]) << i;
        const double lastWidth = widthOf("五");
        // Centring moves only the origin: the rectangle keeps the label's full width w, so a
        // centred short line's rectangle runs past the right edge.
        const double expectedX = c.horizontal == NSTextAlignment::Center ? std::floor((w - lastWidth) * 0.5) : 0;
        EXPECT_EQ(drawn.texts[2].rect.origin.x, expectedX);
        EXPECT_EQ(drawn.texts[2].rect.size.width, w);
    }
    auto right = std::make_shared<TMLabel>(CGRectMake(0, 0, 100, 30));
    right->setTextAlignment(NSTextAlignment::Right);
    right->setText("ab");
    // With at(0) a label that drew nothing fails by an exception instead of reading past the end
    // of an empty vector.
    EXPECT_EQ(widgets::recordDrawing(*right).texts.at(0).rect.origin.x, std::trunc(100 - widthOf("ab")));
}
