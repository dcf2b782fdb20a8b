#pragma once
// The map view. There are no map tiles here: the map is a plain drawn background (a land
// colour with a grid of streets every 0.005 degrees, which follows the region), with the
// annotations' views on it and the callout of the selected annotation.
//
// The region is a centre and a span; setting it fits the span to the view's proportions
// (MKCoordinateRegionThatFits) and moves the annotation views. An animated change is applied
// at once, like the others, and reported with its animated flag.
//
// Annotation views come from the delegate's mapViewViewForAnnotation (a null answer gives a
// red pin that shows its callout). Views are reused by identifier once their annotation is removed.
// A tap on an annotation view selects its annotation (and shows its callout when the view has
// canShowCallout and the annotation has a title or a subtitle); a tap elsewhere deselects it.
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/MKAnnotationView.h"
#include "platform/uikit/MKGeometry.h"
#include "platform/uikit/UIView.h"

class MKMapView;
class UILabel;
class UITapGestureRecognizer;

enum class MKMapType { Standard = 0, Satellite, Hybrid };

// Every operation is optional.
class MKMapViewDelegate {
public:
    virtual ~MKMapViewDelegate() = default;
    virtual std::shared_ptr<MKAnnotationView> mapViewViewForAnnotation(
        MKMapView* mapView, const std::shared_ptr<MKAnnotation>& annotation) {
        return nullptr;
    }
    virtual void mapViewRegionWillChangeAnimated(MKMapView* mapView, bool animated) {}
    virtual void mapViewRegionDidChangeAnimated(MKMapView* mapView, bool animated) {}
    virtual void mapViewDidAddAnnotationViews(MKMapView* mapView,
                                              const std::vector<std::shared_ptr<MKAnnotationView>>& views) {}
    virtual void mapViewDidSelectAnnotationView(MKMapView* mapView, MKAnnotationView* view) {}
    virtual void mapViewDidDeselectAnnotationView(MKMapView* mapView, MKAnnotationView* view) {}
};

class MKMapView : public UIView {
public:
    MKMapView();
    explicit MKMapView(const CGRect& frame);
    ~MKMapView() override;

    std::shared_ptr<MKMapViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<MKMapViewDelegate>& delegate) { delegate_ = delegate; }
    MKMapType mapType = MKMapType::Standard;

    // The region shown: at first the whole world around (0, 0).
    MKCoordinateRegion region() const { return region_; }
    void setRegion(const MKCoordinateRegion& region, bool animated = false);
    MKCoordinateRegion regionThatFits(const MKCoordinateRegion& region) const;
    CLLocationCoordinate2D centerCoordinate() const { return region_.center; }
    void setCenterCoordinate(CLLocationCoordinate2D center, bool animated = false);

    // Points are in `view`'s coordinates (null: this view).
    CGPoint convertCoordinateToPointToView(CLLocationCoordinate2D coordinate, const UIView* view) const;
    CLLocationCoordinate2D convertPointToCoordinateFromView(CGPoint point, const UIView* view) const;

    void addAnnotation(const std::shared_ptr<MKAnnotation>& annotation);
    void addAnnotations(const std::vector<std::shared_ptr<MKAnnotation>>& annotations);
    void removeAnnotation(const std::shared_ptr<MKAnnotation>& annotation);
    const std::vector<std::shared_ptr<MKAnnotation>>& annotations() const { return annotations_; }
    std::shared_ptr<MKAnnotationView> viewForAnnotation(const MKAnnotation* annotation) const;
    // A view given back by a removed annotation, or null.
    std::shared_ptr<MKAnnotationView> dequeueReusableAnnotationViewWithIdentifier(const std::string& identifier);

    void selectAnnotation(const std::shared_ptr<MKAnnotation>& annotation, bool animated);
    void deselectAnnotation(const std::shared_ptr<MKAnnotation>& annotation, bool animated);
    std::vector<std::shared_ptr<MKAnnotation>> selectedAnnotations() const;
    // The callout of the selected annotation, or null.
    std::shared_ptr<UIView> calloutView() const { return callout_; }

    void layoutSubviews() override;
    void drawRect(const CGRect& rect) override;
    void appendDumpAttributes(std::string& line) const override;

    // The tap recogniser's action.
    void handleTap(UITapGestureRecognizer* recognizer);

private:
    void setUp();
    std::shared_ptr<MKAnnotationView> makeView(const std::shared_ptr<MKAnnotation>& annotation);
    void placeViews();
    void showCallout();

    std::weak_ptr<MKMapViewDelegate> delegate_;
    MKCoordinateRegion region_{{0, 0}, {170, 360}};
    std::vector<std::shared_ptr<MKAnnotation>> annotations_;
    std::vector<std::shared_ptr<MKAnnotationView>> views_;  // parallel to annotations_
    std::vector<std::shared_ptr<MKAnnotationView>> reusable_;
    std::shared_ptr<MKAnnotation> selected_;
    std::shared_ptr<UIView> callout_;
    bool recognizerInstalled_ = false;
};
