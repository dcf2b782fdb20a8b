/*
 * Turns the outcome of a finished quiz into a result page and offers sharing, replaying and a look
 * at the missed riddles. The constructor reduces the riddles to two counts and a list of misses,
 * and viewDidLoad, the percentage, the comment and the share link read those values without asking
 * the quiz again. The three buttons meet in buttonClicked, which picks the action by tag. The
 * sheet of missed riddles is built at its first opening, with this controller as the table's data
 * source and delegate, and is thrown away on closing. Leaving means popping back to the start menu
 * further down the navigation stack.
 */
#include "Yovenaiphone/games/YVRiddleGameFinishViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "TMCommon/TMUtility/NSStringMD5Addition.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVServerURL.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/detail/YVShareViewController.h"
#include "Yovenaiphone/games/YVGamePicture.h"
#include "Yovenaiphone/games/YVRiddleGameAskRobot.h"
#include "Yovenaiphone/games/YVRiddleGameFinishSeprateLineView.h"
#include "Yovenaiphone/games/YVRiddleGameMenuViewController.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/widgets/YVPortraitView.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

namespace {
// The replaceable source lives in a function-local static, so one setting holds for every instance
// of the screen, and it starts out as an empty function.
std::function<uint32_t()>& finishRandomSource() {
    static std::function<uint32_t()> source;
    return source;
}

// An injected source wins as long as it is set. Otherwise a generator seeded once, at the first
// draw that needs it, supplies the number.
uint32_t finishRandom32() {
    if (finishRandomSource()) return finishRandomSource()();
    static std::mt19937 generator{std::random_device{}()};
    return static_cast<uint32_t>(generator());
}

// Matches exactly the 640 by 960 pixel mode, which is 320 by 480 points at scale 2. The layout
// then moves the results up, since its positions are drawn for a screen 568 points high.
bool finishShortScreen() {
    const CGSize pixels = UIScreen::mainScreen()->currentMode().size;
    return pixels.width == 640 && pixels.height == 960;
}

}  // namespace

double YVRiddleGameBeatPercentage(int32_t c, int32_t f) {
    // Either count below 1 gives 0 and also keeps the division below away from a zero divisor.
    if (c < 1 || f < 1) return 0;
    const double k = f < 6     ? 0.5
                     : f <= 10 ? 0.525
                     : f <= 15 ? 0.575
                     : f <= 20 ? 0.65
                     : f <= 25 ? 0.7
                     : f <= 29 ? 0.8
                               : 1.0;
    // The rate is capped at 100 when c exceeds f, so the result cannot pass 100. The cast comes
    // before the division because 8 / 10 in integers would be 0.
    const double rate = c > f ? 100 : static_cast<double>(c) / f * 100;
    return rate * (1 - std::exp(-k * std::sqrt(static_cast<double>(f))));
}

// The setting outlasts the screen, so a test that sets a source has to pass an empty function
// afterwards to bring back the built-in generator.
void YVRiddleGameFinishViewController::setRandomSourceForTesting(std::function<uint32_t()> source) {
    finishRandomSource() = std::move(source);
}

// Two different counts are in play: the misses are gathered over all f riddles, while finishCount
// may end one lower. With 5 riddles shown, 3 right and the last not finished, the page says 4
// answered, yet that last riddle still appears among the misses if it is not marked as answered
// correctly.
YVRiddleGameFinishViewController::YVRiddleGameFinishViewController(
    const std::vector<std::shared_ptr<YVRiddleData>>& resultArray, int32_t correct, int32_t finish, bool useTips) {
    // The quiz passes the riddles it showed; a count beyond what it passed cannot be read.
    const int32_t f = std::clamp<int32_t>(finish, 0, static_cast<int32_t>(resultArray.size()));
    // Null entries are skipped here, so the list starts without null pointers; the row height
    // method dereferences its entries and relies on that.
    for (int32_t i = 0; i < f; ++i)
        if (resultArray[i] && !resultArray[i]->answerCorrect) errorDataDarray.push_back(resultArray[i]);
    useTip = useTips;
    correctCount = correct;
    finishCount = f;
    // Asking for f >= 2 keeps the index f - 1 valid and stops a lone unfinished riddle from
    // bringing the count down to 0. When correct equals f the last riddle must have been answered,
    // so it stays counted whatever its flag says.
    if (f >= 2 && resultArray[f - 1] && !resultArray[f - 1]->finished && correct != f) finishCount = f - 1;
}

