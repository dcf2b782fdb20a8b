/*
 * Builds the encyclopedia card and keeps its absolute layout in step with the entry shown.
 * updateData takes the entries, adds the meanings drop-down for two or more, and hands the first
 * entry to updateBaikeContent, which fills title, text, button and paragraph blocks. The text view
 * then reports its height to resizeContentViewTextLength, which stacks the blocks and the footer
 * below the text and tells the page. Taps read reply and baikeID, the entry on show, and placeText
 * reads textTop_ and openOffset_. build() must run first, since the other steps use its views
 * unchecked.
 */
#include "Yovenaiphone/robot/YVQABaikeView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVRobotLinks.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UILabel.h"

namespace {
constexpr YVQACardView::SourceMark kBaikeMark{"kazel.png", "卡泽百科", 8};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
}  // namespace

bool YVQABaikeView::showsAnything(const std::shared_ptr<YVQAReplyObject>& entry, bool paragraphMode) {
    if (!entry) return false;
    // An entry without title and text still leads to its page ("百科", "查看全部").
    if (YVRobotHasText(entry->lid) || YVRobotHasText(entry->title) || YVRobotHasText(entry->content)) return true;
    // A paragraph card takes its title and text from the first paragraph as well.
    const auto& first = entry->paragraph.empty() ? nullptr : entry->paragraph.front();
    // A null first paragraph counts as having nothing to show, and outside paragraph mode the
    // paragraphs cannot save an entry that has no id, title or text.
    return paragraphMode && first && (YVRobotHasText(first->title) || YVRobotHasText(first->content));
}

std::vector<std::shared_ptr<YVQAReplyObject>> YVQABaikeView::entriesShowingAnything(
    const std::vector<std::shared_ptr<YVQAReplyObject>>& entries, bool paragraphMode) {
    std::vector<std::shared_ptr<YVQAReplyObject>> shown;
    for (const auto& entry : entries)
        if (showsAnything(entry, paragraphMode)) shown.push_back(entry);
    return shown;
}

// Needs the card to be owned by a shared_ptr already, because self() supplies the delegate and the
// tap target; create() sees to that.
void YVQABaikeView::build() {
    auto me = self<YVQABaikeView>();
    titleView = std::make_shared<UIView>(CGRectMake(10, 0, 290, 43));
    titleView->setBackgroundColor(UIColor::clearColor());
    titleLabel = std::make_shared<UILabel>(CGRectMake(0, 16, 290, 20));
    titleLabel->setFont(UIFont::boldSystemFontOfSize(16.5));
    titleLabel->setTextColor(colorFromHexString("#333333"));
    titleLabel->setBackgroundColor(UIColor::clearColor());
    titleView->addSubview(titleLabel);
    addSubview(titleView);

    coreTextView = std::make_shared<YVCoreTextView>(CGRectMake(10, kTitleBottom, 290, 10));
    coreTextView->setBackgroundColor(UIColor::whiteColor());
    coreTextView->setDelegate(me);
    coreTextView->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(me, &YVQABaikeView::seeMore));
    addSubview(coreTextView);

    // This call creates moreBtn, so the button changes below must follow it. The new frame starts
    // 100 points further left and is 100 wider, which keeps the right edge at 305 and leaves room
    // for long titles.
    buildInfoView(&kBaikeMark, kMoreImage);
    moreBtn->setFrame(CGRectMake(105, 9, 200, 20));
    moreBtn->setImage(UIImage::imageNamed(kMoreImage), UIControlStateHighlighted);
    moreBtn->setTitleColor(colorFromHexString("#0c82da"), UIControlStateHighlighted);
}

void YVQABaikeView::updateData(const std::vector<std::shared_ptr<YVQAReplyObject>>& entries) {
    baikeArray = entries;
    double d = 12;
    if (entries.size() >= 2) {
        // With the label at y 16 and 20 high, the drop-down starts at 16 + 20 + 5 = 41.
        const double top = titleLabel->frame().origin.y + titleLabel->frame().size.height + 5;
        baikeMultiMeansView = YVQABaikeMultiMeansView::createWithFrame(CGRectMake(0, top, frame().size.width, 30));
        baikeMultiMeansView->delegate = self<YVQABaikeView>();
        addSubview(baikeMultiMeansView);
        d = baikeMultiMeansView->frame().size.height + 8;
    }
    // Without a drop-down this is 36 + 12 = 48; with one still at its initial height of 30 it is
    // 36 + 30 + 8 = 74.
    textTop_ = kTitleBottom + d;
    placeText();
    if (baikeMultiMeansView) {
        // Rows come from the tags present; each row remembers which entry it names.
        std::vector<std::string> names;
        meaningEntries_.clear();
        // The limit counts entries looked at, not rows made: an untagged entry among the first
        // seven uses up a place. If entry 1 of three has no tag, meaningEntries_ becomes {0, 2},
        // and a tap on row 1 shows entry 2.
        for (size_t i = 0; i < entries.size() && i < kMaxMeanings; ++i)
            if (entries[i] && entries[i]->tag) {
                names.push_back(*entries[i]->tag);
                meaningEntries_.push_back(i);
            }
        baikeMultiMeansView->setDataSource(names);
    }
    if (!entries.empty()) updateBaikeContent(entries.front());
}

