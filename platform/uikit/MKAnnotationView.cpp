/*
 * Draws the views that stand for annotations on a map: one that shows a picture at the picture's
 * size, and a pin painted from ellipses and a line. The base class holds the annotation, the
 * picture and the selected state, while the pin fixes its own size and offset and replaces the
 * drawing.
 */
#include "platform/uikit/MKAnnotationView.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UILabel.h"

MKAnnotationView::MKAnnotationView(std::shared_ptr<MKAnnotation> annotation, std::string reuseIdentifier)
    : annotation_(std::move(annotation)), reuseIdentifier_(std::move(reuseIdentifier)) {
    setBackgroundColor(UIColor::clearColor());
    setOpaque(false);
}

void MKAnnotationView::setImage(std::shared_ptr<UIImage> image) {
    image_ = std::move(image);
    // Changing only the size would keep the top left corner and shift the centre, which is the
    // point the map places, so the centre is put back. Without an image the view shrinks to
    // nothing.
    CGRect f = frame();
    CGPoint c = center();
    f.size = image_ ? image_->size() : CGSizeZero;
    setFrame(f);
    setCenter(c);
}

void MKAnnotationView::drawRect(const CGRect& rect) {
    if (image_) UIImageDrawInRect(*image_, bounds());
}

void MKAnnotationView::appendDumpAttributes(std::string& line) const {
    if (!annotation_) return;
    if (auto t = annotation_->title()) line += " title=" + UIDumpQuote(*t);
    if (auto s = annotation_->subtitle()) line += " subtitle=" + UIDumpQuote(*s);
    if (selected_) line += " selected";
}

MKPinAnnotationView::MKPinAnnotationView(std::shared_ptr<MKAnnotation> annotation, std::string reuseIdentifier)
    : MKAnnotationView(std::move(annotation), std::move(reuseIdentifier)) {
    // The centre is lifted by 40 / 2 = 20 points, which brings the bottom edge onto the
    // coordinate.
    setFrame(CGRectMake(0, 0, kWidth, kHeight));
    // The needle's end, at the bottom centre, is the coordinate.
    centerOffset = {0, -kHeight / 2};
    calloutOffset = {0, 0};
}

void MKPinAnnotationView::drawRect(const CGRect& rect) {
    yv::Canvas* c = UIGraphicsGetCurrentContext();
    if (!c) return;
    UIColor head = pinColor == MKPinAnnotationColor::Green    ? UIColor(0.22, 0.71, 0.29)
                   : pinColor == MKPinAnnotationColor::Purple ? UIColor(0.6, 0.35, 0.8)
                                                              : UIColor(0.89, 0.2, 0.18);
    const double w = bounds().size.width, h = bounds().size.height;
    // Shadow of the needle on the ground, the needle, then the head with a highlight.
    c->fillEllipse(CGRectMake(w / 2 - 3, h - 3, 6, 3), UIColor(0, 0, 0, 0.25));
    // The needle starts at y 14, two points inside the 16-point head; the head is drawn later and
    // covers the joint.
    c->drawLine({w / 2, w - 2}, {w / 2, h - 1}, UIColor(0.45, 0.45, 0.45), 2);
    c->fillEllipse(CGRectMake(0, 0, w, w), head);
    c->fillEllipse(CGRectMake(w * 0.22, w * 0.18, w * 0.3, w * 0.3), UIColor(1, 1, 1, 0.55));
}
