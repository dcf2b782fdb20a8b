/*
 * Places annotation views and a callout over a drawn street grid, using one region as the source
 * of every position. setRegion fits the region to the view, and placeViews then projects each
 * annotation through convertCoordinateToPointToView; the drawing uses the same conversion, so pins
 * and streets stay together. annotations_ and views_ run in parallel, the same index meaning the
 * same annotation. Taps go through handleTap to selection, which owns the single callout, and
 * removed views with an identifier wait in reusable_ until they are dequeued.
 */
#include "platform/uikit/MKMapView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UILabel.h"

namespace {
constexpr double kGridDegrees = 0.005;
constexpr double kCalloutPadding = 12;
constexpr double kCalloutArrow = 8;
const UIColor kLand(0.949, 0.937, 0.914);
const UIColor kStreet(1, 1, 1);
const UIColor kStreetEdge(0.86, 0.84, 0.8);

}  // namespace

// The callout bubble: a white rounded box with the title and subtitle, and an arrow under it
// pointing at the pin. (Outside the unnamed namespace so that dumps name it plainly.)
class MKCalloutView : public UIView {
public:
    // The bubble sizes itself to its labels, and its origin is left for placeViews to set. Labels
    // stack downwards through y, so a subtitle without a title takes the top place.
    MKCalloutView(const std::optional<std::string>& title, const std::optional<std::string>& subtitle) {
        setBackgroundColor(UIColor::clearColor());
        setOpaque(false);
        double width = 0, y = 6;
        auto addLabel = [&](const std::string& text, UIFontRef font, UIColorRef color) {
            auto label = std::make_shared<UILabel>();
            label->setText(text);
            label->setFont(font);
            label->setTextColor(color);
            CGSize s = label->sizeThatFits({0, 0});
            label->setFrame(CGRectMake(kCalloutPadding, y, s.width, s.height));
            y += s.height;
            width = std::max(width, s.width);
            addSubview(label);
            return label;
        };
        if (title && !title->empty()) addLabel(*title, UIFont::boldSystemFontOfSize(17), UIColor::blackColor());
        if (subtitle && !subtitle->empty())
            addLabel(*subtitle, UIFont::systemFontOfSize(12), UIColor::colorWithWhite(0.33));
        // A text 20 points wide would give 20 + 24 = 44, which is raised to 60.
        width = std::max(width + 2 * kCalloutPadding, 60.0);
        setFrame(CGRectMake(0, 0, width, y + 6 + kCalloutArrow));
        layer()->setShadowColor(UIColor::blackColor());
        layer()->setShadowOpacity(0);
    }
    void drawRect(const CGRect&) override {
        yv::Canvas* c = UIGraphicsGetCurrentContext();
        if (!c) return;
        CGRect box = bounds();
        // The bounds include the strip reserved for the arrow, which the box must leave free.
        box.size.height -= kCalloutArrow;
        c->drawShadow(box, UIColor(0, 0, 0, 0.3), {0, 1}, 3, 8);
        c->fillRect(box, UIColor(1, 1, 1), 8);
        // The arrow: a small square turned by 45 degrees under the middle.
        c->save();
        // The square has sides of 11.2 points, so turned it reaches about 7.9 from its centre.
        // With the centre one point above the box's lower edge, the tip ends about 6.9 below it,
        // within the 8 reserved, and the upper half disappears into the white box.
        c->translate(box.size.width / 2, box.size.height - 1);
        c->concat(CGAffineTransformMakeRotation(M_PI / 4));
        c->fillRect(CGRectMake(-kCalloutArrow * 0.7, -kCalloutArrow * 0.7, kCalloutArrow * 1.4, kCalloutArrow * 1.4),
                    UIColor(1, 1, 1));
        c->restore();
    }
};

MKMapView::MKMapView() { setUp(); }
MKMapView::MKMapView(const CGRect& frame) : UIView(frame) { setUp(); }
MKMapView::~MKMapView() = default;

void MKMapView::setUp() {
    setBackgroundColor(UIColor::colorWithRed(kLand.red, kLand.green, kLand.blue));
    setClipsToBounds(true);
}

MKCoordinateRegion MKMapView::regionThatFits(const MKCoordinateRegion& region) const {
    return MKCoordinateRegionThatFits(region, bounds().size);
}

