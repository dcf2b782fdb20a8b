// The poem and idiom cards with their expandable rows: rows and footer by count, folding one
// row at a time, property mode, the rows' own heights and the detail buttons.
#include <gtest/gtest.h>

#include <cmath>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/robot/YVChengyuView.h"
#include "Yovenaiphone/robot/YVExpandCell.h"
#include "Yovenaiphone/robot/YVQAPoemCell.h"
#include "Yovenaiphone/robot/YVQAPoemView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/Yovenaiphone/robot/CardTestSupport.h"
#include "tests/support/Settle.h"

namespace {

using cardtest::CardTest;

// Adds the callbacks of the poem and idiom cards. Poems opened for detail are kept as records so
// their fields can be checked; of the lists handed over, only the size is kept.
struct ExpandPage : cardtest::FakePage {
    std::vector<std::shared_ptr<YVVerseObject>> detail;
    size_t poemsHandedOver = 0, idiomsHandedOver = 0;
    void poemDetail(const std::shared_ptr<YVVerseObject>& v) override { detail.push_back(v); }
    void poemSeeMore(const std::vector<std::shared_ptr<YVVerseObject>>& v) override { poemsHandedOver = v.size(); }
    void idiomSeeMore(const std::vector<std::shared_ptr<YVIdiom>>& i) override { idiomsHandedOver = i.size(); }
};

class ExpandableCards : public CardTest {
protected:
    void SetUp() override {
        CardTest::SetUp();
        expandPage = std::make_shared<ExpandPage>();
        // `page` and `expandPage` are the same object, seen through two types. The swap comes
        // after the base set-up, which makes its own page, and before any card takes its delegate.
        page = expandPage;
    }
    std::shared_ptr<YVQAPoemView> poemCard(std::vector<std::shared_ptr<YVVerseObject>> verses,
                                           std::optional<std::string> tag = std::nullopt) {
        auto record = std::make_shared<YVVersesObject>();
        record->verse = std::move(verses);
        record->tag = tag;
        auto card = make<YVQAPoemView>(210);
        // Having a tag turns property mode on, whatever the tag says; a name the rows do not know
        // is dealt with on loading. The flag must be set before the data is loaded.
        card->setBProperty(tag.has_value());
        card->loadPoemData(record);
        // Laying out the window here gives the table its cells, which the tests fetch and tap
        // straight away.
        window->layoutIfNeeded();
        return card;
    }
    std::shared_ptr<YVChengyuView> idiomCard(std::vector<std::shared_ptr<YVIdiom>> idioms) {
        auto record = std::make_shared<YVIdiomsObject>();
        record->idiom = std::move(idioms);
        auto card = make<YVChengyuView>(210);
        // The poem card starts at 10, and with five folded rows and the footer it ends at 10 + 199
        // + 37 = 246, above this one. Taps need the two cards apart.
        card->setFrame(CGRectMake(5, 290, 310, 210));  // beside a poem card, not over it
        card->loadIdiomData(record);
        window->layoutIfNeeded();
        return card;
    }
    // The rows' heights as the table lays them out.
    static double rowsHeight(UITableView& table) {
        double h = 0;
        for (int64_t r = 0; r < table.numberOfRowsInSection(0); ++r)
            h += table.rectForRowAtIndexPath({0, r}).size.height;
        return h;
    }
    template <class Cell>
    static std::shared_ptr<Cell> row(UITableView& table, int64_t r) {
        // Null if the table has no cell for that row or the cell is of another type.
        return std::dynamic_pointer_cast<Cell>(table.cellForRowAtIndexPath({0, r}));
    }
    std::shared_ptr<ExpandPage> expandPage;
};

// Measures a text as the rows are expected to: 14-point font, 237 wide, rounded up to whole
// points. Zero lines means no limit, and a spacing above zero goes in as attributed text with that
// line spacing. Expected heights built on it follow the font instead of fixed numbers.
double fitted(const std::string& text, int64_t lines = 0, double spacing = 0) {
    UILabel label(CGRectMake(0, 0, 237, 35));
    label.setFont(UIFont::systemFontOfSize(14));
    label.setNumberOfLines(lines);
    if (spacing > 0)
        label.setAttributedText(yv::AttributedText{yv::TextRun{text, nullptr, nullptr}}, spacing);
    else
        label.setText(text);
    return std::ceil(label.sizeThatFits(CGSizeMake(237, 10000)).height);
}

TEST_F(ExpandableCards, RowsFooterAndHeightByCount) {
    struct Case {
        size_t count;
        int64_t rows;
        bool footer;
        bool singleOpen;
    };
    // The footer comes with the fifth record, and no more than five rows are shown: four records
    // give four rows and no footer, while eight give five rows and a footer.
    const Case cases[] = {
        {0, 0, false, false}, {1, 1, false, true}, {4, 4, false, false}, {5, 5, true, false}, {8, 5, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        auto poems = poemCard(robottest::many(c.count, robottest::verse));
        auto idioms = idiomCard(robottest::many(c.count, robottest::idiom));
        // Both cards share the table, the footer and the height rule through their base class, so
        // one set of checks serves them.
        for (YVQACardView* card : {static_cast<YVQACardView*>(poems.get()), static_cast<YVQACardView*>(idioms.get())}) {
            auto& table = *card->m_tableView;
            EXPECT_EQ(table.numberOfRowsInSection(0), c.rows);
            // A card without a footer does not merely hide the strip; the strip is not among its
            // subviews.
            EXPECT_EQ(card->infoView->superview().get() == card, c.footer);
            const double strip = c.footer ? YVQACardView::kInfoHeight : 0;
            // The last row's final point is left out of the height: four folded rows give 4 * 40 -
            // 1 = 159. The lower bound of zero is for the empty card, which would otherwise come
            // out at -1.
            EXPECT_DOUBLE_EQ(card->frame().size.height, std::max(0.0, rowsHeight(table) - 1) + strip);
            if (c.footer) {
                EXPECT_DOUBLE_EQ(card->infoView->frame().origin.y, CGRectGetMaxY(table.frame()));
            }
        }
        // A single record starts open and cannot be folded, so the arrow is hidden and the header
        // takes no touches.
        if (c.count == 1) {
            auto p = row<YVQAPoemCell>(*poems->m_tableView, 0);
            auto i = row<YVExpandCell>(*idioms->m_tableView, 0);
            EXPECT_TRUE(p->dicArrowImgView->isHidden());
            EXPECT_FALSE(p->cellHeaderView->isUserInteractionEnabled());
            EXPECT_TRUE(i->dicArrowImgView->isHidden());
            EXPECT_FALSE(i->cellHeaderView->isUserInteractionEnabled());
            EXPECT_GT(p->frame().size.height, 40);
            EXPECT_GT(i->frame().size.height, 40);
        } else if (c.count > 1) {
            EXPECT_DOUBLE_EQ(poems->m_tableView->rectForRowAtIndexPath({0, 0}).size.height, 40);
            EXPECT_FALSE(row<YVQAPoemCell>(*poems->m_tableView, 0)->dicArrowImgView->isHidden());
        }
        if (c.footer) {
            ASSERT_TRUE(yv::UITouchSimulation::tapView(*poems->moreBtn));
            ASSERT_TRUE(yv::UITouchSimulation::tapView(*idioms->moreBtn));
            // The whole list is handed over, not just the five rows on show: with eight records
            // the count is eight.
            EXPECT_EQ(expandPage->poemsHandedOver, c.count);
            EXPECT_EQ(expandPage->idiomsHandedOver, c.count);
        }
        // Both cards are removed so that the next count's taps cannot land on these.
        poems->removeFromSuperview();
        idioms->removeFromSuperview();
    }
}

// The same sequence runs on both cards: open row 0, open row 2, then tap row 2 again. The open
// state is read from the records, the heights from the table and the card.
TEST_F(ExpandableCards, OneOpenRowAtATimeAnimatedAndTheCardFollows) {
    auto poems = poemCard(robottest::many(4, robottest::verse));
    auto idioms = idiomCard(robottest::many(4, robottest::idiom));
    struct Card {
        const char* name;
        YVQACardView* card;
        std::function<bool(size_t)> open;
        // Looks the cell up again for each tap, since the table may have replaced its cells after
        // the previous one.
        std::function<std::shared_ptr<UIView>(int64_t)> header;
    };
    const Card cards[] = {
        {"poems", poems.get(), [&](size_t r) { return poems->listArray[r]->bOpen; },
         [&](int64_t r) {
             return std::static_pointer_cast<UIView>(row<YVQAPoemCell>(*poems->m_tableView, r)->cellHeaderView);
         }},
        {"idioms", idioms.get(), [&](size_t r) { return idioms->listArray[r]->bOpen; },
         [&](int64_t r) {
             return std::static_pointer_cast<UIView>(row<YVExpandCell>(*idioms->m_tableView, r)->cellHeaderView);
         }},
    };
    for (const auto& c : cards) {
        SCOPED_TRACE(c.name);
        const double closed = c.card->frame().size.height;
        const int layoutsBefore = page->layouts;
        // A, then B: B opens and A closes.
        ASSERT_TRUE(yv::UITouchSimulation::tapView(*c.header(0)));
        // The wait lets the fold finish, so the next tap is aimed at where the headers end up.
        testenv::settle(0.5);
        EXPECT_TRUE(c.open(0));
        ASSERT_TRUE(yv::UITouchSimulation::tapView(*c.header(2)));
        testenv::settle(0.5);
        EXPECT_FALSE(c.open(0));
        EXPECT_TRUE(c.open(2));
        EXPECT_GT(c.card->frame().size.height, closed);
        EXPECT_DOUBLE_EQ(c.card->m_tableView->rectForRowAtIndexPath({0, 0}).size.height, 40);
        // B again: B closes and the card shrinks back.
        ASSERT_TRUE(yv::UITouchSimulation::tapView(*c.header(2)));
        testenv::settle(0.5);
        EXPECT_FALSE(c.open(2));
        // Back to exactly the starting height, so opening and closing leaves no remainder behind.
        EXPECT_DOUBLE_EQ(c.card->frame().size.height, closed);
        // At least one layout request for each of the three taps; more are allowed.
        EXPECT_GE(page->layouts - layoutsBefore, 3);
    }
}

// A missing field takes neither its height nor its gap, so each expected height is a sum over the
// fields present.
TEST_F(ExpandableCards, PoemRowHeights) {
    auto v = [](std::optional<std::string> title, std::optional<std::string> author, std::optional<std::string> dynasty,
                std::optional<std::string> content, std::optional<std::string> annotation) {
        auto r = std::make_shared<YVVerseObject>();
        r->title = title;
        r->author = author;
        r->dynasty = dynasty;
        r->content = content;
        r->annotation = annotation;
        return r;
    };
    const std::string text = "床前明月光，疑是地上霜。举头望明月，低头思故乡。";
    // The poem's text is limited to two lines with a spacing of 5; author and dynasty are fitted
    // without a line limit.
    const double a = fitted("李白"), d = fitted("唐"), t = fitted(text, 2, 5);
    struct Case {
        const char* name;
        std::shared_ptr<YVVerseObject> verse;
        double open;
        bool grey;
    };
    // With one-line fields at 17, the row with an empty annotation comes to 40 + 17 + 8 + 15 + 10
    // = 90 and the one without a title to 10 + 17 + 8 + 10 = 45. A title alone opens to 38, less
    // than the 40 of a folded row, and is drawn grey.
    const Case cases[] = {
        {"every field", v("静夜思", "李白", "唐", text, "疑：好像。"), 40 + a + 8 + d + 8 + t + 10 + 15 + 10, false},
        {"title only", v("静夜思", {}, {}, {}, {}), 38, true},
        {"empty annotation shows the button", v("静夜思", "李白", {}, {}, ""), 40 + a + 8 + 15 + 10, false},
        {"no title starts at 10", v({}, "李白", {}, {}, {}), 10 + a + 8 + 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YVQAPoemCell cell(UITableViewCellStyle::Default, "Cell");
        c.verse->bOpen = false;
        EXPECT_DOUBLE_EQ(cell.update(c.verse), 40);
        // The same cell is updated again, so the open layout must not depend on what the folded
        // one left behind.
        c.verse->bOpen = true;
        EXPECT_DOUBLE_EQ(cell.update(c.verse), c.open);
        EXPECT_DOUBLE_EQ(cell.frame().size.height, c.open);
        EXPECT_EQ(cell.cellHeaderView->isHidden(), !c.verse->title);
        // Presence decides, not content: an empty annotation still shows the button, a missing one
        // hides it.
        EXPECT_EQ(cell.detailButton->isHidden(), !c.verse->annotation);
        EXPECT_EQ(*cell.nameLabel->textColor(), *colorFromHexString(c.grey ? "#999999" : "#0c82da"));
    }
    // The worked example: fields fitted to 17, 17 and 36 points.
    ASSERT_DOUBLE_EQ(a, 17);
    EXPECT_DOUBLE_EQ(40 + 25 + 25 + 46 + 15 + 10, 161);
}

TEST_F(ExpandableCards, PropertyMode) {
    // The robot's answers about one property carry no text.
    auto withAnnotation = [](const std::string& title) {
        auto v = robottest::verse(title);
        v->content.reset();
        v->annotation = "注释";
        v->category = "思乡";
        return v;
    };
    struct Case {
        const char* tag;
        size_t count;
        const char* label;  // the first row's tag label, or null: not property mode
        const char* value;
        int64_t rows;
        bool footer;
    };
    // The limit depends on the property: eight poems by category show three rows, five by author
    // show five, and both have a footer. "content" turns the mode on but is no known property, so
    // the card behaves as in ordinary mode.
    const Case cases[] = {
        {"dynasty", 4, "【朝代】", "唐", 4, false},
        {"category", 8, "【类别】", "思乡", 3, true},
        {"author", 5, "【作者】", "李白", 5, true},
        {"content", 4, nullptr, nullptr, 4, false},  // a name the row does not know
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        auto verses = robottest::many(c.count, withAnnotation);
        // The vector is copied but its records are shared, so what loading does to them can be
        // read from `verses` below.
        auto card = poemCard(verses, std::string(c.tag));
        EXPECT_EQ(card->m_tableView->numberOfRowsInSection(0), c.rows);
        EXPECT_EQ(card->infoView->superview().get() == card.get(), c.footer);
        auto first = row<YVQAPoemCell>(*card->m_tableView, 0);
        ASSERT_TRUE(first);
        if (c.label) {
            // A known property rewrites the records: each one is opened, loses its title and
            // carries the property's value in `author`, even when the property is the dynasty or
            // the category. The author row then displays it under the property's label.
            for (auto& v : verses) {
                EXPECT_TRUE(v->bOpen);
                EXPECT_FALSE(v->title);
                EXPECT_EQ(v->author.value_or("-"), c.value);
            }
            EXPECT_TRUE(first->cellHeaderView->isHidden());
            EXPECT_EQ(first->authorInfoLabel->text(), c.label);
            EXPECT_EQ(first->authorLabel->text(), c.value);
            // Without title and text only the value and the button remain; a value 17 high gives
            // 10 + 17 + 8 + 15 + 10 = 60.
            EXPECT_DOUBLE_EQ(first->frame().size.height, 10 + fitted(c.value) + 8 + 15 + 10);
        } else {
            EXPECT_FALSE(verses[0]->bOpen);
            EXPECT_EQ(verses[0]->title.value_or(""), "第1条");
        }
        // "了解详情" hands on the untouched poem, title and all.
        verses[0]->bOpen = true;
        card->m_tableView->reloadData();
        // Fetched again because reloading may have put another cell in the row.
        first = row<YVQAPoemCell>(*card->m_tableView, 0);
        ASSERT_TRUE(yv::UITouchSimulation::tapView(*first->detailButton));
        ASSERT_FALSE(expandPage->detail.empty());
        // The record on show lost its title above, yet the one handed over has it, so the card
        // must hold on to the original separately.
        EXPECT_EQ(expandPage->detail.back()->title.value_or(""), "第1条");
        EXPECT_EQ(expandPage->detail.back()->dynasty.value_or(""), "唐");
        card->removeFromSuperview();
    }
    // A poem without the tagged property shows only "了解详情", on the name's line: 38 high.
    auto lacking = withAnnotation("无朝代");
    // With the dynasty gone there is no value to show, and the title is cleared as for any known
    // property. That leaves just the button.
    lacking->dynasty.reset();
    auto card = poemCard({lacking, withAnnotation("b")}, std::string("dynasty"));
    auto cell = row<YVQAPoemCell>(*card->m_tableView, 0);
    EXPECT_DOUBLE_EQ(cell->frame().size.height, 38);
    EXPECT_TRUE(cell->authorLabel->isHidden());
    EXPECT_DOUBLE_EQ(cell->detailButton->frame().origin.y, 11);
}

TEST_F(ExpandableCards, IdiomRowHeightsAndTheLemmaButton) {
    // Hides the fixture's `make` inside this test. The idioms start open, so the first update
    // below measures the open row.
    auto make = [](std::optional<std::string> pron, std::optional<std::string> meaning,
                   std::optional<std::string> source, std::optional<std::string> lid) {
        auto i = std::make_shared<YVIdiom>();
        i->name = "一鸣惊人";
        i->pronunciation = pron;
        i->meaning = meaning;
        i->source = source;
        i->lid = lid;
        i->bOpen = true;
        return i;
    };
    // Meaning and source have no line limit, unlike the poem's text, but use the same spacing of
    // 5.
    const double m = fitted("心思意念专一。", 0, 5), s = fitted("《史记》", 0, 5);
    struct Case {
        const char* name;
        std::shared_ptr<YVIdiom> idiom;
        double open;
        double detailY;  // -1: hidden
    };
    // The meaning starts at 68 below a pronunciation and at 37 without one. With a meaning 17
    // high, the first button sits at 68 + 17 + 10 = 95 and the row ends at 120. The lid alone
    // decides whether there is a button. With only a name it sits on the name's line at 11, so the
    // row is 38 high with or without it.
    const Case cases[] = {
        {"pronunciation, meaning, lid", make("yī", "心思意念专一。", {}, "5003"), 68 + m + 10 + 15 + 10, 68 + m + 10},
        {"meaning and source", make({}, "心思意念专一。", "《史记》", {}), 37 + m + 10 + s + 10 + 10, -1},
        {"name only", make({}, {}, {}, {}), 38, -1},
        {"name and lid", make({}, {}, {}, "5003"), 38, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YVExpandCell cell(UITableViewCellStyle::Default, "Cell");
        EXPECT_DOUBLE_EQ(cell.update(c.idiom), c.open);
        EXPECT_EQ(cell.detailButton->isHidden(), c.detailY < 0);
        if (c.detailY >= 0) {
            EXPECT_DOUBLE_EQ(cell.detailButton->frame().origin.y, c.detailY);
        }
        c.idiom->bOpen = false;
        // Folding gives 40 whatever the fields, even for the rows that are 38 high when open.
        EXPECT_DOUBLE_EQ(cell.update(c.idiom), 40);
    }
    ASSERT_DOUBLE_EQ(m, 17);  // the worked example: 68 + 27 + 15 + 10
    EXPECT_DOUBLE_EQ(cases[0].open, 120);

    // "了解详情" on the card: the report first, then the page opens the entry.
    page->ridText = "rid-7";
    // A lone idiom starts open, so its detail button can be tapped without unfolding the row
    // first.
    auto card = idiomCard({robottest::idiom("一心一意")});
    auto cell = row<YVExpandCell>(*card->m_tableView, 0);
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*cell->detailButton));
    EXPECT_EQ(page->calls, (std::vector<std::string>{"baikeSeeMore 5001"}));
    const auto sent = sentReports(1);
    // The subtype names the card the tap came from, and the lid matches the entry the page was
    // asked to open.
    EXPECT_EQ(sent.back(), (std::vector<std::pair<std::string, std::string>>{
                               {"type", "say"}, {"subtype", "idiom"}, {"lid", "5001"}, {"rid", "rid-7"}}));
}

}  // namespace
