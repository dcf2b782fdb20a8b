#pragma once
// Fonts. Every name the application uses (the system font, the bold system font, "Helvetica",
// "Arial", ...) maps to the one bundled CJK font; a bold request uses its bold face. Sizes are
// in points and measure as pixels at scale 1.
#include <memory>
#include <string>

class UIFont {
public:
    static std::shared_ptr<UIFont> systemFontOfSize(double size);
    static std::shared_ptr<UIFont> boldSystemFontOfSize(double size);
    // Null for an empty name, as the platform gave nil for unknown names it could not map.
    static std::shared_ptr<UIFont> fontWithName(const std::string& name, double size);

    const std::string& fontName() const { return name_; }
    const std::string& familyName() const { return family_; }
    double pointSize() const { return size_; }
    bool isBold() const { return bold_; }
    std::shared_ptr<UIFont> fontWithSize(double size) const;

    // Metrics from the bundled font at this size.
    double lineHeight() const;
    double ascender() const;
    double descender() const;  // negative

    // What the private fontconfig resolves this font to (the face really used for measuring
    // and drawing): its file and family name.
    std::string resolvedFontFile() const;
    std::string resolvedFamily() const;

    bool operator==(const UIFont& o) const { return name_ == o.name_ && size_ == o.size_ && bold_ == o.bold_; }

    UIFont(std::string name, std::string family, double size, bool bold)
        : name_(std::move(name)), family_(std::move(family)), size_(size), bold_(bold) {}

private:
    std::string name_, family_;
    double size_;
    bool bold_;
};

using UIFontRef = std::shared_ptr<UIFont>;
