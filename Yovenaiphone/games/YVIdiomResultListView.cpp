/*
 * Turns the first candidates of one step into menu rows and passes on what the user does with them
 * by two routes. build() leaves the rows folded, so startDropAnimationAnimated() must run once
 * before they show. A chosen row goes to the weakly held delegate with its text, while a take-back
 * is broadcast as a notification carrying index, which the owner sets after make().
 */
#include "Yovenaiphone/games/YVIdiomResultListView.h"

#include <nlohmann/json.hpp>

#include "Yovenaiphone/data/models/YVIdiomListingData.h"
#include "platform/foundation/NSNotificationCenter.h"

std::shared_ptr<YVIdiomResultListView> YVIdiomResultListView::make(const CGRect& frame,
                                                                   std::shared_ptr<YVIdiomListingData> data) {
    auto page = std::make_shared<YVIdiomResultListView>(frame, std::move(data));
    page->build();
    return page;
}

YVIdiomResultListView::YVIdiomResultListView(const CGRect& frame, std::shared_ptr<YVIdiomListingData> step)
    : UIView(frame), data(std::move(step)) {}

void YVIdiomResultListView::build() {
    const double W = frame().size.width;
    dropDownMenu = DDMDropDownMenu::make();
    std::vector<std::shared_ptr<DDMDropDownItem>> rows;
    const size_t n = data ? std::min(data->idiom.size(), kMaxRows) : 0;
    for (size_t r = 0; r < n; ++r) {
        const auto& idiom = data->idiom[r];
        // Items are numbered from 1 and the last one is flagged: three candidates give 1, 2 and 3,
        // with true for 3. A null candidate still gets a row, without text or mark, so row
        // positions keep matching data->idiom.
        auto row = DDMDropDownItem::make(CGRectMake(0, 0, W, kRowHeight), static_cast<int32_t>(r + 1), r + 1 == n);
        row->dataId = idiom ? idiom->dataID : std::nullopt;
        row->setDelegate(dropDownMenu);
        row->setText(idiom ? idiom->name : std::nullopt);
        row->setIdiomSelected(idiom && idiom->selected);
        rows.push_back(row);
    }
    dropDownMenu->menuText = "";
    dropDownMenu->dropDownItems = rows;
    dropDownMenu->paddingLeft = 15;
    dropDownMenu->itemOrginY = 320;
    dropDownMenu->setFrame(CGRectMake(0, -300, W, kRowHeight));
    dropDownMenu->setDelegate(self<YVIdiomResultListView>());
    dropDownMenu->type = 1;
    dropDownMenu->gutterY = 0;
    dropDownMenu->itemAnimationDelay = 0.1;
    dropDownMenu->rotate = 3;
    dropDownMenu->reloadView();
    addSubview(dropDownMenu);
}

void YVIdiomResultListView::startDropAnimationAnimated(bool animated) {
    if (dropDownMenu) dropDownMenu->toggleView(animated);
}

void YVIdiomResultListView::selectedItemAtIndexUpdateMethod(int64_t row, bool update) {
    auto d = delegate_.lock();
    // Here row counts from zero, since it indexes data->idiom directly. A candidate without a name
    // is passed on as an empty text.
    if (!d || !data || row < 0 || row >= static_cast<int64_t>(data->idiom.size())) return;
    const auto& idiom = data->idiom[static_cast<size_t>(row)];
    d->idiomResultListViewSelectedAtIndexWithTextUpdateMethod(static_cast<int32_t>(row),
                                                              idiom ? idiom->name.value_or("") : "", update);
}

void YVIdiomResultListView::idiomDeselectedAtIndex(int64_t row) {
    // Both numbers travel as text: row 1 on page 2 posts "2" and "1", which the receiver must
    // parse.
    nlohmann::json info = {{"sectionIndex", std::to_string(index)}, {"lineIndex", std::to_string(row)}};
    NSNotificationCenter::defaultCenter().postNotificationName(kDeselectNotification, nullptr, info);
}