// The text is rounded to a whole number: 64.8 becomes "65%". The doubled percent sign in the
// format prints a single one.
std::string YVRiddleGameFinishViewController::getBeatOffPercentage() const {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f%%", YVRiddleGameBeatPercentage(correctCount, finishCount));
    return text;
}

// Compares the unrounded percentage, so a score of 79.6 reads "80%" on the page but is not high.
// Because of the growing factor, 9 right of 9 (about 79.3) misses the mark and 10 of 10 (about
// 81.0) reaches it.
bool YVRiddleGameFinishViewController::isHighScore() const {
    return static_cast<float>(YVRiddleGameBeatPercentage(correctCount, finishCount)) >= kHighScore;
}

// The order of the four lists is fixed by the index below: tips add 2 and a high score adds 1. No
// tips with a low score is list 0, tips with a high score is list 3. The lists are static, so the
// returned reference stays valid, and none may be left empty because the caller takes a remainder
// by the list's size.
const std::vector<std::string>& YVRiddleGameFinishViewController::commentsFor(bool usedTips, bool high) {
    static const std::vector<std::string> lists[4] = {
        {"想获得更好成绩，就试试锦囊吧", "试试锦囊，轻松击败全人类！", "没发挥好，试试锦囊，再次挑战！"},
        {"一个锦囊都没用，你好任性哦~", "用锦囊可以更NB，你造吗？"},
        {"继续加油哦，你还有进步空间！", "这次没发挥好，再来一局!"},
        {"好厉害，你是来自火星吧！", "这战绩，真是NB到醉了~"},
    };
    return lists[(usedTips ? 2 : 0) + (high ? 1 : 0)];
}

// Works in whole hundredths and divides at the end. From 1 to 3 the span is 200; a draw of 250
// leaves the remainder 50, and (100 + 50) / 100 is 1.5.
float YVRiddleGameFinishViewController::getRandomWithRangeLocationWithEngLocation(int32_t from, int32_t to) {
    // The 64-bit arithmetic keeps the difference and the multiplication by 100 from overflowing
    // for far-apart bounds.
    const int64_t span = (static_cast<int64_t>(to) - from) * 100;
    // Equal or reversed bounds give `from` back without drawing a number, which also avoids a
    // remainder by zero.
    if (span <= 0) return static_cast<float>(from);
    return static_cast<float>(static_cast<int64_t>(from) * 100 + static_cast<int64_t>(finishRandom32() % span)) /
           100.0F;
}

