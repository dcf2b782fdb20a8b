/*
 * Lays out one riddle as a table row whose height follows its texts. The constructor creates the
 * labels once, and update places them anew for each riddle: it turns the hit type into a number,
 * then passes a running y through layLine for each line, so a line starts where the last shown one
 * ended. The owner must set property before calling update, because a later change of it moves
 * nothing by itself. The final y becomes the frame height, which a table can take as its row
 * height.
 */
#include "Yovenaiphone/robot/YVRiddleCellView.h"

#include <array>
#include <limits>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "Yovenaiphone/widgets/YVLinkLabel.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/graphics/UIFont.h"

namespace {
constexpr double kTagWidth = 60;
constexpr double kTagHeight = 15;
constexpr double kValueHeight = 35;

// Puts the value right beside its tag: the tag's 3 + 60 gives x = 63, and in a row 320 wide the
// label is 237 wide and ends at 300, leaving 20 points free. It is a template so that the
// explanation can be a YVLinkLabel while the other values stay plain labels.
template <class Label>
std::shared_ptr<Label> riddleValueLabel(const UILabel& tag, double rowWidth) {
    const CGRect t = tag.frame();
    auto label =
        std::make_shared<Label>(CGRectMake(t.origin.x + t.size.width, t.origin.y - 3, rowWidth - 83, kValueHeight));
    label->setFont(UIFont::systemFontOfSize(14));
    label->setTextColor(colorWithRGBAHex(0x666666FF));
    label->setBackgroundColor(UIColor::clearColor());
    label->setNumberOfLines(0);
    return label;
}

double riddleCellBottom(const UIView& v) { return v.frame().origin.y + v.frame().size.height; }

// Sets the text (spaced labels keep their line spacing) and answers the height that fits the
// label's width.
double fitText(UILabel& label, const std::string& text) {
    if (label.paragraphLineSpacing() > 0)
        label.setAttributedText(yv::AttributedText{yv::TextRun{text, nullptr, nullptr}}, label.paragraphLineSpacing());
    else
        label.setText(text);
    // The width comes from the label's present frame, so that must be right before the call; the
    // height is left unbounded to let the text wrap freely.
    return label.sizeThatFits(CGSizeMake(label.frame().size.width, std::numeric_limits<double>::max())).height;
}
}  // namespace

