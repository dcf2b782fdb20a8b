#pragma once
// Storyboards by name: each yields controllers by identifier from factories the application
// registers (there are no storyboard files; the screens are built in code).
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/NSObject.h"

class UIViewController;

class UIStoryboard : public NSObject {
public:
    using Factory = std::function<std::shared_ptr<UIViewController>()>;
    // Null when no controller of that storyboard has been registered.
    static std::shared_ptr<UIStoryboard> storyboardWithName(const std::string& name);
    static void registerViewController(const std::string& storyboard, const std::string& identifier, Factory factory);
    // A new controller, or null for an unknown identifier.
    std::shared_ptr<UIViewController> instantiateViewControllerWithIdentifier(const std::string& identifier) const;
    const std::string& name() const { return name_; }

    explicit UIStoryboard(std::string name) : name_(std::move(name)) {}

private:
    std::string name_;
};