void MKMapView::setRegion(const MKCoordinateRegion& region, bool animated) {
    // Keeps the map alive through both delegate calls, during which its owner may let go of it.
    auto keep = self<MKMapView>();
    if (auto d = delegate()) d->mapViewRegionWillChangeAnimated(this, animated);
    // The stored span can be larger than the one asked for, since fitting only grows it.
    region_ = regionThatFits(region);
    setNeedsLayout();
    // Views are moved at once rather than at the next layout, so the delegate finds them in their
    // new places.
    placeViews();
    if (auto d = delegate()) d->mapViewRegionDidChangeAnimated(this, animated);
}

void MKMapView::setCenterCoordinate(CLLocationCoordinate2D center, bool animated) {
    // The span goes through the fit again, because the same latitude span has another projected
    // height at another latitude.
    setRegion({center, region_.span}, animated);
}

CGPoint MKMapView::convertCoordinateToPointToView(CLLocationCoordinate2D coordinate, const UIView* view) const {
    const CGRect b = bounds();
    const CGPoint centre = MKMapPointForCoordinate(region_.center);
    const CGPoint p = MKMapPointForCoordinate(coordinate);
    double mapWidth = region_.span.longitudeDelta / 360;
    double mapHeight = MKProjectedHeightOfSpan(region_.center, region_.span.latitudeDelta);
    // The shorter way round the world.
    double dx = p.x - centre.x;
    // With the centre at longitude 179 and a coordinate at -179, dx is about -0.994; adding 1
    // gives 0.0056, two degrees to the east instead of 358 to the west.
    if (dx > 0.5) dx -= 1;
    if (dx < -0.5) dx += 1;
    // With a map width of 0.01, a dx of 0.0025 lands at 0.25 + 0.5 = 0.75 of the view's width. A
    // span of zero puts everything at the middle instead of dividing by zero.
    CGPoint local{
        b.origin.x + (mapWidth > 0 ? (dx / mapWidth + 0.5) * b.size.width : b.size.width / 2),
        b.origin.y + (mapHeight > 0 ? ((p.y - centre.y) / mapHeight + 0.5) * b.size.height : b.size.height / 2)};
    return view ? convertPointToView(local, view) : local;
}

CLLocationCoordinate2D MKMapView::convertPointToCoordinateFromView(CGPoint point, const UIView* view) const {
    CGPoint local = view ? convertPointFromView(point, view) : point;
    const CGRect b = bounds();
    const CGPoint centre = MKMapPointForCoordinate(region_.center);
    double mapWidth = region_.span.longitudeDelta / 360;
    double mapHeight = MKProjectedHeightOfSpan(region_.center, region_.span.latitudeDelta);
    double fx = b.size.width > 0 ? (local.x - b.origin.x) / b.size.width - 0.5 : 0;
    double fy = b.size.height > 0 ? (local.y - b.origin.y) / b.size.height - 0.5 : 0;
    // Undoes the scaling of convertCoordinateToPointToView: fractions from the view's middle
    // become distances from the projected centre.
    CGPoint mp{centre.x + fx * mapWidth, centre.y + fy * mapHeight};
    auto c = MKCoordinateForMapPoint(mp);
    // A view across the date line reaches past the edge of the map: 180.1 becomes -179.9.
    if (c.longitude > 180) c.longitude -= 360;
    if (c.longitude < -180) c.longitude += 360;
    return c;
}

// ---- annotations ----

std::shared_ptr<MKAnnotationView> MKMapView::makeView(const std::shared_ptr<MKAnnotation>& annotation) {
    std::shared_ptr<MKAnnotationView> view;
    // The delegate may supply the view; a null answer, or no delegate, gives a standard pin that
    // can show a callout.
    if (auto d = delegate()) view = d->mapViewViewForAnnotation(this, annotation);
    if (!view) {
        view = std::make_shared<MKPinAnnotationView>(annotation, "");
        view->canShowCallout = true;
    }
    // Needed for reused views too, whose annotation was cleared when they were removed.
    view->setAnnotation(annotation);
    return view;
}

void MKMapView::addAnnotation(const std::shared_ptr<MKAnnotation>& annotation) { addAnnotations({annotation}); }

