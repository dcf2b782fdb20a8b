#include "Yovenaiphone/robot/YVQANearlyView.h"

#include "Yovenaiphone/data/models/YVQANewContainerObject.h"

void YVQANearlyView::updateNearlyList(const std::shared_ptr<YVQAReplyObject>& e) {
    entry = e;
    std::vector<std::string> lines;
    if (e && e->results)
        for (auto& item : e->results->item)
            lines.push_back(item->ShopName.value_or("") + "  " + item->distance.value_or(""));
    showLines("附近", lines, false);
}

void YVQANearlyView::rowClicked(size_t index) {
    auto d = delegate();
    if (d && entry && entry->results && index < entry->results->item.size())
        d->shopItemClick(entry->results->item[index]);
}