// Works out y from stored values instead of moving the current frame, so repeated calls give the
// same place. For example, 48 for a plain entry becomes 48 - 38 = 10 when the entry has attr, and
// an open list adds openOffset_ to either.
void YVQABaikeView::placeText() {
    CGRect f = coreTextView->frame();
    f.origin.y = textTop_ - (reply && reply->attr ? kAttrShift : 0) + openOffset_;
    coreTextView->setFrame(f);
}

void YVQABaikeView::updateBaikeContent(const std::shared_ptr<YVQAReplyObject>& entry) {
    if (!entry) return;
    auto& e = *entry;
    if (baikeMultiMeansView) baikeMultiMeansView->setTitleLabelText(clipped(e.tag ? e.tag : e.title, 13));
    // Weighted mode changes the shared entry itself, so the copy of the pointer in baikeArray sees
    // the cut text too. Clearing the pictures here also makes the later image checks take the
    // branch without a picture.
    if (weight_) {
        e.content = clipped(e.content, 29);
        e.image.clear();
    }

    std::string button, title;
    if (!YVRobotHasText(e.title)) {  // an empty title reads as none: "百科", not "的百科"
        button = "查看全部";
        title = "百科";
    } else {
        button = e.attr ? clipped(e.title, 9) + "的百科" : "更多";
        const std::string t12 = clipped(e.title, 12);
        if (bBaikeParagrph && !e.paragraph.empty() && e.paragraph.front()) {
            // A paragraph title that already contains the entry's title stands alone, otherwise
            // the two are joined: "猫" with "习性" gives "猫习性", while "猫" with "猫的习性" stays "猫的习性".
            const std::string p = e.paragraph.front()->title.value_or("");
            title = contains(p, t12) ? p : t12 + p;
        } else {
            title = t12 + "的百科";
        }
    }

    // Set before placeText() and layOutText(), because both placeText and
    // resizeContentViewTextLength read attr from reply; set later, they would use the previous
    // entry's position.
    reply = entry;
    // Every entry is laid out from the same base, so switching meanings never accumulates moves.
    titleView->setHidden(e.attr);
    coreTextView->setTextColor(e.attr ? colorFromHexString("#333333") : nullptr);
    placeText();

    moreBtn->setTitle(button, UIControlStateNormal);
    // Must follow setTitle, since the title's inset is measured from its text. The button is 200
    // wide, so the arrow sits at 190.
    placeArrowAfterTitle(*moreBtn, moreBtn->frame().size.width - 10);
    titleLabel->setText(title);

    coreTextView->setBBaikePara(bBaikeParagrph);
    coreTextView->update(e);
    const double h = coreTextView->getHeight();
    // Provisional room below the text: 30 points, or 90 with a picture.
    double extra = 30;
    if (!e.image.empty()) {
        coreTextView->loadButtonImgView(e.image.front());
        extra = 90;
    }
    baikeID = e.lid;
    CGRect t = coreTextView->frame();
    t.size.height = h + extra;
    coreTextView->setFrame(t);

    if (e.paragraph.size() > 1) {
        if (!baikeContentView) {
            // The y of 400 is only a starting value; resizeContentViewTextLength puts the blocks
            // under the text.
            baikeContentView = std::make_shared<YVQABaikeContentView>(CGRectMake(2, 400, frame().size.width, 20));
            baikeContentView->delegate = self<YVQABaikeView>();
            addSubview(baikeContentView);
        }
        std::vector<std::string> names;
        // A null paragraph still adds an empty name, so that a block's index matches the index in
        // reply->paragraph that contentLabelClick uses.
        for (auto& p : e.paragraph) names.push_back(p ? p->title.value_or("") : "");
        baikeContentView->fillContentWithTextArray(names);
        baikeContentView->setBackgroundColor(UIColor::clearColor());
    } else if (baikeContentView) {
        // Dropping the pointer as well matters, because the layout code takes a non-null
        // baikeContentView to mean that there are blocks to place.
        baikeContentView->removeFromSuperview();
        baikeContentView.reset();
    }
    bringSubviewToFront(infoView.get());
    if (baikeContentView) bringSubviewToFront(baikeContentView.get());

    setHeight(t.size.height + infoView->frame().size.height + 20 +
              (baikeMultiMeansView ? baikeMultiMeansView->frame().size.height : 0) +
              (baikeContentView ? baikeContentView->frame().size.height : 0));
    // The text at its final size gives the card its final height now, before it is first drawn.
    coreTextView->layOutText();
}

