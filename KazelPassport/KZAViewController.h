#pragma once
// Base of the account library's screens: a text prompt and a loading indicator on the key
// window, and orientation handling for a navigation controller whose view sits straight on the
// window (the system does not rotate it).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Geometry.h"
#include "platform/uikit/UIViewController.h"

class KZAProgressOverlay;

class KZAViewController : public UIViewController {
public:
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void viewDidLayoutSubviews() override;

    // Subclasses build their views here (after the view is painted the library's background).
    virtual void customViewDidLoad() {}
    // Calls the hook of KZAConstants::currentDeviceType() (0 to 3).
    void layoutSubViews();
    virtual void layoutForIPhonePortrait() {}
    virtual void layoutForIPhoneLandscape() {}
    virtual void layoutForIPadPortrait() {}
    virtual void layoutForIPadLandscape() {}

    // The main screen's bounds at (0, 0), width and height swapped in landscape (3 or 4).
    static CGRect navigationRect();
    static CGRect navigationRectFor(int64_t statusBarOrientation);
    // 4: 3π/2, 3: π/2, 2: −π, others the identity.
    static CGAffineTransform transformForOrientation();
    static CGAffineTransform transformFor(int64_t statusBarOrientation);

    // A text-only overlay on the key window that lets touches through, hidden after the
    // duration (1.6 s by default); the completion runs after it hides.
    void showPrompt(const std::string& text, double duration = 1.6, std::function<void()> completion = nullptr);
    // The loading overlay on the key window with the text (none: the spinner alone).
    void showLoadingIndicator(const std::optional<std::string>& text);
    void hideLoadingIndicator();

    std::shared_ptr<KZAProgressOverlay> loadingIndicator;
};
