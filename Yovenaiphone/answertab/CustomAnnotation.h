#pragma once
// The one pin of the map page: a fixed coordinate with a title and a subtitle for its callout.
#include <optional>
#include <string>

#include "platform/uikit/MKAnnotationView.h"

class CustomAnnotation : public MKAnnotation {
public:
    // initCustomeAnnotation:
    explicit CustomAnnotation(CLLocationCoordinate2D coordinate) : coordinate_(coordinate) {}

    CLLocationCoordinate2D coordinate() const override { return coordinate_; }
    std::optional<std::string> title() const override { return titleText; }
    std::optional<std::string> subtitle() const override { return subtitleText; }

    std::optional<std::string> titleText;
    std::optional<std::string> subtitleText;

private:
    CLLocationCoordinate2D coordinate_;
};
