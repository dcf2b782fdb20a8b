/*
 * Turns the type texts of declaration tables into descriptors. For a raw text, typeWithStr looks
 * in the registry and, on a miss, enters an unfinished descriptor that buildFromText completes by
 * normalizing the text and resolving it to a class or a primitive. For a class, propertyTypes
 * walks the declarations and calls typeWithStr again for their texts, so descriptors nest and can
 * form cycles. The results land in a TMPropertyMap, and describe walks the finished graph with a
 * path of open descriptors to stop at cycles.
 */
#include "TMCommon/TMSerialization/TMSerializableType.h"

#include <algorithm>
#include <set>

#include "TMCommon/TMHelpers/NSObjectPerformSelector.h"
#include "TMCommon/TMSerialization/TMSerializableTypeManager.h"

namespace {
constexpr std::string_view kOfPrefix = "tm_class_name_of_";
constexpr std::string_view kListPrefix = "tm_class_name_for_list_of_";
constexpr std::string_view kEnumPrefix = "tm_class_name_for_enum_";

bool isTypeNameBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isTypeNameBlank(s[b])) ++b;
    while (e > b && isTypeNameBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// A declaration stands for a property of the class when it can reach a member.
bool namesAProperty(const TMDeclaration& d) {
    // A row with an empty accessor, such as one from withoutProperty or a TM_OF over a vector
    // member, fails this test and gets no map entry.
    const auto& a = d.accessor;
    return a.set || a.get || a.append || a.count || a.at || a.hasListStorage;
}
}  // namespace

// ---- TMPropertyType ------------------------------------------------------------------------

std::string TMPropertyType::description() const {
    std::vector<const TMSerializableType*> path;
    return "propertyType:" + (propertyType_ ? propertyType_->describe(path) : std::string("(null)")) + " ";
}

// ---- TMPropertyMap -------------------------------------------------------------------------

const TMPropertyMap::Entry* TMPropertyMap::entry(std::string_view name) const {
    // The index is filled for small maps too, so lookups can switch to it as soon as a 17th
    // property is entered.
    if (entries_.size() <= kScanned) {
        for (const Entry& e : entries_)
            if (e.first.size() == name.size() && e.first == name) return &e;
        return nullptr;
    }
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : &entries_[it->second];
}

const TMPropertyType* TMPropertyMap::find(std::string_view name) const {
    const Entry* e = entry(name);
    return e ? &e->second : nullptr;
}

// The index keeps positions, not pointers, so it survives growth of the vector; pointers handed
// out by entry or find do not. A repeated name keeps its first position and takes the later type.
void TMPropertyMap::set(const std::string& name, TMPropertyType type) {
    auto it = index_.find(name);
    if (it != index_.end()) {
        entries_[it->second].second = type;
        return;
    }
    index_.emplace(name, entries_.size());
    entries_.emplace_back(name, type);
}

// ---- class operations ----------------------------------------------------------------------

const std::map<std::string, std::string>& TMSerializableType::primitiveTypeNormalization() {
    static const std::map<std::string, std::string> table = {
        {"NSInteger", "int"},     {"int", "int"},       {"CGFloat", "float"}, {"float", "float"},
        {"NSString", "NSString"}, {"NSDate", "NSDate"}, {"BOOL", "boolean"},  {"NSUInteger", "unsigned long"},
    };
    return table;
}

std::optional<std::string> TMSerializableType::normalizedTypeStr(std::string_view text) {
    std::string_view t = trimmed(text);
    if (t.empty()) return std::nullopt;
    // One star is removed and the table is skipped: "NSString *" gives "NSString", while
    // "NSInteger *" gives "NSInteger" rather than "int" and so matches no primitive kind. A lone
    // "*" gives nothing.
    if (t.back() == '*') {
        t = trimmed(t.substr(0, t.size() - 1));
        if (t.empty()) return std::nullopt;
        return std::string(t);
    }
    const auto& table = primitiveTypeNormalization();
    auto it = table.find(std::string(t));
    return it != table.end() ? it->second : std::string(t);
}

// Matches normalized texts exactly: "int" is Int, but the declared form "NSInteger" is None until
// normalizedTypeStr has mapped it.
TMPrimitiveKind TMPrimitiveKindOf(std::string_view t) {
    if (t == "int") return TMPrimitiveKind::Int;
    if (t == "float") return TMPrimitiveKind::Float;
    if (t == "NSString") return TMPrimitiveKind::String;
    if (t == "NSDate") return TMPrimitiveKind::Date;
    if (t == "boolean") return TMPrimitiveKind::Boolean;
    if (t == "unsigned long") return TMPrimitiveKind::UnsignedLong;
    return TMPrimitiveKind::None;
}

bool TMSerializableType::isSupportedPrimitiveType(std::string_view normalized) {
    return TMPrimitiveKindOf(normalized) != TMPrimitiveKind::None;
}

bool TMSerializableType::isSerializableType(const std::string& normalized) {
    return TMClassRegistry::classNamed(normalized) != nullptr;
}

bool TMSerializableType::isSupportedType(const std::string& text) {
    return isSupportedPrimitiveType(text) || isSerializableType(text);
}

