// The answer tab used again, as a person comes back to it, signed in (its user card above the
// list): the tab left and opened again, and after a restart; its filter chooser opened, left with
// Escape and opened again. Each visit's layout is checked, not only the first one's.
#include "tests/journeys/JourneySteps.h"
#include "tests/journeys/JourneyTest.h"

namespace {
using journey::Journey;

// From the home screen: the answer tab, past its one-time guide (a click anywhere takes it away).
void openTheAnswerTabPastItsGuide(Journey& j) {
    j.clickTab(1);
    j.step("guide", "YVDadaBasicViewController");
    j.clickAt({160, 300}, "the answer tab's guide");
    j.step("answer-tab", "YVDadaBasicViewController");
}

void answerTabTwice(Journey& j) {
    journey::firstStart(j);
    journey::signInWithQQ(j);
    openTheAnswerTabPastItsGuide(j);
    j.clickTab(0);
    j.clickTab(1);
    j.step("answer-tab-again", "YVDadaBasicViewController");
    j.restart();
    journey::declineOffers(j);
    j.clickTab(1);
    j.step("answer-tab-after-a-restart", "YVDadaBasicViewController");
}

void filterChooserTwice(Journey& j) {
    journey::firstStart(j);
    journey::signInWithQQ(j);
    openTheAnswerTabPastItsGuide(j);
    j.click("筛选");
    j.step("filter", "YVDadaFilterViewController");
    j.key(SDLK_ESCAPE);
    j.step("answer-tab-again", "YVDadaBasicViewController");
    j.click("筛选");
    j.step("filter-again", "YVDadaFilterViewController");
}
}  // namespace

namespace journey {
JOURNEYS(AnswerTab, {"answer_tab_twice", answerTabTwice}, {"filter_chooser_twice", filterChooserTwice});
}
