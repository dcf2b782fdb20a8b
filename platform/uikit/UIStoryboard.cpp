/*
 * Keeps one process-wide table from storyboard name to identifier to factory, filled by
 * registration and read by both lookups. A storyboard object holds just its name, so a controller
 * registered after the object was made is still found.
 */
#include "platform/uikit/UIStoryboard.h"

#include <map>

#include "platform/uikit/UIViewController.h"

namespace {
std::map<std::string, std::map<std::string, UIStoryboard::Factory>>& registry() {
    // Allocated once and never deleted, so the table outlives static objects destroyed at exit.
    static auto* r = new std::map<std::string, std::map<std::string, UIStoryboard::Factory>>();
    return *r;
}
}  // namespace

std::shared_ptr<UIStoryboard> UIStoryboard::storyboardWithName(const std::string& name) {
    if (!registry().count(name)) return nullptr;
    return std::make_shared<UIStoryboard>(name);
}

void UIStoryboard::registerViewController(const std::string& storyboard, const std::string& identifier,
                                          Factory factory) {
    // Registering the same pair again replaces the earlier factory.
    registry()[storyboard][identifier] = std::move(factory);
}

std::shared_ptr<UIViewController> UIStoryboard::instantiateViewControllerWithIdentifier(
    const std::string& identifier) const {
    auto s = registry().find(name_);
    if (s == registry().end()) return nullptr;
    auto f = s->second.find(identifier);
    if (f == s->second.end() || !f->second) return nullptr;
    return f->second();
}
