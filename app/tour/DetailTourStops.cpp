#include "app/tour/TourDriver.h"
#include "app/tour/TourStops.h"

namespace yv::tour {

// The stops of the question detail screens, from the home screen: a community question the
// answer robot found, opened with its header and answer cells, and its answerers list.
std::vector<Stop> detailStops() {
    return {
        {"detail-robot-answer", "YVNewQAViewController", [](Driver& d) { d.tapText("长城"); }},
        {"detail-question", "YVMutipleQuestionDetailViewController",
         [](Driver& d) { d.tapText("长城到底是不是从太空能看到？"); }},
        {"detail-answerers", "YVAnswerPeopleShowViewController", [](Driver& d) { d.tapText("有2人参与回答"); }},
        {"detail-answerers-back", "YVMutipleQuestionDetailViewController", [](Driver& d) { d.tapText("返回"); }},
    };
}

}  // namespace yv::tour
