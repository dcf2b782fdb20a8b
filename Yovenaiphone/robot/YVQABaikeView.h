#pragma once
// The encyclopedia card. It shows one entry at a time: a title strip, the entry's summary in a
// rich-text view (its first picture beside it), paragraph blocks when the entry has more than
// one paragraph, and the footer strip "卡泽百科" whose button (or a tap on the text) opens the
// entry. Modes, set before filling: entry mode (two or more entries add the meanings
// drop-down, the first 7 tags), weighted mode (`weight`: text cut to 29 characters, no
// picture) and paragraph mode (`bBaikeParagrph`: title and text from the first paragraph, the
// button opens that paragraph's section).
//
// Layout is absolute: every entry shown, and every opening or closing of the drop-down, puts
// the text at 36 + (38 with the drop-down, else 12), 38 higher for an entry with `attr` (which
// also hides the title strip and darkens the text), lower by the open list's height + 8. The
// final height comes from the text view's layout (resizeContentViewTextLength), at the end of
// every entry shown and when the entry's picture arrives, never while drawing; the page is told
// updateViewLayout.
//
// Reports: the button and the text send "baike" with "lid" (the shown entry's; left out when it
// has none), "weight" = "true" in weighted mode, "baikepara" = "true" in paragraph mode, and
// "rid". A meanings row opens the entry it was built from. In paragraph mode an entry without
// paragraphs opens the entry itself (baikeSeeMore) instead of a section.
//
// An entry without an id (`lid`), a title and a text (each absent or empty; in paragraph mode
// also its first paragraph's) has nothing to show and is left out; the page makes no card when no
// entry is left (entriesShowingAnything). An entry with an id alone shows the title "百科", the
// text "该词条暂无摘要内容" and the button "查看全部", which opens its page; an empty title reads
// as an absent one.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Yovenaiphone/robot/YVQABaikeContentView.h"
#include "Yovenaiphone/robot/YVQABaikeMultiMeansView.h"
#include "Yovenaiphone/robot/YVQACardView.h"
#include "Yovenaiphone/widgets/YVCoreTextView.h"

class YVQAReplyObject;

class YVQABaikeView : public YVQACardView,
                      public YVCoreTextViewDelegate,
                      public YVQABaikeMultiMeansViewDelegate,
                      public YVQABaikeContentViewDelegate {
public:
    static constexpr size_t kMaxMeanings = 7;
    static constexpr double kTitleBottom = 36;
    static constexpr double kAttrShift = 38;
    static constexpr const char* kMoreImage = "iconDir.png";

    using YVQACardView::YVQACardView;
    void build() override;

    static bool showsAnything(const std::shared_ptr<YVQAReplyObject>& entry, bool paragraphMode);
    // The entries that show anything, in their order.
    static std::vector<std::shared_ptr<YVQAReplyObject>> entriesShowingAnything(
        const std::vector<std::shared_ptr<YVQAReplyObject>>& entries, bool paragraphMode);

    void setWeight(bool w) { weight_ = w; }
    bool weight() const { return weight_; }
    void setBBaikeParagrph(bool paragraph) { bBaikeParagrph = paragraph; }
    bool bBaikeParagrph = false;

    std::shared_ptr<YVCoreTextView> coreTextView;
    std::optional<std::string> baikeID;
    std::shared_ptr<YVQAReplyObject> reply;
    std::shared_ptr<UIView> titleView;
    std::shared_ptr<UILabel> titleLabel;
    std::shared_ptr<YVQABaikeMultiMeansView> baikeMultiMeansView;
    std::shared_ptr<YVQABaikeContentView> baikeContentView;
    std::vector<std::shared_ptr<YVQAReplyObject>> baikeArray;

    void updateData(const std::vector<std::shared_ptr<YVQAReplyObject>>& entries);
    void updateBaikeContent(const std::shared_ptr<YVQAReplyObject>& entry);
    void seeMore() override;

    void resizeContentViewTextLength(double textHeight, int64_t textLength) override;
    void headerViewClickExpanded(bool expanded) override;
    void headerViewAnimateFinish() override {}
    void cellClickAtIndexPath(const NSIndexPath& indexPath) override;
    void contentLabelClick(int64_t index) override;
    // Moves the view down by the offset (up when not expanded).
    void changeOriginYOffsetBExpanded(UIView* view, double offset, bool expanded);

private:
    void placeText();
    bool weight_ = false;
    double textTop_ = kTitleBottom + 12;  // without the attr shift and the open list
    double openOffset_ = 0;               // the open list's height + 8, while open
    std::vector<size_t> meaningEntries_;  // meanings row → index in baikeArray
};
