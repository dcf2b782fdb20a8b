/*
 * Shows a growing list of records inside a panel whose height follows its table. build makes the
 * subviews once; updateContent then stores the records, picks how many rows to show and reloads,
 * and adjustHeightOfTableview sizes the table, the strip under it and the panel before telling the
 * card. currentCount is the shared state: the table asks for that many rows while listArray holds
 * the full set, so currentCount must be changed before reloadData and must not pass the list's
 * size. Taps travel the other way, from the table through this class to the card.
 */
#include "Yovenaiphone/robot/YVWTListView.h"

#include <algorithm>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVQACardView.h"
#include "Yovenaiphone/robot/YVWTListCell.h"
#include "Yovenaiphone/robot/YVWorldTopView.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

YVWTListView::YVWTListView(const CGRect& frame) : UIView(frame) {
    layer()->setCornerRadius(4);
    setClipsToBounds(true);
}

void YVWTListView::build(const std::shared_ptr<YVWorldTopView>& card) {
    delegate = card;
    // The width is read once here, so the panel's frame must have its final width before build
    // runs.
    const double W = frame().size.width;
    infoView = std::make_shared<UIView>(CGRectMake(0, 0, W, kHeaderHeight));
    infoView->setBackgroundColor(UIColor::whiteColor());
    auto icon = std::make_shared<UIImageView>(UIImage::imageNamed("qaworldTopIcon.png"));
    icon->setFrame(CGRectMake(11, 7, 23, 23));
    infoView->addSubview(icon);
    auto title = std::make_shared<UILabel>(CGRectMake(39, 9, 150, 20));
    title->setText(YVLocalizedString("热门之最"));
    title->setFont(UIFont::systemFontOfSize(16.5));
    title->setTextColor(colorFromHexString("#333333"));
    title->setBackgroundColor(UIColor::clearColor());
    infoView->addSubview(title);
    const yv::ImageViewOptions hairlineLook{.background = colorFromHexString("#dadada")};
    lineImgView = yv::makeImageView(hairlineLook, {.frame = CGRectMake(0, 36, W, 0.5)});
    infoView->addSubview(lineImgView);
    addSubview(infoView);

    // The height of 200 is only a starting value; adjustHeightOfTableview replaces it with the
    // height of the content, which is also why the table need not scroll by itself.
    m_tableView = std::make_shared<UITableView>(CGRectMake(0, kHeaderHeight, W, 200));
    m_tableView->scrollEnabled = false;
    m_tableView->separatorColor = colorWithRGBHex(0xe9e9e9);
    m_tableView->rowHeight = kRowHeight;
    m_tableView->setDataSource(self<YVWTListView>());
    m_tableView->setDelegate(self<YVWTListView>());
    addSubview(m_tableView);

    bottomInfoView = std::make_shared<UIView>(CGRectMake(0, CGRectGetMaxY(m_tableView->frame()), W, kBottomHeight));
    bottomInfoView->setBackgroundColor(UIColor::whiteColor());
    bLineImgView = yv::makeImageView(hairlineLook, {.frame = CGRectMake(0, 0, W, 0.5)});
    bottomInfoView->addSubview(bLineImgView);
    moreBtn = UIButton::buttonWithType(UIButtonType::Custom);
    moreBtn->setFrame(CGRectMake(205, 6, 100, 20));
    moreBtn->setTitle(YVLocalizedString("查看更多"), UIControlStateNormal);
    moreBtn->titleLabel()->setFont(UIFont::systemFontOfSize(15));
    moreBtn->setTitleColor(colorFromHexString("#0c82da"), UIControlStateNormal);
    moreBtn->setBackgroundColor(UIColor::clearColor());
    moreBtn->setImage(UIImage::imageNamed(YVQACardView::kArrowDown), UIControlStateNormal);
    YVQACardView::placeArrowAfterTitle(*moreBtn, moreBtn->frame().size.width - 13);
    moreBtn->addTarget(self<YVWTListView>(), &YVWTListView::seeMore, UIControlEventTouchUpInside);
    bottomInfoView->addSubview(moreBtn);
    // Lies over the same strip as the button and starts hidden; removeMoreBtn swaps the two.
    indicatorLabel = std::make_shared<UILabel>(CGRectMake(0, 0, W, kBottomHeight));
    indicatorLabel->setFont(UIFont::systemFontOfSize(12));
    indicatorLabel->setTextColor(colorWithRGBHex(0xbdbdbd));
    indicatorLabel->setTextAlignment(NSTextAlignment::Center);
    indicatorLabel->setText(kClosingNote);
    indicatorLabel->setHidden(true);
    bottomInfoView->addSubview(indicatorLabel);
    addSubview(bottomInfoView);
}

