#pragma once
// Layers. Every view has one that keeps its geometry and look (bounds, position, transform,
// opacity, background, corner radius, border, shadow, masking); standalone layers can be added
// to a layer as sublayers (drawn above the view's own content, below its subviews). Layers keep
// their animations by key (CAAnimation.h).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSObject.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"
#include "platform/uikit/CAAnimation.h"

class UIView;
class UIImage;
namespace yv {
class Canvas;
}

// 4 × 4 transforms as the platform writes them; layers keep only the affine part.
struct CATransform3D {
    double m11 = 1, m12 = 0, m13 = 0, m14 = 0;
    double m21 = 0, m22 = 1, m23 = 0, m24 = 0;
    double m31 = 0, m32 = 0, m33 = 1, m34 = 0;
    double m41 = 0, m42 = 0, m43 = 0, m44 = 1;
    bool operator==(const CATransform3D&) const = default;
};
inline constexpr CATransform3D CATransform3DIdentity{};
CATransform3D CATransform3DMakeTranslation(double tx, double ty, double tz);
CATransform3D CATransform3DMakeScale(double sx, double sy, double sz);
CATransform3D CATransform3DMakeRotation(double angle, double x, double y, double z);
CATransform3D CATransform3DConcat(const CATransform3D& a, const CATransform3D& b);
CATransform3D CATransform3DMakeAffineTransform(const CGAffineTransform& t);
CGAffineTransform CATransform3DGetAffineTransform(const CATransform3D& t);
bool CATransform3DIsIdentity(const CATransform3D& t);

// What a layer shows at one moment: the model values with its animations applied.
struct CALayerPresentation {
    CGRect bounds;
    CGPoint position;
    CGPoint anchorPoint{0.5, 0.5};
    CGAffineTransform transform;
    double opacity = 1;
    UIColorRef backgroundColor;
    double cornerRadius = 0;
    double borderWidth = 0;
    UIColorRef borderColor;
    double shadowOpacity = 0;
    double shadowRadius = 3;
    CGSize shadowOffset{0, -3};
};

inline const std::string kCAGravityResize = "resize";
inline const std::string kCAGravityResizeAspect = "resizeAspect";
inline const std::string kCAGravityResizeAspectFill = "resizeAspectFill";
inline const std::string kCAGravityCenter = "center";

class CALayer : public NSObject {
public:
    static std::shared_ptr<CALayer> layer();
    CALayer();
    ~CALayer() override;

    CGRect bounds() const { return bounds_; }
    void setBounds(const CGRect& b);
    CGPoint position() const { return position_; }
    void setPosition(CGPoint p);
    CGPoint anchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(CGPoint p);
    // The bounds as seen in the superlayer (transform applied); setting it with a non-identity
    // transform moves the layer only.
    CGRect frame() const;
    void setFrame(const CGRect& f);
    CATransform3D transform() const { return CATransform3DMakeAffineTransform(transform_); }
    void setTransform(const CATransform3D& t) { setAffineTransform(CATransform3DGetAffineTransform(t)); }
    CGAffineTransform affineTransform() const { return transform_; }
    void setAffineTransform(const CGAffineTransform& t);
    double zPosition = 0;

