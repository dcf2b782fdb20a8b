#include "TMCommon/TMSerialization/TMSerializable.h"

#include <map>
#include <mutex>

const std::vector<TMDeclaration>& TMClassInfo::declarations() const {
    std::call_once(once_, [this] { decls_ = makeDeclarations ? makeDeclarations() : std::vector<TMDeclaration>{}; });
    return decls_;
}

namespace TMClassRegistry {
namespace {
std::mutex& mu() {
    static std::mutex m;
    return m;
}
std::map<std::string, const TMClassInfo*>& classes() {
    static std::map<std::string, const TMClassInfo*> c;
    return c;
}
}  // namespace

void registerClass(const TMClassInfo& info) {
    std::lock_guard lk(mu());
    classes()[info.name] = &info;
}

const TMClassInfo* classNamed(const std::string& name) {
    std::lock_guard lk(mu());
    auto it = classes().find(name);
    return it == classes().end() ? nullptr : it->second;
}

std::vector<const TMClassInfo*> allClasses() {
    std::lock_guard lk(mu());
    std::vector<const TMClassInfo*> out;
    for (auto& [_, c] : classes()) out.push_back(c);
    return out;
}
}  // namespace TMClassRegistry
