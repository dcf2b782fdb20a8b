#pragma once
// Type descriptors of the XML mapping.
//
// A descriptor stands for one type text of a model declaration: a primitive ("int", "float",
// "NSString", "NSDate", "boolean", "unsigned long") or a model class with the map of its own
// mapped properties. Descriptors built from a type text live in the shared registry
// (TMSerializableTypeManager) for the rest of the process and may refer to themselves through
// their property maps (a class with a list of its own kind). Descriptors built from a class
// belong to whoever asked for them. A complete descriptor never changes again, so it is read
// without locking.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "TMCommon/TMSerialization/TMSerializable.h"

class TMSerializableType;

// The value kind of a primitive descriptor (None for class types).
enum class TMPrimitiveKind { None, Int, Float, String, Date, Boolean, UnsignedLong };

// One mapped property: its type (absent when the declared text is not supported), whether it
// is a list or an enumeration, and how it is read and written on an object of its class.
class TMPropertyType {
public:
    TMPropertyType(const TMSerializableType* propertyType, bool isList, bool isEnum,
                   const TMPropertyAccessor* accessor = nullptr)
        : propertyType_(propertyType), isList_(isList), isEnum_(isEnum), accessor_(accessor) {}

    const TMSerializableType* propertyType() const { return propertyType_; }
    bool isListProperty() const { return isList_; }
    bool isEnumProperty() const { return isEnum_; }
    // The property's accessors (from the class's declaration table); null for the root of a parse.
    const TMPropertyAccessor* accessor() const { return accessor_; }

    // "propertyType:<descriptor> "
    std::string description() const;

private:
    const TMSerializableType* propertyType_;
    bool isList_;
    bool isEnum_;
    const TMPropertyAccessor* accessor_;
};

// Property name -> TMPropertyType. Lookups by name are hashed; iteration follows the order of
// the class's declarations (an order that carries no meaning for the format).
class TMPropertyMap {
public:
    using Entry = std::pair<std::string, TMPropertyType>;
    const TMPropertyType* find(std::string_view name) const;
    // The property of that name with its name as the map keeps it; null when there is none.
    const Entry* entry(std::string_view name) const;
    // Enters or replaces the property of that name.
    void set(const std::string& name, TMPropertyType type);
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const std::vector<Entry>& entries() const { return entries_; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // Small maps (most classes) are searched in order, comparing lengths first: cheaper than
    // hashing every element name of an answer.
    static constexpr size_t kScanned = 16;
    std::vector<Entry> entries_;
    std::unordered_map<std::string, size_t, Hash, std::equal_to<>> index_;
};

class TMSerializableType {
public:
    TMSerializableType() = default;
    TMSerializableType(const TMSerializableType&) = delete;
    TMSerializableType& operator=(const TMSerializableType&) = delete;

    // ---- class operations ----
    // Declared text -> normalized text of the primitive types.
    static const std::map<std::string, std::string>& primitiveTypeNormalization();
    // Trims the text; "X *" gives "X" without table lookup; otherwise the table's normalized
    // text, or the text itself (a class name written without a star). Nothing for empty texts.
    static std::optional<std::string> normalizedTypeStr(std::string_view text);
    static bool isSupportedPrimitiveType(std::string_view normalized);
    // A registered model class of exactly that name exists.
    static bool isSerializableType(const std::string& normalized);
    static bool isSupportedType(const std::string& text);
    // The registry's descriptor of a raw type text, built on first use; null when not supported.
    static const TMSerializableType* typeWithStr(const std::string& rawText);
    // A new descriptor of a class (not entered in the registry); null when the class cannot be
    // mapped. The class's property map is computed anew on each call.
    static std::shared_ptr<const TMSerializableType> typeWithClass(const TMClassInfo& cls);
    // The class's mapped properties, from its own declarations, asked of a fresh instance.
    static TMPropertyMap propertyTypes(const TMClassInfo& cls);

    // ---- instance ----
    const std::string& typeStr() const { return typeStr_; }
    const TMClassInfo* typeClass() const { return typeClass_; }
    // Present only for class types.
    const TMPropertyMap* propertyTypes() const { return propertyTypes_ ? &*propertyTypes_ : nullptr; }
    bool isPrimitiveType() const { return typeClass_ == nullptr; }
    bool isSerializableType() const { return typeClass_ != nullptr; }
    TMPrimitiveKind primitiveKind() const { return kind_; }

    // A line end, then "typeStr:%s, typeClass:%s, propertyTypes:%s". A descriptor met again
    // inside its own description (a self-referencing class) is not described a second time.
    std::string description() const;

private:
    friend class TMPropertyType;
    std::string describe(std::vector<const TMSerializableType*>& path) const;
    static bool buildFromText(TMSerializableType& type, const std::string& rawText);

    std::string typeStr_;
    const TMClassInfo* typeClass_ = nullptr;
    std::optional<TMPropertyMap> propertyTypes_;
    TMPrimitiveKind kind_ = TMPrimitiveKind::None;
};

// The kind of a normalized primitive type text (None for any other text).
TMPrimitiveKind TMPrimitiveKindOf(std::string_view normalized);
