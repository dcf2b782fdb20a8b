// Asking the answer robot by typing (the desktop's input method composing Chinese), opening what
// its cards lead to and coming back with Escape; asking again from the answer page's search, whose
// field holds the last question selected, so the new one replaces it.
#include "tests/journeys/JourneySteps.h"
#include "tests/journeys/JourneyTest.h"

namespace {
using journey::Journey;

// The question composed by the input method in the search screen and sent with Return.
void composeAndSend(Journey& j, const std::string& pinyin, const std::string& question) {
    j.compose(pinyin);
    j.type(question);
    j.key(SDLK_RETURN);
}

// From the answer page: its search button opens the search screen again, the question asked in
// its field.
void askAgain(Journey& j, const std::string& pinyin, const std::string& question) {
    j.clickPicture("qaSeach.png");
    composeAndSend(j, pinyin, question);
}

// From the home screen: the cover's question field opens the search screen.
void askFromHome(Journey& j, const std::string& pinyin, const std::string& question) {
    j.click("请输入您的问题");
    j.step("search", "YVSearchViewController");
    composeAndSend(j, pinyin, question);
}

void robotEncyclopediaAndSimilarQuestions(Journey& j) {
    j.launch();
    journey::skipLogin(j);
    askFromHome(j, "changcheng", "长城的历史");
    j.step("answer", "YVNewQAViewController");
    // A paragraph's link and "更多" open the encyclopedia's page.
    j.click("主要景点");
    j.step("encyclopedia-paragraph", "YVWebViewController");
    j.key(SDLK_ESCAPE);
    j.click("更多");
    j.step("encyclopedia-page", "YVWebViewController");
    j.key(SDLK_ESCAPE);
    j.step("answer-again", "YVNewQAViewController");
    j.click("查看更多悠维社区相似问题 ");
    j.step("similar-questions", "YVRecommendViewController");
    j.key(SDLK_ESCAPE);
    j.step("back-to-answer", "YVNewQAViewController");
    j.key(SDLK_ESCAPE);
    j.step("home", "YVSHomepageViewController");
}

void robotRiddlesAndIdioms(Journey& j) {
    j.launch();
    journey::skipLogin(j);
    askFromHome(j, "caigemiyu", "猜个谜语");
    j.step("riddles", "YVNewQAViewController");
    j.click("查看更多");
    j.step("riddle-list", "YVRiddleViewController");
    j.key(SDLK_ESCAPE);
    j.step("riddles-again", "YVNewQAViewController");
    askAgain(j, "daixindechengyu", "带心的成语");
    j.step("idioms", "YVNewQAViewController");
    if (!j.sees("带心的成语")) j.fail("idioms: the answer page is not for 带心的成语 alone");
    j.click("查看更多");
    j.step("idiom-list", "YVChengyuViewController");
    j.key(SDLK_ESCAPE);
    j.step("idioms-again", "YVNewQAViewController");
}

void robotPoems(Journey& j) {
    j.launch();
    journey::skipLogin(j);
    askFromHome(j, "tuijianjishougushi", "推荐几首古诗");
    j.step("poems", "YVNewQAViewController");
    j.click("查看更多");
    j.step("poem-list", "YVQAPoemViewController");
    j.click("题西林壁");
    j.step("poem-open", "YVQAPoemViewController");
    j.click("了解详情");
    j.step("poem-detail", "YVPoemDetailViewController");
    j.key(SDLK_ESCAPE);
    j.step("poem-list-again", "YVQAPoemViewController");
    j.key(SDLK_ESCAPE);
    j.step("poems-again", "YVNewQAViewController");
}

void robotRecordsAndPhoneNumbers(Journey& j) {
    j.launch();
    journey::skipLogin(j);
    askFromHome(j, "shijieshangzuigaodeshan", "世界上最高的山");
    j.step("records", "YVNewQAViewController");
    j.click("世界上最高的山峰");
    j.step("record-page", "YVShareWebViewController");
    j.key(SDLK_ESCAPE);
    j.step("records-again", "YVNewQAViewController");
    askAgain(j, "changyongkefudianhua", "常用客服电话");
    j.step("phone-numbers", "YVNewQAViewController");
    j.click("查看更多");
    j.step("phone-numbers-more", "YVNewQAViewController");
    j.click("中国银行客服");
    j.step("call-sheet", "YVNewQAViewController");
    j.key(SDLK_ESCAPE);
    j.step("no-call", "YVNewQAViewController");
}
}  // namespace

namespace journey {
JOURNEYS(Robot, {"encyclopedia_and_similar_questions", robotEncyclopediaAndSimilarQuestions},
         {"riddles_and_idioms", robotRiddlesAndIdioms}, {"poems", robotPoems},
         {"records_and_phone_numbers", robotRecordsAndPhoneNumbers});
}
