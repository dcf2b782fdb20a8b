#include "TMCommon/TMSerialization/TMSerializable.h"

#include <map>
#include <mutex>

static_assert(std::is_trivially_copyable_v<TMDeclaration>, "declaration rows are plain data");

namespace tmdetail {
// The explicit template arguments select the templates, not these overloads.
#define TM_COMMON_MEMBER_TYPE(M)                                             \
    void assign(M& member, TMValue&& v) { assign<M>(member, std::move(v)); } \
    TMValue read(const M& member) { return read<M>(member); }
TM_COMMON_MEMBER_TYPE(std::string)
TM_COMMON_MEMBER_TYPE(std::optional<std::string>)
TM_COMMON_MEMBER_TYPE(NSDate)
TM_COMMON_MEMBER_TYPE(std::optional<NSDate>)
TM_COMMON_MEMBER_TYPE(bool)
TM_COMMON_MEMBER_TYPE(int32_t)
TM_COMMON_MEMBER_TYPE(int64_t)
TM_COMMON_MEMBER_TYPE(uint64_t)
TM_COMMON_MEMBER_TYPE(double)
#undef TM_COMMON_MEMBER_TYPE
}  // namespace tmdetail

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
