#include "Yovenaiphone/robot/YVWorldTopView.h"

#include "Yovenaiphone/data/models/YVQANewContainerObject.h"

void YVWorldTopView::updateContent(const std::vector<std::shared_ptr<YVTopWorldItem>>& list) {
    items = list;
    std::vector<std::string> lines;
    for (auto& item : list) lines.push_back(item->title.value_or(""));
    showLines("世界之最", lines, false);
    if (auto d = delegate()) d->updateViewLayout();
}

void YVWorldTopView::rowClicked(size_t index) {
    if (auto d = delegate(); d && index < items.size()) d->worldTopItemClick(items[index]);
}
