#include "Yovenaiphone/robot/YVRiddleView.h"

#include "Yovenaiphone/data/models/YVQANewContainerObject.h"

void YVRiddleView::loadRiddleData(const std::shared_ptr<YVRiddlesObject>& r) {
    riddles = r;
    if (!r) return;
    const bool byAnswer = r->hitType == "by_answer";
    const size_t shown = byAnswer ? 5 : 3;
    std::vector<std::string> lines;
    for (size_t i = 0; i < r->riddle.size() && i < shown; ++i)
        lines.push_back(r->riddle[i]->face.value_or("") + " —— " + r->riddle[i]->answer.value_or(""));
    const bool more = r->hitType != "by_face_fuzzy" && r->riddle.size() > shown;
    showLines("谜语", lines, more);
    if (auto d = delegate()) d->updateViewLayout();
}

void YVRiddleView::seeMoreClicked() {
    if (auto d = delegate(); d && riddles) d->riddleSeeMore(riddles->riddle);
}