YVRiddleCellView::YVRiddleCellView(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {
    // The label widths come from the row's width at creation, and update keeps them, changing only
    // positions and heights.
    const double W = frame().size.width;
    nameLabel = std::make_shared<YVLinkLabel>(CGRectMake(10, 10, W - 20, 18));
    nameLabel->setFont(UIFont::systemFontOfSize(16));
    nameLabel->setTextColor(colorWithRGBAHex(0x333333FF));
    nameLabel->setBackgroundColor(UIColor::clearColor());
    nameLabel->setNumberOfLines(0);
    // The empty text is set for its spacing of 5 alone. fitText later reads that spacing back to
    // choose between attributed and plain text, so without this line the face would lose its line
    // spacing.
    nameLabel->setAttributedText(yv::AttributedText{}, 5);
    const yv::LabelOptions tagLabelLook{.font = UIFont::systemFontOfSize(14),
                                        .color = colorWithRGBAHex(0xC5995AFF),
                                        .background = UIColor::clearColor()};
    // Starting positions only: the name label ends at 28, so the tags begin at 40, 67 and 94.
    // update moves the ones it shows.
    riddleFace = yv::makeLabel(
        tagLabelLook,
        {.text = "【谜目】", .frame = CGRectMake(3, riddleCellBottom(*nameLabel) + 12, kTagWidth, kTagHeight)});
    riddleAnswer = yv::makeLabel(
        tagLabelLook,
        {.text = "【谜底】", .frame = CGRectMake(3, riddleCellBottom(*riddleFace) + 12, kTagWidth, kTagHeight)});
    riddleannotation = yv::makeLabel(
        tagLabelLook, {.text = "【解析】",
                       .frame = CGRectMake(3, riddleCellBottom(*riddleAnswer) + 12, kTagWidth, kTagHeight),
                       .lines = 2});
    // The value labels copy their position from the tags, so the tags have to exist by now.
    faceLabel = riddleValueLabel<UILabel>(*riddleFace, W);
    answerLabel = riddleValueLabel<UILabel>(*riddleAnswer, W);
    annotationLabel = riddleValueLabel<YVLinkLabel>(*riddleannotation, W);
    annotationLabel->setAttributedText(yv::AttributedText{}, 5);
    // On the row's own view, not its content view, as the design has it.
    for (UIView* v :
         std::array<UIView*, 7>{nameLabel.get(), riddleFace.get(), riddleAnswer.get(), riddleannotation.get(),
                                faceLabel.get(), answerLabel.get(), static_cast<UILabel*>(annotationLabel.get())})
        addSubview(v->self<UIView>());
}

int64_t YVRiddleCellView::getRiddleType(const std::optional<std::string>& hitType) {
    // The position in this array is the returned number, and both update and the riddle card
    // compare against those numbers, so a new kind belongs at the end.
    static constexpr std::array<const char*, 4> kTypes = {"by_face", "by_answer", "by_category", "by_face_fuzzy"};
    if (!hitType) return NSNotFound;
    for (size_t i = 0; i < kTypes.size(); ++i)
        if (*hitType == kTypes[i]) return static_cast<int64_t>(i);
    return NSNotFound;
}

CGRect YVRiddleCellView::changeFrameOriginY(double y, const CGRect& rect) {
    CGRect r = rect;
    r.origin.y = y;
    return r;
}

// Answers the y for the next line. A hidden line answers y unchanged and so leaves no gap. With y
// = 60 and a text 34 high, the value sits at 59 and the next line starts at 60 + 34 + 10 = 104.
double YVRiddleCellView::layLine(UILabel& tag, UILabel& value, const std::optional<std::string>& text, bool shown,
                                 double y) {
    const bool laid = shown && text.has_value();
    tag.setHidden(!laid);
    value.setHidden(!laid);
    if (!laid) return y;
    tag.setFrame(changeFrameOriginY(y, tag.frame()));
    const double h = fitText(value, *text);
    const CGRect v = value.frame();
    value.setFrame(CGRectMake(v.origin.x, y - 1, v.size.width, h));
    return y + h + 10;
}

double YVRiddleCellView::update(const std::shared_ptr<YVRiddleObject>& riddle) {
    currentItem = riddle;
    const int64_t type = getRiddleType(property);
    CGRect f = frame();
    if (type == NSNotFound) {
        // A reused row would otherwise keep the last riddle's texts, drawn beyond its 10 points
        // over the rows below.
        nameLabel->setText("");
        for (UILabel* label : {riddleFace.get(), riddleAnswer.get(), riddleannotation.get(), faceLabel.get(),
                               answerLabel.get(), static_cast<UILabel*>(annotationLabel.get())})
            label->setHidden(true);
        for (UILabel* label : {faceLabel.get(), answerLabel.get(), static_cast<UILabel*>(annotationLabel.get())})
            label->setText("");
        f.size.height = 10;
        setFrame(f);
        return 10;
    }
    // A shared empty object takes the place of a null riddle, so the layout below needs no null
    // checks.
    static const YVRiddleObject kNone;
    const YVRiddleObject& r = riddle ? *riddle : kNone;
    const double h = fitText(*nameLabel, r.face.value_or(""));
    const CGRect n = nameLabel->frame();
    const bool faceType = type == 0 || type == 3;
    nameLabel->setFrame(CGRectMake(n.origin.x, faceType ? 10 : 9, n.size.width, h));
    // With a face 19 high the lines start at 39, which leaves 10 points under a face at top 10 and
    // 11 under one at top 9. For "by_category" with an answer 17 high, the row then ends at 39 +
    // 17 + 10 = 66.
    double y = h + 20;
    y = layLine(*riddleFace, *faceLabel, r.hint, type != 2, y);
    y = layLine(*riddleAnswer, *answerLabel, r.answer, type != 1, y);
    y = layLine(*riddleannotation, *annotationLabel, r.annotation, faceType, y);
    f.size.height = y;
    setFrame(f);
    return frame().size.height;
}