void MKMapView::addAnnotations(const std::vector<std::shared_ptr<MKAnnotation>>& annotations) {
    auto keep = self<MKMapView>();
    std::vector<std::shared_ptr<MKAnnotationView>> added;
    for (const auto& a : annotations) {
        // Skips nulls and annotations already on the map, including one repeated within the same
        // call, since the list grows as the loop runs.
        if (!a || std::find(annotations_.begin(), annotations_.end(), a) != annotations_.end()) continue;
        auto view = makeView(a);
        annotations_.push_back(a);
        views_.push_back(view);
        // New views go under an open callout so that they do not cover it.
        if (callout_)
            insertSubviewBelowSubview(view, callout_.get());
        else
            addSubview(view);
        added.push_back(view);
    }
    placeViews();
    if (!added.empty())
        if (auto d = delegate()) d->mapViewDidAddAnnotationViews(this, added);
}

void MKMapView::removeAnnotation(const std::shared_ptr<MKAnnotation>& annotation) {
    auto it = std::find(annotations_.begin(), annotations_.end(), annotation);
    if (it == annotations_.end()) return;
    // Done while the view can still be found by its annotation, so that the callout closes and the
    // delegate hears of it.
    if (selected_ == annotation) deselectAnnotation(annotation, false);
    size_t i = static_cast<size_t>(it - annotations_.begin());
    auto view = views_[i];
    annotations_.erase(it);
    views_.erase(views_.begin() + static_cast<long>(i));
    view->removeFromSuperview();
    view->setAnnotation(nullptr);
    // Views without an identifier, such as the standard pins from makeView, are not kept for
    // reuse.
    if (!view->reuseIdentifier().empty()) reusable_.push_back(view);
}

std::shared_ptr<MKAnnotationView> MKMapView::viewForAnnotation(const MKAnnotation* annotation) const {
    for (size_t i = 0; i < annotations_.size(); ++i)
        if (annotations_[i].get() == annotation) return views_[i];
    return nullptr;
}

std::shared_ptr<MKAnnotationView> MKMapView::dequeueReusableAnnotationViewWithIdentifier(
    const std::string& identifier) {
    for (auto it = reusable_.begin(); it != reusable_.end(); ++it)
        if ((*it)->reuseIdentifier() == identifier) {
            auto v = *it;
            // Taken out of the pool so that the same view cannot be handed out for two
            // annotations.
            reusable_.erase(it);
            v->prepareForReuse();
            return v;
        }
    return nullptr;
}

void MKMapView::selectAnnotation(const std::shared_ptr<MKAnnotation>& annotation, bool animated) {
    if (!annotation || annotation == selected_) return;
    auto view = viewForAnnotation(annotation.get());
    // An annotation that is not on the map or whose view is disabled leaves the present selection
    // as it was.
    if (!view || !view->enabled) return;
    // Must come before selected_ changes, because deselectAnnotation acts only on the annotation
    // held there.
    if (selected_) deselectAnnotation(selected_, animated);
    selected_ = annotation;
    view->setSelected(true, animated);
    showCallout();
    if (auto d = delegate()) d->mapViewDidSelectAnnotationView(this, view.get());
}

void MKMapView::deselectAnnotation(const std::shared_ptr<MKAnnotation>& annotation, bool animated) {
    if (!annotation || annotation != selected_) return;
    // Looked up before selected_ is cleared: selectAnnotation and handleTap pass selected_ itself
    // by reference, so the parameter becomes null along with it.
    auto view = viewForAnnotation(annotation.get());
    selected_ = nullptr;
    if (callout_) {
        callout_->removeFromSuperview();
        callout_ = nullptr;
    }
    if (view) {
        view->setSelected(false, animated);
        if (auto d = delegate()) d->mapViewDidDeselectAnnotationView(this, view.get());
    }
}

std::vector<std::shared_ptr<MKAnnotation>> MKMapView::selectedAnnotations() const {
    if (selected_) return {selected_};
    return {};
}

void MKMapView::showCallout() {
    if (callout_) callout_->removeFromSuperview();
    callout_ = nullptr;
    auto view = selected_ ? viewForAnnotation(selected_.get()) : nullptr;
    if (!view || !view->canShowCallout) return;
    auto title = selected_->title(), subtitle = selected_->subtitle();
    // With no text to show there is no bubble, though the annotation stays selected.
    if ((!title || title->empty()) && (!subtitle || subtitle->empty())) return;
    callout_ = std::make_shared<MKCalloutView>(title, subtitle);
    addSubview(callout_);
    placeViews();
}