// Stacks everything below the text from the reported height. A height of 100 without attr,
// drop-down or blocks puts the footer at 157 and makes the card 157 + 37 = 194 high. Blocks 60
// high would sit at 157 and push the footer to 157 + 60 + 17 = 234.
void YVQABaikeView::resizeContentViewTextLength(double textHeight, int64_t textLength) {
    double y = textHeight;
    // A text under 50 long beside a picture counts as 135 high, whatever its own height, to leave
    // room for the picture.
    if (textLength < 50 && reply && !reply->image.empty()) y = 135;
    y += reply && reply->attr ? 20 : 57;
    if (baikeMultiMeansView && baikeMultiMeansView->frame().size.height != 0)
        y += baikeMultiMeansView->frame().size.height;
    if (baikeContentView) {
        CGRect b = baikeContentView->frame();
        b.origin.y = y;
        baikeContentView->setFrame(b);
        if (b.size.height != 0) y += b.size.height + 17;
    }
    CGRect i = infoView->frame();
    i.origin.y = y;
    infoView->setFrame(i);
    y += i.size.height;
    setHeight(y);
    if (auto d = delegate()) d->updateViewLayout();
}

void YVQABaikeView::changeOriginYOffsetBExpanded(UIView* view, double offset, bool expanded) {
    if (!view) return;
    CGRect f = view->frame();
    f.origin.y += expanded ? offset : -offset;
    view->setFrame(f);
}

void YVQABaikeView::headerViewClickExpanded(bool expanded) {
    if (!baikeMultiMeansView) return;
    // The list still has its open height here, when opening and when closing alike.
    const double o = baikeMultiMeansView->m_tableView->frame().size.height + 8;
    const double before = openOffset_;
    openOffset_ = expanded ? o : 0;
    // Moving by the difference makes a repeated call harmless. With a list 105 high, opening moves
    // things by 113, a second opening by 0, and closing by -113.
    const double delta = openOffset_ - before;
    placeText();
    // The sign is already in delta, so the flag stays true for closing too. The helper ignores a
    // null view, which covers a card without paragraph blocks.
    changeOriginYOffsetBExpanded(infoView.get(), delta, true);
    changeOriginYOffsetBExpanded(baikeContentView.get(), delta, true);
    setHeight(frame().size.height + delta);
    if (auto d = delegate()) d->updateViewLayout();
}

void YVQABaikeView::cellClickAtIndexPath(const NSIndexPath& indexPath) {
    // A row can be tapped only in an open list, so this toggle closes it. The text view and the
    // blocks are then reset before the new entry fills them.
    if (baikeMultiMeansView) baikeMultiMeansView->headerViewClick();
    coreTextView->resetObject();
    if (baikeContentView) baikeContentView->resetSubView();
    const auto row = static_cast<size_t>(indexPath.row);
    // A negative row turns into a huge size_t and fails the first test, so the entry on show
    // stays.
    if (row < meaningEntries_.size() && meaningEntries_[row] < baikeArray.size())
        updateBaikeContent(baikeArray[meaningEntries_[row]]);
}

// Serves both the footer button and a tap on the text. The report and the click count go out even
// when the page is gone; only the navigation needs it.
void YVQABaikeView::seeMore() {
    auto page = delegate();
    std::vector<std::pair<std::string, std::string>> extra;
    if (weight_) extra.emplace_back("weight", "true");
    if (bBaikeParagrph) extra.emplace_back("baikepara", "true");
    sendTapReport(page, "baike", "lid", baikeID, extra);
    if (page) {
        // With id "12" and anchor "3" the page receives "12#3". If there are no paragraphs or the
        // first is null, the entry itself opens.
        auto first = reply && !reply->paragraph.empty() ? reply->paragraph.front() : nullptr;
        if (bBaikeParagrph && first)
            page->baikeSeeParagraph(baikeID.value_or("") + "#" + first->anchor.value_or(""));
        else
            page->baikeSeeMore(baikeID);
    }
    YVStatisticsManager::buttonClickedAtPageExtra(weight_ ? "QAWeekBaikeCell" : "QABaikeCell", kStatisticsPage, {});
}

// Opens the section of the tapped block; an index outside the shown entry's paragraphs is ignored,
// and a null paragraph gives an empty anchor after the "#".
void YVQABaikeView::contentLabelClick(int64_t index) {
    if (!reply || index < 0 || static_cast<size_t>(index) >= reply->paragraph.size()) return;
    auto& p = reply->paragraph[static_cast<size_t>(index)];
    if (auto page = delegate()) page->baikeSeeParagraph(baikeID.value_or("") + "#" + (p ? p->anchor.value_or("") : ""));
}
