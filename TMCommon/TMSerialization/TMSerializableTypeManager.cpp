/*
 * Keeps descriptors under their raw type texts and hands out plain pointers while the map holds
 * the ownership. Each operation on the map locks the recursive mutex itself, so it also works
 * inside the longer lock that TMSerializableType::typeWithStr holds around lookup, entry and
 * removal.
 */
#include "TMCommon/TMSerialization/TMSerializableTypeManager.h"

#include "TMCommon/TMSerialization/TMSerializableType.h"

TMSerializableTypeManager& TMSerializableTypeManager::sharedInstance() {
    // Made once, on first use; the language guards the initialisation with a lock.
    static TMSerializableTypeManager* instance = new TMSerializableTypeManager();
    return *instance;
}

const TMSerializableType* TMSerializableTypeManager::typeWithStr(const std::string& rawText) const {
    std::lock_guard lk(mutex_);
    auto it = nameToType_.find(rawText);
    return it == nameToType_.end() ? nullptr : it->second.get();
}

void TMSerializableTypeManager::setTypeWithStr(std::shared_ptr<TMSerializableType> type, const std::string& rawText) {
    std::lock_guard lk(mutex_);
    if (!type) return;
    nameToType_[rawText] = std::move(type);
}

std::map<std::string, const TMSerializableType*> TMSerializableTypeManager::nameToType() const {
    std::lock_guard lk(mutex_);
    std::map<std::string, const TMSerializableType*> out;
    for (const auto& [text, type] : nameToType_) out.emplace(text, type.get());
    return out;
}

void TMSerializableTypeManager::removeTypeWithStr(const std::string& rawText) {
    std::lock_guard lk(mutex_);
    nameToType_.erase(rawText);
}
