/*
 * Builds labels, buttons and picture views from option structs. The one-argument makers do the
 * work: they create the view, apply the options that are set, and add it to the parent last, once
 * it is fully configured. The two-argument makers first merge a shared look with the call's own
 * options, then hand the result to the one-argument maker, so both routes treat an option alike.
 * Nothing is kept between calls.
 */
#include "Yovenaiphone/widgets/YVViewMakers.h"

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

// Every setter runs only for an option the caller named: a label, button or picture view made
// here is the same, property for property, as one built with the same setters by hand (the
// setters do not depend on each other's order; only the centre needs the frame first).

namespace {
// An option named in `from` replaces the one in `into`; an unnamed one leaves it.
template <class T>
void viewMakerOverride(T& into, const T& from) {
    // Works for pointers and optionals alike: a null pointer or an unset optional counts as
    // unnamed. An optional holding 0 is set, so lines = 0 still replaces a look's 2.
    if (from) into = from;
}
// Strings need their own overload because they do not convert to bool. An empty string counts as
// unnamed, so a call cannot blank a text or picture name that the look gives.
void viewMakerOverride(std::string& into, const std::string& from) {
    if (!from.empty()) into = from;
}
// The look with the options named in `options` put over it.
template <class Options, class... Fields>
Options viewMakerMerge(Options look, const Options& options, Fields Options::*... fields) {
    (viewMakerOverride(look.*fields, options.*fields), ...);
    // The look came in by value, so the caller's shared one is unchanged and can serve the next
    // call.
    return look;
}
}  // namespace

std::shared_ptr<UILabel> yv::makeLabel(const LabelOptions& o) {
    auto label = std::make_shared<UILabel>(o.frame.value_or(CGRectZero));
    if (!o.text.empty()) label->setText(o.text);
    if (o.font) label->setFont(o.font);
    if (o.color) label->setTextColor(o.color);
    if (o.lines) label->setNumberOfLines(*o.lines);
    if (o.alignment) label->setTextAlignment(*o.alignment);
    if (o.background) label->setBackgroundColor(o.background);
    if (o.shadowColor) label->setShadowColor(o.shadowColor);
    if (o.shadowOffset) label->setShadowOffset(*o.shadowOffset);
    // Moves the frame without resizing it: a 100 × 20 label centred at (160, 50) ends with its
    // origin at (110, 40).
    if (o.center) label->setCenter(*o.center);
    if (o.parent) o.parent->addSubview(label);
    return label;
}

std::shared_ptr<UILabel> yv::makeLabel(const LabelOptions& look, const LabelOptions& o) {
    using L = LabelOptions;
    // Each field of the struct has to be listed here. One left out would still compile, but the
    // look's value would stay and the call's own would be dropped without notice. The button and
    // picture makers below depend on their lists in the same way.
    return makeLabel(viewMakerMerge(look, o, &L::text, &L::font, &L::color, &L::frame, &L::lines, &L::alignment,
                                    &L::background, &L::shadowColor, &L::shadowOffset, &L::center, &L::parent));
}

std::shared_ptr<UIButton> yv::makeButton(const ButtonOptions& o) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    if (o.frame) button->setFrame(*o.frame);
    // The title is an optional, so an empty string that was named is still set, unlike a label's
    // text.
    if (o.title) button->setTitle(*o.title, UIControlStateNormal);
    if (o.font) button->titleLabel()->setFont(o.font);
    if (o.color) button->setTitleColor(o.color, UIControlStateNormal);
    if (o.selectedColor) button->setTitleColor(o.selectedColor, UIControlStateSelected);
    if (o.disabledColor) button->setTitleColor(o.disabledColor, UIControlStateDisabled);
    if (!o.image.empty()) button->setImage(UIImage::imageNamed(o.image), UIControlStateNormal);
    if (!o.highlightedImage.empty())
        button->setImage(UIImage::imageNamed(o.highlightedImage), UIControlStateHighlighted);
    if (!o.backgroundImage.empty())
        button->setBackgroundImage(UIImage::imageNamed(o.backgroundImage), UIControlStateNormal);
    if (o.background) button->setBackgroundColor(o.background);
    if (o.tag) button->setTag(*o.tag);
    if (o.alignment) button->setContentHorizontalAlignment(*o.alignment);
    if (o.parent) o.parent->addSubview(button);
    return button;
}

std::shared_ptr<UIButton> yv::makeButton(const ButtonOptions& look, const ButtonOptions& o) {
    using B = ButtonOptions;
    return makeButton(viewMakerMerge(look, o, &B::title, &B::font, &B::color, &B::selectedColor, &B::disabledColor,
                                     &B::frame, &B::image, &B::highlightedImage, &B::backgroundImage, &B::background,
                                     &B::tag, &B::alignment, &B::parent));
}

std::shared_ptr<UIImageView> yv::makeImageView(const ImageViewOptions& o) {
    auto picture = o.image.empty() ? nullptr : UIImage::imageNamed(o.image);
    std::shared_ptr<UIImageView> view;
    // A given frame decides the size and the picture is put into it; without one the view is built
    // from the picture and takes its size. With neither a frame nor a picture it is an empty view
    // at the origin.
    if (o.frame) {
        view = std::make_shared<UIImageView>(*o.frame);
        if (picture) view->setImage(picture);
    } else {
        view = picture ? std::make_shared<UIImageView>(picture) : std::make_shared<UIImageView>(CGRectZero);
    }
    if (o.contentMode) view->setContentMode(*o.contentMode);
    if (o.background) view->setBackgroundColor(o.background);
    if (o.parent) o.parent->addSubview(view);
    return view;
}

std::shared_ptr<UIImageView> yv::makeImageView(const ImageViewOptions& look, const ImageViewOptions& o) {
    using I = ImageViewOptions;
    return makeImageView(viewMakerMerge(look, o, &I::image, &I::frame, &I::contentMode, &I::background, &I::parent));
}
