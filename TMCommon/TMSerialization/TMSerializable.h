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
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// How a declaration's property is read and written: plain functions, one set per member, made
// by the TM_ macros. Absent (null) functions mean the class has no such accessor (the reader
// then warns "No setter found."). The writers take the value over (a text is moved into the
// member, not copied).
struct TMPropertyAccessor {
    void (*set)(TMSerializable&, TMValue&&) = nullptr;       // single value
    TMValue (*get)(const TMSerializable&) = nullptr;         // single value (monostate when absent)
    void (*append)(TMSerializable&, TMValue&&) = nullptr;    // list: one entry at the end
    size_t (*count)(const TMSerializable&) = nullptr;        // list
    TMValue (*at)(const TMSerializable&, size_t) = nullptr;  // list
    bool hasListStorage = false;                             // the member is a list
};

enum class TMDeclarationKind { Single, List, Enumeration };

// One row of a class's declaration table. Rows are plain constant data (texts are views of
// string literals, accessors plain function pointers), so a table is built at compile time.
// The texts are string views rather than C strings so that `==` compares them by content.
struct TMDeclaration {
    std::string_view propertyName;
    TMDeclarationKind kind = TMDeclarationKind::Single;
    std::string_view typeText;  // as declared; "NSInteger" for enumerations
    TMPropertyAccessor accessor;

    // `Member` is a pointer to a data member of the model class (&Class::member).
    template <auto Member>
    static constexpr TMDeclaration single(std::string_view name, std::string_view typeText);
    template <auto Member>
    static constexpr TMDeclaration list(std::string_view name, std::string_view typeText);
    template <auto Member>
    static constexpr TMDeclaration enumeration(std::string_view name);
    // A declaration that names no member of the class (kept only to show it is ignored).
    static constexpr TMDeclaration withoutProperty(std::string_view name, TMDeclarationKind kind,
                                                   std::string_view typeText) {
        return TMDeclaration{name, kind, typeText, {}};
    }
};

// A model class as the registry knows it: its name, how to make one, and its declarations.
struct TMClassInfo {
    std::string name;
    std::shared_ptr<TMSerializable> (*create)() = nullptr;

    // `rows` must outlive the class information (the macros pass a static constant table).
    TMClassInfo(std::string n, std::shared_ptr<TMSerializable> (*c)(), std::span<const TMDeclaration> rows)
        : name(std::move(n)), create(c), rows_(rows) {}

    std::span<const TMDeclaration> declarations() const { return rows_; }

private:
    std::span<const TMDeclaration> rows_;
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

// The table is a static constant array of rows; the class information is made on first use.
#define TM_PROPERTIES(C, ...)                                                                                          \
    const TMClassInfo& C::classInfo() {                                                                                \
        using Self = C;                                                                                                \
        static constexpr auto kDeclarations = tmdetail::declarationTable(__VA_ARGS__);                                 \
        static const TMClassInfo info(#C, &tmdetail::makeObject<Self>, std::span<const TMDeclaration>(kDeclarations)); \
        return info;                                                                                                   \
    }

#define TM_OF(prop, typeText) TMDeclaration::single<&Self::prop>(#prop, typeText)
#define TM_LIST_OF(prop, typeText) TMDeclaration::list<&Self::prop>(#prop, typeText)
#define TM_ENUM(prop) TMDeclaration::enumeration<&Self::prop>(#prop)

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

// The conversions of the common member types are compiled once (TMSerializable.cpp) instead of
// in every model source; overload resolution picks them before the templates below.
#define TM_COMMON_MEMBER_TYPE(M)         \
    void assign(M& member, TMValue&& v); \
    TMValue read(const M& member);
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

// Assigns a value to a member of type M, taking it over; values of a kind M cannot hold are
// ignored.
template <class M>
void assign(M& member, TMValue&& v) {
    if constexpr (is_optional<M>::value) {
        if (std::holds_alternative<std::monostate>(v)) {
            member.reset();
        } else {
            // A fresh value in place, then the assignment: a text moves once, into the member.
            member.emplace();
            assign(*member, std::move(v));
        }
    } else if constexpr (std::is_same_v<M, std::string>) {
        if (auto s = std::get_if<std::string>(&v)) member = std::move(*s);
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
            member = std::dynamic_pointer_cast<typename is_shared<M>::type>(std::move(*o));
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

// The class and the member type of a pointer to a data member.
template <class C, class M>
C memberClass(M C::*);
template <class C, class M>
M memberType(M C::*);
template <auto Member>
using ClassOf = decltype(memberClass(Member));
template <auto Member>
using MemberOf = decltype(memberType(Member));

// The accessors of one member, as plain functions.
template <auto Member>
void setMember(TMSerializable& o, TMValue&& v) {
    assign(static_cast<ClassOf<Member>&>(o).*Member, std::move(v));
}
template <auto Member>
TMValue getMember(const TMSerializable& o) {
    return read(static_cast<const ClassOf<Member>&>(o).*Member);
}
template <auto Member>
void appendToMember(TMSerializable& o, TMValue&& v) {
    typename is_vector<MemberOf<Member>>::type e{};
    assign(e, std::move(v));
    (static_cast<ClassOf<Member>&>(o).*Member).push_back(std::move(e));
}
template <auto Member>
size_t countOfMember(const TMSerializable& o) {
    return (static_cast<const ClassOf<Member>&>(o).*Member).size();
}
template <auto Member>
TMValue memberAt(const TMSerializable& o, size_t i) {
    const auto& list = static_cast<const ClassOf<Member>&>(o).*Member;
    return i < list.size() ? read(list[i]) : TMValue{};
}

template <class C>
std::shared_ptr<TMSerializable> makeObject() {
    return std::make_shared<C>();
}

template <class... Rows>
constexpr std::array<TMDeclaration, sizeof...(Rows)> declarationTable(Rows... rows) {
    return {rows...};
}
}  // namespace tmdetail

template <auto Member>
constexpr TMDeclaration TMDeclaration::single(std::string_view name, std::string_view typeText) {
    // A single-value declaration over a list member: the reader and writer treat the member as
    // the declaration says (one value); nothing can be stored.
    if constexpr (tmdetail::is_vector<tmdetail::MemberOf<Member>>::value)
        return TMDeclaration{name, TMDeclarationKind::Single, typeText, {}};
    else
        return TMDeclaration{
            name,
            TMDeclarationKind::Single,
            typeText,
            {&tmdetail::setMember<Member>, &tmdetail::getMember<Member>, nullptr, nullptr, nullptr, false}};
}

template <auto Member>
constexpr TMDeclaration TMDeclaration::list(std::string_view name, std::string_view typeText) {
    if constexpr (tmdetail::is_vector<tmdetail::MemberOf<Member>>::value)
        return TMDeclaration{name,
                             TMDeclarationKind::List,
                             typeText,
                             {nullptr, nullptr, &tmdetail::appendToMember<Member>, &tmdetail::countOfMember<Member>,
                              &tmdetail::memberAt<Member>, true}};
    else
        return TMDeclaration{name, TMDeclarationKind::List, typeText, {}};
}

template <auto Member>
constexpr TMDeclaration TMDeclaration::enumeration(std::string_view name) {
    TMDeclaration d = single<Member>(name, "NSInteger");
    d.kind = TMDeclarationKind::Enumeration;
    return d;
}
