#include "Yovenaiphone/robot/YVChengyuView.h"

#include "Yovenaiphone/data/models/YVQANewContainerObject.h"

void YVChengyuView::loadIdiomData(const std::shared_ptr<YVIdiomsObject>& i) {
    idioms = i;
    std::vector<std::string> lines;
    if (i)
        for (size_t k = 0; k < i->idiom.size() && k < 3; ++k)
            lines.push_back(i->idiom[k]->name.value_or("") + "：" + i->idiom[k]->meaning.value_or(""));
    showLines("成语", lines, i && i->idiom.size() > 3);
    if (auto d = delegate()) d->updateViewLayout();
}

void YVChengyuView::rowClicked(size_t index) {
    if (auto d = delegate(); d && idioms && index < idioms->idiom.size()) d->baikeSeeMore(idioms->idiom[index]->lid);
}

void YVChengyuView::seeMoreClicked() {
    if (auto d = delegate(); d && idioms) d->idiomSeeMore(idioms->idiom);
}
