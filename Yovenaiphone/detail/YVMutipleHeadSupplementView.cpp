/*
 * Stacks a question's supplements by filling one row view for each and placing it under the
 * previous ones, then takes the summed height as its own.
 */
#include "Yovenaiphone/detail/YVMutipleHeadSupplementView.h"

#include "Yovenaiphone/data/models/YVQuestionDetailContainerObject.h"
#include "Yovenaiphone/detail/YVMutipleHeadSupplementSoloView.h"

void YVMutipleHeadSupplementView::initData(const std::shared_ptr<YVQuestionDetail>& question) {
    // Loops over a copy, because removing a subview changes the list being walked.
    for (auto sub : std::vector(subviews())) sub->removeFromSuperview();
    double height = 0;
    if (question) {
        const auto& list = question->supplement;
        for (size_t i = 0; i < list.size(); ++i) {
            auto solo = YVMutipleHeadSupplementSoloView::loadFromInterfaceFile();
            // Both flags go in before initData, which lays out by them; a single supplement is
            // first and last at once.
            solo->setJudgeLastSupplement(i + 1 == list.size());
            solo->setJudgeFirstSupplement(i == 0);
            solo->initData(list[i]);
            CGRect s = solo->frame();
            solo->setFrame(CGRectMake(0, height, 320, s.size.height));
            addSubview(solo);
            height += s.size.height;
        }
    }
    CGRect f = frame();
    setFrame(CGRectMake(f.origin.x, f.origin.y, f.size.width, height));
}
