// The answer cards' frames, layouts and taps, away from the page: riddle, phone directory,
// similar questions, title, empty and pointer cards, recommended answer, and the tap reports
// of every card that sends one.
#include <gtest/gtest.h>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/robot/YVEmptyMoreView.h"
#include "Yovenaiphone/robot/YVQABaikeView.h"
#include "Yovenaiphone/robot/YVQAEmptyView.h"
#include "Yovenaiphone/robot/YVQAGoodAnswer.h"
#include "Yovenaiphone/robot/YVQAPhoneView.h"
#include "Yovenaiphone/robot/YVQARecommendView.h"
#include "Yovenaiphone/robot/YVQATitleView.h"
#include "Yovenaiphone/robot/YVRiddleCellView.h"
#include "Yovenaiphone/robot/YVRiddleView.h"
#include "Yovenaiphone/widgets/YVImageView.h"
#include "Yovenaiphone/widgets/YVSpacingLabel.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/Yovenaiphone/robot/CardTestSupport.h"
#include "tests/support/Settle.h"

namespace {

using cardtest::CardTest;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// A list of n numbered riddles; with no kind given, hitType stays without a value, which is a case
// of its own in the table below.
std::shared_ptr<YVRiddlesObject> riddles(const std::optional<std::string>& kind, int n) {
    auto r = std::make_shared<YVRiddlesObject>();
    r->hitType = kind;
    for (int i = 0; i < n; ++i) r->riddle.push_back(cardtest::riddle(i));
    return r;
}

// The number of firm i is "9558" followed by i, so the first firm is the "95580" the dialling and
// report tests expect.
std::shared_ptr<YVFirmtel> firms(int n) {
    auto f = std::make_shared<YVFirmtel>();
    for (int i = 0; i < n; ++i) {
        auto firm = std::make_shared<YVFirm>();
        firm->name = "客服" + std::to_string(i);
        firm->tel = "9558" + std::to_string(i);
        f->firm.push_back(firm);
    }
    return f;
}

// The strip counts as shown when it hangs in the card itself; a strip that was built but is not
// attached does not.
bool stripShown(const YVQACardView& card) { return card.infoView && card.infoView->superview().get() == &card; }

// ---------------------------------------------------------------- riddle card

TEST_F(CardTest, RiddleCardKindsAndCounts) {
    // The cap is five rows for "by_answer" and three for the other kinds. The strip appears when
    // riddles are left over, so 5 by answer or 3 by face go without it; "by_face_fuzzy" goes
    // without it even with ten riddles and three rows.
    struct Case {
        const char* name;
        std::optional<std::string> kind;
        int riddles;
        int64_t rows;
        bool footer;
    };
    const Case cases[] = {
        {"by answer, 7", "by_answer", 7, 5, true},    {"by answer, 5", "by_answer", 5, 5, false},
        {"by face, 4", "by_face", 4, 3, true},        {"by face, 3", "by_face", 3, 3, false},
        {"fuzzy, 10", "by_face_fuzzy", 10, 3, false}, {"category, 4", "by_category", 4, 3, true},
        {"unknown kind, 4", "by_sound", 4, 3, true},  {"no kind, 4", std::nullopt, 4, 3, true},
        {"empty list", "by_face", 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto card = make<YVRiddleView>(10);
        // Clears what building and attaching the card may have counted, so the check further down
        // sees the one layout request of loadRiddleData.
        page->layouts = 0;
        card->loadRiddleData(riddles(c.kind, c.riddles));
        EXPECT_EQ(card->m_tableView->numberOfRowsInSection(0), c.rows);
        EXPECT_EQ(stripShown(*card), c.footer);
        const double table = card->m_tableView->frame().size.height;
        // The table is one point lower than its content. For the empty list that would be -1,
        // hence the lower bound of 0 and the check that the card's height is not negative.
        EXPECT_DOUBLE_EQ(table, std::max(0.0, card->m_tableView->contentSize().height - 1));
        // 37 is the height the strip adds, and it begins where the table ends.
        EXPECT_DOUBLE_EQ(card->frame().size.height, table + (c.footer ? 37 : 0));
        if (c.footer) {
            EXPECT_DOUBLE_EQ(card->infoView->frame().origin.y, table);
        }
        EXPECT_GE(card->frame().size.height, 0);
        EXPECT_EQ(page->layouts, 1);
        // Every kind shows its riddles: an unknown one as a face match.
        if (c.rows > 0) {
            auto row = std::dynamic_pointer_cast<YVRiddleCellView>(
                card->tableViewCellForRowAtIndexPath(card->m_tableView.get(), {0, 0}));
            ASSERT_TRUE(row);
            EXPECT_GT(row->frame().size.height, 10);
        }
        if (c.footer) {
            card->moreBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
            EXPECT_EQ(page->riddlesHandedOver, static_cast<size_t>(c.riddles));  // all, not the rows shown
        }
        card->removeFromSuperview();
    }
}

TEST_F(CardTest, RiddleCardRowsTakeTheRowHeights) {
    auto card = make<YVRiddleView>(10);
    card->loadRiddleData(riddles("by_face", 2));
    double rows = 0;
    // Asks the card for its cells directly and adds up their heights; the card must come to that
    // sum less one point, so cell heights and the heights used by the table cannot drift apart.
    for (int64_t i = 0; i < 2; ++i) {
        auto cell = card->tableViewCellForRowAtIndexPath(card->m_tableView.get(), {0, i});
        EXPECT_EQ(cell->selectionStyle, UITableViewCellSelectionStyle::None);
        rows += cell->frame().size.height;
    }
    EXPECT_DOUBLE_EQ(card->frame().size.height, rows - 1);
}

// ---------------------------------------------------------------- phone card

TEST_F(CardTest, PhoneCardPaging) {
    // Pages run 5, 10, 20 and then what is left: 23 entries take three taps to show 5, 10, 20 and
    // 23 rows. Five entries fill the first page exactly and offer no further tap.
    struct Case {
        int entries;
        std::vector<int64_t> rowsAfterEachStep;  // the first after filling, then one per "查看更多"
    };
    const Case cases[] = {{3, {3}}, {5, {5}}, {6, {5, 6}}, {10, {5, 10}}, {20, {5, 10, 20}}, {23, {5, 10, 20, 23}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        auto card = make<YVQAPhoneView>(10);
        card->updatePhoneList(firms(c.entries));
        for (size_t step = 0; step < c.rowsAfterEachStep.size(); ++step) {
            const int64_t rows = c.rowsAfterEachStep[step];
            EXPECT_EQ(card->m_tableView->numberOfRowsInSection(0), rows);
            // Rows of 61 points less one, plus the strip of 37: three entries give 183 - 1 + 37 =
            // 219, the number checked at the end of the test.
            EXPECT_DOUBLE_EQ(card->frame().size.height, 61.0 * static_cast<double>(rows) - 1 + 37);
            const bool last = step + 1 == c.rowsAfterEachStep.size();
            // The button goes when nothing is left to show, on the last step of each list.
            EXPECT_EQ(card->moreBtn->isHidden(), last);
            // The strip with the directory's name stays either way.
            EXPECT_TRUE(stripShown(*card));
            if (!last) card->moreBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
        }
        card->removeFromSuperview();
    }
    auto card = make<YVQAPhoneView>(10);
    card->updatePhoneList(firms(3));
    EXPECT_DOUBLE_EQ(card->frame().size.height, 219);
    EXPECT_EQ(card->infoLabel->text(), "卡泽号簿");
}

TEST_F(CardTest, PhoneCardDialSheet) {
    page->ridText = "r7";
    auto list = firms(2);
    list->firm[1]->tel = std::nullopt;
    auto card = make<YVQAPhoneView>(10);
    card->updatePhoneList(list);
    std::vector<std::string> opened;
    // Stands in for the system's opener: it writes the address down and reports success, so
    // nothing is really dialled.
    UIApplication::sharedApplication()->setURLHandler([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });

    // A firm without a number offers nothing.
    card->tableViewDidSelectRowAtIndexPath(card->m_tableView.get(), {0, 1});
    EXPECT_FALSE(UIActionSheet::visibleActionSheet());

    // Cancelling sends nothing and dials nothing.
    card->tableViewDidSelectRowAtIndexPath(card->m_tableView.get(), {0, 0});
    auto sheet = UIActionSheet::visibleActionSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->destructiveButtonIndex()), "呼叫95580");
    ASSERT_TRUE(sheet->tapButtonAtIndex(sheet->cancelButtonIndex()));
    // What a sheet's button does can come after the tap, so the clock runs on before the test
    // claims that nothing was opened.
    testenv::settle(0.4);
    EXPECT_TRUE(opened.empty());

    // Confirming reports the number, then dials it.
    card->tableViewDidSelectRowAtIndexPath(card->m_tableView.get(), {0, 0});
    sheet = UIActionSheet::visibleActionSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->tapButtonAtIndex(sheet->destructiveButtonIndex()));
    testenv::settle(0.4);
    EXPECT_EQ(opened, (std::vector<std::string>{"tel://95580"}));
    auto sent = sentReports(1);
    // One report in total also shows that the row without a number and the cancelled sheet sent
    // none.
    ASSERT_EQ(sent.size(), 1u);
    // The pairs are compared as a list, so their order counts as well; "rid" comes from the page's
    // request id set above.
    EXPECT_EQ(sent[0], (Pairs{{"type", "say"}, {"subtype", "firm"}, {"tel", "95580"}, {"rid", "r7"}}));
}

