#include "Yovenaiphone/robot/YVQABaikeView.h"

#include "Yovenaiphone/data/models/YVQANewContainerObject.h"

void YVQABaikeView::updateData(const std::vector<std::shared_ptr<YVQAReplyObject>>& list) {
    entries = list;
    targets_.clear();
    std::vector<std::string> lines;
    for (auto& e : list) {
        if (bBaikeParagrph && !e->paragraph.empty()) {
            for (auto& p : e->paragraph) {
                lines.push_back(p->title.value_or(""));
                targets_.push_back(e->lid.value_or("") + "#" + p->anchor.value_or(""));
            }
        } else {
            lines.push_back(e->title.value_or("") + "：" + e->content.value_or("").substr(0, 60));
            targets_.push_back(e->lid.value_or(""));
        }
    }
    showLines("百科", lines, false);
    if (auto d = delegate()) d->updateViewLayout();
}

void YVQABaikeView::rowClicked(size_t index) {
    auto d = delegate();
    if (!d || index >= targets_.size()) return;
    if (bBaikeParagrph)
        d->baikeSeeParagraph(targets_[index]);
    else
        d->baikeSeeMore(targets_[index]);
}
