#pragma once
// Model classes and their mapped-property declarations.
//
// A model class derives from TMSerializable, puts TM_SERIALIZABLE(Class) in its body and lists
// the properties the XML reader and writer map in one table in its source file:
//
//   class YVStatusObject : public TMSerializable {
//   public:
//       int64_t status = 0;
//       std::optional<std::string> message;
//       TM_SERIALIZABLE(YVStatusObject)
//   };
//
//   TM_PROPERTIES(YVStatusObject,
//       TM_OF(status, "NSInteger"),
//       TM_OF(message, "NSString*"))
//
// TM_OF declares a single value, TM_LIST_OF a list (the text is the element's type) and
// TM_ENUM an integer enumeration. The type texts are exactly those of the answer format; the
// table holds the class's own declarations only (a base class's table is never consulted).
// Members without a declaration are client state and are never read or written.
//
// Member types: text std::optional<std::string> (absent differs from empty), dates
// std::optional<NSDate>, nested objects std::shared_ptr<Model>, numbers and booleans plain,
// lists std::vector<element>. The accessors convert between those and TMValue.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSObject.h"

class TMSerializable;
struct TMClassInfo;

// One value as the reader produces it and the writer consumes it.
using TMValue =
    std::variant<std::monostate, std::string, int64_t, uint64_t, double, bool, NSDate, std::shared_ptr<TMSerializable>>;

class TMSerializable : public NSObject {
public:
    ~TMSerializable() override = default;
    virtual const TMClassInfo& tmClassInfo() const = 0;
};

// How a declaration's property is read and written. Absent functions mean the class has no
// such accessor (the reader then warns "No setter found.").
struct TMPropertyAccessor {
    std::function<void(TMSerializable&, const TMValue&)> set;     // single value
    std::function<TMValue(const TMSerializable&)> get;            // single value (monostate when absent)
    std::function<void(TMSerializable&, const TMValue&)> append;  // list: one entry at the end
    std::function<size_t(const TMSerializable&)> count;           // list
    std::function<TMValue(const TMSerializable&, size_t)> at;     // list
    bool hasListStorage = false;                                  // the member is a list
};

enum class TMDeclarationKind { Single, List, Enumeration };

struct TMDeclaration {
    std::string propertyName;
    TMDeclarationKind kind = TMDeclarationKind::Single;
    std::string typeText;  // as declared; "NSInteger" for enumerations
    TMPropertyAccessor accessor;

    template <class C, class M>
    static TMDeclaration single(std::string name, std::string typeText, M C::*member);
    template <class C, class M>
    static TMDeclaration list(std::string name, std::string typeText, M C::*member);
    template <class C, class M>
    static TMDeclaration enumeration(std::string name, M C::*member);
    // A declaration that names no member of the class (kept only to show it is ignored).
    static TMDeclaration withoutProperty(std::string name, TMDeclarationKind kind, std::string typeText) {
        return TMDeclaration{std::move(name), kind, std::move(typeText), {}};
    }
};

// A model class as the registry knows it: its name, how to make one, and its declarations.
struct TMClassInfo {
    std::string name;
    std::function<std::shared_ptr<TMSerializable>()> create;
    std::function<std::vector<TMDeclaration>()> makeDeclarations;

    TMClassInfo(std::string n, std::function<std::shared_ptr<TMSerializable>()> c,
                std::function<std::vector<TMDeclaration>()> d)
        : name(std::move(n)), create(std::move(c)), makeDeclarations(std::move(d)) {}

    // The declarations, made once.
    const std::vector<TMDeclaration>& declarations() const;

private:
    mutable std::once_flag once_;
    mutable std::vector<TMDeclaration> decls_;
};

// The stand-in for finding a class by its name: model classes are entered from explicit
// registration lists at start (and by tests), never by static initialisers.
namespace TMClassRegistry {
void registerClass(const TMClassInfo& info);
const TMClassInfo* classNamed(const std::string& name);
std::vector<const TMClassInfo*> allClasses();
}  // namespace TMClassRegistry

#define TM_SERIALIZABLE(C)                 \
public:                                    \
    static const TMClassInfo& classInfo(); \
    const TMClassInfo& tmClassInfo() const override { return C::classInfo(); }

#define TM_PROPERTIES(C, ...)                                                                 \
    const TMClassInfo& C::classInfo() {                                                       \
        using Self = C;                                                                       \
        static const TMClassInfo info(                                                        \
            #C, []() -> std::shared_ptr<TMSerializable> { return std::make_shared<Self>(); }, \
            []() { return std::vector<TMDeclaration>{__VA_ARGS__}; });                        \
        return info;                                                                          \
    }

#define TM_OF(prop, typeText) TMDeclaration::single(#prop, typeText, &Self::prop)
#define TM_LIST_OF(prop, typeText) TMDeclaration::list(#prop, typeText, &Self::prop)
#define TM_ENUM(prop) TMDeclaration::enumeration(#prop, &Self::prop)

// ---- conversions between members and TMValue -------------------------------------------------