    double opacity() const { return opacity_; }
    void setOpacity(double o);
    bool isHidden() const { return hidden_; }
    void setHidden(bool h) { hidden_ = h; }
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool m) { masksToBounds_ = m; }
    UIColorRef backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(UIColorRef c);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double r) { cornerRadius_ = r; }
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double w) { borderWidth_ = w; }
    UIColorRef borderColor() const { return borderColor_; }
    void setBorderColor(UIColorRef c) { borderColor_ = std::move(c); }
    UIColorRef shadowColor() const { return shadowColor_; }
    void setShadowColor(UIColorRef c) { shadowColor_ = std::move(c); }
    double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double o) { shadowOpacity_ = o; }
    CGSize shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(CGSize s) { shadowOffset_ = s; }
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double r) { shadowRadius_ = r; }
    std::shared_ptr<UIImage> contents() const { return contents_; }
    void setContents(std::shared_ptr<UIImage> image) { contents_ = std::move(image); }
    std::string contentsGravity = kCAGravityResize;
    double contentsScale = 1;
    std::string name;

    // Standalone sublayers.
    const std::vector<std::shared_ptr<CALayer>>& sublayers() const { return sublayers_; }
    void addSublayer(const std::shared_ptr<CALayer>& layer);
    // The mask: only a shape layer's outline (CAShapeLayer, in this layer's bounds space, moved by
    // the mask's frame origin) is kept of the layer's drawing; any other mask is ignored.
    const std::shared_ptr<CALayer>& mask() const { return mask_; }
    void setMask(std::shared_ptr<CALayer> mask) { mask_ = std::move(mask); }
    void insertSublayerAtIndex(const std::shared_ptr<CALayer>& layer, size_t index);
    void removeFromSuperlayer();
    CALayer* superlayer() const { return superlayer_; }

    // Animations by key; adding copies the animation (an empty key gets a fresh one).
    void addAnimation(const std::shared_ptr<CAAnimation>& anim, const std::string& key);
    std::shared_ptr<CAAnimation> animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    // Also the animations of every sublayer (a view leaving its window).
    void removeAllAnimationsInTree();
    bool hasAnimations() const { return !animations_.empty(); }
    // True while an animation of the layer has started and not finished: what it shows then
    // changes with the clock alone.
    bool isAnimatingAt(double now) const;
    // Every layer that holds animations (the window's renderer looks among them for those
    // moving on screen). Main thread only.
    static const std::vector<CALayer*>& layersHoldingAnimations();

    // What the window's renderer remembers of the layer from its last whole frame
    // (platform/uikit/ScreenFrames.h): the box of everything the layer and its subtree drew, in
    // the layer's bounds coordinates, and the number of that frame (0: never drawn); and, from
    // the walk that finds what opaque views hide, the number of that walk and the last place in
    // the drawing order its subtree took.
    struct RenderMemo {
        CGRect ink = {{0, 0}, {0, 0}};
        uint64_t frame = 0;
        uint64_t coverWalk = 0;
        uint64_t ownOrder = 0;  // in that walk: where the layer itself is drawn
        uint64_t lastDrawn = 0;
    };
    RenderMemo& renderMemo() const { return renderMemo_; }

    CALayerPresentation presentation(double now) const;
    // A copy showing the presentation values now.
    std::shared_ptr<CALayer> presentationLayer() const;
    // True while a view animation without AllowUserInteraction is running on this layer.
    bool blocksInteraction(double now) const;

    void setNeedsDisplay() {}
    void setNeedsLayout();
    // Custom drawing of standalone layers (in the layer's bounds coordinates).
    virtual void drawInContext(yv::Canvas& ctx) {}
    // Draws the layer (and the view tree it backs) into the canvas, in this layer's coordinates.
    void renderInContext(yv::Canvas* ctx);

    // The view this layer backs, or null.
    UIView* delegateView() const { return view_; }

    // Reads and writes key paths of a presentation (the animation machinery).
    static CAValue valueForKeyPath(const CALayerPresentation& p, const std::string& path);
    static void setValueForKeyPath(CALayerPresentation& p, const std::string& path, const CAValue& v);
    CALayerPresentation modelPresentation() const;

private:
    friend class UIView;
    struct Entry {
        std::string key;
        std::shared_ptr<CAAnimation> anim;
        uint64_t startTask = 0, endTask = 0;
        bool finished = false;
    };
    void animationReachedEnd(const std::shared_ptr<CAAnimation>& anim);
    void stopEntry(Entry& e, bool finished, bool async);
    void recordChange(const char* key, const CAValue& from, const CAValue& to);
    void animationsChanged();

    CGRect bounds_{};
    CGPoint position_{};
    CGPoint anchorPoint_{0.5, 0.5};
    CGAffineTransform transform_{};
    double opacity_ = 1;
    bool hidden_ = false;
    bool masksToBounds_ = false;
    UIColorRef backgroundColor_;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    UIColorRef borderColor_;
    UIColorRef shadowColor_;
    double shadowOpacity_ = 0;
    CGSize shadowOffset_{0, -3};
    double shadowRadius_ = 3;
    std::shared_ptr<UIImage> contents_;
    std::vector<std::shared_ptr<CALayer>> sublayers_;
    std::shared_ptr<CALayer> mask_;
    CALayer* superlayer_ = nullptr;
    std::vector<Entry> animations_;
    bool holdsAnimations_ = false;  // listed in layersHoldingAnimations()
    uint64_t nextKey_ = 1;
    UIView* view_ = nullptr;
    mutable RenderMemo renderMemo_;
};
