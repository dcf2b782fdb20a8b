// The nearby-places card (rows, growth, the action strip and the dial offer) and the
// world-records card (the large record, the growing list, taps).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/robot/YVNewQAViewController.h"
#include "Yovenaiphone/robot/YVQANearlyAttachView.h"
#include "Yovenaiphone/robot/YVQANearlyCell.h"
#include "Yovenaiphone/robot/YVQANearlyView.h"
#include "Yovenaiphone/robot/YVQANearlyViewController.h"
#include "Yovenaiphone/robot/YVRobotLinks.h"
#include "Yovenaiphone/robot/YVWTCellView.h"
#include "Yovenaiphone/robot/YVWTListView.h"
#include "Yovenaiphone/robot/YVWorldTopView.h"
#include "Yovenaiphone/widgets/YVImageButton.h"
#include "platform/clients/SystemNotice.h"
#include "platform/clients/URLOpener.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/Luminance.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/Yovenaiphone/robot/CardTestSupport.h"
#include "tests/support/Settle.h"

namespace {

using cardtest::CardTest;

// Checks two answer cards, nearby places and world records, from the text in one row up to the
// calls, pages and reports that a tap leads to. PlacesPage stands in for the page that owns the
// cards: its callbacks write what they receive into one list, so a test can compare kind, argument
// and order together. The fixture keeps this page under two pointers and supplies sample records,
// which the tests adjust where a case needs it. Growth is tested by pressing the "查看更多" button and
// comparing row counts and frames after each press.
struct PlacesPage : cardtest::FakePage {
    // One entry per callback, in order of arrival. An absent link or number is written as "-",
    // which keeps it apart from the text "NULL" that a record may carry.
    std::vector<std::string> opened;
    void shopItemClick(const std::shared_ptr<YVQAItem>& i) override {
        opened.push_back("shop " + i->ShopName.value_or(""));
    }
    void attachPostionClick(const std::optional<std::string>& u) override {
        opened.push_back("position " + u.value_or("-"));
    }
    void attachGotoClick(const std::optional<std::string>& u) override { opened.push_back("goto " + u.value_or("-")); }
    void attachLeftClick(const std::optional<std::string>& u) override { opened.push_back("left " + u.value_or("-")); }
    void attachDailClick(const std::optional<std::string>& n) override { opened.push_back("dial " + n.value_or("-")); }
    void worldTopItemClick(const std::shared_ptr<YVTopWorldItem>& r) override {
        opened.push_back("record " + r->title.value_or(""));
    }
};

class PlacesAndRecords : public CardTest {
protected:
    void SetUp() override {
        CardTest::SetUp();
        places = std::make_shared<PlacesPage>();
        // Puts the recording page in the place of the base fixture's page, after the base set-up
        // so that this one stays. Both pointers own the same object, and a test that wants the
        // page gone has to reset both.
        page = places;
    }
    // A place with its fields filled in, closed by default. The "|" in the map link and in the
    // tags is there on purpose, since tags are split at it and links must escape it. The left link
    // holds the text "NULL", which counts as no link.
    static std::shared_ptr<YVQAItem> place(const std::string& name) {
        auto p = std::make_shared<YVQAItem>();
        p->ShopName = name;
        p->AvgPrice = "68";
        p->SnapTags = "a|b|c";
        p->distance = "523";
        p->Star = "35";
        p->Address = "西湖路1号";
        p->PhoneNo = "0571-8888";
        p->coord_url = "http://127.0.0.1/map?a|b";
        p->goto_url = "https://127.0.0.1/route";
        p->left_url = "NULL";
        return p;
    }
    // The source type decides whether rows show prices: they do for the default 10001 and do not
    // for 10003.
    static std::shared_ptr<YVQAReplyObject> reply(std::vector<std::shared_ptr<YVQAItem>> items,
                                                  int64_t source = 10001) {
        auto r = std::make_shared<YVQAReplyObject>();
        r->results = std::make_shared<YVQAResult>();
        r->results->sourceType = source;
        r->results->item = std::move(items);
        return r;
    }
    // The id is made from the title, so a report can be traced to its record. The line break
    // inside the content is there for LargeRecordLayout, which expects it to be gone from the
    // label.
    static std::shared_ptr<YVTopWorldItem> record(const std::string& title, bool picture = true) {
        auto r = std::make_shared<YVTopWorldItem>();
        r->title = title;
        r->dataID = "id-" + title;
        r->content = "世界\r\n之最";
        r->url = "http://127.0.0.1/topworld";
        if (picture) r->image = "http://127.0.0.1/pic.png";
        return r;
    }
    std::shared_ptr<PlacesPage> places;
};

// The same input goes through both formatters. Below 1000 a distance stays in metres, from 1000 on
// it is divided by 1000: 999 gives "999.0m", 1000 gives "1.0Km" and 1500 gives "1.5Km". A price
// passes unchanged. "NULL" and an absent value are treated alike, as an empty distance and as "暂无"
// for the price.
TEST_F(PlacesAndRecords, PlaceTexts) {
    struct Case {
        std::optional<std::string> in;
        const char* distance;
        const char* price;
    };
    const Case cases[] = {{"523", "523.0m", "523"},  {"999", "999.0m", "999"}, {"1000", "1.0Km", "1000"},
                          {"1500", "1.5Km", "1500"}, {"NULL", "", "暂无"},     {std::nullopt, "", "暂无"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.value_or("(absent)"));
        EXPECT_EQ(YVQANearlyCell::distanceText(c.in), c.distance);
        EXPECT_EQ(YVQANearlyCell::priceText(c.in), c.price);
    }
    // Each tag is followed by a space, the last one too, so the text ends in a space.
    EXPECT_EQ(YVQANearlyCell::tagsText("a|b|c"), "a b c ");
    // Configured again (a reused row), the tags do not pile up.
    auto cell = YVQANearlyCell::loadFromNib();
    cell->updateCellWithData(place("x"), {0, 0});
    cell->updateCellWithData(place("x"), {0, 0});
    EXPECT_EQ(cell->snapLabel->text(), "a b c ");
    EXPECT_EQ(cell->distanceLabel->text(), "523.0m");
    EXPECT_EQ(cell->QANearlyAttachView->dailBtn->titleForState(UIControlStateNormal), "呼叫 0571-8888");
}

// The row's own texts (name, distance, price and its caption, tags) and its action strip's
// titles read on the row's white.
TEST_F(PlacesAndRecords, PlaceRowTextsReadOnWhite) {
    auto cell = YVQANearlyCell::loadFromNib();
    cell->updateCellWithData(place("x"), {0, 0});
    const double white = yv::relativeLuminance(*UIColor::whiteColor());
    // Compares the contrast of one ink against white with the shared readable limit. The text goes
    // into the trace, so a failure names the label or button concerned.
    auto readable = [&](const UIColor& ink, const std::string& text) {
        SCOPED_TRACE(text);
        EXPECT_GE(yv::contrastRatio(yv::relativeLuminance(ink), white), yv::kReadableContrast);
    };
    for (const UILabel* label : {cell->positionNameLabel.get(), cell->distanceLabel.get(), cell->AvgPriceLabel.get(),
                                 cell->AvgPriceInfoLabel.get(), cell->snapLabel.get()})
        readable(*label->textColor(), label->text());
    const auto& strip = *cell->QANearlyAttachView;
    for (const UIButton* button :
         {strip.positionBtn.get(), strip.gotoBtn.get(), strip.leftBtn.get(), strip.dailBtn.get()})
        readable(*button->titleColorForState(UIControlStateNormal), button->titleForState(UIControlStateNormal));
}

// An open row is 222 high with a phone and 183 without. The missing dial part takes 39 off both
// the row and its strip, which goes from 121 to 82. Closing a row lowers it to 97 but leaves the
// strip's own height alone.
TEST_F(PlacesAndRecords, PlaceRowHeightsAndPrices) {
    struct Case {
        const char* name;
        bool open;
        bool phone;
        int64_t source;
        double height;
        double strip;
        bool priceShown;
    };
    const Case cases[] = {
        {"closed", false, true, 10001, 97, 121, true},
        {"open with a phone", true, true, 10001, 222, 121, true},
        {"open without a phone", true, false, 10001, 183, 82, true},
        {"without prices", false, true, 10003, 97, 121, false},
    };
    auto cell = YVQANearlyCell::loadFromNib();  // one reused row for every case
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = place("店");
        p->bOpen = c.open;
        // A missing number arrives as the text "NULL", not as an absent value.
        if (!c.phone) p->PhoneNo = "NULL";
        // The cell is reused, so the price labels are shown again first. What the checks below see
        // then comes from this case's calls and not from an earlier case.
        cell->AvgPriceLabel->setHidden(false);
        cell->AvgPriceInfoLabel->setHidden(false);
        cell->updateCellWithData(p, {0, 0});
        cell->configPriceLabel(reply({p}, c.source));
        EXPECT_DOUBLE_EQ(cell->getHeight(), c.height);
        // The cell's frame knows only open and closed. An open row without a phone has a frame of
        // 222 while getHeight answers 183, so the row height has to be taken from getHeight.
        EXPECT_DOUBLE_EQ(cell->frame().size.height, c.open ? 222 : 97);
        EXPECT_DOUBLE_EQ(cell->QANearlyAttachView->frame().size.height, c.strip);
        // Without a number the dial part shrinks to zero width.
        EXPECT_DOUBLE_EQ(cell->QANearlyAttachView->dailView->frame().size.width, c.phone ? 254 : 0);
        // The separator is the last point of the real height: at 96 when closed, 221 when open,
        // 182 when open without a phone.
        EXPECT_DOUBLE_EQ(cell->seperatorView->frame().origin.y, c.height - 1);
        EXPECT_EQ(!cell->AvgPriceLabel->isHidden(), c.priceShown);
        EXPECT_EQ(!cell->AvgPriceInfoLabel->isHidden(), c.priceShown);
    }
}

