#pragma once
// The expandable poem row of the poem card and the more-poems list. Closed it shows its 40-point
// header: the poem icon, the title (`nameLabel`) and a small arrow. Open, under the header (or
// from y 10 when the poem has no title), each present field as a tag and a value fitted to its
// text: "【作者】" author (+ 8), "【朝代】" dynasty (+ 8), "【原文】" the beginning of the text (at
// most 2 lines, line spacing 5, + 10), then "了解详情" (15 high) when the poem has an annotation
// (even an empty one). A poem with none of author, dynasty and text has a grey name, "了解详情"
// on the name's line and ends at 28. update() makes the row y + 10 high when open, 40 when
// closed, and answers that height; the arrow turns half a turn (0.4 s) when the poem is open.
//
// In property mode (`property` names one of "author", "dynasty", "category", "source"), the
// author's tag reads that property's display name; the value shown is whatever the owner stored
// as the author. A single poem (bSingle) shows no arrow and its header takes no taps.
//
// The owner sets delegate, indexPath, property and sourceItem (the untouched record), then calls
// update with the record to show. A header tap sends cellHeaderViewClick(indexPath), "了解详情"
// poemDetail(sourceItem). W is the cell's width when it is made.
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/robot/YVRobotExpandRow.h"

class UILabel;
class YVVerseObject;

class YVQAPoemCell : public YVRobotExpandRow {
public:
    YVQAPoemCell(UITableViewCellStyle style, const std::string& reuseIdentifier);

    std::shared_ptr<YVVerseObject> sourceItem;
    std::optional<std::string> property;

    std::shared_ptr<UILabel> authorInfoLabel, dynastyInfoLabel, poemInfoLabel;
    std::shared_ptr<UILabel> authorLabel, dynastyLabel, poemLabel;
    std::shared_ptr<YVVerseObject> currentItem;

    // The display name of a property the row knows ("author" → "作者", "dynasty" → "朝代",
    // "category" → "类别", "source" → "出处"), or nothing for any other name.
    static std::optional<std::string> propertyDisplayName(const std::optional<std::string>& property);

    // Shows the poem open or closed after its bOpen; answers the row's new height.
    double update(const std::shared_ptr<YVVerseObject>& verse);
    void detailBtnClick() override;
};