bool TMSerializableType::buildFromText(TMSerializableType& type, const std::string& rawText) {
    auto normalized = normalizedTypeStr(rawText);
    if (!normalized) return false;
    type.typeStr_ = *normalized;
    // Classes are tried before primitives, so a creatable class registered under a primitive's
    // name would win. The kind then stays None and the property map is set.
    if (const TMClassInfo* cls = TMClassRegistry::classNamed(type.typeStr_); cls && cls->create) {
        type.typeClass_ = cls;
        type.propertyTypes_ = propertyTypes(*cls);
        return true;
    }
    type.kind_ = TMPrimitiveKindOf(type.typeStr_);
    return type.kind_ != TMPrimitiveKind::None;
}

const TMSerializableType* TMSerializableType::typeWithStr(const std::string& rawText) {
    auto& registry = TMSerializableTypeManager::sharedInstance();
    // Held until the descriptor (and every nested one) is complete; the same thread takes it
    // again for nested texts and finds its own provisional entries, which ends recursion.
    std::lock_guard lk(registry.lock());
    if (const TMSerializableType* existing = registry.typeWithStr(rawText)) return existing;
    auto type = std::make_shared<TMSerializableType>();
    // Entered before it is built: while "Node*" is being resolved, a property declared "Node*"
    // gets this same pointer, whose property map is filled in afterwards. Nested code may
    // therefore keep the pointer but must not rely on its contents yet.
    registry.setTypeWithStr(type, rawText);
    // Failure is decided before any nested property is resolved, so no property map can be holding
    // the descriptor that is erased here.
    if (!buildFromText(*type, rawText)) {
        registry.removeTypeWithStr(rawText);
        return nullptr;
    }
    return type.get();
}

// Nested texts still go through the registry, so a property of the class's own kind points to the
// registry's descriptor, not to the one returned here.
std::shared_ptr<const TMSerializableType> TMSerializableType::typeWithClass(const TMClassInfo& cls) {
    if (!cls.create) return nullptr;
    auto type = std::make_shared<TMSerializableType>();
    type->typeStr_ = cls.name;
    type->typeClass_ = &cls;
    type->propertyTypes_ = propertyTypes(cls);
    return type;
}

TMPropertyMap TMSerializableType::propertyTypes(const TMClassInfo& cls) {
    TMPropertyMap map;
    std::shared_ptr<TMSerializable> instance = cls.create ? cls.create() : nullptr;
    if (!instance) return map;
    // The class's own declarations only; a base class's table is never consulted.
    for (const TMDeclaration& decl : cls.declarations()) {
        const std::string selector = declarationSelectorName(decl);
        std::string_view sel = selector;
        std::string_view rest;
        bool isList = false, isEnum = false;
        // The prefix decides the kind and the remainder is the property name:
        // "tm_class_name_for_list_of_items" gives the list property "items". No prefix begins
        // another, so the order of the tests does not matter.
        if (sel.starts_with(kOfPrefix)) {
            rest = sel.substr(kOfPrefix.size());
        } else if (sel.starts_with(kListPrefix)) {
            rest = sel.substr(kListPrefix.size());
            isList = true;
        } else if (sel.starts_with(kEnumPrefix)) {
            rest = sel.substr(kEnumPrefix.size());
            isEnum = true;
        } else {
            continue;
        }
        if (rest.empty() || !namesAProperty(decl)) continue;
        const TMSerializableType* propertyType = nullptr;
        if (isEnum) {
            // The declaration is not asked: an enumeration is always an integer.
            propertyType = typeWithStr("NSInteger");
        } else if (auto text = performSelectorSafe(*instance, selector)) {
            propertyType = typeWithStr(*text);
        }
        // A property whose text is unsupported is still entered, with a null type, so users of the
        // map must check for that. The accessor is referenced in the class's table, not copied,
        // which is why the rows must outlive the map.
        map.set(std::string(rest), TMPropertyType(propertyType, isList, isEnum, &decl.accessor));
    }
    return map;
}

// ---- description ---------------------------------------------------------------------------

std::string TMSerializableType::description() const {
    std::vector<const TMSerializableType*> path;
    return describe(path);
}

std::string TMSerializableType::describe(std::vector<const TMSerializableType*>& path) const {
    std::string out =
        "\ntypeStr:" + typeStr_ + ", typeClass:" + (typeClass_ ? typeClass_->name : "(null)") + ", propertyTypes:";
    if (!propertyTypes_) return out + "(null)";
    // The path holds the descriptors currently open, not all those seen: a type used by two
    // sibling properties is written out twice, and just a type nested inside itself is cut to
    // "{...}".
    if (std::find(path.begin(), path.end(), this) != path.end()) return out + "{...}";
    path.push_back(this);
    out += "{";
    for (const auto& [name, prop] : *propertyTypes_) {
        out += "\n    " + name + " = propertyType:" +
               (prop.propertyType() ? prop.propertyType()->describe(path) : std::string("(null)")) + " ;";
    }
    out += "\n}";
    path.pop_back();
    return out;
}
