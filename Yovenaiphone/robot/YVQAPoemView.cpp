#include "Yovenaiphone/robot/YVQAPoemView.h"

#include "Yovenaiphone/data/models/YVQANewContainerObject.h"

void YVQAPoemView::loadPoemData(const std::shared_ptr<YVVersesObject>& v) {
    verses = v;
    std::vector<std::string> lines;
    if (v)
        for (size_t k = 0; k < v->verse.size() && k < 3; ++k) {
            auto& verse = *v->verse[k];
            std::string field = verse.author.value_or("");
            if (bProperty && v->tag == "dynasty") field = verse.dynasty.value_or("");
            lines.push_back("《" + verse.title.value_or("") + "》 " + field);
        }
    showLines("诗词", lines, v && v->verse.size() > 3);
    if (auto d = delegate()) d->updateViewLayout();
}

void YVQAPoemView::rowClicked(size_t index) {
    if (auto d = delegate(); d && verses && index < verses->verse.size()) d->poemDetail(verses->verse[index]);
}

void YVQAPoemView::seeMoreClicked() {
    if (auto d = delegate(); d && verses) d->poemSeeMore(verses->verse);
}