// The card starts with at most 3 rows, then grows to 10, to 20 and to the full count. With 2
// places there is nothing to add and the button is hidden from the start.
TEST_F(PlacesAndRecords, NearbyCardGrowsInStepsAndTellsThePage) {
    // Counts the notifications the card posts. In spite of the name, one comes with each growth
    // step.
    int shrinks = 0;
    auto observer = std::make_shared<NSObject>();
    NSNotificationCenter::defaultCenter().addObserver(observer, YVQANearlyView::kShrinkNotification,
                                                      [&](const NSNotification&) { ++shrinks; });
    struct Case {
        size_t count;
        std::vector<int64_t> steps;  // rows shown, then after each "查看更多"
    };
    const Case cases[] = {{2, {2}}, {4, {3, 4}}, {25, {3, 10, 20, 25}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        shrinks = 0;
        auto card = make<YVQANearlyView>(360);
        card->updateNearlyList(reply(robottest::many(c.count, place)));
        for (size_t k = 0; k < c.steps.size(); ++k) {
            const int64_t rows = c.steps[k];
            EXPECT_EQ(card->m_tableView->numberOfRowsInSection(0), rows);
            // 97 for each row, less 1, plus 37 for the rest of the card: 3 rows give 291 - 1 + 37
            // = 327.
            EXPECT_DOUBLE_EQ(card->frame().size.height, rows * 97 - 1 + 37);
            // The button has to go exactly when the last row is in, not one press later.
            EXPECT_EQ(card->moreBtn->isHidden(), k + 1 == c.steps.size());
            EXPECT_EQ(card->infoView->superview().get(), card.get());  // the mark stays
            // The grown card reaches below the window: the button is pressed in place.
            if (k + 1 < c.steps.size()) card->moreBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
        }
        // One notification for each press and none for the first fill: 25 places take three
        // presses, so 3.
        EXPECT_EQ(shrinks, static_cast<int>(c.steps.size()) - 1);
        // This card makes its growth known through the notification alone and does not ask the
        // page for a layout, unlike the world-records card below.
        EXPECT_EQ(page->layouts, 0);
        card->removeFromSuperview();
    }
}

TEST_F(PlacesAndRecords, NearbyRowTapsAndActions) {
    auto card = make<YVQANearlyView>(360);
    auto open = place("开着的店");
    // The action strip belongs to the open state of a row, so the row starts open to have its
    // buttons within reach of a touch.
    open->bOpen = true;
    card->updateNearlyList(reply({open, place("第二家")}));
    // Cells exist only after a layout pass, and the next line needs one.
    window->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<YVQANearlyCell>(card->m_tableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    auto& strip = *cell->QANearlyAttachView;
    // Each of the four actions has a text button and an icon button. Eight taps must therefore
    // give four pairs of equal entries.
    for (auto& b : {strip.positionBtn, strip.posIconBtn, strip.gotoBtn, strip.gotoIconBtn, strip.leftBtn,
                    strip.leftIconBtn, strip.dailBtn, strip.dailIconBtn})
        ASSERT_TRUE(yv::UITouchSimulation::tapView(*b));
    // Selecting a row reports the shop itself. The second row is used, so its entry cannot be
    // confused with the strip taps on the first.
    card->tableViewDidSelectRowAtIndexPath(card->m_tableView.get(), {0, 1});
    // The card passes values on as they are stored, with the bare "|" and even "NULL". Escaping
    // and refusing are done by YVRobotRowLinkURL, which is checked next.
    EXPECT_EQ(places->opened,
              (std::vector<std::string>{"position http://127.0.0.1/map?a|b", "position http://127.0.0.1/map?a|b",
                                        "goto https://127.0.0.1/route", "goto https://127.0.0.1/route", "left NULL",
                                        "left NULL", "dial 0571-8888", "dial 0571-8888", "shop 第二家"}));
    // The links as the web page opens them.
    EXPECT_EQ(YVRobotRowLinkURL(std::string("http://127.0.0.1/map?a|b")).value_or("-"), "http://127.0.0.1/map?a%7Cb");
    // These give no page address: an absent link, the text "NULL", and schemes other than those of
    // web pages. A "tel:" link is refused here because it is no page; DialOfferCancelsOrCalls
    // shows the screen handing it to the system.
    for (std::optional<std::string> refused :
         {std::optional<std::string>(), std::optional<std::string>("NULL"), std::optional<std::string>("tel:0571"),
          std::optional<std::string>("javascript:x|y")})
        EXPECT_FALSE(YVRobotRowLinkURL(refused)) << refused.value_or("(absent)");
}

TEST_F(PlacesAndRecords, DialOfferCancelsOrCalls) {
    auto screen = std::make_shared<YVQANearlyViewController>();
    // The rows are set before the push, so they are there when the screen loads its table.
    screen->listArray = {place("店")};
    push(screen);
    struct Case {
        const char* button;
        bool dials;
    };
    for (const auto& c : {Case{"取消", false}, Case{"呼叫", true}}) {
        SCOPED_TRACE(c.button);
        // The record of opened addresses is shared and keeps growing, so the checks compare with
        // the size before the tap and not with a fixed count.
        const size_t before = yv::URLOpener::shared().record().size();
        screen->attachDailClick(std::string("0571-8888"));
        auto alert = UIAlertView::visibleAlertView();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "");
        EXPECT_EQ(alert->message(), "0571-8888");
        EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex()), "取消");
        // Finds the button by its title, so the test does not depend on which side cancel is. The
        // check after it catches the case where neither button has that title.
        const int64_t index = alert->buttonTitleAtIndex(0) == c.button ? 0 : 1;
        ASSERT_EQ(alert->buttonTitleAtIndex(index), c.button);
        alert->tapButtonAtIndex(index);
        testenv::settle(1);
        const auto& opened = yv::URLOpener::shared().record();
        ASSERT_EQ(opened.size(), before + (c.dials ? 1 : 0));
        if (c.dials) {
            EXPECT_EQ(opened.back().url, "tel://0571-8888");
        }
    }
    // Rows open and close in place; a "NULL" link opens nothing.
    screen->tableViewDidSelectRowAtIndexPath(screen->m_tableView.get(), {0, 0});
    EXPECT_TRUE(screen->listArray[0]->bOpen);
    // 222 is the height of an open row with a phone, so the click changed the row's height and not
    // just its flag.
    EXPECT_DOUBLE_EQ(screen->tableViewHeightForRowAtIndexPath(screen->m_tableView.get(), {0, 0}), 222);
    const size_t before = yv::URLOpener::shared().record().size();
    screen->attachLeftClick(std::string("NULL"));
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_EQ(yv::URLOpener::shared().record().size(), before);
    // A phone number goes to the system, which offers to call it; no page opens.
    screen->attachLeftClick(std::string("tel:0571-8888"));
    EXPECT_EQ(nav->topViewController(), screen);
    ASSERT_EQ(yv::URLOpener::shared().record().size(), before + 1);
    EXPECT_EQ(yv::URLOpener::shared().record().back().url, "tel:0571-8888");
    EXPECT_EQ(yv::SystemNotice::current(), "拨打电话：0571-8888");
    // Comes last because it puts a web page on top of the screen that the earlier checks expect to
    // see there.
    screen->attachGotoClick(std::string("https://127.0.0.1/route"));
    EXPECT_NE(nav->topViewController(), screen);
}

