/*
 * Decides whether a fault measured on a screen is one the design itself brings about, and if so
 * which entry of a fixed list accounts for it. explanationOf walks the list that explanations()
 * builds once, lets explains() test each entry against the finding, and keeps the entry whose
 * colours lie nearest to the measured ones. Colours are compared channel by channel through
 * distance and near, so a measured colour may stray a little from the designed one. An entry
 * excuses a finding only where its conditions hold together; a finding that no entry fits gets a
 * null pointer back.
 */
#include "app/tour/TourExplanations.h"

#include <algorithm>
#include <cstdlib>

namespace yv::tour {
namespace {
// How far "#RRGGBB" lies from another: the largest difference of a channel (256 when either is
// no colour).
long distance(const std::string& measured, const char* designed) {
    // The order of the tests matters: the null test stands first because a std::string must not be
    // built from a null pointer. The length test also keeps the loop below in bounds, since substr
    // throws when it starts past the end, as position 5 of a four-character text would. A measured
    // colour that is empty, or longer such as "#RRGGBBAA", therefore gives 256, one more than two
    // 8-bit channels can differ, and so ranks as farther off than any real pair of colours.
    if (!designed || measured.size() != 7 || measured[0] != '#' || std::string(designed).size() != 7) return 256;
    // Starting from 0 makes two equal colours 0 apart, and no difference can fall below that,
    // since the loop takes absolute values.
    long most = 0;
    // The index takes the values 1, 3 and 5, the first digit of the red, green and blue pairs;
    // position 0 holds the "#". With the length fixed at 7 above, the last pair covers positions 5
    // and 6 and ends exactly at the end of the text.
    for (int i = 1; i < 7; i += 2) {
        // Two hexadecimal digits give a value from 0 to 255. strtol in base 16 reads upper and
        // lower case alike, so a measured "#0c82da" equals a designed "#0C82DA", which a plain
        // comparison of the texts would miss. The temporary that substr returns lives until the
        // end of the full expression, so the pointer from c_str() is still valid while strtol
        // reads it.
        const long a = std::strtol(measured.substr(i, 2).c_str(), nullptr, 16);
        // The same cut at the same index, so that red is set against red, green against green and
        // blue against blue. The designed colour comes as a C string and is wrapped in a
        // std::string only to take the pair out of it; it is known not to be null here because of
        // the test at the top.
        const long b = std::strtol(std::string(designed).substr(i, 2).c_str(), nullptr, 16);
        // The largest difference counts, not the sum, so a tolerance applies to every channel on
        // its own. For #0C82DA against #30A0D7 the channels are 12 and 48, 130 and 160, 218 and
        // 215, with differences 36, 30 and 3: the result is 36, where a sum would give 69. The
        // absolute value is needed because the measured channel may be the lighter or the darker
        // one.
        most = std::max(most, std::labs(a - b));
    }
    // For two well-formed colours this lies between 0 and 255, so it can't be mistaken for the 256
    // returned above. #999999 against #9B9B9B, for instance, gives 2 (153 and 155 in each
    // channel).
    return most;
}
// Turns the distance into a yes or no, with the limit itself still counting as near. The same
// tolerance serves for the ink and for what lies behind it. A null designed colour is at distance
// 256 and is not treated as a wildcard here; in the list a null colour means that there is no such
// condition, so explains() tests the pointer before it calls this. Raising the tolerance widens
// every coloured entry at once, and entries with similar colours then overlap more often.
bool near(const std::string& measured, const char* designed) {
    return distance(measured, designed) <= kColourTolerance;
}

// Tests one entry against one finding. The conditions are joined by "and": each one the entry sets
// must hold, and one it leaves open is passed over. There are two ways to leave one open: screen,
// owner and element are dereferenced without a null test, so they must be "" when unused, whereas
// ink, behind and figures must be null. An empty ink would be no colour and match nothing, while
// empty figures would be found in every text. The answer says only that the entry fits;
// explanationOf chooses between several that do.
bool explains(const Explanation& e, const std::string& screen, const Finding& finding) {
    // Dereferencing gives the first character, which is the terminating zero for "", so an empty
    // screen or owner matches whatever the finding has. Names are compared whole, by content and
    // by case. The fault has no wildcard: YVMsgCell has entries for both CutText and FaintText,
    // and a cut name there can't be excused by one of the faint colours. An entry with only an
    // owner holds on whichever screen that class is found, one with only a screen for whichever
    // owner is found there.
    if (e.fault != finding.fault || (*e.screen && screen != e.screen) || (*e.owner && finding.owner != e.owner))
        return false;
    // An ink the design fixes that reads under 4.5:1 even on white is explained whatever it lies on
    // (no `behind`): what lies behind it cannot make it worse than the design has it.
    if (e.ink && !near(finding.ink, e.ink)) return false;
    // The background is looked at only when the entry also gives an ink, so a `behind` on its own
    // would have no effect. Where both are given, both must be near: the right ink on a background
    // the entry doesn't name stays unexplained. YVQAPhoneCell therefore has two entries for
    // #A8ADB4, one on #F9F9F9 and one on #FFFFFF, which lie 6 apart. The entry for the red #FF0000
    // in the idioms found leaves `behind` null, and so this test is skipped for it.
    if (e.ink && e.behind && !near(finding.behind, e.behind)) return false;
    // The entry gives a piece of the finding's figures, not the whole, so parts that vary from one
    // finding to the next can be left out. "in a 64×20 UILabel though its row has room" ties the
    // entry to that label size, while " YVAutoResizeLabel though its row has room" leaves the size
    // open; its leading space keeps a class whose name merely ends that way from matching. The
    // search is exact, byte for byte, so a change to the wording or to the "×" where the figures
    // are written must be made in the list too.
    if (e.figures && finding.figures.find(e.figures) == std::string::npos) return false;
    // The conditional binds more loosely than "||", so this reads: with an element given, the
    // finding's element must equal it; without one, the entry must have an ink or figures, which
    // have been checked by now. That last rule stops an entry with nothing but a fault and a
    // screen or owner from excusing every such fault there. An element doesn't replace the colour
    // tests: the “看不清楚，换一张” entry gives an element, an ink and a background, and needs all three
    // to match.
    return *e.element ? finding.element == e.element : e.ink || e.figures;
}
}  // namespace

// Each entry gives, in order, the screen, the owner's class, the fault, the element, the reason in
// words, and then the ink, the background and a piece of the figures where it needs them. The
// reason is never compared: the texts quoted in it are samples, and an entry with an ink but no
// element covers any text of that colour on that background in its class or screen. A new entry
// needs an element, an ink or figures, or explains() will never accept it. The order of the list
// matters only when two entries fit equally well, and then the earlier one wins.
const std::vector<Explanation>& explanations() {
    // Faint text: where the design fixes a text's colour (and, for light text, what it lies on)
    // and that colour reads under 4.5:1 as it fixes it. A screen's own texts are named by the
    // screen, those of a card, a cell or a bar shown on several screens by its class.
    static const std::vector<Explanation> list = {
        {"", "YVLoadingCoverManager", Fault::FaintText, "",
         "the loading cover's words: the design fixes #999999 14 pt text, which reads under 4.5:1 even on white, "
         "here on the detail screen's #F1F1F1",
         "#999999", "#F1F1F1"},
        // Names in the message box: a name that fits in 62 points or more is given a 64-point
        // label, so a long name is shortened whatever room its row has.
        {"", "YVMsgCell", Fault::CutText, "",
         "the message rows' names: the design gives a name that needs 62 points or more a 64-point label", nullptr,
         nullptr, "in a 64×20 UILabel though its row has room"},
        // A reply's replied-to name is sized to its text within 70 by 20 points at 15 pt, after an
        // author's name in a label 130 points wide: a longer name is shortened whatever room is left.
        {"", "YVCommentTableViewCell", Fault::CutText, "",
         "the comment rows' names: the design gives the replied-to name a label of at most 70 by 20 points at "
         "15 pt, after the author's name 130 points wide",
         nullptr, nullptr, " YVAutoResizeLabel though its row has room"},
        // The annotation sheet slides over the poem and covers everything below the bar but a clear
        // band of 100 points; the poem's text starts 88 points under the bar, so its lines lie under
        // the sheet's header and text area.
        {"YVPoemDetailViewController", "", Fault::CoveredText, "",
         "the poem under the annotation sheet: the design lays the sheet over everything below the bar but a "
         "100-point clear band, and starts the poem's text 88 points under the bar",
         nullptr, nullptr, "hidden under UIScrollView"},
        // The photo grid's squares are 75 points at 79-point steps from the row's left edge.
        {"YVAssetPickerViewController", "", Fault::OffCentreRow, "PKAAssetCell row of 4 UIImageView",
         "the photo grid's rows: the design places photo i at 79 × i from the row's left edge, 75 points wide, "
         "which leaves 8 points on the right"},
        // The red envelope's line of friends still needed: its count in the highlight (#E4005B bold)
        // beside #796D6D words, on the card's #FFF6D9; the digit's square reads the two mixed.
        {"YVLuckyDetailViewController", "", Fault::FaintText, "还需要4个小伙伴拆开",
         "the envelope's line of friends still needed: the design fixes its count in #E4005B and its words in "
         "#796D6D on #FFF6D9"},
        {"SWTestViewController", "", Fault::FaintText, "Click",
         "the developer's test screen's \"Click\" button: the design fixes a blue title on the screen's red"},
        {"SWTestViewController", "", Fault::FaintText, "NET",
         "the developer's test screen's \"NET\" button: the design fixes a white title on the screen's red"},
        {"", "YVKeywordSetupCell", Fault::FaintText, "",
         "the keyword row's tags: the design fixes white 13 pt text on its red tag colour #F4564D", "#FFFFFF",
         "#F4564D"},
        {"", "YVKeywordSetupCell", Fault::FaintText, "",
         "the keyword row's tags: the design fixes white 13 pt text on its blue tag colour #57A6DF", "#FFFFFF",
         "#57A6DF"},
        {"", "YVKeywordSetupCell", Fault::FaintText, "",
         "the keyword row's tags: the design fixes white 13 pt text on its green tag colour #7CCE8E", "#FFFFFF",
         "#7CCE8E"},
        {"YVKeywordSetupViewController", "", Fault::FaintText, "",
         "the keyword editor's tags: the design fixes white 13 pt text on its red tag colour #F4564D", "#FFFFFF",
         "#F4564D"},
        {"YVKeywordSetupViewController", "", Fault::FaintText, "",
         "the keyword editor's tags: the design fixes white 13 pt text on its blue tag colour #57A6DF", "#FFFFFF",
         "#57A6DF"},
        {"YVKeywordSetupViewController", "", Fault::FaintText, "",
         "the keyword editor's tags: the design fixes white 13 pt text on its green tag colour #7CCE8E", "#FFFFFF",
         "#7CCE8E"},
        {"", "SHXSectionHeaderView", Fault::FaintText, "",
         "the text “+ 添加擅长” of SHXSectionHeaderView: the design fixes #0C82DA text here, which reads under 4.5:1 "
         "even on white",
         "#0C82DA", "#FFFFFF"},
        {"", "SHXSectionHeaderView", Fault::FaintText, "",
         "the text “(最多添加6个)” of SHXSectionHeaderView: the design fixes #999999 text here, which reads under "
         "4.5:1 even on white",
         "#999999", "#FFFFFF"},
        {"", "YV7YearCell", Fault::FaintText, "",
         "the texts “3小时前”, “/还需2人拆开”, “20小时前” and others of YV7YearCell: the design fixes #A8ADB4 text "
         "here, which reads under 4.5:1 even on white",
         "#A8ADB4", "#FFFFFF"},
        {"", "YVAcrosticMenuView", Fault::FaintText, "",
         "the text “请输入2到8个汉字” of YVAcrosticMenuView: the design fixes #BBA577 text here, which reads under "
         "4.5:1 even on white",
         "#BBA577", "#FFFFFF"},
        {"", "YVAnswerPeopleShowCell", Fault::FaintText, "",
         "the texts “历史迷老张”, “星空观察者” of YVAnswerPeopleShowCell: the design fixes #30A0D7 text here, which "
         "reads under 4.5:1 even on white",
         "#30A0D7", "#FFFFFF"},
        {"", "YVAnswerSupplementView", Fault::FaintText, "",
         "the text “刚刚” of YVAnswerSupplementView: the design fixes #BEC2C7 text here, which reads under 4.5:1 even "
         "on white",
         "#BEC2C7", "#FFFFFF"},
        {"", "YVCallAnswerView", Fault::FaintText, "",
         "the texts “添加评论”, “我来回答” of YVCallAnswerView: the design fixes #999999 text here, which reads under "
         "4.5:1 even on white",
         "#999999", "#FFFFFF"},
        {"", "YVChengyuView", Fault::FaintText, "",
         "the text “查看更多” of YVChengyuView: the design fixes #0C82DA text here, which reads under 4.5:1 even on "
         "white",
         "#0C82DA", "#FBFBFB"},
        {"", "YVCommentTableViewCell", Fault::FaintText, "",
         "the texts “星空观察者”, “文艺青年阿哲”, “历史迷老张” of YVCommentTableViewCell: the design fixes #0C82DA "
         "text here, which reads under 4.5:1 even on white",
         "#0C82DA", "#F1F1F1"},
        {"", "YVCommentTableViewCell", Fault::FaintText, "",
         "the text “文艺青年阿哲” of YVCommentTableViewCell: the design fixes #30A0D7 text here, which reads under "
         "4.5:1 even on white",
         "#30A0D7", "#F1F1F1"},
        {"", "YVCoupleQuestionAnswerTableViewCell", Fault::FaintText, "",
         "the texts “历史迷老张”, “跑步的蜗牛” of YVCoupleQuestionAnswerTableViewCell: the design fixes #0C82DA text "
         "here, which reads under 4.5:1 even on white",
         "#0C82DA", "#FFFFFF"},
        {"", "YVCoupleQuestionAnswerTableViewCell", Fault::FaintText, "",
         "the texts “8”, “3”, “采纳” and others of YVCoupleQuestionAnswerTableViewCell: the design fixes #81C0E7 text "
         "here, which reads under 4.5:1 even on white",
         "#81C0E7", "#FFFFFF"},
        {"", "YVCoupleQuestionAnswerTableViewCell", Fault::FaintText, "",
         "the text “小悠同学” of YVCoupleQuestionAnswerTableViewCell: the design fixes #98A4B4 text here, which reads "
         "under 4.5:1 even on white",
         "#98A4B4", "#FFFFFF"},
        {"", "YVCoupleQuestionAnswerTableViewCell", Fault::FaintText, "",
         "the texts “11月29日”, “刚刚”, “12月 3日” of YVCoupleQuestionAnswerTableViewCell: the design fixes #BEC2C7 "
         "text here, which reads under 4.5:1 even on white",
         "#BEC2C7", "#FFFFFF"},
        {"", "YVDadaContentSetKeywordsView", Fault::FaintText, "",
         "the text “添加擅长关键词” of YVDadaContentSetKeywordsView: the design fixes #30A0D7 text here, which reads "
         "under 4.5:1 even on white",
         "#30A0D7", "#FFFFFF"},
        {"", "YVDadaContentSetKeywordsView", Fault::FaintText, "",
         "the texts “现在看到的是我们猜你喜…”, “添加擅长关键词，只看你…” of YVDadaContentSetKeywordsView: the design "
         "fixes #9B9B9B text here, which reads under 4.5:1 even on white",
         "#9B9B9B", "#FFFFFF"},
        {"", "YVDadaQuesetionContentCell", Fault::FaintText, "",
         "the texts “吃货小美”, “小悠同学”, “文艺青年阿哲” and others of YVDadaQuesetionContentCell: the design fixes "
         "#0C82DA text here, which reads under 4.5:1 even on white",
         "#0C82DA", "#FFFFFF"},
        {"", "YVDadaQuesetionContentCell", Fault::FaintText, "",
         "the texts “回答0 | 1小时前”, “成都市锦江区春熙路”, “回答2 | 12月10日” and others of "
         "YVDadaQuesetionContentCell: the design fixes #98A4B4 text here, which reads under 4.5:1 even on white",
         "#98A4B4", "#FFFFFF"},
        {"", "YVEmptyMoreView", Fault::FaintText, "",
         "the text “查看更多悠维社区相似问题” of YVEmptyMoreView: the design fixes #0C82DA text here, which reads "
         "under 4.5:1 even on white",
         "#0C82DA", "#FFFFFF"},
        {"", "YVEmptyMoreView", Fault::FaintText, "",
         "the text “没找到您想要的答案？” of YVEmptyMoreView: the design fixes #CCCCCC text here, which reads under "
         "4.5:1 even on white",
         "#CCCCCC", "#FFFFFF"},
        {"", "YVExpandCell", Fault::FaintText, "",
         "the texts “一心一意”, “心想事成”, “心花怒放” and others of YVExpandCell: the design fixes #0C82DA text here, "
         "which reads under 4.5:1 even on white",
         "#0C82DA", "#FFFFFF"},
        {"", "YVExpandCell", Fault::FaintText, "",
         "the text “yī xīn yī yì” of YVExpandCell: the design fixes #999999 text here, which reads under 4.5:1 even on "
         "white",
         "#999999", "#FFFFFF"},
        {"", "YVExpandCell", Fault::FaintText, "",
         "the texts “【释义】”, “【出处】” of YVExpandCell: the design fixes #C5995A text here, which reads under "
         "4.5:1 even on white",
         "#C5995A", "#FFFFFF"},
        {"", "YVIdiomInputView", Fault::FaintText, "",
         "the text “试试在不同的位置输入文字” of YVIdiomInputView: the design fixes #8F8F8F text here, which reads "
         "under 4.5:1 even on white",
         "#8F8F8F", "#F2F0EB"},
        {"", "YVIdiomInputView", Fault::FaintText, "",
         "the texts “询”, “查”, “字” and others of YVIdiomInputView: the design fixes #A39B8D text here, which reads "
         "under 4.5:1 even on white",
         "#A39B8D", "#FFFFFF"},
        {"", "YVIdiomResultMenuCellView", Fault::FaintText, "",
         "the text “心心心心” of YVIdiomResultMenuCellView: the design fixes #B5AEA2 text here, which reads under "
         "4.5:1 even on white",
         "#B5AEA2", "#EFE7D8"},
        {"", "YVMsgCell", Fault::FaintText, "",
         "the texts “吃货小美”, “文艺青年阿哲”, “英语老师Lily” and others of YVMsgCell: the design fixes #0C82DA text "
         "here, which reads under 4.5:1 even on white",
         "#0C82DA", "#FFFFFF"},
        {"", "YVMsgCell", Fault::FaintText, "",
         "the texts “58分钟前”, “1小时前”, “3小时前” and others of YVMsgCell: the design fixes #98A4B4 text here, "
         "which reads under 4.5:1 even on white",
         "#98A4B4", "#FFFFFF"},
        {"", "YVMutipleHeadAnswerView", Fault::FaintText, "",
         "the texts “有2人参与回答”, “有1人参与回答” of YVMutipleHeadAnswerView: the design fixes #9B9B9B text here, "
         "which reads under 4.5:1 even on white",
         "#9B9B9B", "#FFFFFF"},
        {"", "YVMutipleHeadTitleView", Fault::FaintText, "",
         "the texts “小悠同学”, “吃货小美” of YVMutipleHeadTitleView: the design fixes #0C82DA text here, which reads "
         "under 4.5:1 even on white",
         "#0C82DA", "#FFFFFF"},
        {"", "YVMutipleHeadTitleView", Fault::FaintText, "",
         "the texts “北京市海淀区中关村”, “成都市锦江区春熙路” of YVMutipleHeadTitleView: the design fixes #8591A0 "
         "text here, which reads under 4.5:1 even on white",
         "#8591A0", "#FFFFFF"},
        {"", "YVMutipleHeadTitleView", Fault::FaintText, "",
         "the text “小悠同学” of YVMutipleHeadTitleView: the design fixes #98A4B4 text here, which reads under 4.5:1 "
         "even on white",
         "#98A4B4", "#FFFFFF"},
        {"", "YVMutipleHeadTitleView", Fault::FaintText, "",
         "the texts “11月29日”, “刚刚”, “1小时前” and others of YVMutipleHeadTitleView: the design fixes #BEC2C7 text "
         "here, which reads under 4.5:1 even on white",
         "#BEC2C7", "#FFFFFF"},
        {"", "YVMutipleQuestionDetailAnswerTableViewCell", Fault::FaintText, "",
         "the texts “历史迷老张”, “星空观察者”, “跑步的蜗牛” of YVMutipleQuestionDetailAnswerTableViewCell: the design "
         "fixes #0C82DA text here, which reads under 4.5:1 even on white",
         "#0C82DA", "#FFFFFF"},
        {"", "YVMutipleQuestionDetailAnswerTableViewCell", Fault::FaintText, "",
         "the texts “8”, “3”, “5” and others of YVMutipleQuestionDetailAnswerTableViewCell: the design fixes #81C0E7 "
         "text here, which reads under 4.5:1 even on white",
         "#81C0E7", "#FFFFFF"},
        {"", "YVMutipleQuestionDetailAnswerTableViewCell", Fault::FaintText, "",
         "the texts “11月29日”, “11月30日”, “12月 3日” of YVMutipleQuestionDetailAnswerTableViewCell: the design fixes "
         "#BEC2C7 text here, which reads under 4.5:1 even on white",
         "#BEC2C7", "#FFFFFF"},
        {"", "YVMyCollectTableViewCell", Fault::FaintText, "",
         "the collected questions' descriptions in YVMyCollectTableViewCell: the design fixes the system grey "
         "(#808080) here, which reads under 4.5:1 even on white",
         "#808080", "#FFFFFF"},
        {"", "YVMyCollectTableViewCell", Fault::FaintText, "",
         "the texts “老王爱钓鱼”, “文艺青年阿哲”, “吃货小美” and others of YVMyCollectTableViewCell: the design fixes "
         "#0C82DA text here, which reads under 4.5:1 even on white",
         "#0C82DA", "#FFFFFF"},
        {"", "YVMyCollectTableViewCell", Fault::FaintText, "",
         "the texts “4小时前”, “7小时前”, “10小时前” and others of YVMyCollectTableViewCell: the design fixes #98A4B4 "
         "text here, which reads under 4.5:1 even on white",
         "#98A4B4", "#FFFFFF"},
        {"", "YVNavigationBar", Fault::FaintText, "",
         "the texts “关闭”, “登录”, “筛选” and others of YVNavigationBar: the design fixes #0C82DA text here, which "
         "reads under 4.5:1 even on white",
         "#0C82DA", "#F7F7F7"},
        {"", "YVNavigationBar", Fault::FaintText, "",
         "the texts “返回”, “首页”, “答答” and others of YVNavigationBar: the design fixes #0C82DA text here, which "
         "reads under 4.5:1 even on white",
         "#0C82DA", "#F9F9F9"},
        {"", "YVNewPublishBottomView", Fault::FaintText, "",
         "the texts “图片”, “2”, “语音” and others of YVNewPublishBottomView: the design fixes #0C82DA text here, "
         "which reads under 4.5:1 even on white",
         "#0C82DA", "#F0F2F4"},
        {"", "YVNewPublishBottomView", Fault::FaintText, "",
         "the text “选择你的悬赏积分” of YVNewPublishBottomView: the design fixes #999999 text here, which reads under "
         "4.5:1 even on white",
         "#999999", "#E5E8EB"},
        {"", "YVPublishQuestionSuccessForQQUserFooterView", Fault::FaintText, "",
         "the text “若有回复将在第一时间通…” of YVPublishQuestionSuccessForQQUserFooterView: the design fixes #BEC2C7 "
         "text here, which reads under 4.5:1 even on white",
         "#BEC2C7", "#FFFFFF"},
        {"", "YVQABaikeContentView", Fault::FaintText, "",
         "the texts “历史沿革”, “主要景点”, “文化意义” of YVQABaikeContentView: the design fixes #0C82DA text here, "
         "which reads under 4.5:1 even on white",
         "#0C82DA", "#FFFFFF"},
        {"", "YVQABaikeMultiMeansView", Fault::FaintText, "",
         "the text “更多义项” of YVQABaikeMultiMeansView: the design fixes #0C82DA text here, which reads under 4.5:1 "
         "even on white",
         "#0C82DA", "#FFFFFF"},
        {"", "YVQABaikeView", Fault::FaintText, "",
         "the text “更多” of YVQABaikeView: the design fixes #0C82DA text here, which reads under 4.5:1 even on white",
         "#0C82DA", "#FBFBFB"},
        {"", "YVQABaikeView", Fault::FaintText, "",
         "the text “卡泽百科” of YVQABaikeView: the design fixes #999999 text here, which reads under 4.5:1 even on "
         "white",
         "#999999", "#FBFBFB"},
        {"", "YVQAEmptyView", Fault::FaintText, "",
         "the text “您的问题暂时没有答案” of YVQAEmptyView: the design fixes #999999 text here, which reads under "
         "4.5:1 even on white",
         "#999999", "#F2F2F2"},
        {"", "YVQAEmptyView", Fault::FaintText, "",
         "the text “快向大家提问吧” of YVQAEmptyView: the design fixes #CCCCCC text here, which reads under 4.5:1 even "
         "on white",
         "#CCCCCC", "#F2F2F2"},
        {"", "YVQAEmptyView", Fault::FaintText, "",
         "the text “向悠维社区求助” of YVQAEmptyView: the design fixes #FFFFFF text on #4CAAF1 here", "#FFFFFF",
         "#4CAAF1"},
        {"", "YVQAMultiMeansCell", Fault::FaintText, "",
         "the text “植物” of YVQAMultiMeansCell: the design fixes #0C82DA text here, which reads under 4.5:1 even on "
         "white",
         "#0C82DA", "#F7F7F7"},
        {"", "YVQAPhoneCell", Fault::FaintText, "",
         "the text “95566” of YVQAPhoneCell: the design fixes #A8ADB4 text here, which reads under 4.5:1 even on white",
         "#A8ADB4", "#F9F9F9"},
        {"", "YVQAPhoneCell", Fault::FaintText, "",
         "the texts “95566”, “95588”, “95555” and others of YVQAPhoneCell: the design fixes #A8ADB4 text here, which "
         "reads under 4.5:1 even on white",
         "#A8ADB4", "#FFFFFF"},
        {"", "YVQAPhoneView", Fault::FaintText, "",
         "the text “查看更多” of YVQAPhoneView: the design fixes #0C82DA text here, which reads under 4.5:1 even on "
         "white",
         "#0C82DA", "#FBFBFB"},
        {"", "YVQAPhoneView", Fault::FaintText, "",
         "the text “卡泽号簿” of YVQAPhoneView: the design fixes #999999 text here, which reads under 4.5:1 even on "
         "white",
         "#999999", "#FBFBFB"},
        {"", "YVQAPoemCell", Fault::FaintText, "",
         "the texts “清明”, “登鹳雀楼”, “相思” and others of YVQAPoemCell: the design fixes #0C82DA text here, which "
         "reads under 4.5:1 even on white",
         "#0C82DA", "#FFFFFF"},
        {"", "YVQAPoemCell", Fault::FaintText, "",
         "the texts “【作者】”, “【朝代】”, “【原文】” of YVQAPoemCell: the design fixes #C5995A text here, which "
         "reads under 4.5:1 even on white",
         "#C5995A", "#FFFFFF"},
        {"", "YVQAPoemView", Fault::FaintText, "",
         "the text “查看更多” of YVQAPoemView: the design fixes #0C82DA text here, which reads under 4.5:1 even on "
         "white",
         "#0C82DA", "#FBFBFB"},
        {"", "YVQARecCell", Fault::FaintText, "",
         "the texts “跑步的蜗牛”, “历史迷老张” of YVQARecCell: the design fixes #0C82DA text here, which reads under "
         "4.5:1 even on white",
         "#0C82DA", "#FFFFFF"},
        {"", "YVQQLoginView", Fault::FaintText, "",
         "the text “使用卡泽账号登录” of YVQQLoginView: the design fixes #0C82DA text here, which reads under 4.5:1 "
         "even on white",
         "#0C82DA", "#FFFFFF"},
        {"", "YVQQLoginView", Fault::FaintText, "",
         "the text “您还没有登录哦！” of YVQQLoginView: the design fixes #999999 text here, which reads under 4.5:1 "
         "even on white",
         "#999999", "#F1F1F1"},
        {"", "YVQQLoginView", Fault::FaintText, "",
         "the text “跳过直接进入” of YVQQLoginView: the design fixes #B3B3B3 text here, which reads under 4.5:1 even "
         "on white",
         "#B3B3B3", "#FFFFFF"},
        {"", "YVQQLoginView", Fault::FaintText, "",
         "the text “QQ登录” of YVQQLoginView: the design fixes #FDFDFD text on #0C82DA here", "#FDFDFD", "#0C82DA"},
        {"", "YVQQNotificationBarView", Fault::FaintText, "",
         "the texts “接收答案更便捷”, “接收消息更方便” of YVQQNotificationBarView: the design fixes #B7B7B7 text here, "
         "which reads under 4.5:1 even on white",
         "#B7B7B7", "#F9F9F9"},
        {"", "YVRiddleCellView", Fault::FaintText, "",
         "the text “【谜底】” of YVRiddleCellView: the design fixes #C5995A text here, which reads under 4.5:1 even on "
         "white",
         "#C5995A", "#FFFFFF"},
        {"", "YVRiddleGamePlayButton", Fault::FaintText, "",
         "the texts “百”, “西”, “秋” and others of YVRiddleGamePlayButton: the design fixes #A39476 text here, which "
         "reads under 4.5:1 even on white",
         "#A39476", "#FFFFFF"},
        {"", "YVRiddleGameTimeView", Fault::FaintText, "",
         "the text “02:56” of YVRiddleGameTimeView: the design fixes #EB2C3C text here, which reads under 4.5:1 even "
         "on white",
         "#EB2C3C", "#FFF7E6"},
        {"", "YVRiddleView", Fault::FaintText, "",
         "the text “查看更多” of YVRiddleView: the design fixes #0C82DA text here, which reads under 4.5:1 even on "
         "white",
         "#0C82DA", "#FBFBFB"},
        {"", "YVShowAllAnswerView", Fault::FaintText, "",
         "the text “查看全部回答” of YVShowAllAnswerView: the design fixes #0C82DA text here, which reads under 4.5:1 "
         "even on white",
         "#0C82DA", "#FFFFFF"},
        {"", "YVSimilarQuestionTableViewCell", Fault::FaintText, "",
         "the texts “赞同”, “13”, “回答 2” of YVSimilarQuestionTableViewCell: the design fixes #BEC2C7 text here, "
         "which reads under 4.5:1 even on white",
         "#BEC2C7", "#FFFFFF"},
        {"", "YVSimilarQuestionFooterView", Fault::FaintText, "",
         "the “更多” button of YVSimilarQuestionFooterView: the design fixes #0C82DA text on #FDFDFD here, which "
         "reads under 4.5:1 even on white",
         "#0C82DA", "#FDFDFD"},
        {"", "YVSingleSinilarQuestionView", Fault::FaintText, "",
         "the texts “赞同”, “14”, “回答 2” and others of YVSingleSinilarQuestionView: the design fixes #BEC2C7 text "
         "here, which reads under 4.5:1 even on white",
         "#BEC2C7", "#FFFFFF"},
        {"", "YVSTopWoldListTableViewCell", Fault::FaintText, "",
         "the world records' descriptions in YVSTopWoldListTableViewCell: the design fixes #999999 text here, which "
         "reads under 4.5:1 even on white",
         "#999999", "#FFFFFF"},
        {"", "YVTextField", Fault::FaintText, "",
         "the text “22” of YVTextField: the design fixes #999999 text here, which reads under 4.5:1 even on white",
         "#999999", "#FFFFFF"},
        {"", "YVTextFlexibleButton", Fault::FaintText, "",
         "the texts “床前明月光的下一句”, “世界上最高的山” of YVTextFlexibleButton: the design fixes #6E86A0 text "
         "here, which reads under 4.5:1 even on white",
         "#6E86A0", "#FFFFFF"},
        {"", "YVUserAnswerCell", Fault::FaintText, "",
         "the texts “2小时前”, “2”, “5小时前” and others of YVUserAnswerCell: the design fixes #8591A0 text here, "
         "which reads under 4.5:1 even on white",
         "#8591A0", "#FFFFFF"},
        {"", "YVUserGusetStatueView", Fault::FaintText, "",
         "the texts “成都 锦江”, “财富”, “采纳率” and others of YVUserGusetStatueView: the design fixes #98A4B4 text "
         "here, which reads under 4.5:1 even on white",
         "#98A4B4", "#F1F1F1"},
        {"", "YVUserQuestionCell", Fault::FaintText, "",
         "the texts “刚刚”, “回答 0”, “5小时前” and others of YVUserQuestionCell: the design fixes #8591A0 text here, "
         "which reads under 4.5:1 even on white",
         "#8591A0", "#FFFFFF"},
        {"", "YVWTCellView", Fault::FaintText, "",
         "the text “了解详情” of YVWTCellView: the design fixes #0C82DA text here, which reads under 4.5:1 even on "
         "white",
         "#0C82DA", "#FBFBFB"},
        {"", "YVWTListCell", Fault::FaintText, "",
         "the text “迪拜哈利法塔高828米…” of YVWTListCell: the design fixes #9B9B9B text here, which reads under 4.5:1 "
         "even on white",
         "#9B9B9B", "#F9F9F9"},
        {"PKAAlbumPickerController", "", Fault::FaintText, "",
         "the text “取消” of PKAAlbumPickerController: the design fixes #0C82DA text here, which reads under 4.5:1 "
         "even on white",
         "#0C82DA", "#F7F7F7"},
        {"YV7YearLoginViewController", "", Fault::FaintText, "",
         "the texts “活动时间：12.09~…”, “活动奖品：iphone…” of YV7YearLoginViewController: the design fixes #796D6D "
         "text on #F1F1F1 here",
         "#796D6D", "#F1F1F1"},
        {"YV7YearLoginViewController", "", Fault::FaintText, "",
         "the text “悠维七周年百万奖品带回家” of YV7YearLoginViewController: the design fixes #E4005B text on #F1F1F1 "
         "here",
         "#E4005B", "#F1F1F1"},
        {"YVAboutViewController", "", Fault::FaintText, "",
         "the text “360” of YVAboutViewController: the design fixes #B3B3B3 text here, which reads under 4.5:1 even on "
         "white",
         "#B3B3B3", "#F0F2F4"},
        {"YVAboutViewController", "", Fault::FaintText, "",
         "the texts “Copyright ©…”, “All Rights …” of YVAboutViewController: the design fixes #CCCCCC text here, which "
         "reads under 4.5:1 even on white",
         "#CCCCCC", "#F0F2F4"},
        {"YVAnswerViewController", "", Fault::FaintText, "",
         "the text “请输入您的问题” of YVAnswerViewController: the design fixes #9E9E9E text here, which reads under "
         "4.5:1 even on white",
         "#9E9E9E", "#FFFFFF"},
        {"YVAssetPickerViewController", "", Fault::FaintText, "",
         "the text “取消” of YVAssetPickerViewController: the design fixes #0C82DA text here, which reads under 4.5:1 "
         "even on white",
         "#0C82DA", "#F7F7F7"},
        {"YVAssetPickerViewController", "", Fault::FaintText, "",
         "the text “相册” of YVAssetPickerViewController: the design fixes #0C82DA text here, which reads under 4.5:1 "
         "even on white",
         "#0C82DA", "#F9F9F9"},
        {"YVCoupleQuestionDetailViewController", "", Fault::FaintText, "",
         "the text “取消” of YVCoupleQuestionDetailViewController: the design fixes #0C82DA text here, which reads "
         "under 4.5:1 even on white",
         "#0C82DA", "#F0F2F4"},
        {"YVCoupleQuestionDetailViewController", "", Fault::FaintText, "",
         "the text “朋友圈” of YVCoupleQuestionDetailViewController: the design fixes #999999 text here, which reads "
         "under 4.5:1 even on white",
         "#999999", "#F1F1F1"},
        {"YVCoupleQuestionDetailViewController", "", Fault::FaintText, "",
         "the text “微信好友” of YVCoupleQuestionDetailViewController: the design fixes #9B9B9B text here, which reads "
         "under 4.5:1 even on white",
         "#9B9B9B", "#F1F1F1"},
        {"YVFestivalViewController", "", Fault::FaintText, "",
         "the text “了解更多” of YVFestivalViewController: the design fixes #0C82DA text here, which reads under 4.5:1 "
         "even on white",
         "#0C82DA", "#F2F0EB"},
        {"YVIdiomInputViewController", "", Fault::FaintText, "",
         "the texts “选择筛选条件”, “选择接龙玩法”, “选择哪个读音？” of YVIdiomInputViewController: the design fixes "
         "#8F8D86 text here, which reads under 4.5:1 even on white",
         "#8F8D86", "#F2F0EB"},
        {"YVIdiomInputViewController", "", Fault::FaintText, "",
         "the text “开始” of YVIdiomInputViewController: the design fixes #C05C62 text here, which reads under 4.5:1 "
         "even on white",
         "#C05C62", "#F2F0EB"},
        {"YVJumpLoginViewController", "", Fault::FaintText, "",
         "the text “您的登录账号与当前微信…” of YVJumpLoginViewController: the design fixes #9B9B9B text here, which "
         "reads under 4.5:1 even on white",
         "#9B9B9B", "#FFFFFF"},
        {"YVJumpLoginViewController", "", Fault::FaintText, "",
         "the text “跳过登录” of YVJumpLoginViewController: the design fixes #B3B3B3 text here, which reads under "
         "4.5:1 even on white",
         "#B3B3B3", "#FBFBFB"},
        {"YVKeywordSetupViewController", "", Fault::FaintText, "",
         "the text “最多添加6个关键词” of YVKeywordSetupViewController: the design fixes #999999 text here, which "
         "reads under 4.5:1 even on white",
         "#999999", "#FFFFFF"},
        {"YVLuckyDetailViewController", "", Fault::FaintText, "",
         "the text “本红包共价值10Q币” of YVLuckyDetailViewController: the design fixes #E4005B text on #FFF6D9 here",
         "#E4005B", "#FFF6D9"},
        {"YVMyInfoViewController", "", Fault::FaintText, "",
         "the text “立即登录” of YVMyInfoViewController: the design fixes #30A0D7 text here, which reads under 4.5:1 "
         "even on white",
         "#30A0D7", "#FFFFFF"},
        {"YVNewQAViewController", "", Fault::FaintText, "",
         "the text “向悠维社区求助” of YVNewQAViewController: the design fixes #0C82DA text here, which reads under "
         "4.5:1 even on white",
         "#0C82DA", "#FFFFFF"},
        {"YVPicCodeViewController", "", Fault::FaintText, "",
         "the text “确定” of YVPicCodeViewController: the design fixes #0C82DA text here, which reads under 4.5:1 even "
         "on white",
         "#0C82DA", "#FFFFFF"},
        {"YVPicCodeViewController", "", Fault::FaintText, "看不清楚，换一张",
         "the picture code's “看不清楚，换一张” button: the design fixes its #5EA6D9 14 pt title, which reads under "
         "4.5:1 even on white",
         "#5EA6D9", "#F1F1F1"},
        {"YVIdiomSearchResultViewController", "", Fault::FaintText, "",
         "the idioms found: the design colours the searched character in the standard red (#FF0000), which reads "
         "under 4.5:1 even on white, on the rows' pale picture",
         "#FF0000", nullptr},
        {"YVPoemDetailViewController", "", Fault::FaintText, "",
         "the text “清明时节雨纷纷，路上行…” of YVPoemDetailViewController: the design fixes #999999 text here, which "
         "reads under 4.5:1 even on white",
         "#999999", "#F1F1F1"},
        {"YVPoemDetailViewController", "", Fault::FaintText, "",
         "the texts “【作者】杜牧”, “【朝代】唐”, “【类别】七言绝句” and others of YVPoemDetailViewController: the "
         "design fixes #C5995A text here, which reads under 4.5:1 even on white",
         "#C5995A", "#F1F1F1"},
        {"YVQQLoginInputViewController", "", Fault::FaintText, "",
         "the text “QQ登录” of YVQQLoginInputViewController: the design fixes #30A0D7 text here, which reads under "
         "4.5:1 even on white",
         "#30A0D7", "#FFFFFF"},
        {"YVQQLoginInputViewController", "", Fault::FaintText, "",
         "the text “忘记密码？” of YVQQLoginInputViewController: the design fixes #B2BCC4 text here, which reads under "
         "4.5:1 even on white",
         "#B2BCC4", "#F1F1F1"},
        {"YVRiddleGameFinishViewController", "", Fault::FaintText, "",
         "the texts “猜对谜语”, “击败人类”, “0条” of YVRiddleGameFinishViewController: the design fixes #B2A17F text "
         "here, which reads under 4.5:1 even on white",
         "#B2A17F", "#FFF7E6"},
        {"YVRiddleGameFinishViewController", "", Fault::FaintText, "",
         "the text “小悠同学的猜谜能力” of YVRiddleGameFinishViewController: the design fixes #BEB2A8 text here, which "
         "reads under 4.5:1 even on white",
         "#BEB2A8", "#FFF7E6"},
        {"YVRiddleGameFinishViewController", "", Fault::FaintText, "",
         "the text “试试锦囊，轻松击败全人…” of YVRiddleGameFinishViewController: the design fixes #BF964F text here, "
         "which reads under 4.5:1 even on white",
         "#BF964F", "#FFF7E6"},
        {"YVRiddleGameFinishViewController", "", Fault::FaintText, "",
         "the text “(3分钟内答了1题)” of YVRiddleGameFinishViewController: the design fixes #D6CBBE text here, which "
         "reads under 4.5:1 even on white",
         "#D6CBBE", "#FFF7E6"},
        {"YVRiddleGameFinishViewController", "", Fault::FaintText, "",
         "the text “0%” of YVRiddleGameFinishViewController: the design fixes #EB2C3C text here, which reads under "
         "4.5:1 even on white",
         "#EB2C3C", "#FFF7E6"},
        {"YVRiddleGamePlayViewController", "", Fault::FaintText, "",
         "the text “月” of YVRiddleGamePlayViewController: the design fixes #A39476 text here, which reads under 4.5:1 "
         "even on white",
         "#A39476", "#EFE7D8"},
        {"YVRiddleGamePlayViewController", "", Fault::FaintText, "",
         "the text “3.5\\n [打一成语]” of YVRiddleGamePlayViewController: the design fixes #AE9D7B text here, which "
         "reads under 4.5:1 even on white",
         "#AE9D7B", "#FFF7E6"},
        {"YVRiddleGamePlayViewController", "", Fault::FaintText, "",
         "the text “锦囊：5” of YVRiddleGamePlayViewController: the design fixes #B07B26 text here, which reads under "
         "4.5:1 even on white",
         "#B07B26", "#FFF7E6"},
        {"YVRiddleGamePlayViewController", "", Fault::FaintText, "",
         "the texts “战绩”, “0/0”, “计时” of YVRiddleGamePlayViewController: the design fixes #B2A17F text here, which "
         "reads under 4.5:1 even on white",
         "#B2A17F", "#FFF7E6"},
        {"YVSHomepageViewController", "", Fault::FaintText, "",
         "the texts “猜个谜语”, “长城的历史”, “附近有什么好吃的” and others of YVSHomepageViewController: the design "
         "fixes #838383 text here, which reads under 4.5:1 even on white",
         "#838383", "#FFFFFF"},
        {"YVSHomepageViewController", "", Fault::FaintText, "",
         "the text “请输入您的问题” of YVSHomepageViewController: the design fixes #888787 text here, which reads "
         "under 4.5:1 even on white",
         "#888787", "#FFFFFF"},
        {"YVSHomepageViewController", "", Fault::FaintText, "",
         "the text “可以这样来问我” of YVSHomepageViewController: the design fixes #929292 text here, which reads "
         "under 4.5:1 even on white",
         "#929292", "#F2F2F2"},
        {"YVSearchViewController", "", Fault::FaintText, "",
         "the text “直接提问” of YVSearchViewController: the design fixes #3B99E0 text here, which reads under 4.5:1 "
         "even on white",
         "#3B99E0", "#F9F9F9"},
        {"YVSettingViewController", "", Fault::FaintText, "",
         "the text “已开启” of YVSettingViewController: the design fixes #999999 text here, which reads under 4.5:1 "
         "even on white",
         "#999999", "#FFFFFF"},
        {"YVSettingViewController", "", Fault::FaintText, "",
         "the texts “开通QQ提醒可以让您在…”, “如果您要关闭或开启悠维…” of YVSettingViewController: the design fixes "
         "#9B9B9B text here, which reads under 4.5:1 even on white",
         "#9B9B9B", "#F1F1F1"},
        {"YVShareWebViewController", "", Fault::FaintText, "",
         "the text “取消” of YVShareWebViewController: the design fixes #0C82DA text here, which reads under 4.5:1 "
         "even on white",
         "#0C82DA", "#F0F2F4"},
        {"YVShareWebViewController", "", Fault::FaintText, "",
         "the text “朋友圈” of YVShareWebViewController: the design fixes #999999 text here, which reads under 4.5:1 "
         "even on white",
         "#999999", "#F1F1F1"},
        {"YVShareWebViewController", "", Fault::FaintText, "",
         "the text “微信好友” of YVShareWebViewController: the design fixes #9B9B9B text here, which reads under 4.5:1 "
         "even on white",
         "#9B9B9B", "#F1F1F1"},
    };
    // The list is a function-local static, built on the first call and const from then on, and the
    // caller gets a reference to it, not a copy. Its entries thus keep their addresses between
    // calls, which explanationOf relies on when it hands out a pointer to one of them. Were the
    // vector returned by value, that pointer would outlive the entry it points to.
    return list;
}

// Finds the entry that accounts for a finding made on the named screen, or null when there is
// none. Several entries can fit at once, because colours are matched with a tolerance and some
// entries of one class differ only slightly: YVNavigationBar has #0C82DA on #F7F7F7 and on
// #F9F9F9, just 2 apart. So the search doesn't stop at the first fit but goes through the whole
// list and compares how closely each one fits. Neither argument is kept, and nothing is remembered
// from one call to the next.
const Explanation* explanationOf(const std::string& screen, const Finding& finding) {
    // Of those that hold, the one whose colours lie nearest the finding's.
    const Explanation* best = nullptr;
    // This 0 is only a starting value and not a distance anyone has measured. It is read only once
    // `best` is set, because the test below looks at `best` first; compared on its own it would
    // turn away every entry, as no distance is smaller than 0.
    long bestDistance = 0;
    // The loop variable must stay a reference: its address is taken below and returned, and with a
    // copy that address would point at a variable that is gone after each round. Entries come in
    // the order they are written in, which is what settles a tie.
    for (const Explanation& e : explanations()) {
        // An entry that fails any of its conditions drops out before distances are compared, so
        // nearness never makes up for a wrong screen, owner, element or fault. It also means that
        // for the entries left over each colour they give is within kColourTolerance.
        if (!explains(e, screen, finding)) continue;
        // An entry is as far off as the worse of its two colours, the same rule distance() uses
        // for channels. For a finding in YVNavigationBar of #0C82DA on #F9F9F9, the entry with
        // #F7F7F7, if the tolerance admits it, gets the larger of 0 and 2, which is 2, and the one
        // with #F9F9F9 gets 0 and is chosen. A missing background adds nothing. An entry without
        // an ink, matched by its element or figures, counts as 0, as good as an exact colour.
        const long d =
            e.ink ? std::max(distance(finding.ink, e.ink), e.behind ? distance(finding.behind, e.behind) : 0L) : 0;
        // The first entry that fits is taken whatever its distance; later ones must be strictly
        // nearer, so the earliest keeps its place in a tie. With a background of #F8F8F8, both
        // #F7F7F7 and #F9F9F9 are 1 away and the one listed first would stay. In the same way the
        // envelope's line of friends still needed, listed by its text and so at 0, isn't displaced
        // by the later entry for #E4005B on #FFF6D9 even when those colours match exactly.
        if (!best || d < bestDistance) {
            // Points into the static list, so the choice costs no copy and remains valid after the
            // loop.
            best = &e;
            // Must change together with `best`: the next entry that fits is measured against this
            // value, and an outdated one would let a farther entry replace a nearer one or keep a
            // nearer one out.
            bestDistance = d;
        }
    }
    // Null here means that no entry held, so the caller has to test the result before reading from
    // it. Otherwise it points to an entry of the static list, which the caller doesn't own and
    // must not delete. Two findings explained by the same entry get the same pointer, so pointers
    // can be compared to tell whether the reason is the same.
    return best;
}

}  // namespace yv::tour