// Two groups of views are laid out here. The avatar, name and answered count go straight into the
// root view, at positions measured from its top, while the scores, icon, comment and buttons go
// into `panel` and are measured from the panel's top. Moving the panel therefore moves the second
// group only.
void YVRiddleGameFinishViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto root = view();
    auto me = self<YVRiddleGameFinishViewController>();
    const bool shortScreen = finishShortScreen();

    root->addSubview(YVGamePicture::viewNamed("riddleGame_playMenu_bg.jpg", {320, 568}));
    frontBg = YVGamePicture::viewNamed("riddleGame_result_front_bg.png", {320, 440});
    const CGSize front = frontBg->bounds().size;
    const double W = front.width;
    // The picture's own size is taken from its bounds, so W may differ from the 320 it was drawn
    // for; the later positions follow W.
    frontBg->setFrame(CGRectMake((root->bounds().size.width - W) / 2, 80, W, front.height));
    frontBg->setUserInteractionEnabled(true);
    root->addSubview(frontBg);
    // A clear view with the same frame as the front picture, added beside it and not inside it.
    // That lets the short screen raise the results by 20 points while the picture stays where it
    // is.
    panel = std::make_shared<UIView>(frontBg->frame());
    panel->setBackgroundColor(UIColor::clearColor());
    if (shortScreen) panel->setFrame(CGRectOffset(panel->frame(), 0, -20));
    root->addSubview(panel);

    auto back = UIButton::buttonWithType(UIButtonType::Custom);
    auto arrow = UIImage::imageNamed("riddleGame_playMenu_arrow_left.png");
    // The fallback size keeps the button large enough to tap when the arrow picture cannot be
    // loaded.
    const CGSize arrowSize = arrow ? arrow->size() : CGSize{12, 21};
    back->setImage(arrow, UIControlStateNormal);
    back->setFrame(CGRectMake(3, 27, arrowSize.width + 20, arrowSize.height + 10));
    back->addTarget(me, &YVRiddleGameFinishViewController::popToRiddleGameViewController, UIControlEventTouchUpInside);
    root->addSubview(back);
    auto title = YVGamePicture::viewNamed("riddleGame_result_title.png", {140, 30});
    title->setFrame(CGRectMake((root->bounds().size.width - title->bounds().size.width) / 2, 23,
                               title->bounds().size.width, title->bounds().size.height));
    root->addSubview(title);

    auto login = YVLoginManager::sharedLoginManager();
    auto user = login->userObject;
    userheadView = YVPortraitView::createWithFrame(CGRectMake(0, 0, 50, 50));
    userheadView->setCenter(CGPointMake(W / 2 + 1, 135));
    // Half of the 50 point side makes the avatar a circle; the clipping in the next line is needed
    // for the corners of the picture to be cut.
    userheadView->layer()->setCornerRadius(25);
    userheadView->setClipsToBounds(true);
    // With no signed-in user, or one without a photo, no address is passed and the default avatar
    // goes along as the placeholder.
    userheadView->setImageWithURL(user ? user->photo : std::nullopt, UIImage::imageNamed("defaultAvatarLarge.png"));
    root->addSubview(userheadView);

    const yv::LabelOptions finishLabelLook{.alignment = NSTextAlignment::Center, .background = UIColor::clearColor()};
    nameLabel = yv::makeLabel(finishLabelLook, {.font = UIFont::systemFontOfSize(13),
                                                .color = colorFromHexString("#beb2a8"),
                                                .frame = CGRectMake(0, 0, W, 17),
                                                .center = CGPointMake(W / 2, 175)});
    // A missing user or a missing name falls back to the word for "I", so the sentence about
    // riddle skill still reads as a whole.
    const std::string name = user && user->name ? *user->name : "我";
    nameLabel->setAttributedText({{name, UIFont::systemFontOfSize(16), colorFromHexString("#695051")},
                                  {"的猜谜能力", UIFont::systemFontOfSize(13), colorFromHexString("#beb2a8")}});
    root->addSubview(nameLabel);
    answeredLabel = yv::makeLabel(finishLabelLook, {.font = UIFont::systemFontOfSize(12),
                                                    .color = colorFromHexString("#d6cbbe"),
                                                    .frame = CGRectMake(0, 0, W, 12),
                                                    .center = CGPointMake(W / 2, 195)});
    answeredLabel->setText("(3分钟内答了" + std::to_string(finishCount) + "题)");
    root->addSubview(answeredLabel);

    // Gives back 6 of the 20 points by which the panel was raised, so the score texts end up 14
    // points higher on the short screen.
    const double down = shortScreen ? 6 : 0;
    auto left = yv::makeLabel(finishLabelLook, {.font = UIFont::systemFontOfSize(18),
                                                .color = colorFromHexString("#b2a17f"),
                                                .frame = CGRectMake(0, 0, 100, 30),
                                                .center = CGPointMake(W / 4, 160 + down)});
    left->setText("猜对谜语");
    panel->addSubview(left);
    auto right = yv::makeLabel(finishLabelLook, {.font = UIFont::systemFontOfSize(18),
                                                 .color = colorFromHexString("#b2a17f"),
                                                 .frame = CGRectMake(0, 0, 100, 30),
                                                 .center = CGPointMake(3 * W / 4, 160 + down)});
    right->setText("击败人类");
    panel->addSubview(right);
    correctLabel = yv::makeLabel(finishLabelLook, {.font = UIFont::systemFontOfSize(18),
                                                   .color = colorFromHexString("#b2a17f"),
                                                   .frame = CGRectMake(0, 0, 100, 30),
                                                   .center = CGPointMake(W / 4, 190 + down)});
    correctLabel->setAttributedText(
        {{std::to_string(correctCount), UIFont::systemFontOfSize(26), colorFromHexString("#eb2c3c")},
         {"条", UIFont::systemFontOfSize(18), colorFromHexString("#b2a17f")}});
    panel->addSubview(correctLabel);
    beatLabel = yv::makeLabel(finishLabelLook, {.font = UIFont::systemFontOfSize(25),
                                                .color = colorFromHexString("#eb2c3c"),
                                                .frame = CGRectMake(0, 0, 100, 30),
                                                .center = CGPointMake(3 * W / 4, 190 + down)});
    beatLabel->setText(getBeatOffPercentage());
    panel->addSubview(beatLabel);
    // Starts at the top of the captions and so follows `down` too: a 30 point label centred at 160
    // begins at 145, and the line runs from there to 190.
    auto divider = std::make_shared<UIView>(CGRectMake(W / 2 - 0.5, left->frame().origin.y, 0.5, 45));
    divider->setBackgroundColor(colorFromHexString("#F2E0BB"));
    panel->addSubview(divider);

    auto separator = [&](double y) {
        auto line = std::make_shared<YVRiddleGameFinishSeprateLineView>(CGRectMake(0, 0, W, 10));
        line->setCenter(CGPointMake(W / 2, y));
        panel->addSubview(line);
    };
    separator(225);
    // Worked out once and used for both the icon and the comment, so the two cannot disagree.
    const bool high = isHighScore();
    scoreIcon = std::make_shared<UIImageView>(CGRectMake(0, 0, 71, 71));
    scoreIcon->setImage(UIImage::imageNamed(high ? "riddleGame_result_icon_1.png" : "riddleGame_result_icon_2.png"));
    scoreIcon->setCenter(CGPointMake(W / 2, 277));
    panel->addSubview(scoreIcon);
    const auto& comments = commentsFor(useTip, high);
    // The remainder maps a draw of any size onto the list: a draw of 7 with 3 comments picks index
    // 1. The choice is kept in the field, so it stays the same for the life of the screen.
    comment = comments[finishRandom32() % comments.size()];
    commentLabel = yv::makeLabel(finishLabelLook, {.font = UIFont::systemFontOfSize(13),
                                                   .color = colorFromHexString("#bf964f"),
                                                   .frame = CGRectMake(0, 0, W - 40, 20),
                                                   .center = CGPointMake(W / 2, 330)});
    commentLabel->setNumberOfLines(0);
    commentLabel->setText(comment);
    panel->addSubview(commentLabel);
    separator(352);

    const char* titles[] = {"炫耀一下", "再次挑战", "查看错题"};
    // The index does four jobs: title, picture name, position and tag. Reordering the titles
    // therefore means changing ButtonTag, the logged names and the numbered pictures with them.
    for (int i = 0; i < 3; ++i) {
        auto b = UIButton::buttonWithType(UIButtonType::Custom);
        b->setFrame(CGRectMake(0, 0, 67, 38));
        // Centres fall at 74, 160 and 246, symmetrical on a width of 320. On the short screen 382
        // plus the panel's top of 60 puts the centre at 442 and the lower edge at 461, inside 480
        // points.
        b->setCenter(CGPointMake(74 + 86 * i, shortScreen ? 382 : 397));
        b->layer()->setCornerRadius(5);
        b->setTitle(titles[i], UIControlStateNormal);
        b->titleLabel()->setFont(UIFont::systemFontOfSize(13));
        b->titleLabel()->setNumberOfLines(0);
        b->setTitleColor(colorFromHexString("#ffffff"), UIControlStateNormal);
        b->setBackgroundColor(UIColor::clearColor());
        b->setBackgroundImage(UIImage::imageNamed("riddleGame_result_btn_" + std::to_string(i) + ".png"),
                              UIControlStateNormal);
        b->setTag(i);
        b->addTarget(me, &YVRiddleGameFinishViewController::buttonClicked, UIControlEventTouchUpInside);
        panel->addSubview(b);
    }
}

