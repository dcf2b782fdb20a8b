/*
 * Splits a list of records into one large view and a list below it, and keeps the card as high as
 * both. updateContent drops the records with nothing to show, fills the large view first because
 * its height decides where the list starts, then hands the rest on. The list later calls
 * adjustContentFrame, which settles the card's height.
 */
#include "Yovenaiphone/robot/YVWorldTopView.h"

#include <algorithm>
#include <iterator>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/robot/YVRobotLinks.h"
#include "Yovenaiphone/robot/YVWTCellView.h"
#include "Yovenaiphone/robot/YVWTListView.h"

void YVWorldTopView::build() {
    setBackgroundColor(colorFromHexString("#f1f1f1"));
    const double W = frame().size.width;
    cellView = std::make_shared<YVWTCellView>(CGRectMake(0, 0, W, 275));
    cellView->build(self<YVWorldTopView>());
    addSubview(cellView);
    listView = std::make_shared<YVWTListView>(CGRectMake(0, 315, W, 0));
    listView->build(self<YVWorldTopView>());
    addSubview(listView);
}

bool YVWorldTopView::showsAnything(const std::shared_ptr<YVTopWorldItem>& record) {
    return record &&
           (YVRobotHasText(record->title) || YVRobotHasText(record->content) || YVRobotHasText(record->image));
}

bool YVWorldTopView::showsAnything(const std::vector<std::shared_ptr<YVTopWorldItem>>& records) {
    return std::any_of(records.begin(), records.end(), [](auto& r) { return showsAnything(r); });
}

void YVWorldTopView::updateContent(const std::vector<std::shared_ptr<YVTopWorldItem>>& all) {
    std::vector<std::shared_ptr<YVTopWorldItem>> records;
    std::copy_if(all.begin(), all.end(), std::back_inserter(records), [](auto& r) { return showsAnything(r); });
    if (!records.empty()) cellView->updateContent(records.front());
    offset = CGRectGetMaxY(cellView->frame());
    if (records.size() >= 2) {
        CGRect l = listView->frame();
        l.origin.y = offset + 10;
        listView->setFrame(l);
        listView->updateContent({records.begin() + 1, records.end()});
    } else {
        // With fewer than two records the list is not filled and will not call back, so the height
        // has to be set here.
        setHeight(offset);
    }
}

void YVWorldTopView::itemClick(const std::shared_ptr<YVTopWorldItem>& record) {
    if (!record) return;
    auto page = delegate();
    sendTapReport(page, "sjzz", "lid", record->dataID);
    if (page) page->worldTopItemClick(record);
}

void YVWorldTopView::adjustContentFrame() {
    // The 10-point gap is not added because the list's own height has 10 points below its bottom
    // strip: with offset 275 and a list 304 high, the list starts at 285, its strip ends at 285 +
    // 294 = 579, and the card is 275 + 304 = 579.
    setHeight(offset + listView->frame().size.height);
    if (auto page = delegate()) page->updateViewLayout();
}