TEST_F(CardTest, PhoneCardNumberThatIsNoAddressIsReportedButNotDialled) {
    auto list = firms(1);
    // The semicolon makes this no valid telephone address. The sheet still opens and the tap is
    // still reported; it is the opening of the address that does not take place.
    list->firm[0]->tel = "95588;rm";
    auto card = make<YVQAPhoneView>(10);
    card->updatePhoneList(list);
    card->tableViewDidSelectRowAtIndexPath(card->m_tableView.get(), {0, 0});
    auto sheet = UIActionSheet::visibleActionSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->tapButtonAtIndex(sheet->destructiveButtonIndex()));
    testenv::settle(0.4);
    EXPECT_EQ(sentReports(1).size(), 1u);
    EXPECT_TRUE(UIApplication::sharedApplication()->openedURLs().empty());
}

// ---------------------------------------------------------------- similar questions

TEST_F(CardTest, SimilarQuestionsHeights) {
    // rows is how many questions are handed over, count the separate total passed beside them. The
    // strip depends on count alone: 4 with three rows has it, 0 with five rows has not, and 3 is
    // still too few.
    struct Case {
        const char* name;
        int rows;
        int64_t count;
        bool footer;
        bool more;
    };
    const Case cases[] = {
        {"count 3, three rows", 3, 3, false, false}, {"count 4, three rows", 3, 4, false, true},
        {"count 10, three rows", 3, 10, true, true}, {"count 0", 5, 0, true, false},
        {"count 3 with footer", 3, 3, true, false},  {"no rows, count 0", 0, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::shared_ptr<YVQANewQuestion>> list;
        for (int i = 0; i < c.rows; ++i) list.push_back(cardtest::question("q" + std::to_string(i), "问题"));
        auto card = make<YVQARecommendView>(430, c.footer);
        card->updateWithQuestionArray(list, c.count);
        // Row heights are asked of the card, not written down here, so the check holds for rows of
        // different heights. The ask footer belongs to the table and adds its 80 points there.
        double rows = 0;
        for (int i = 0; i < c.rows; ++i)
            rows += card->tableViewHeightForRowAtIndexPath(card->m_tableView.get(), {0, i});
        const double table = rows + (c.footer ? 80 : 0);
        // Final at once: the caller reads the height right after filling.
        EXPECT_DOUBLE_EQ(card->m_tableView->frame().size.height, table);
        // 37 points lie outside the table without the strip and 74 with it: twice 37.
        EXPECT_DOUBLE_EQ(card->frame().size.height, table + (c.more ? 74 : 37));
        EXPECT_EQ(stripShown(*card), c.more);
        if (c.more) {
            EXPECT_DOUBLE_EQ(card->infoView->frame().origin.y, 38 + table);
        }
        EXPECT_EQ(static_cast<bool>(card->askButton), c.footer);
        // Unlike the riddle card, which asks the page for one layout, this card asks for none.
        EXPECT_EQ(page->layouts, 0);
        card->removeFromSuperview();
    }
}

TEST_F(CardTest, SimilarQuestionsTaps) {
    auto good = cardtest::question("g1", "好答案", true);
    auto plain = cardtest::question("q2", "普通");
    auto card = make<YVQARecommendView>(430, true);
    // A total of 12 for two rows brings out the strip, and the footer brings the ask button, so
    // that the four taps below have something to hit.
    card->updateWithQuestionArray({good, plain}, 12);

    card->tableViewDidSelectRowAtIndexPath(card->m_tableView.get(), {0, 1});
    EXPECT_EQ(page->clicked, plain);
    card->tableViewDidSelectRowAtIndexPath(card->m_tableView.get(), {0, 0});
    EXPECT_EQ(page->clicked, good);
    card->askButton->sendActionsForControlEvents(UIControlEventTouchUpInside);
    card->moreBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(page->calls, (std::vector<std::string>{"cellClick", "cellClick", "ask", "recommendSeeMore"}));
    // Only the robot's own answer was reported.
    auto sent = sentReports(1);
    // The count of one also proves that tapping the plain question, asking and seeing more were
    // not reported.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Pairs{{"type", "say"}, {"subtype", "autoAnswer"}, {"id", "g1"}, {"rid", ""}}));
}

// ---------------------------------------------------------------- tap reports of every card

TEST_F(CardTest, TapReportParameters) {
    // Names the card and the state it is filled with; the switch below builds it and taps the part
    // that reports.
    enum class Card { Entry, Weighted, Paragraph, EntryWithoutId, Phone, Similar, SimilarWithoutId };
    struct Case {
        const char* name;
        Card card;
        Pairs withoutRid;  // the page has no request id; with one, "rid" carries it
    };
    const Case cases[] = {
        {"encyclopedia entry", Card::Entry, {{"type", "say"}, {"subtype", "baike"}, {"lid", "L1"}, {"rid", ""}}},
        {"weighted entry",
         Card::Weighted,
         {{"type", "say"}, {"subtype", "baike"}, {"lid", "L1"}, {"weight", "true"}, {"rid", ""}}},
        {"paragraphs",
         Card::Paragraph,
         {{"type", "say"}, {"subtype", "baike"}, {"lid", "L1"}, {"baikepara", "true"}, {"rid", ""}}},
        {"entry without id", Card::EntryWithoutId, {{"type", "say"}, {"subtype", "baike"}, {"rid", ""}}},
        {"phone", Card::Phone, {{"type", "say"}, {"subtype", "firm"}, {"tel", "95580"}, {"rid", ""}}},
        {"similar question", Card::Similar, {{"type", "say"}, {"subtype", "autoAnswer"}, {"id", "g1"}, {"rid", ""}}},
        {"similar question without id",
         Card::SimilarWithoutId,
         {{"type", "say"}, {"subtype", "autoAnswer"}, {"rid", ""}}},
    };
    // Reports add up over the whole test, across both passes, so the counter grows with each case
    // and the newest report is the one compared.
    size_t expected = 0;
    for (const std::string rid : {"", "rid42"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " rid=" + rid);
            page->ridText = rid;
            // Built for the phone and question cases too, which do not read it. The paragraph
            // gives the card something to show in paragraph mode.
            auto entry = std::make_shared<YVQAReplyObject>();
            entry->title = "长城";
            if (c.card != Card::EntryWithoutId) entry->lid = "L1";
            auto p = std::make_shared<YVQABaikeParagraph>();
            p->title = "历史";
            p->anchor = "history";
            entry->paragraph.push_back(p);
            switch (c.card) {
                case Card::Entry:
                case Card::Weighted:
                case Card::Paragraph:
                case Card::EntryWithoutId: {
                    auto card = make<YVQABaikeView>(10);
                    // Both modes are set before the data goes in; they are what adds "weight" or
                    // "baikepara" to the report.
                    card->setWeight(c.card == Card::Weighted);
                    card->setBBaikeParagrph(c.card == Card::Paragraph);
                    card->updateData({entry});
                    card->moreBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
                    break;
                }
                case Card::Phone: {
                    auto card = make<YVQAPhoneView>(10);
                    card->updatePhoneList(firms(1));
                    card->tableViewDidSelectRowAtIndexPath(card->m_tableView.get(), {0, 0});
                    auto sheet = UIActionSheet::visibleActionSheet();
                    ASSERT_TRUE(sheet);
                    sheet->tapButtonAtIndex(sheet->destructiveButtonIndex());
                    testenv::settle(0.4);
                    break;
                }
                case Card::Similar:
                case Card::SimilarWithoutId: {
                    auto card = make<YVQARecommendView>(430, false);
                    card->updateWithQuestionArray({cardtest::question(c.card == Card::Similar ? "g1" : "", "好", true)},
                                                  1);
                    card->tableViewDidSelectRowAtIndexPath(card->m_tableView.get(), {0, 0});
                    break;
                }
            }
            auto sent = sentReports(++expected);
            ASSERT_EQ(sent.size(), expected);
            // "rid" is the last pair in every row of the table, so replacing its value turns the
            // expectation into the one for this pass.
            Pairs want = c.withoutRid;
            want.back().second = rid;
            EXPECT_EQ(sent.back(), want);
        }
    }
}