// Shared handler of the three buttons; the tag decides both the logged name and the action.
void YVRiddleGameFinishViewController::buttonClicked(UIButton* button) {
    if (!button) return;
    static const char* const logged[] = {"shareBtn", "playAgain", "checkError"};
    const int64_t tag = button->tag();
    // This range check is what keeps the tag a valid index into `logged`, which must hold one name
    // per tag in tag order.
    if (tag < kShareTag || tag > kCheckErrorTag) return;
    // The click is recorded before the action runs, since playing again takes this screen off the
    // stack.
    YVStatisticsManager::buttonClickedAtPageExtra(logged[tag], kPageName, std::nullopt);
    if (tag == kShareTag) share();
    if (tag == kPlayAgainTag) playAgain();
    if (tag == kCheckErrorTag) checkErrorQuestion();
}

std::string YVRiddleGameFinishViewController::shareLink() const {
    // The same string is hashed and sent, so the check covers exactly the counts in the link. For
    // 8 right of 10 it is "8/10", and the content field becomes "8/10/" followed by the hash.
    // finishCount is the adjusted count, the one the page displays.
    const std::string counts = std::to_string(correctCount) + "/" + std::to_string(finishCount);
    const std::string check = FNVhashHEX(counts + yv::AppConfig::shared().riddleScoreKey);
    // The values are escaped: a user id is the service's text and must not end or add a field.
    std::string link = YVServerURL::productionBaseURL() + "view/riddlescore?" +
                       "&content=" + yv::Text::percentEscape(counts + "/" + check, "/");
    // Without an encoded id the user field is left out altogether, not sent empty.
    if (auto uid = YVLoginManager::sharedLoginManager()->encodedUid) link += "&user=" + yv::Text::percentEscape(*uid);
    return link;
}

