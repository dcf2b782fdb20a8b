#pragma once
// One maker each for the plain labels, buttons and picture views the screens build in code.
// The options are designated initialisers in the order declared below; an option left out keeps
// the view's own default, so a call sets exactly what it names:
//
//     auto title = yv::makeLabel({.text = "已加载全部", .font = UIFont::systemFontOfSize(14),
//                                 .color = colorFromHexString("#666666"), .frame = CGRectMake(0, 0, 320, 20)});
//
// A screen that makes several views of one look names the look once and gives each call what
// differs; the second options win where both name a value:
//
//     const yv::LabelOptions caption{.font = UIFont::systemFontOfSize(13), .color = grey};
//     nameLabel = yv::makeLabel(caption, {.text = "财富", .frame = CGRectMake(0, 80, 60, 16)});
//
// Main thread only, as every view.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Geometry.h"

class UIButton;
class UIColor;
class UIFont;
class UIImageView;
class UILabel;
class UIView;
enum class NSTextAlignment;
enum class UIControlContentHorizontalAlignment;
enum class UIViewContentMode;

namespace yv {

struct LabelOptions {
    std::string text{};                // empty: none
    std::shared_ptr<UIFont> font{};    // null: the label's (the system font of 17)
    std::shared_ptr<UIColor> color{};  // null: the label's (black)
    std::optional<CGRect> frame{};     // unset: empty at the origin
    std::optional<int64_t> lines{};    // the number of lines (0: any)
    std::optional<NSTextAlignment> alignment{};
    std::shared_ptr<UIColor> background{};  // null: none
    std::shared_ptr<UIColor> shadowColor{};
    std::optional<CGSize> shadowOffset{};
    std::optional<CGPoint> center{};  // moves the frame's centre there
    UIView* parent = nullptr;         // when set, the label is added to it
};
std::shared_ptr<UILabel> makeLabel(const LabelOptions& options);
std::shared_ptr<UILabel> makeLabel(const LabelOptions& look, const LabelOptions& options);

// A custom-type button.
struct ButtonOptions {
    std::optional<std::string> title{};        // the normal state's
    std::shared_ptr<UIFont> font{};            // of the title label
    std::shared_ptr<UIColor> color{};          // the normal state's title colour
    std::shared_ptr<UIColor> selectedColor{};  // the selected state's title colour
    std::shared_ptr<UIColor> disabledColor{};  // the disabled state's title colour
    std::optional<CGRect> frame{};             // unset: empty at the origin
    std::string image{};                       // picture name of the normal state; empty: none
    std::string highlightedImage{};            // picture name of the highlighted state
    std::string backgroundImage{};             // background picture name of the normal state
    std::shared_ptr<UIColor> background{};
    std::optional<int64_t> tag{};
    std::optional<UIControlContentHorizontalAlignment> alignment{};
    UIView* parent = nullptr;  // when set, the button is added to it
};
std::shared_ptr<UIButton> makeButton(const ButtonOptions& options);
std::shared_ptr<UIButton> makeButton(const ButtonOptions& look, const ButtonOptions& options);

struct ImageViewOptions {
    std::string image{};            // picture name; empty: none
    std::optional<CGRect> frame{};  // unset: the picture's own size at the origin
    std::optional<UIViewContentMode> contentMode{};
    std::shared_ptr<UIColor> background{};
    UIView* parent = nullptr;  // when set, the view is added to it
};
std::shared_ptr<UIImageView> makeImageView(const ImageViewOptions& options);
std::shared_ptr<UIImageView> makeImageView(const ImageViewOptions& look, const ImageViewOptions& options);

}  // namespace yv
