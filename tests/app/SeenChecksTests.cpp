// The tour's checks of what a stop's picture shows: cut, faint and covered text, rows off centre,
// each on a window built for the case and drawn as the tour draws it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/tour/SeenChecks.h"
#include "app/tour/TourExplanations.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITextField.h"
#include "tests/support/KeyWindow.h"

namespace {

using yv::tour::Fault;
using yv::tour::Finding;

UIColorRef rgb(uint32_t hex) {
    return UIColor::colorWithRed(((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0);
}

std::shared_ptr<UILabel> addLabel(UIView& parent, const CGRect& frame, const std::string& text, double size = 14) {
    auto label = std::make_shared<UILabel>(frame);
    label->setText(text);
    label->setFont(UIFont::systemFontOfSize(size));
    parent.addSubview(label);
    return label;
}

std::vector<Finding> findingsOf(Fault fault) {
    const auto frame = yv::UIRender::renderScreen();
    std::vector<Finding> found;
    for (auto& f : yv::tour::findFaults(*frame))
        if (f.fault == fault) found.push_back(f);
    return found;
}

std::string lines(const std::vector<Finding>& found) {
    std::string text;
    for (auto& f : found) text += f.line() + "\n";
    return text;
}

// A label that loses words: without an ellipsis (a line limit that drops them, clipping mode), or
// with one while its row has room (beside it, or in a neighbour's box wider than its words); not
// one that fits, nor one shortened where what lies beside it fills the row.
TEST(SeenChecks, FindsTextCutWithoutAnEllipsisOrWhereItsRowHasRoom) {
    enum class Beside { Nothing, ShortLabel, Button };
    struct Case {
        const char* what;
        double width;
        NSLineBreakMode mode;
        Beside beside;      // what is laid right after the label, to the row's end
        const char* found;  // what the finding says, or null
    };
    const Case cases[] = {
        {"cut at its one line", 60, NSLineBreakMode::ByWordWrapping, Beside::Nothing, "without an ellipsis"},
        {"cut at its width", 60, NSLineBreakMode::ByClipping, Beside::Nothing, "cut without an ellipsis"},
        {"shortened in a row with room", 55, NSLineBreakMode::ByTruncatingTail, Beside::Nothing,
         "though its row has room"},
        {"shortened before a wide box of few words", 55, NSLineBreakMode::ByTruncatingTail, Beside::ShortLabel,
         "though its row has room"},
        {"shortened before a button", 55, NSLineBreakMode::ByTruncatingTail, Beside::Button, nullptr},
        {"whole", 200, NSLineBreakMode::ByTruncatingTail, Beside::Nothing, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto window = testenv::keyWindow(0, UIColor::whiteColor());
        auto row = std::make_shared<UIView>(CGRectMake(0, 100, 320, 44));
        window->addSubview(row);
        auto label = addLabel(*row, CGRectMake(10, 12, c.width, 20), "回复 文艺青年的小号");
        label->setLineBreakMode(c.mode);
        const CGRect beside = CGRectMake(10 + c.width + 4, 12, 240 - c.width, 20);
        if (c.beside == Beside::ShortLabel) addLabel(*row, beside, "3分钟前");
        if (c.beside == Beside::Button) {
            auto button = std::make_shared<UIButton>(beside);
            button->setBackgroundColor(rgb(0x0C82DA));
            row->addSubview(button);
        }
        const auto found = findingsOf(Fault::CutText);
        if (!c.found) {
            EXPECT_TRUE(found.empty()) << lines(found);
        } else {
            ASSERT_EQ(found.size(), 1u) << lines(found);
            EXPECT_EQ(found[0].element, "回复 文艺青年的小号");
            EXPECT_NE(found[0].figures.find(c.found), std::string::npos) << found[0].line();
        }
        window->setHidden(true);
    }
}

// A label that clips to its bounds and is lower than its line: its glyphs are cut at its edges.
TEST(SeenChecks, FindsGlyphsCutByTheirOwnBounds) {
    auto window = testenv::keyWindow(0, UIColor::whiteColor());
    auto low = addLabel(*window, CGRectMake(10, 100, 200, 9), "挤扁的字", 16);
    low->setClipsToBounds(true);
    addLabel(*window, CGRectMake(10, 200, 200, 9), "不裁剪的字", 16);
    const auto found = findingsOf(Fault::CutText);
    ASSERT_EQ(found.size(), 1u) << lines(found);
    EXPECT_EQ(found[0].element, "挤扁的字");
    EXPECT_NE(found[0].figures.find("past its own bounds"), std::string::npos) << found[0].line();
    window->setHidden(true);
}

// Contrast is read from the picture: the ink where glyphs cover pixels whole against the pixels
// around their strokes, square by square. Text on a picture counts where the picture lies behind
// it; a field's typed text is judged as a label's.
TEST(SeenChecks, FindsTextThatReadsUnderTheBarAgainstThePixelsBehindIt) {
    // A dimming veil laid over the text, or the text a disabled button's title: not judged.
    enum class Behind { Colour, PictureUnderHalf, Veil, DisabledButton };
    struct Case {
        const char* what;
        uint32_t ink, background;
        Behind behind;
        bool field;
        const char* found;  // the figures' start, or null
    };
    const Case cases[] = {
        {"white on pale blue", 0xFFFFFF, 0xA9CBEA, Behind::Colour, false, "reads 1.7:1"},
        {"typed white on pale blue", 0xFFFFFF, 0xA9CBEA, Behind::Colour, true, "reads 1.7:1"},
        {"dark grey on white", 0x333333, 0xFFFFFF, Behind::Colour, false, nullptr},
        {"white on dark green", 0xFFFFFF, 0x2E7D32, Behind::Colour, false, nullptr},
        {"white on dark blue with a pale moon behind its end", 0xFFFFFF, 0x1E2A4A, Behind::PictureUnderHalf, false,
         "reads 1.1:1 (#FFFFFF on #F4F1E0)"},
        {"white on pale blue under a dimming veil", 0xFFFFFF, 0xA9CBEA, Behind::Veil, false, nullptr},
        {"a disabled button's white title on pale blue", 0xFFFFFF, 0xA9CBEA, Behind::DisabledButton, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto window = testenv::keyWindow(0, rgb(c.background));
        if (c.behind == Behind::PictureUnderHalf) {
            auto moon = std::make_shared<UIImageView>(CGRectMake(60, 90, 100, 60));
            moon->setImage(UIImage::imageWithPixels(4, 4, std::vector<uint32_t>(16, 0xFFF4F1E0u)));
            window->addSubview(moon);
        }
        if (c.behind == Behind::DisabledButton) {
            auto button = std::make_shared<UIButton>(CGRectMake(10, 100, 200, 30));
            button->setTitle("问悠维问问题", UIControlStateNormal);
            button->setTitleColor(rgb(c.ink), UIControlStateDisabled);
            button->setEnabled(false);
            window->addSubview(button);
        } else if (c.field) {
            auto field = std::make_shared<UITextField>(CGRectMake(10, 100, 200, 30));
            field->setFont(UIFont::systemFontOfSize(15));
            field->setTextColor(rgb(c.ink));
            field->setText("北京天气");
            window->addSubview(field);
        } else {
            addLabel(*window, CGRectMake(10, 100, 200, 30), "问悠维问问题", 18)->setTextColor(rgb(c.ink));
        }
        if (c.behind == Behind::Veil) {
            auto veil = std::make_shared<UIView>(CGRectMake(0, 0, 320, 568));
            veil->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
            window->addSubview(veil);
        }
        const auto found = findingsOf(Fault::FaintText);
        if (!c.found) {
            EXPECT_TRUE(found.empty()) << lines(found);
        } else {
            ASSERT_EQ(found.size(), 1u) << lines(found);
            EXPECT_EQ(found[0].figures.rfind(c.found, 0), 0u) << found[0].line();
        }
        window->setHidden(true);
    }
}

// A view drawn over part of a text's glyphs is found, named; not one over all of it, one beside
// it, one laid before it, nor a bar over text that its list can scroll out from under it.
TEST(SeenChecks, FindsTextPartlyCoveredByWhatIsDrawnLater) {
    struct Case {
        const char* what;
        CGRect cover;   // a white view laid after the text (window coordinates)
        bool before;    // laid before the text instead
        bool scrolled;  // the text in a list scrolled under a bar (the cover)
        bool found;
    };
    const Case cases[] = {
        {"a sheet's edge through the line", CGRectMake(0, 110, 320, 200), false, false, true},
        {"a tip over the title's end", CGRectMake(60, 80, 80, 40), false, false, true},
        {"over all of it", CGRectMake(0, 80, 320, 200), false, false, false},
        {"beside it", CGRectMake(0, 130, 320, 200), false, false, false},
        {"laid before it", CGRectMake(0, 110, 320, 200), true, false, false},
        {"a bar over a scrolled list", CGRectMake(0, 0, 320, 110), false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto window = testenv::keyWindow(0, UIColor::whiteColor());
        auto cover = std::make_shared<UIView>(c.cover);
        cover->setBackgroundColor(rgb(0xEEEEEE));
        if (c.before) window->addSubview(cover);
        std::shared_ptr<UIView> holder = window;
        if (c.scrolled) {
            auto list = std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, 568));
            list->setContentSize(CGSizeMake(320, 2000));
            list->setContentOffset(CGPointMake(0, 40));
            window->addSubview(list);
            holder = list;
        }
        addLabel(*holder, CGRectMake(10, c.scrolled ? 140 : 100, 200, 20), "床前明月光", 18);
        if (!c.before) window->addSubview(cover);
        const auto found = findingsOf(Fault::CoveredText);
        if (!c.found) {
            EXPECT_TRUE(found.empty()) << lines(found);
        } else {
            ASSERT_EQ(found.size(), 1u) << lines(found);
            EXPECT_EQ(found[0].element, "床前明月光");
            EXPECT_NE(found[0].figures.find("hidden under UIView at"), std::string::npos) << found[0].line();
        }
        window->setHidden(true);
    }
}

// Like views side by side, evenly spaced, whose insets at the two ends differ clearly: found; not
// a centred row, nor one whose larger gap holds another view, nor a row of two.
TEST(SeenChecks, FindsRowsFlushAgainstOneEdgeWithAGapAtTheOther) {
    struct Case {
        const char* what;
        double start;  // the first item's inset
        int items;
        bool filler;  // another view in the gap at the end
        const char* found;
    };
    const Case cases[] = {
        {"a share row with a hole at its end", 8, 4, false, "starts 8 points from its box's left edge and ends 82"},
        {"a grid flush left", 0, 4, false, "starts 0 points from its box's left edge and ends 90"},
        {"centred", 40, 4, false, nullptr},
        {"a button in the gap", 8, 4, true, nullptr},
        {"two items", 8, 2, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto window = testenv::keyWindow(0, UIColor::whiteColor());
        auto panel = std::make_shared<UIView>(CGRectMake(0, 300, 320, 100));
        window->addSubview(panel);
        for (int i = 0; i < c.items; ++i) {
            auto item = std::make_shared<UIButton>(CGRectMake(c.start + i * 60, 20, 50, 60));
            item->setBackgroundColor(rgb(0x3A8EE6));
            panel->addSubview(item);
        }
        if (c.filler) {
            auto more = std::make_shared<UIView>(CGRectMake(260, 20, 50, 60));
            more->setBackgroundColor(rgb(0x999999));
            panel->addSubview(more);
        }
        const auto found = findingsOf(Fault::OffCentreRow);
        if (!c.found) {
            EXPECT_TRUE(found.empty()) << lines(found);
        } else {
            ASSERT_EQ(found.size(), 1u) << lines(found);
            EXPECT_EQ(found[0].element, "UIView row of 4 UIButton");
            EXPECT_NE(found[0].figures.find(c.found), std::string::npos) << found[0].line();
        }
        window->setHidden(true);
    }
}

// Every explanation names where it holds (a screen or the view that holds the element) and why,
// and explains its own finding there only: faint text in its colours (within the tolerance; an ink
// named alone, on anything), not in others, not on another screen or in another view.
TEST(SeenChecks, ExplanationsHoldWhereTheyNameAndForTheirOwnFindingOnly) {
    for (const auto& e : yv::tour::explanations()) {
        SCOPED_TRACE(e.why);
        EXPECT_TRUE(*e.screen || *e.owner);
        EXPECT_TRUE(*e.element || e.ink || e.figures);
        const std::string screen = *e.screen ? e.screen : "AnyScreen";
        Finding finding{e.fault, *e.element ? e.element : "某个字", e.figures ? e.figures : "",
                        *e.owner ? e.owner : "AnyView"};
        if (e.ink) {
            finding.ink = e.ink;
            // An ink explained whatever it lies on is tried on a pale picture's colour.
            finding.behind = e.behind ? e.behind : "#E8EEF2";
        }
        EXPECT_EQ(yv::tour::explanationOf(screen, finding), &e);
        if (*e.screen) EXPECT_EQ(yv::tour::explanationOf("AnotherScreen", finding), nullptr);
        if (*e.owner) {
            Finding elsewhere = finding;
            elsewhere.owner = "AnotherView";
            EXPECT_EQ(yv::tour::explanationOf(screen, elsewhere), nullptr);
        }
        if (e.ink) {
            Finding otherInk = finding;
            otherInk.ink = "#000000" == std::string(e.ink) ? "#404040" : "#000000";
            EXPECT_NE(yv::tour::explanationOf(screen, otherInk), &e);
        }
        if (e.ink && e.behind) {
            Finding darker = finding;
            darker.behind = "#000000" == std::string(e.behind) ? "#404040" : "#000000";
            EXPECT_NE(yv::tour::explanationOf(screen, darker), &e);
        }
    }
}

}  // namespace