// Lays the share panel over this screen as a child controller. The percentage comes from the same
// method as the label on the page, so the shared sentence and the page show the same figure.
void YVRiddleGameFinishViewController::share() {
    auto sharePanel = std::make_shared<YVShareViewController>("YVShareViewController");
    sharePanel->setShareUrl(shareLink());
    sharePanel->setTitleStr(kShareTitle);
    const std::string text = "我在悠维猜灯谜答对" + std::to_string(correctCount) + "题，战胜" + getBeatOffPercentage() +
                             "的人类，不服来战！";
    // The same sentence serves as the description and as the separate WeChat title, so it has to
    // make sense without the general title beside it.
    sharePanel->setDescriptionStr(text);
    sharePanel->setWeixinFCTitle(text);
    sharePanel->setShareMode(kShareMode);
    addChildViewController(sharePanel);
    view()->addSubview(sharePanel->view());
    sharePanel->showShare();
    sharePanel->HideCollectMethod(true);
}

// A new round begins at the start menu, where the category can be chosen again, so this does the
// same as the back arrow.
void YVRiddleGameFinishViewController::playAgain() { popToRiddleGameViewController(); }

void YVRiddleGameFinishViewController::checkErrorQuestion() {
    // Must be set before the table loads: the row count is 0 until this is true.
    showErrorQuestion = true;
    auto root = view();
    const double W = root->bounds().size.width;
    const double H = root->bounds().size.height;
    // tableView stands for the whole sheet. It is created last, and closeTableView clears it
    // together with the dim view and the sheet, so a null table means that the three have to be
    // built again.
    if (!tableView) {
        blackBG = std::make_shared<UIView>(root->bounds());
        blackBG->setBackgroundColor(colorFromHexString("#000000"));
        blackBG->setAlpha(0);
        root->addSubview(blackBG);
        root->bringSubviewToFront(blackBG.get());
        // The sheet starts just below the visible area, at y = H, with the height it needs once it
        // rests at kPanelTop. For H = 568 that is 488 points.
        tableViewBG = std::make_shared<UIView>(CGRectMake(0, H, W, H - kPanelTop));
        tableViewBG->setUserInteractionEnabled(true);
        root->addSubview(tableViewBG);

        auto bar = YVGamePicture::viewNamed("riddleGame_result_tableBar.png", {320, 44});
        // Image views ignore touches by default in UIKit, and the close button sits inside this
        // bar.
        bar->setUserInteractionEnabled(true);
        const CGSize barSize = bar->bounds().size;
        auto barLine = std::make_shared<UIView>(CGRectMake(0, barSize.height - 0.5, barSize.width, 0.5));
        barLine->setBackgroundColor(colorFromHexString("#E2CEA1"));
        bar->addSubview(barLine);
        auto barTitle = std::make_shared<UILabel>(bar->bounds());
        barTitle->setText("查看错题");
        barTitle->setTextColor(colorFromHexString("#a08b7d"));
        barTitle->setFont(UIFont::systemFontOfSize(18));
        barTitle->setTextAlignment(NSTextAlignment::Center);
        barTitle->setBackgroundColor(UIColor::clearColor());
        bar->addSubview(barTitle);
        auto close = UIButton::buttonWithType(UIButtonType::Custom);
        auto closeImage = UIImage::imageNamed("riddleGame_result_closeBtn.png");
        const CGSize closeSize = closeImage ? closeImage->size() : CGSize{16, 16};
        close->setImage(closeImage, UIControlStateNormal);
        close->setFrame(CGRectMake(0, 0, closeSize.width + 25, closeSize.height + 25));
        // Places the visible cross 13 points from the bar's right edge, whatever the extra 25
        // points of touch area. With a 16 point picture on a 320 point bar the centre is 299 and
        // the cross ends at 307.
        close->setCenter(CGPointMake(barSize.width - 13 - closeSize.width / 2, barSize.height / 2));
        close->addTarget(self<YVRiddleGameFinishViewController>(), &YVRiddleGameFinishViewController::closeTableView,
                         UIControlEventTouchUpInside);
        bar->addSubview(close);
        tableViewBG->addSubview(bar);

        // Ten tiles in two columns and five rows form the background: i % 2 is the column and i /
        // 2 the row. Tile 5 lands in column 1, row 2, at x = 160 and y = 244 for tiles of 160 by
        // 100 under a 44 point bar. They are added before the table, whose clear background lets
        // them show through.
        for (int i = 0; i < 10; ++i) {
            auto tile = YVGamePicture::viewNamed("riddleSearch_Bg.png", {160, 100});
            const CGSize t = tile->bounds().size;
            tile->setFrame(CGRectMake((i % 2) * t.width, barSize.height + (i / 2) * t.height, t.width, t.height));
            tableViewBG->addSubview(tile);
        }
        const CGSize panelSize = tableViewBG->bounds().size;
        tableView = std::make_shared<UITableView>(
            CGRectMake(0, barSize.height, panelSize.width, panelSize.height - barSize.height), UITableViewStyle::Plain);
        tableView->setDataSource(self<YVRiddleGameFinishViewController>());
        tableView->setDelegate(self<YVRiddleGameFinishViewController>());
        tableView->separatorStyle = UITableViewCellSeparatorStyle::None;
        tableView->setBackgroundColor(UIColor::clearColor());
        tableViewBG->addSubview(tableView);
    }
    // Runs on each opening, also when the sheet already exists, so the rows match the list as it
    // is now.
    tableView->reloadData();
    // A sheet already at its resting place is not animated again; a second call then just reloads
    // the rows.
    if (tableViewBG->frame().origin.y > kPanelTop) {
        // The animation block holds its own references, so the views stay alive for it even if
        // closeTableView clears the fields meanwhile.
        auto dim = blackBG;
        auto sheet = tableViewBG;
        // The arguments follow UIKit's spring animation: 0.8 seconds, no delay, damping 0.6,
        // starting velocity 0.7 and no options.
        UIView::animateWithDuration(
            0.8, 0, 0.6, 0.7, 0,
            [dim, sheet] {
                dim->setAlpha(kDimAlpha);
                CGRect f = sheet->frame();
                f.origin.y = kPanelTop;
                sheet->setFrame(f);
            },
            nullptr);
    }
}

