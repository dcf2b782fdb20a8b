#pragma once
// One riddle in a row: its face on top and, under it, up to three lines "【谜目】" hint,
// "【谜底】" answer and "【解析】" explanation. Which lines show depends on the hit type of the
// riddle list (`property`):
//
//   hit type          face top  hint line  answer line  explanation line
//   "by_face"         10        yes        yes          yes
//   "by_answer"       9         yes        -            -
//   "by_category"     9         -          yes          -
//   "by_face_fuzzy"   10        yes        yes          yes
//
// A line shows only when its value is present (an empty text is present). update: lays the
// labels out from the running position (face height + 20), sets the row's frame height to the
// end and answers it. Under any other hit type (or none) the row is 10 high with every label
// emptied and hidden. The row has no taps of its own; its owners (the riddle card and the
// more-riddles list) give it no selection style. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSObject.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"

class UILabel;
class YVLinkLabel;
class YVRiddleObject;

class YVRiddleCellView : public UITableViewCell {
public:
    static constexpr int64_t NSNotFound = INT64_MAX;

    // initWithStyle:reuseIdentifier: — creates the seven labels for the row's present width.
    YVRiddleCellView(UITableViewCellStyle style, const std::string& reuseIdentifier);

    // Set by the owner; the row never calls it.
    std::weak_ptr<NSObject> delegate;
    NSIndexPath indexPath{0, 0};
    std::optional<std::string> property;

    std::shared_ptr<YVLinkLabel> nameLabel;     // the face
    std::shared_ptr<UILabel> riddleFace;        // tag "【谜目】" of the hint line
    std::shared_ptr<UILabel> riddleAnswer;      // tag "【谜底】"
    std::shared_ptr<UILabel> riddleannotation;  // tag "【解析】"
    std::shared_ptr<UILabel> faceLabel;         // the hint
    std::shared_ptr<UILabel> answerLabel;
    std::shared_ptr<YVLinkLabel> annotationLabel;
    std::shared_ptr<YVRiddleObject> currentItem;

    // Shows the riddle as `property` demands; answers the row's new frame height.
    double update(const std::shared_ptr<YVRiddleObject>& riddle);

    // "by_face" 0, "by_answer" 1, "by_category" 2, "by_face_fuzzy" 3 (exact comparison);
    // anything else and nothing: NSNotFound.
    static int64_t getRiddleType(const std::optional<std::string>& hitType);
    static CGRect changeFrameOriginY(double y, const CGRect& rect);

private:
    double layLine(UILabel& tag, UILabel& value, const std::optional<std::string>& text, bool shown, double y);
};