void MKMapView::placeViews() {
    for (size_t i = 0; i < annotations_.size(); ++i) {
        auto& v = views_[i];
        CGPoint p = convertCoordinateToPointToView(annotations_[i]->coordinate(), nullptr);
        // For the pin, whose offset is -20, the centre goes 20 points above the projected
        // coordinate.
        v->setCenter({p.x + v->centerOffset.x, p.y + v->centerOffset.y});
    }
    if (callout_ && selected_)
        if (auto v = viewForAnnotation(selected_.get())) {
            CGRect f = v->frame();
            CGRect c = callout_->frame();
            // Centres the callout over the view and rests it on the view's top: a 16-point view at
            // (100, 200) and an 80 by 50 callout give x = 100 + 8 - 40 = 68 and y = 150.
            c.origin.x = f.origin.x + f.size.width / 2 - c.size.width / 2 + v->calloutOffset.x;
            c.origin.y = f.origin.y - c.size.height + v->calloutOffset.y;
            callout_->setFrame(c);
        }
}

void MKMapView::layoutSubviews() {
    // The recognizer needs a shared_ptr to the map, which the constructors cannot provide, so it
    // is added at the first layout that has one; the flag keeps later layouts from adding another.
    if (!recognizerInstalled_) {
        if (auto me = self<MKMapView>()) {
            addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(me, &MKMapView::handleTap));
            recognizerInstalled_ = true;
        }
    }
    placeViews();
}

void MKMapView::handleTap(UITapGestureRecognizer* recognizer) {
    if (!recognizer) return;
    CGPoint p = recognizer->locationInView(this);
    // A tap on the bubble keeps the selection and does not reach the pins beneath it.
    if (callout_ && CGRectContainsPoint(callout_->frame(), p)) return;
    // Runs from the last view to the first, so that of overlapping views the one added later wins.
    // Testing before decrementing ends the loop correctly for an empty list as well.
    for (size_t i = views_.size(); i-- > 0;) {
        auto& v = views_[i];
        if (!v->isHidden() && CGRectContainsPoint(v->frame(), p)) {
            // The search ends at the first view hit, even if that view is disabled and nothing
            // gets selected.
            selectAnnotation(annotations_[i], true);
            return;
        }
    }
    if (selected_) deselectAnnotation(selected_, true);
}

// ---- drawing ----

void MKMapView::drawRect(const CGRect& rect) {
    yv::Canvas* c = UIGraphicsGetCurrentContext();
    if (!c) return;
    const CGRect b = bounds();
    // Streets every kGridDegrees, drawn where they fall in the region (not too dense).
    auto topLeft = convertPointToCoordinateFromView(b.origin, nullptr);
    auto bottomRight = convertPointToCoordinateFromView({CGRectGetMaxX(b), CGRectGetMaxY(b)}, nullptr);
    double lonSpan = region_.span.longitudeDelta, latSpan = region_.span.latitudeDelta;
    // The limit is 200 * 0.005 = 1 degree; a region wider or taller than that shows plain land.
    if (lonSpan / kGridDegrees > 200 || latSpan / kGridDegrees > 200) return;
    auto street = [&](CGPoint from, CGPoint to) {
        // A 3-point white line over a 5-point darker one leaves an edge of one point on each side.
        c->drawLine(from, to, kStreetEdge, 5);
        c->drawLine(from, to, kStreet, 3);
    };
    // Starting at a multiple of the grid ties the streets to the map, not to the screen: a left
    // edge at 10.0074 gives floor(2001.48) = 2001, so the first street is at 10.005, just outside
    // the view.
    for (double lon = std::floor(topLeft.longitude / kGridDegrees) * kGridDegrees; lon <= bottomRight.longitude;
         lon += kGridDegrees) {
        double x = convertCoordinateToPointToView({region_.center.latitude, lon}, nullptr).x;
        street({x, b.origin.y}, {x, CGRectGetMaxY(b)});
    }
    // Latitude grows to the north while y grows downwards, so this runs from the bottom edge up to
    // the top.
    for (double lat = std::floor(bottomRight.latitude / kGridDegrees) * kGridDegrees; lat <= topLeft.latitude;
         lat += kGridDegrees) {
        double y = convertCoordinateToPointToView({lat, region_.center.longitude}, nullptr).y;
        street({b.origin.x, y}, {CGRectGetMaxX(b), y});
    }
}

void MKMapView::appendDumpAttributes(std::string& line) const {
    char buf[160];
    std::snprintf(buf, sizeof buf, " region={%.6f, %.6f; %.6f, %.6f}", region_.center.latitude,
                  region_.center.longitude, region_.span.latitudeDelta, region_.span.longitudeDelta);
    line += buf;
}