namespace tmdetail {
template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {
    using type = T;
};
template <class T>
struct is_shared : std::false_type {};
template <class T>
struct is_shared<std::shared_ptr<T>> : std::true_type {
    using type = T;
};
template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {
    using type = T;
};

// Assigns a value to a member of type M; values of a kind M cannot hold are ignored.
template <class M>
void assign(M& member, const TMValue& v) {
    if constexpr (is_optional<M>::value) {
        if (std::holds_alternative<std::monostate>(v)) {
            member.reset();
        } else {
            typename is_optional<M>::type inner{};
            assign(inner, v);
            member = std::move(inner);
        }
    } else if constexpr (std::is_same_v<M, std::string>) {
        if (auto s = std::get_if<std::string>(&v)) member = *s;
    } else if constexpr (std::is_same_v<M, NSDate>) {
        if (auto d = std::get_if<NSDate>(&v)) member = *d;
    } else if constexpr (std::is_same_v<M, bool>) {
        if (auto b = std::get_if<bool>(&v))
            member = *b;
        else if (auto i = std::get_if<int64_t>(&v))
            member = *i != 0;
        else if (auto u = std::get_if<uint64_t>(&v))
            member = *u != 0;
        else if (auto d = std::get_if<double>(&v))
            member = *d != 0;
    } else if constexpr (std::is_arithmetic_v<M> || std::is_enum_v<M>) {
        if (auto i = std::get_if<int64_t>(&v))
            member = static_cast<M>(*i);
        else if (auto u = std::get_if<uint64_t>(&v))
            member = static_cast<M>(*u);
        else if (auto d = std::get_if<double>(&v))
            member = static_cast<M>(*d);
        else if (auto b = std::get_if<bool>(&v))
            member = static_cast<M>(*b ? 1 : 0);
    } else if constexpr (is_shared<M>::value) {
        if (auto o = std::get_if<std::shared_ptr<TMSerializable>>(&v))
            member = std::dynamic_pointer_cast<typename is_shared<M>::type>(*o);
        else if (std::holds_alternative<std::monostate>(v))
            member.reset();
    }
}

// Reads a member of type M as a value (monostate when absent).
template <class M>
TMValue read(const M& member) {
    if constexpr (is_optional<M>::value) {
        if (!member) return std::monostate{};
        return read(*member);
    } else if constexpr (std::is_same_v<M, std::string>) {
        return member;
    } else if constexpr (std::is_same_v<M, NSDate>) {
        return member;
    } else if constexpr (std::is_same_v<M, bool>) {
        return member;
    } else if constexpr (std::is_floating_point_v<M>) {
        return static_cast<double>(member);
    } else if constexpr (std::is_unsigned_v<M>) {
        return static_cast<uint64_t>(member);
    } else if constexpr (std::is_integral_v<M> || std::is_enum_v<M>) {
        return static_cast<int64_t>(member);
    } else if constexpr (is_shared<M>::value) {
        if (!member) return std::monostate{};
        return std::static_pointer_cast<TMSerializable>(member);
    } else {
        return std::monostate{};
    }
}
}  // namespace tmdetail

template <class C, class M>
TMDeclaration TMDeclaration::single(std::string name, std::string typeText, M C::*member) {
    TMPropertyAccessor a;
    a.set = [member](TMSerializable& o, const TMValue& v) { tmdetail::assign(static_cast<C&>(o).*member, v); };
    a.get = [member](const TMSerializable& o) { return tmdetail::read(static_cast<const C&>(o).*member); };
    if constexpr (tmdetail::is_vector<M>::value) {
        // A single-value declaration over a list member: the reader and writer treat the
        // member as the declaration says (one value); nothing can be stored.
        a.set = nullptr;
        a.get = nullptr;
    }
    return TMDeclaration{std::move(name), TMDeclarationKind::Single, std::move(typeText), std::move(a)};
}

template <class C, class M>
TMDeclaration TMDeclaration::list(std::string name, std::string typeText, M C::*member) {
    TMPropertyAccessor a;
    if constexpr (tmdetail::is_vector<M>::value) {
        using E = typename tmdetail::is_vector<M>::type;
        a.hasListStorage = true;
        a.append = [member](TMSerializable& o, const TMValue& v) {
            E e{};
            tmdetail::assign(e, v);
            (static_cast<C&>(o).*member).push_back(std::move(e));
        };
        a.count = [member](const TMSerializable& o) { return (static_cast<const C&>(o).*member).size(); };
        a.at = [member](const TMSerializable& o, size_t i) {
            const auto& list = static_cast<const C&>(o).*member;
            return i < list.size() ? tmdetail::read(list[i]) : TMValue{};
        };
    }
    return TMDeclaration{std::move(name), TMDeclarationKind::List, std::move(typeText), std::move(a)};
}

template <class C, class M>
TMDeclaration TMDeclaration::enumeration(std::string name, M C::*member) {
    TMDeclaration d = single<C, M>(std::move(name), "NSInteger", member);
    d.kind = TMDeclarationKind::Enumeration;
    return d;
}