void YVWTListView::updateContent(const std::vector<std::shared_ptr<YVTopWorldItem>>& records) {
    listArray = records;
    const auto count = static_cast<int64_t>(listArray.size());
    // Three records or fewer fit at once, so the button goes straight away: 2 records give 2 rows,
    // while 8 records give 3 rows and leave 5 for the button.
    if (count <= kFirstCount) {
        currentCount = count;
        removeMoreBtn();
    } else {
        currentCount = kFirstCount;
    }
    m_tableView->reloadData();
    // The reloaded table has its height after this turn.
    yv::RunLoop::main().post(yv::weakBind(this, &YVWTListView::adjustHeightOfTableview));
}

void YVWTListView::seeMore() {
    const auto count = static_cast<int64_t>(listArray.size());
    // Integer division rounds down to a multiple of ten before the step is added: 3 gives 0 + 10 =
    // 10, and 10 gives 20. With 14 records the second tap computes 20, which the check below cuts
    // to 14.
    currentCount = currentCount / kStep * kStep + kStep;
    if (currentCount >= count) {
        currentCount = count;
        removeMoreBtn();
    }
    m_tableView->reloadData();
    adjustHeightOfTableview();
    YVStatisticsManager::buttonClickedAtPageExtra("worldTopRecommendMore", YVQACardView::kStatisticsPage, std::nullopt);
}

void YVWTListView::removeMoreBtn() {
    moreBtn->setHidden(true);
    indicatorLabel->setHidden(false);
}

void YVWTListView::adjustHeightOfTableview() {
    CGRect t = m_tableView->frame();
    // One point is taken off the content, with 0 as the floor for an empty table. Three rows of 75
    // make 225, so the table gets 224 and the panel 224 + 37 + 33 + 10 = 304.
    t.size.height = std::max(0.0, m_tableView->contentSize().height - 1);
    m_tableView->setFrame(t);
    CGRect b = bottomInfoView->frame();
    b.origin.y = CGRectGetMaxY(t);
    bottomInfoView->setFrame(b);
    CGRect f = frame();
    f.size.height = t.size.height + kHeaderHeight + kBottomHeight + 10;
    setFrame(f);
    // The card reads this view's frame in adjustContentFrame, so the new frame has to be set
    // first.
    if (auto card = delegate.lock()) card->adjustContentFrame();
}

int64_t YVWTListView::tableViewNumberOfRowsInSection(UITableView*, int64_t) { return currentCount; }

double YVWTListView::tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath&) { return kRowHeight; }

std::shared_ptr<UITableViewCell> YVWTListView::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                              const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<YVWTListCell>(tableView->dequeueReusableCellWithIdentifier(kReuseIdentifier));
    if (!cell) cell = std::make_shared<YVWTListCell>(UITableViewCellStyle::Default, kReuseIdentifier);
    cell->selectionStyle = UITableViewCellSelectionStyle::None;
    // A negative row would turn into a huge unsigned value, so the single bound check covers both
    // ends.
    const auto row = static_cast<size_t>(indexPath.row);
    cell->updateContent(row < listArray.size() ? listArray[row] : nullptr);
    return cell;
}

void YVWTListView::tableViewDidSelectRowAtIndexPath(UITableView*, const NSIndexPath& indexPath) {
    const auto row = static_cast<size_t>(indexPath.row);
    if (row >= listArray.size()) return;
    auto card = delegate.lock();
    if (!card) return;
    // The card handles the tap before the usage event is recorded; with the card gone neither
    // happens.
    card->itemClick(listArray[row]);
    YVStatisticsManager::buttonClickedAtPageExtra("worldTopRecommend", YVQACardView::kStatisticsPage, std::nullopt);
}
