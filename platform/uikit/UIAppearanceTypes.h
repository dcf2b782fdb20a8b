#pragma once
// Small value types of the bars and their appearance: offsets, bar metrics and styles, and the
// text attributes of titles (colour, shadow colour, shadow offset, font).
#include <memory>
#include <optional>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"

class UIFont;

struct UIOffset {
    double horizontal = 0, vertical = 0;
    bool operator==(const UIOffset&) const = default;
};
inline UIOffset UIOffsetMake(double h, double v) { return {h, v}; }
inline constexpr UIOffset UIOffsetZero{};

enum class UIBarMetrics { Default = 0, Compact = 1, DefaultPrompt = 101, CompactPrompt = 102 };
enum class UIBarStyle { Default = 0, Black = 1, BlackTranslucent = 2 };
// Default: black glyphs; LightContent: white ones. Automatic is the platform's own: nobody asks,
// and the status bar takes the ink that reads best over what is behind it (UIStatusBar.h).
enum class UIStatusBarStyle { Default = 0, LightContent = 1, Automatic = -1 };

// The platform's title text attributes (text colour, text shadow colour, text shadow offset,
// font); an absent member is not set.
struct UITextAttributes {
    UIColorRef textColor;
    UIColorRef textShadowColor;
    std::optional<CGSize> textShadowOffset;
    std::shared_ptr<UIFont> font;
};
