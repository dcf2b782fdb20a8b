/*
 * Supplies plain assign and read overloads for common member types, and keeps the process-wide
 * table from class names to their TMClassInfo, guarded by a lock.
 */
#include "TMCommon/TMSerialization/TMSerializable.h"

#include <map>
#include <utility>

#include "platform/foundation/Locked.h"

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
using Classes = std::map<std::string, const TMClassInfo*>;
// Built on first use, so classes can register from static initialisers of other files, whatever
// order those run in.
yv::Locked<Classes>& classes() {
    static yv::Locked<Classes> c;
    return c;
}
}  // namespace

// Stores the address, not a copy, so info must outlive every lookup. Registering a name again
// replaces the earlier entry.
void registerClass(const TMClassInfo& info) {
    classes().withLocked([&](Classes& c) { c[info.name] = &info; });
}

// An unknown name gives null, which callers must expect.
const TMClassInfo* classNamed(const std::string& name) {
    return std::as_const(classes()).withLocked([&](const Classes& c) -> const TMClassInfo* {
        auto it = c.find(name);
        return it == c.end() ? nullptr : it->second;
    });
}

// The list is a snapshot in ascending order of name; later registrations do not change it.
std::vector<const TMClassInfo*> allClasses() {
    return std::as_const(classes()).withLocked([](const Classes& c) {
        std::vector<const TMClassInfo*> out;
        for (auto& [_, info] : c) out.push_back(info);
        return out;
    });
}
}  // namespace TMClassRegistry