TEST_F(CardTest, ReportWithoutPageCarriesEmptyRid) {
    // Made without the fixture's make(), so the card has no page as its delegate to ask for a
    // request id.
    auto card = YVQACardView::create<YVQABaikeView>(CGRectMake(5, 10, 310, 10));
    auto entry = std::make_shared<YVQAReplyObject>();
    entry->lid = "L9";
    card->updateData({entry});
    card->seeMore();
    auto sent = sentReports(1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Pairs{{"type", "say"}, {"subtype", "baike"}, {"lid", "L9"}, {"rid", ""}}));
}

// ---------------------------------------------------------------- title, empty and pointer cards

TEST_F(CardTest, TitleCard) {
    auto title = YVQATitleView::loadFromNib();
    title->delegate = page;
    host->addSubview(title);
    // 120 letters are cut to 99 and an ellipsis, 100 characters together.
    title->updateWithTitle(std::string(120, 'a'));
    EXPECT_EQ(title->titleLabel->text(), std::string(99, 'a') + "…");
    EXPECT_DOUBLE_EQ(title->titleLabel->frame().size.height, 42);
    EXPECT_DOUBLE_EQ(title->frame().size.height, 57);
    // Half the width as corner radius makes the avatar round.
    EXPECT_DOUBLE_EQ(title->avatarBtn->layer()->cornerRadius(), title->avatarBtn->frame().size.width / 2);
    // Nobody signed in: the placeholder stays.
    EXPECT_NE(title->recursiveDescription().find("defaultAvatarLarge.png"), std::string::npos);
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*title->titleLabel));
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*title->avatarBtn));
    // Both taps land, yet the page hears of the title's alone.
    EXPECT_EQ(page->calls, (std::vector<std::string>{"titleClick"}));
    EXPECT_EQ(hexRGBA(title->backgroundColor()), 0xffffffffu);  // white again after the touch
}