// The first record fills the large view and the rest go to the list, so 25 records leave 24 rows,
// shown as 3, 10, 20 and 24. A single record has no list at all.
TEST_F(PlacesAndRecords, WorldRecordsByCount) {
    struct Case {
        size_t count;
        std::vector<int64_t> steps;  // list rows shown, then after each "查看更多"
    };
    const Case cases[] = {{1, {}}, {2, {1}}, {4, {3}}, {5, {3, 4}}, {25, {3, 10, 20, 24}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // The fake page is shared by all cases, so its count of layout requests starts again for
        // each.
        page->layouts = 0;
        auto card = make<YVWorldTopView>(510);
        // The generator passes only a title. The lambda leaves the picture argument at its
        // default, which a plain function pointer could not do.
        card->updateContent(robottest::many(c.count, [](const std::string& t) { return record(t); }));
        const double large = card->cellView->frame().size.height;
        // The offset marks where the large view ends; the list starts 10 below it.
        EXPECT_DOUBLE_EQ(card->offset, large);
        if (c.steps.empty()) {
            EXPECT_DOUBLE_EQ(card->frame().size.height, large);
            // Gives any delayed work its turn. The height must still be that of the large view
            // afterwards, so no list is added late.
            testenv::settle(0);
            EXPECT_DOUBLE_EQ(card->frame().size.height, large);
            card->removeFromSuperview();
            continue;
        }
        testenv::settle(0);  // the list is sized one turn later
        auto& list = *card->listView;
        EXPECT_DOUBLE_EQ(list.frame().origin.y, large + 10);
        for (size_t k = 0; k < c.steps.size(); ++k) {
            const int64_t rows = c.steps[k];
            const bool last = k + 1 == c.steps.size();
            EXPECT_EQ(list.m_tableView->numberOfRowsInSection(0), rows);
            // Below the large view come the gap of 10, a 37 point head, 75 for each row less 1,
            // and 33 at the foot. Three rows add 10 + 37 + 224 + 33 = 304.
            EXPECT_DOUBLE_EQ(card->frame().size.height, large + 10 + 37 + 75 * rows - 1 + 33);
            // The foot's frame is relative to the list, so the list's origin is added to compare
            // it with the card. The two must end at the same point, or the card would cut the foot
            // off or leave a gap.
            EXPECT_DOUBLE_EQ(CGRectGetMaxY(list.bottomInfoView->frame()) + list.frame().origin.y,
                             card->frame().size.height);
            EXPECT_EQ(list.moreBtn->isHidden(), last);
            // Button and hint change places: the hint appears only when the last row is shown and
            // the button has gone.
            EXPECT_EQ(list.indicatorLabel->isHidden(), !last);
            if (!last) list.moreBtn->sendActionsForControlEvents(UIControlEventTouchUpInside);
        }
        // One layout request when the list is first sized and one for each press, so 25 records
        // make 4. Without these requests the page could not move the cards below.
        EXPECT_EQ(page->layouts, static_cast<int>(c.steps.size()));
        EXPECT_EQ(list.indicatorLabel->text(), "请到\"精彩\"中探索更多\"世界之最\"");
        card->removeFromSuperview();
    }
}

TEST_F(PlacesAndRecords, LargeRecordLayout) {
    auto card = make<YVWorldTopView>(510);
    card->updateContent({record("有图"), record("b")});
    auto& large = *card->cellView;
    // Both large views in this test carry the same content, so this height serves for the one
    // without a picture as well.
    const double text = large.infoLabel->frame().size.height;
    // The sample content has a line break in the middle; the label shows the text joined.
    EXPECT_EQ(large.infoLabel->text(), "世界之最");
    EXPECT_DOUBLE_EQ(large.infoLabel->frame().origin.y, 193);
    EXPECT_DOUBLE_EQ(large.frame().size.height, 193 + text + 50);
    card->removeFromSuperview();
    auto bare = make<YVWorldTopView>(510);
    bare->updateContent({record("无图", false)});
    EXPECT_TRUE(bare->cellView->infoImgView->isHidden());
    // Without a picture the text starts at 45 and not at 193, so the view is 148 lower. The 50
    // below the text stays the same.
    EXPECT_DOUBLE_EQ(bare->cellView->infoLabel->frame().origin.y, 45);
    // A single record brings no list, so the height of the card is that of its large view.
    EXPECT_DOUBLE_EQ(bare->frame().size.height, 45 + text + 50);
}

// Each tap does two things: it opens the record through the page and sends a report with the
// record's id and the page's rid.
TEST_F(PlacesAndRecords, RecordTapsReportThenOpenThenRecord) {
    page->ridText = "rid-9";
    auto card = make<YVWorldTopView>(510);
    auto noID = record("无编号");
    noID->dataID.reset();
    // The first record becomes the large view, so list row 0 is the second record and row 1 is the
    // one without an id.
    card->updateContent({record("珠穆朗玛峰"), record("乔戈里峰"), noID});
    // The list gets its size one turn after the content is set. The layout pass after it makes the
    // views ready for touches.
    testenv::settle(0);
    window->layoutIfNeeded();
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*card->cellView->moreBtn));
    // The title opens the large record just as the button does, and sends a second, equal report.
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*card->cellView->titleLabel));
    card->listView->tableViewDidSelectRowAtIndexPath(card->listView->m_tableView.get(), {0, 1});
    EXPECT_EQ(places->opened, (std::vector<std::string>{"record 珠穆朗玛峰", "record 珠穆朗玛峰", "record 无编号"}));
    // Reports travel side by side: compared in any order. A record without an id names none.
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    auto sorted = [](std::vector<Pairs> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    const Pairs first{{"type", "say"}, {"subtype", "sjzz"}, {"lid", "id-珠穆朗玛峰"}, {"rid", "rid-9"}};
    // A missing id leaves the "lid" pair out altogether, where a missing page keeps "rid" with an
    // empty value.
    const Pairs withoutID{{"type", "say"}, {"subtype", "sjzz"}, {"rid", "rid-9"}};
    EXPECT_EQ(sorted(sentReports(3)), sorted(std::vector<Pairs>{first, first, withoutID}));
    // Without a page the report carries an empty rid and nothing opens.
    page.reset();
    places.reset();
    card->listView->tableViewDidSelectRowAtIndexPath(card->listView->m_tableView.get(), {0, 0});
    const Pairs orphan{{"type", "say"}, {"subtype", "sjzz"}, {"lid", "id-乔戈里峰"}, {"rid", ""}};
    // The list includes the three earlier reports, so this shows both that the orphan report was
    // sent and that nothing else was.
    EXPECT_EQ(sorted(sentReports(4)), sorted(std::vector<Pairs>{first, first, withoutID, orphan}));
}

}  // namespace
