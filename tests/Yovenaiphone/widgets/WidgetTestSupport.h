#pragma once
// Helpers of the shared widgets' suite: a key window, moving the manual clock, waiting for
// loopback answers, pictures as PNG bytes, a canvas that records what views draw, and goldens.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"

namespace widgets {
// A visible 320 × 568 key window with a white background.
std::shared_ptr<UIWindow> keyWindow();
// Moves the manual clock on, running what falls due on the way.
void advance(double seconds);
// Pumps the main run loop until `done` holds (answers of the loopback server), at most 10
// wall seconds; then runs what is left.
bool waitFor(const std::function<bool()>& done);
// A solid picture of w × h pixels as PNG bytes, or as JPEG bytes.
std::string png(uint32_t argb, int w = 4, int h = 3);
std::string jpeg(uint32_t argb, int w, int h);
// Compares the whole screen with tests/Yovenaiphone/widgets/goldens/<name>.png.
std::string compareScreenWithGolden(const std::string& name);
// The first view of a class in a tree, depth first.
std::shared_ptr<UIView> findView(const std::shared_ptr<UIView>& root, const std::string& className);

// Records what is drawn on it (in the drawing's own coordinates, transforms not applied).
class RecordingCanvas : public yv::Canvas {
public:
    struct Text {
        std::string text;
        CGRect rect;
    };
    std::vector<Text> texts;
    std::vector<CGRect> filledRects;
    std::vector<UIColor> fillColors;
    std::vector<std::vector<CGPoint>> strokedPolygons;
    std::vector<UIColor> strokeColors;
    std::vector<std::vector<CGPoint>> clipPolygons;

    void drawText(const yv::AttributedText& text, const CGRect& r, const yv::TextStyle& style) override;
    void fillRect(const CGRect& r, const UIColor& c, double cornerRadius = 0) override;
    void strokePolygon(const std::vector<CGPoint>& points, const UIColor& c, double lineWidth) override;
    void clipToPolygon(const std::vector<CGPoint>& points) override { clipPolygons.push_back(points); }
};
// Runs the view's drawRect on a recording canvas.
RecordingCanvas recordDrawing(UIView& view);
}  // namespace widgets
