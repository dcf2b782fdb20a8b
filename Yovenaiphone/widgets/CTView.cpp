/*
 * Turns styled text and its picture records into one scrollable column. buildFrames sets the line
 * spacing, measures the text, lays it out in a box of that height and hands the frame to a new
 * column; attachImagesWithFrameInColumnView then matches the records to the glyph runs and gives
 * the column its pictures. The text and the records must come from the same parse, because a
 * record finds its place by character location.
 */
#include "Yovenaiphone/widgets/CTView.h"

#include "Yovenaiphone/data/UIImageResize.h"
#include "Yovenaiphone/widgets/CTColumnView.h"
#include "platform/graphics/CTFramesetter.h"
#include "platform/graphics/UIImage.h"

namespace {
bool isWebAddress(const std::string& name) { return name.starts_with("http://") || name.starts_with("https://"); }
}  // namespace

CTView::CTView() : CTView(CGRectZero) {}

CTView::CTView(const CGRect& frame) : UIScrollView(frame) { setBackgroundColor(UIColor::clearColor()); }

CTView::~CTView() {
    // Uses the manager only if one already exists, and withdraws this view as a delegate before it
    // is gone.
    if (auto manager = yv::RemoteImageManager::existingSharedManager()) manager->cancelForDelegate(this);
}

void CTView::setAttStringWithImages(NSAttributedString text, std::vector<yv::MarkupImage> pictures) {
    attString = std::move(text);
    images = std::move(pictures);
}

int64_t CTView::getAttributedStringHeightWithStringWidthValue(const NSAttributedString& text, int64_t width) {
    return yv::richTextHeight(text, width);
}

void CTView::buildFrames() {
    frameXOffset = 20;
    frameYOffset = 20;
    setDelegate(self<CTView>());
    frames.clear();

    NSTextAttributes spacing;
    NSParagraphStyle style;
    style.lineSpacing = 8;
    spacing.paragraphStyle = style;
    // The spacing has to be in the text before it is measured below; otherwise the height would be
    // too small for the lines as laid out.
    attString.addAttributes(spacing, NSRange{0, attString.length()});

    const CGRect area = UIEdgeInsetsInsetRect(bounds(), UIEdgeInsetsMake(frameYOffset, 10, frameYOffset, 10));
    const auto w = static_cast<int64_t>(area.size.width);
    // With bounds 320 wide, the side insets leave w = 300. The same w and h size both the layout
    // box and the column, so the frame's y-up coordinates fit the column's height without an
    // offset.
    const auto h = getAttributedStringHeightWithStringWidthValue(attString, w);
    auto frame = CTFramesetter::createWithAttributedString(attString)->createFrame(
        {0, 0}, CGRectMake(0, 0, static_cast<double>(w), static_cast<double>(h)));

    // A page built again shows its new column only; the design stacked one column per build.
    if (content) content->removeFromSuperview();
    content = std::make_shared<CTColumnView>(CGRectMake(10, 0, static_cast<double>(w), static_cast<double>(h)));
    content->setBackgroundColor(UIColor::clearColor());
    content->setCTFrame(frame);
    attachImagesWithFrameInColumnView(*frame, *content);
    frames.push_back(frame);
    addSubview(content);

    // A column 500 high gives a scrollable height of 550, so some room stays free under the text.
    setContentSize(CGSizeMake(bounds().size.width, static_cast<double>(h) + 50));
    setContentInset(UIEdgeInsetsMake(16, 0, 0, 0));
    scrollRectToVisible(CGRectMake(0, 0, 1, 1), false);
}

void CTView::attachImagesWithFrameInColumnView(const CTFrame& frame, CTColumnView& column) {
    if (images.empty()) return;
    auto manager = yv::RemoteImageManager::sharedManager();
    // The downloads of an earlier build are over; the design cancelled them before each picture,
    // which left every remote picture but the last without its download.
    manager->cancelForDelegate(this);

    // One index walks the records while the loops walk the runs, so the records must be in
    // ascending order of location. Those before the frame's first character are skipped.
    size_t current = 0;
    const uint64_t frameStart = frame.stringRange().location;
    while (current < images.size() && images[current].location < static_cast<int64_t>(frameStart)) ++current;
    if (current == images.size()) return;

    const auto& lines = frame.lines();
    const auto& origins = frame.lineOrigins();
    for (size_t i = 0; i < lines.size() && current < images.size(); ++i) {
        for (const auto& run : lines[i].glyphRuns()) {
            if (current == images.size()) break;
            const auto& record = images[current];
            const NSRange r = run.stringRange();
            const auto location = static_cast<uint64_t>(record.location);
            // A run takes the current record only if it covers its location: a run at 10 of length
            // 1 takes location 10, not 11. At most one picture is placed per run.
            if (location < r.location || location >= r.location + r.length) continue;

            double ascent = 0, descent = 0;
            const double width = run.typographicBounds(&ascent, &descent, nullptr);
            // The box spans the run's own width and its full ascent plus descent, with its lower
            // edge one descent below the baseline.
            CGRect box = CGRectMake(origins[i].x + run.offsetInLine() + UIView::frame().origin.x - contentOffset().x,
                                    origins[i].y - descent, width, ascent + descent);
            const std::string& name = record.fileName;
            std::shared_ptr<UIImage> picture = name.empty() ? nullptr : manager->imageWithURL(name);
            if (!picture && isWebAddress(name)) {
                picture = UIImage::imageNamed(kPlaceholderName);
                manager->downloadWithURL(name,
                                         std::static_pointer_cast<yv::RemoteImageManagerDelegate>(self<CTView>()));
            } else if (!picture) {
                picture = name.empty() ? nullptr : UIImage::imageNamed(name);
                // In y-up space a larger y is higher: from 200, the dotted line goes to 205 and
                // other application pictures to 197. Remote pictures and their placeholder are not
                // shifted.
                box.origin.y += name == "dottedline.png" ? 5 : -3;
            }
            if (picture) {
                auto scaled = imageByScalingProportionallyToSize(picture, box.size);
                // The rectangle takes the scaled size but keeps the box's origin, so a picture
                // smaller than its space sits in the lower left corner.
                if (scaled) column.images.push_back({scaled, NSStringFromCGRect(CGRect{box.origin, scaled->size()})});
            }
            // The record is used up even when no picture was found, so the following ones can
            // still be matched.
            ++current;
        }
    }
}