// Removes the sheet at once, without an animation, and does nothing when none is open. Clearing
// the fields makes checkErrorQuestion build a new sheet, starting again from below the screen; the
// list of misses is kept for it.
void YVRiddleGameFinishViewController::closeTableView() {
    if (tableView) tableView->removeFromSuperview();
    if (tableViewBG) tableViewBG->removeFromSuperview();
    if (blackBG) blackBG->removeFromSuperview();
    tableView = nullptr;
    tableViewBG = nullptr;
    blackBG = nullptr;
}

// Looks for the menu by type, starting at the bottom of the stack, and pops to the first one
// found, which takes the screens above it off in one step.
void YVRiddleGameFinishViewController::popToRiddleGameViewController() {
    auto nav = navigationController();
    if (!nav) return;
    for (const auto& vc : nav->viewControllers()) {
        if (std::dynamic_pointer_cast<YVRiddleGameMenuViewController>(vc)) {
            nav->popToViewController(vc, true);
            // Ends the search as soon as the pop is asked for, so the loop does not go on over a
            // stack that has just changed.
            return;
        }
    }
}

bool YVRiddleGameFinishViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    popToRiddleGameViewController();
    return true;
}

int64_t YVRiddleGameFinishViewController::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
    return showErrorQuestion ? static_cast<int64_t>(errorDataDarray.size()) : 0;
}

