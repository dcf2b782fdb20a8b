#pragma once
// One rating star drawn by hand: a five-pointed star of outer radius `radius` (inner radius
// about 0.382 of it) centred in the view, outlined in boundsColor and filled in startColor from
// its left point towards its right point by the fraction `value`.
//
// A star made in code is grey (50 % white), fully filled, until it is lit: a positive value
// (at most 1) lights it in #FF7E00. A value of 0 or less changes nothing. A star from an
// interface file starts yellow and has no light colours of its own; it lights in #FF7E00 too.
#include <memory>

#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "platform/uikit/UIView.h"

class YVStarView : public UIView {
public:
    static constexpr double kInnerRadiusRatio = 0.309017 / 0.809017;

    explicit YVStarView(const CGRect& frame);
    explicit YVStarView(yv::InterfaceFile file);
    void awakeFromNib();

    double radius = 0;
    double value() const { return value_; }
    void setValue(double value);
    UIColorRef startColor, boundsColor, lightColor, boundsLightColor;

    // The star's path: O0, I1, O1, I2, O2, I3, O3, I4, O4, I0 in the view's bounds.
    std::vector<CGPoint> starPoints() const;
    void drawRect(const CGRect& rect) override;
    void appendDumpAttributes(std::string& line) const override;

private:
    double value_ = 1;
    bool lit_ = false;
};
