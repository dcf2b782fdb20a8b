/*
 * Shows a list of questions as a card that takes its height from its rows. build creates the
 * strip, the title and the table once, with the card as the table's data source and delegate, and
 * must run before updateWithQuestionArray. That method settles the strip, stores the questions,
 * reloads the table and resizes the card. Row heights come from filling a cell and asking for its
 * height, so the same layout code serves both measuring and display. Taps on a row, the strip or
 * the ask button are passed to the card's delegate.
 */
#include "Yovenaiphone/robot/YVQARecommendView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVQARecCell.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

YVQARecommendView::YVQARecommendView(const CGRect& frame, bool footer)
    : YVQACardView(frame), containFooterView(footer) {}

void YVQARecommendView::build() {
    const double w = frame().size.width;
    auto me = self<YVQARecommendView>();

    // The strip is added first, behind the title strip, until sizing moves it under the rows.
    buildInfoView(nullptr, kArrowRight);
    moreBtn->setFrame(CGRectMake(205, 7, 100, 20));
    moreBtn->setContentHorizontalAlignment(UIControlContentHorizontalAlignment::Left);
    // Reads the width, so the frame must be set first: a left inset of 100 - 13 = 87 pushes the
    // arrow into the last 13 points, to the right of the text.
    moreBtn->setImageEdgeInsets(UIEdgeInsetsMake(0, moreBtn->frame().size.width - 13, 0, 0));
    // Both steps are needed: the parent view and the member each hold the line, and dropping one
    // alone would leave it alive.
    lineImgView->removeFromSuperview();
    lineImgView.reset();

    titleView = std::make_shared<UIView>(CGRectMake(0, 0, w, kTitleHeight));
    titleView->setBackgroundColor(colorFromHexString("#fbfbfb"));
    auto logo = std::make_shared<UIImageView>(UIImage::imageNamed("qayovenalogo.png"));
    logo->setFrame(CGRectMake(11, 7, 23, 23));
    titleView->addSubview(logo);
    auto title = std::make_shared<UILabel>(CGRectMake(39, 9, 150, 20));
    title->setText(YVLocalizedString("悠维社区相似问题"));
    title->setFont(UIFont::systemFontOfSize(16.5));
    title->setTextColor(colorFromHexString("#333333"));
    title->setBackgroundColor(UIColor::clearColor());
    titleView->addSubview(title);
    auto hairline = std::make_shared<UIView>(CGRectMake(0, 36, w, 0.5));
    hairline->setBackgroundColor(colorFromHexString("#dadada"));
    titleView->addSubview(hairline);
    addSubview(titleView);

    // The height of 380 is provisional; adjustHeightOfTableview replaces it with the height of the
    // content.
    m_tableView = std::make_shared<UITableView>(CGRectMake(0, kTableTop, w, 380));
    // The table is stretched to its full content, so there is nothing to scroll inside the card.
    m_tableView->scrollEnabled = false;
    m_tableView->separatorColor = colorFromHexString("#dadada");
    m_tableView->separatorInset = UIEdgeInsetsMake(0, 0, 0, 0);
    m_tableView->setDataSource(me);
    m_tableView->setDelegate(me);
    addSubview(m_tableView);

    if (containFooterView) {
        auto footer = std::make_shared<UIView>(CGRectMake(0, 0, w, kFooterHeight));
        footer->setBackgroundColor(colorFromHexString("#f1f1f1"));
        askButton = UIButton::buttonWithType(UIButtonType::Custom);
        // The button covers 17 to 55 of the 80-point footer, leaving 25 points of grey below it.
        askButton->setFrame(CGRectMake(0, 17, w, 38));
        askButton->setBackgroundColor(colorWithRGBHex(0x4caaf1));
        askButton->layer()->setBorderWidth(0.5);
        askButton->layer()->setBorderColor(colorWithRGBHex(0x69b2e0));
        askButton->layer()->setCornerRadius(4);
        askButton->setTitle(YVLocalizedString(" 向悠维社区求助"), UIControlStateNormal);
        askButton->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        askButton->titleLabel()->setFont(UIFont::systemFontOfSize(16));
        askButton->setImage(UIImage::imageNamed("iconMsgAsk_white.png"), UIControlStateNormal);
        askButton->setImage(UIImage::imageNamed("iconMsgAsk_white.png"), UIControlStateHighlighted);
        askButton->addTarget(me, &YVQARecommendView::ask, UIControlEventTouchUpInside);
        footer->addSubview(askButton);
        // As the table's own footer it counts in contentSize, so the card's height needs no
        // separate term for it.
        m_tableView->setTableFooterView(footer);
    }
}

