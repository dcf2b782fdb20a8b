#pragma once
// Things shown on a map (MKMapView.h) and their views. An annotation gives a coordinate and
// optionally a title and a subtitle, which its callout shows when it is selected; the view
// is placed with its centre (plus centerOffset) on the coordinate. The pin view draws a
// round-headed pin whose point is on the coordinate.
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/CLLocationCoordinate2D.h"
#include "platform/uikit/UIView.h"

class MKAnnotation {
public:
    virtual ~MKAnnotation() = default;
    virtual CLLocationCoordinate2D coordinate() const = 0;
    virtual std::optional<std::string> title() const { return std::nullopt; }
    virtual std::optional<std::string> subtitle() const { return std::nullopt; }
};

class UIImage;

class MKAnnotationView : public UIView {
public:
    MKAnnotationView(std::shared_ptr<MKAnnotation> annotation, std::string reuseIdentifier);

    std::shared_ptr<MKAnnotation> annotation() const { return annotation_; }
    void setAnnotation(std::shared_ptr<MKAnnotation> annotation) { annotation_ = std::move(annotation); }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // Called before the map hands out a view again.
    virtual void prepareForReuse() {}

    bool canShowCallout = false;
    bool enabled = true;
    CGPoint centerOffset{};
    CGPoint calloutOffset{};
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false) { selected_ = selected; }
    // The picture shown (the view takes its size).
    std::shared_ptr<UIImage> image() const { return image_; }
    void setImage(std::shared_ptr<UIImage> image);

    void drawRect(const CGRect& rect) override;
    void appendDumpAttributes(std::string& line) const override;

private:
    std::shared_ptr<MKAnnotation> annotation_;
    std::string reuseIdentifier_;
    std::shared_ptr<UIImage> image_;
    bool selected_ = false;
};

enum class MKPinAnnotationColor { Red = 0, Green, Purple };

class MKPinAnnotationView : public MKAnnotationView {
public:
    // A pin is 16 × 40 points: a head of 16 points and a needle whose end is the coordinate.
    static constexpr double kWidth = 16, kHeight = 40;

    MKPinAnnotationView(std::shared_ptr<MKAnnotation> annotation, std::string reuseIdentifier);
    MKPinAnnotationColor pinColor = MKPinAnnotationColor::Red;
    bool animatesDrop = false;

    void drawRect(const CGRect& rect) override;
};
