// The encyclopedia card: its layout per entry and mode, the meanings drop-down and the
// paragraph blocks. The text view's drawing is stood in for by calling the card's
// resizeContentViewTextLength with the measured height, as the drawing does.
#include <gtest/gtest.h>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/robot/YVQABaikeView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "tests/Yovenaiphone/robot/CardTestSupport.h"
#include "tests/support/Settle.h"

namespace {

using cardtest::CardTest;

// An empty title stays unset, which is the "no title" case of the layout table. Without a tag the
// entry gets no row in the meanings menu.
std::shared_ptr<YVQAReplyObject> entry(const std::string& title, const std::string& lid,
                                       std::optional<std::string> tag = std::nullopt) {
    auto e = std::make_shared<YVQAReplyObject>();
    if (!title.empty()) e->title = title;
    e->lid = lid;
    e->tag = std::move(tag);
    e->content = "长城是中国古代的军事防御工程，东起山海关，西至嘉峪关，全长两万多公里，是世界上最伟大的建筑之一。";
    return e;
}

// Anchors count from a0 and later appear after the "#" in the target a block opens. Add the
// paragraphs before the entry is handed to `fill`, since the card builds its blocks when it is
// given the data.
void addParagraphs(YVQAReplyObject& e, const std::vector<std::string>& titles) {
    for (size_t i = 0; i < titles.size(); ++i) {
        auto p = std::make_shared<YVQABaikeParagraph>();
        p->title = titles[i];
        p->anchor = "a" + std::to_string(i);
        p->content = "段落" + std::to_string(i);
        e.paragraph.push_back(p);
    }
}

class EncyclopediaCard : public CardTest {
protected:
    // Both flags are set before `updateData`, which chooses title, text and blocks by them. The
    // height of 10 is a placeholder; the card gets its real height once the text has been
    // measured.
    std::shared_ptr<YVQABaikeView> fill(const std::vector<std::shared_ptr<YVQAReplyObject>>& entries,
                                        bool weighted = false, bool paragraphs = false) {
        auto card = make<YVQABaikeView>(10);
        card->setWeight(weighted);
        card->setBBaikeParagrph(paragraphs);
        card->updateData(entries);
        return card;
    }
};

TEST_F(EncyclopediaCard, LayoutTable) {
    // `measured` and `length` are the text height and character count passed to the card in place
    // of a real drawing. `textY` is where the text starts and `footerY` where the footer strip
    // starts.
    struct Case {
        const char* name;
        std::string title;
        bool attr = false;
        bool picture = false;
        bool weighted = false;
        bool paragraphMode = false;
        std::vector<std::string> paragraphs;
        double measured = 96;
        int64_t length = 100;
        // expected
        std::string titleText;
        std::string button;
        double textY;
        double footerY;
    };
    // A plain text 96 high puts the footer at 96 + 57 = 153. With a picture, a text 40 high still
    // has its footer at 192, not 97, while one 140 high follows the text again: 140 + 57 = 197. A
    // title of fifteen characters is cut to eleven and an ellipsis. A paragraph's title stands
    // alone if it already holds the entry's title and is otherwise appended to it. An attr entry
    // loses the title strip, so its text starts at 10 instead of 48 and its title moves to the
    // button.
    const Case cases[] = {
        {"one plain entry", "长城", false, false, false, false, {}, 96, 100, "长城的百科", "更多", 48, 153},
        {"short text with a picture", "长城", false, true, false, false, {}, 40, 30, "长城的百科", "更多", 48, 192},
        {"long text with a picture", "长城", false, true, false, false, {}, 140, 120, "长城的百科", "更多", 48, 197},
        {"attr entry",
         "八达岭长城景区",
         true,
         false,
         false,
         false,
         {},
         96,
         100,
         "八达岭长城景区的百科",
         "八达岭长城景区的百科",
         10,
         116},
        {"fifteen-character title",
         "一二三四五六七八九十一二三四五",
         false,
         false,
         false,
         false,
         {},
         96,
         100,
         "一二三四五六七八九十一…的百科",
         "更多",
         48,
         153},
        {"no title", "", false, false, false, false, {}, 96, 100, "百科", "查看全部", 48, 153},
        {"paragraph title holding the entry's",
         "长城",
         false,
         false,
         false,
         true,
         {"长城的历史"},
         96,
         100,
         "长城的历史",
         "更多",
         48,
         153},
        {"paragraph title without it",
         "长城",
         false,
         false,
         false,
         true,
         {"历史沿革"},
         96,
         100,
         "长城历史沿革",
         "更多",
         48,
         153},
        {"paragraph mode, no paragraphs",
         "长城",
         false,
         false,
         false,
         true,
         {},
         96,
         100,
         "长城的百科",
         "更多",
         48,
         153},
        {"four paragraph blocks",
         "长城",
         false,
         false,
         false,
         false,
         {"历史", "建筑", "文化", "旅游"},
         96,
         100,
         "长城的百科",
         "更多",
         48,
         153 + 20 + 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = entry(c.title, "L1");
        e->attr = c.attr;
        if (c.picture) e->image.push_back("http://127.0.0.1:1/p.png");
        addParagraphs(*e, c.paragraphs);
        auto card = fill({e}, c.weighted, c.paragraphMode);
        EXPECT_FALSE(card->baikeMultiMeansView);
        EXPECT_EQ(card->titleLabel->text(), c.titleText);
        EXPECT_EQ(card->moreBtn->titleForState(UIControlStateNormal), c.button);
        EXPECT_EQ(card->titleView->isHidden(), c.attr);
        EXPECT_DOUBLE_EQ(card->coreTextView->frame().origin.y, c.textY);
        // An unset colour counts as 0 here, so a plain entry expects no colour of its own and an
        // attr entry 0x333333.
        EXPECT_EQ(card->coreTextView->textColor ? hexRGB(card->coreTextView->textColor) : 0u, c.attr ? 0x333333u : 0u);
        // Cleared because filling the card may already have asked for layout; the count below then
        // belongs to the resize alone.
        page->layouts = 0;
        card->resizeContentViewTextLength(c.measured, c.length);
        EXPECT_DOUBLE_EQ(card->infoView->frame().origin.y, c.footerY);
        EXPECT_DOUBLE_EQ(card->frame().size.height, c.footerY + 37);
        EXPECT_EQ(page->layouts, 1);
        // Blocks need at least two paragraphs. A single one affects the title in paragraph mode
        // but adds no block view.
        EXPECT_EQ(static_cast<bool>(card->baikeContentView), c.paragraphs.size() > 1);
        if (c.paragraphs.size() > 1) {
            // The blocks take the place the footer would have had, and push it down by 20 + 17 =
            // 37.
            EXPECT_DOUBLE_EQ(card->baikeContentView->frame().origin.y, 153);
        }
        // Taken out so that cards of earlier cases do not pile up in the host.
        card->removeFromSuperview();
    }
}

// Weighting edits the record it is given: forty characters become twenty-eight and an ellipsis,
// and the picture list is emptied. The checks therefore read the entry itself, and a record passed
// with the weight flag should not be expected to come back unchanged.
TEST_F(EncyclopediaCard, WeightedEntry) {
    auto e = entry("长城", "L2");
    e->content = std::string(40, 'w');
    e->image.push_back("http://127.0.0.1:1/p.png");
    auto card = fill({e}, true);
    EXPECT_EQ(e->content, std::string(28, 'w') + "…");
    EXPECT_TRUE(e->image.empty());
    card->seeMore();
    auto sent = sentReports(1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (std::vector<std::pair<std::string, std::string>>{
                           {"type", "say"}, {"subtype", "baike"}, {"lid", "L2"}, {"weight", "true"}, {"rid", ""}}));
    EXPECT_EQ(page->calls, (std::vector<std::string>{"baikeSeeMore L2"}));
}

// Four blocks share the card's 310 points with three one-point separators: (310 - 3) / 4 = 76.75,
// and each block starts 77.75 after the one before. An eight-character title is cut to four and an
// ellipsis.
TEST_F(EncyclopediaCard, ParagraphBlocks) {
    auto e = entry("长城", "L3");
    addParagraphs(*e, {"历史沿革很长很长", "建筑", "文化", "旅游"});
    auto card = fill({e}, false, true);
    ASSERT_TRUE(card->baikeContentView);
    std::vector<double> widths, xs;
    std::vector<std::string> texts;
    int separators = 0;
    // Subviews come in the order they were added, so the lists also check that blocks run from
    // left to right. Labels are the blocks and image views the separators.
    for (auto& v : card->baikeContentView->subviews()) {
        if (auto label = std::dynamic_pointer_cast<UILabel>(v)) {
            widths.push_back(label->frame().size.width);
            xs.push_back(label->frame().origin.x);
            texts.push_back(label->text());
        } else if (std::dynamic_pointer_cast<UIImageView>(v)) {
            ++separators;
        }
    }
    EXPECT_EQ(widths, (std::vector<double>{76.75, 76.75, 76.75, 76.75}));
    EXPECT_EQ(xs, (std::vector<double>{0, 77.75, 155.5, 233.25}));
    EXPECT_EQ(texts, (std::vector<std::string>{"历史沿革…", "建筑", "文化", "旅游"}));
    EXPECT_EQ(separators, 3);
    // A block opens its own section, with no report; the footer opens the first paragraph's.
    card->contentLabelClick(2);
    card->seeMore();
    EXPECT_EQ(page->calls, (std::vector<std::string>{"baikeSeeParagraph L3#a2", "baikeSeeParagraph L3#a0"}));
    auto sent = sentReports(1);
    // Two openings but one report: a report from the block click would make the count two.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].at(3), (std::pair<std::string, std::string>{"baikepara", "true"}));
}

// With no paragraph to name, the footer falls back to the entry as a whole, and the call carries
// the bare id without an anchor.
TEST_F(EncyclopediaCard, ParagraphModeWithoutParagraphsOpensTheEntry) {
    auto card = fill({entry("长城", "L4")}, false, true);
    card->seeMore();
    EXPECT_EQ(page->calls, (std::vector<std::string>{"baikeSeeMore L4"}));
}

// Nine tagged entries give seven rows, the most the menu takes here. It starts on the first entry
// and shows that entry's tag as its own title.
TEST_F(EncyclopediaCard, MeaningsDropDown) {
    std::vector<std::shared_ptr<YVQAReplyObject>> entries;
    for (int i = 0; i < 9; ++i)
        entries.push_back(entry("苹果" + std::to_string(i), "L" + std::to_string(i), "义项" + std::to_string(i)));
    auto card = fill(entries);
    auto& menu = card->baikeMultiMeansView;
    ASSERT_TRUE(menu);
    EXPECT_DOUBLE_EQ(menu->frame().origin.y, 41);
    EXPECT_EQ(menu->dataSource.size(), 7u);
    EXPECT_EQ(menu->titleLabel->text(), "义项0");
    EXPECT_DOUBLE_EQ(card->coreTextView->frame().origin.y, 74);
    card->resizeContentViewTextLength(96, 100);
    // Closed, the footer sits 30 points lower than on a plain card, the height of the menu's
    // header: 96 + 57 + 30 = 183. With the 37-point footer the card is 220 high.
    const double closed = card->frame().size.height;
    EXPECT_DOUBLE_EQ(card->infoView->frame().origin.y, 96 + 57 + 30);

    // Opening grows the list to its rows and moves the text and the footer down with the card.
    menu->headerViewClick();
    // Opening is animated, so frames are read only after it has had time to end.
    testenv::settle(0.5);
    EXPECT_TRUE(menu->bOpen);
    // (The list has a footer of the smallest positive height.)
    EXPECT_NEAR(menu->m_tableView->frame().size.height, 7 * 35, 1e-3);
    EXPECT_NEAR(menu->frame().size.height, 30 + 7 * 35, 1e-3);
    // Seven rows of 35 make 245, and opening adds another 8, so the text starts at 74 + 253 = 327.
    EXPECT_NEAR(card->coreTextView->frame().origin.y, 74 + 245 + 8, 1e-3);
    EXPECT_NEAR(card->frame().size.height, closed + 245 + 8, 1e-3);
    EXPECT_FALSE(menu->topDividerView->isHidden());

    // Choosing the third meaning closes the list and shows that entry, whose id the report carries.
    menu->tableViewDidSelectRowAtIndexPath(menu->m_tableView.get(), {0, 2});
    testenv::settle(0.5);
    EXPECT_FALSE(menu->bOpen);
    EXPECT_EQ(menu->currentIndex, 2);
    EXPECT_DOUBLE_EQ(menu->m_tableView->frame().size.height, 0);
    EXPECT_TRUE(menu->topDividerView->isHidden());
    EXPECT_DOUBLE_EQ(card->coreTextView->frame().origin.y, 74);
    EXPECT_EQ(card->titleLabel->text(), "苹果2的百科");
    EXPECT_EQ(menu->titleLabel->text(), "义项2");
    card->seeMore();
    auto sent = sentReports(1);
    ASSERT_EQ(sent.size(), 1u);
    // The third pair is the lid. It must be the chosen entry's, not that of the entry shown first.
    EXPECT_EQ(sent[0].at(2), (std::pair<std::string, std::string>{"lid", "L2"}));
}

TEST_F(EncyclopediaCard, MeaningRowsOpenTheEntryTheyNameAndLayOutFromScratch) {
    // The second entry has no tag: rows are "甲" and "丙", and the second row opens the third entry.
    auto first = entry("苹果", "L0", "甲");
    // With attr on the first entry the title strip is hidden and the text sits 38 points higher,
    // the same step as from 48 to 10 in the layout table.
    first->attr = true;
    auto card = fill({first, entry("苹果派", "L1"), entry("苹果公司", "L2", "丙")});
    auto& menu = card->baikeMultiMeansView;
    EXPECT_EQ(menu->dataSource, (std::vector<std::string>{"甲", "丙"}));
    EXPECT_TRUE(card->titleView->isHidden());
    EXPECT_DOUBLE_EQ(card->coreTextView->frame().origin.y, 74 - 38);

    // The header click toggles the menu, so this expects it closed. Choosing a row closes it
    // again, which lets the helper be called repeatedly.
    auto choose = [&](int64_t row) {
        menu->headerViewClick();
        testenv::settle(0.5);
        menu->tableViewDidSelectRowAtIndexPath(menu->m_tableView.get(), {0, row});
        testenv::settle(0.5);
    };
    choose(1);
    // Row 1 maps to the third entry. Using the row as an index into the entries would give L1
    // here.
    EXPECT_EQ(card->baikeID, "L2");
    // Without attr the title strip is back and the text sits where a plain entry's does.
    EXPECT_FALSE(card->titleView->isHidden());
    EXPECT_DOUBLE_EQ(card->coreTextView->frame().origin.y, 74);
    EXPECT_FALSE(card->coreTextView->textColor);

    choose(0);
    EXPECT_EQ(card->baikeID, "L0");
    // Going back to the attr entry lifts the text by 38 once. A layout that moved the text
    // relative to its last place would drift with each choice.
    EXPECT_DOUBLE_EQ(card->coreTextView->frame().origin.y, 74 - 38);
}

}  // namespace
