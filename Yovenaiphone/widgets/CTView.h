#pragma once
// A scrolling page of styled text with pictures: the text (from MarkupParser) laid out in one
// column (CTColumnView) with 10-point side margins and 8 points of line spacing, and each
// picture drawn in the space the parser reserved for it.
//
// A picture's file name is an address or the name of one of the application's pictures:
// - a picture the shared remote-image manager holds (memory or disk) shows at once;
// - an http or https address it does not hold shows "imgPlaceHolder.png" and is downloaded
//   into the manager's cache; the page does not change when it arrives: the picture shows the
//   next time the page is built;
// - any other name is one of the application's pictures, moved up 5 points ("dottedline.png")
//   or down 3 points (any other) from its space. A name that names no picture draws nothing.
// Each picture is scaled proportionally into its space.
//
// Give the view the parser's text and records (setAttStringWithImages) and build the page
// (buildFrames) once the view has its final size; building again replaces the column.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TMCommon/TMDownload/RemoteImageManager.h"
#include "Yovenaiphone/widgets/MarkupParser.h"
#include "platform/graphics/NSAttributedString.h"
#include "platform/uikit/UIScrollView.h"

class CTColumnView;
class CTFrame;

class CTView : public UIScrollView, public UIScrollViewDelegate, public yv::RemoteImageManagerDelegate {
public:
    static constexpr const char* kPlaceholderName = "imgPlaceHolder.png";

    CTView();
    explicit CTView(const CGRect& frame);
    ~CTView() override;

    NSMutableAttributedString attString;
    std::vector<yv::MarkupImage> images;
    // The laid-out frames of the page; the column draws the last.
    std::vector<std::shared_ptr<CTFrame>> frames;
    std::shared_ptr<CTColumnView> content;
    double frameXOffset = 0;
    double frameYOffset = 0;

    void setAttStringWithImages(NSAttributedString text, std::vector<yv::MarkupImage> pictures);
    void buildFrames();
    void attachImagesWithFrameInColumnView(const CTFrame& frame, CTColumnView& column);
    // The text laid out in a box of the width and 10000 points: 10001 − the last line's origin y
    // + its descent, each cut to an integer.
    static int64_t getAttributedStringHeightWithStringWidthValue(const NSAttributedString& text, int64_t width);

    // A download finished: nothing changes until the next build.
    void webImageManagerDidFinishWithImage(yv::RemoteImageManager* manager, const std::shared_ptr<UIImage>& image,
                                           const std::string& URL) override {}
};