std::shared_ptr<UITableViewCell> YVRiddleGameFinishViewController::tableViewCellForRowAtIndexPath(
    UITableView* table, const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<YVRiddleGameSearchTableViewCell>(
        table->dequeueReusableCellWithIdentifier("identifier"));
    // The delegate and the selection style are set once, when a cell is made; a reused cell still
    // has them and needs just new data.
    if (!cell) {
        cell = std::make_shared<YVRiddleGameSearchTableViewCell>(UITableViewCellStyle::Default, "identifier");
        cell->setRiddleCelldelegate(self<YVRiddleGameFinishViewController>());
        cell->selectionStyle = UITableViewCellSelectionStyle::None;
    }
    // A row outside the list leaves the cell's content untouched instead of reading past the end.
    if (indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(errorDataDarray.size()))
        cell->setDataForGameResult(errorDataDarray[static_cast<size_t>(indexPath.row)]);
    return cell;
}

// The height depends on the riddle's content, so it is computed per row. An index outside the list
// gives 0.
double YVRiddleGameFinishViewController::tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(errorDataDarray.size())) return 0;
    return YVRiddleGameSearchTableViewCell::calculateCellHeightForGameResultWithData(
        *errorDataDarray[static_cast<size_t>(indexPath.row)]);
}

// Called by a row's right button. It hands the riddle's face to the answer robot's screen and
// records the click under this page's name; a missing riddle does neither.
void YVRiddleGameFinishViewController::YVRiddleGameSearchTableViewCellRightButtonSelected(
    const std::shared_ptr<YVRiddleData>& riddle) {
    if (!riddle) return;
    YVRiddleGameAskRobot::push(navigationController(), riddle->face);
    YVStatisticsManager::buttonClickedAtPageExtra("searchResult", kPageName, std::nullopt);
}