// The count may be larger than the list: 3 questions with a count of 12 keep the strip, while a
// count of 3 removes it. This is settled before the resize, which reads the strip's height.
void YVQARecommendView::updateWithQuestionArray(const std::vector<std::shared_ptr<YVQANewQuestion>>& questions,
                                                int64_t count) {
    // The caller's total decides, not the rows shown.
    if (count < kMoreThreshold) removeMoreBtn();
    // Must be stored before the reload, because the table's callbacks read their rows from
    // listArray.
    listArray = questions;
    m_tableView->reloadData();
    adjustHeightOfTableview();
}

// Adds up the table's content, the strip and the title. Rows of 124 and 110 with the 80-point
// footer make 314; with a strip of 30 the card is 314 + 30 + 37 = 381 high. A strip of height 0
// adds nothing and keeps its position.
void YVQARecommendView::adjustHeightOfTableview() {
    const double h = m_tableView->contentSize().height;
    const double strip = infoView->frame().size.height;
    CGRect t = m_tableView->frame();
    t.size.height = h;
    CGRect i = infoView->frame();
    if (strip > 0) i.origin.y = t.origin.y + h;
    const double cardHeight = h + strip + kTitleHeight;
    // The frames hold at once (the caller reads the height right away); only their display moves.
    UIView::animateWithDuration(kAnimationDuration, [view = weakSelf<YVQARecommendView>(), t, i, cardHeight] {
        // The block holds the card weakly, so it does not prolong the card's life; the frames it
        // applies are copies worked out beforehand.
        auto v = view.lock();
        if (!v) return;
        v->m_tableView->setFrame(t);
        v->setHeight(cardHeight);
        v->infoView->setFrame(i);
    });
}

void YVQARecommendView::seeMore() {
    if (auto d = delegate()) d->recommendSeeMore();
}

void YVQARecommendView::ask() {
    if (auto d = delegate()) d->ask(nullptr);
}

int64_t YVQARecommendView::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
    return static_cast<int64_t>(listArray.size());
}

// Returns a filled cell for the row, reusing one where possible. tableViewHeightForRowAtIndexPath
// calls it too, so a row may be filled several times, and filling must have no effect beyond the
// cell.
std::shared_ptr<UITableViewCell> YVQARecommendView::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                                   const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<YVQARecCell>(
        tableView->dequeueReusableCellWithIdentifier(YVQARecCell::kReuseIdentifier));
    if (!cell) {
        cell = YVQARecCell::loadFromNib();
        cell->setTag(indexPath.row);
        // Set only on creation: a cell that comes back for reuse was made here and already has its
        // delegate.
        cell->delegate = delegate();
    }
    // Must come before the fill, which reads it for the text widths and thus for the row height.
    cell->belongToQA = true;
    cell->selectionStyle = UITableViewCellSelectionStyle::Gray;
    // A negative row turns into a very large number here, so the one comparison below rejects it
    // along with rows past the end; such a cell is returned unfilled.
    const auto row = static_cast<size_t>(indexPath.row);
    if (row < listArray.size()) cell->updateCellWithData(listArray[row], indexPath);
    return cell;
}

// Fills a real cell to learn its height, as the height depends on how the answer wraps. Changes to
// the cell's layout therefore reach the table without a second formula.
double YVQARecommendView::tableViewHeightForRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<YVQARecCell>(tableViewCellForRowAtIndexPath(tableView, indexPath));
    return cell ? cell->cellHeight() : 0;
}

void YVQARecommendView::tableViewDidSelectRowAtIndexPath(UITableView* tableView, const NSIndexPath& indexPath) {
    // Done before the range check, so the grey highlight goes away even when the row has no
    // question.
    tableView->deselectRowAtIndexPath(indexPath, false);
    const auto row = static_cast<size_t>(indexPath.row);
    if (row >= listArray.size()) return;
    // The question and the delegate are held by local pointers, so they outlive the calls below
    // even if those replace the list.
    auto question = listArray[row];
    auto page = delegate();
    if (question && question->goodAnswer) sendTapReport(page, "autoAnswer", "id", question->dataID);
    if (page) page->cellClick(question);
}