TEST_F(CardTest, EmptyCardAndPointer) {
    // 447 points: the 57 in the subtraction is the title card's height as checked above. The dump
    // pins the whole layout, with picture and button centred over 310 points: 86 + 138 + 86 and 40
    // + 230 + 40.
    auto empty = make<YVQAEmptyView>(568 - 64 - 57);
    EXPECT_EQ(empty->recursiveDescription(),
              "YVQAEmptyView frame={{5, 10}, {310, 447}}\n"
              "  UILabel frame={{0, 25}, {310, 25}} text=\"您的问题暂时没有答案\"\n"
              "  UILabel frame={{0, 56}, {310, 25}} text=\"快向大家提问吧\"\n"
              "  UIImageView frame={{86, 101}, {138, 138}} image=\"qaEmptyImg.png\"\n"
              "  UIView frame={{0, 239}, {310, 80}}\n"
              "    UIButton frame={{40, 2}, {230, 38}} title=\" 向悠维社区求助\"\n"
              "      UIImageView frame={{47.5, 11}, {18, 16}} image=\"iconMsgAsk_white.png\"\n"
              "      UILabel frame={{65.5, 9.5}, {117, 19}} text=\" 向悠维社区求助\"\n");
    empty->askButton->sendActionsForControlEvents(UIControlEventTouchUpInside);

    auto pointer = make<YVEmptyMoreView>(70);
    pointer->moreButton->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(page->calls, (std::vector<std::string>{"ask", "emptyMoreSeeMore"}));
    EXPECT_DOUBLE_EQ(pointer->moreButton->frame().origin.y, 32);
    // The arrow is pushed to the right through the left inset, 250 points for a card 310 wide.
    EXPECT_EQ(pointer->moreButton->imageEdgeInsets().left, 310 - 60);
    EXPECT_TRUE(sentReports(0).empty());
}

// The footer buttons draw their arrow after their title, at the place the card gives it, never
// over the title's text.
TEST_F(CardTest, FooterArrowsFollowTheirTitles) {
    // The cards are not filled, since the arrow's place is fixed by the card and not by its data.
    auto riddles = make<YVRiddleView>(10);
    auto phones = make<YVQAPhoneView>(10);
    auto pointer = make<YVEmptyMoreView>(70);
    const struct {
        const char* name;
        UIButton* button;
        double arrowX;
    } cases[] = {
        {"riddle card", riddles->moreBtn.get(), 100 - 13},
        {"phone card", phones->moreBtn.get(), 100 - 13},
        {"pointer card", pointer->moreButton.get(), 310 - 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.button);
        // The frames below come from the button's layout, so it has to run first.
        c.button->layoutIfNeeded();
        const CGRect arrow = c.button->imageView()->frame();
        const CGRect title = c.button->titleLabel()->frame();
        EXPECT_GT(arrow.size.width, 0);
        EXPECT_DOUBLE_EQ(arrow.origin.x, c.arrowX);
        // The title ends kArrowGap before the arrow; its width equals what it needs on its own, so
        // the gap is not won by cutting the text.
        EXPECT_DOUBLE_EQ(CGRectGetMaxX(title), c.arrowX - YVQACardView::kArrowGap);
        EXPECT_DOUBLE_EQ(title.size.width, c.button->titleLabel()->sizeThatFits(CGSizeZero).width) << "not cut";
        EXPECT_LE(CGRectGetMaxX(arrow), c.button->bounds().size.width);
    }
}

// ---------------------------------------------------------------- recommended answer

TEST_F(CardTest, RecommendedAnswer) {
    // A name of 20 characters is cut to 12 and an ellipsis. An anonymous answer shows the fixed
    // name in place of the nickname, and its avatar must not lead to the user although the id is
    // set.
    struct Case {
        const char* name;
        bool anonymous;
        std::string nickname;
        std::string shownName;
        bool avatarTapCalls;
    };
    const Case cases[] = {
        {"named", false, "张三", "张三", true},
        {"long name", false, std::string("一二三四五六七八九十一二三四五六七八九十"), "一二三四五六七八九十一二…",
         true},
        {"anonymous", true, "李四", "匿名用户", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The page is shared by the cases, so the calls of the last one are dropped.
        page->calls.clear();
        auto q = cardtest::question("q1", "问题");
        q->answer[0]->anonymous = c.anonymous;
        q->answer[0]->content = std::string(300, 'x');
        q->answer[0]->user = std::make_shared<YVUserObject>();
        q->answer[0]->user->nickname = c.nickname;
        q->answer[0]->user->dataID = "u5";
        auto card = make<YVQAGoodAnswer>(10);
        card->updateWithAnswer(q);
        EXPECT_EQ(card->infoLabel->text(), c.shownName);
        // 300 letters are cut to 179 and an ellipsis, 180 characters together.
        EXPECT_EQ(card->textLabel->text(), std::string(179, 'x') + "…");
        const double text = card->textLabel->frame().size.height;
        EXPECT_DOUBLE_EQ(card->frame().size.height, text + 102);
        // The strip starts at text + 66 and the card ends at text + 102, which leaves it 36
        // points.
        EXPECT_DOUBLE_EQ(card->infoView->frame().origin.y, 50 + text + 16);
        card->imgBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
        card->moreBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
        if (c.avatarTapCalls) {
            EXPECT_EQ(page->calls, (std::vector<std::string>{"avatarBtnClick", "googdAnswerSeeMore"}));
            EXPECT_EQ(page->avatar, "u5");
        } else {
            EXPECT_EQ(page->calls, (std::vector<std::string>{"googdAnswerSeeMore"}));
        }
        card->removeFromSuperview();
    }
}

}  // namespace
