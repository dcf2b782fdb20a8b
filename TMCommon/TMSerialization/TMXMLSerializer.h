#pragma once
// Reads an XML document into a tree of model objects and writes a model tree as XML.
//
// Reading: element names are property names of the enclosing object; a nested object property
// makes a new object of its class; repeated elements fill lists in document order; attributes
// of object elements fill primitive properties of the same name ("id" fills dataID, "new"
// fills dataNew); element text is taken untrimmed, CDATA sections are not read; elements that
// name no mapped property are skipped with their content. Bad input never throws: a document
// that is not well formed ends the parse with an error of NSXMLParserErrorDomain, described
// kTMXMLReadFailedDescription, and the object keeps what was assigned before; every other oddity
// drops the value with a warning in the log.
//
// Writing: no prologue; one element per property, lists without wrapper, the id attribute from
// dataID, objects for which nothing was written leave nothing. Text is escaped so that the
// reader gives back exactly what was written.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TMCommon/TMSerialization/TMSerializable.h"
#include "TMCommon/TMSerialization/TMSerializableType.h"
#include "TMCommon/TMSerialization/TMSerializer.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Locked.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"

inline constexpr const char* NSXMLParserErrorDomain = "NSXMLParserErrorDomain";
// The description of every reading failure (users may see it); the parser's own detail is in the
// error's userInfo under "NSDebugDescription".
inline constexpr const char* kTMXMLReadFailedDescription = "数据解析失败";
// Documents whose mapped objects nest deeper than this (the root object counts as one) are
// refused with error kTMXMLErrorExcessiveDepth: a model tree that deep would exhaust the stack
// when it is destroyed or written. Skipped (unmapped) elements build nothing and may nest to
// any depth.
inline constexpr int kTMXMLMaximumDepth = 256;
inline constexpr int64_t kTMXMLErrorExcessiveDepth = 1001;

class TMXMLSerializer : public NSObject, public TMSerializer, public TMDeserializer {
public:
    // Null when the class cannot be mapped.
    static std::shared_ptr<TMXMLSerializer> createWithRootObjectClass(const TMClassInfo& cls);
    explicit TMXMLSerializer(std::shared_ptr<const TMSerializableType> targetType);

    const std::shared_ptr<const TMSerializableType>& targetType() const { return targetType_; }
    void setTargetType(std::shared_ptr<const TMSerializableType> type) { targetType_ = std::move(type); }

    // The date format of dates read and written. The default ("EEE MMM dd  HH:mm:ss Z yyyy",
    // GMT+8, en_US) is made on first use and kept.
    void setTmDateFormatter(std::shared_ptr<yv::DateFormatter> formatter);
    std::shared_ptr<yv::DateFormatter> tmDateFormatter() const;
    std::shared_ptr<yv::DateFormatter> getTMDateFormatter();

    // ---- reading ----
    std::optional<NSError> deserializeIntoObject(std::string_view bytes, TMSerializable& into) override;
    // Element names skipped as unmapped or unsupported during the last deserializeIntoObject.
    const std::vector<std::string>& skippedElements() const { return skipped_; }

    // "set" + the name with its first letter upper-cased + ":" ("dataID" -> "setDataID:").
    static std::string setterName(std::string_view propertyName);

    // Assignments of the handler. `targetType` (the enclosing element's property) is not used.
    // When `owned` holds the text `value` views, a text property takes it over (it is left
    // unspecified).
    void assignPrimitiveValueForTargetWithTargetTypeAndValueTypeAndPropertyName(
        std::string_view value, TMSerializable* target, const TMPropertyType* targetType,
        const TMPropertyType& valueType, std::string_view propertyName, std::string* owned = nullptr);
    void assignSubObjectForTargetWithTargetTypeAndValueTypeAndPropertyName(std::shared_ptr<TMSerializable> value,
                                                                           TMSerializable* target,
                                                                           const TMPropertyType* targetType,
                                                                           const TMPropertyType& valueType,
                                                                           std::string_view propertyName);
    // The list of a list property, ready for appending; null (with a warning) when the object
    // has no list of that name.
    const TMPropertyAccessor* findAndInitListByPropertyNameForTarget(std::string_view propertyName,
                                                                     const TMPropertyType& valueType,
                                                                     TMSerializable* target);

    // Conversions of element and attribute text.
    // Leading decimal integer (blanks skipped, optional sign), saturated to 64 bits; 0 when none.
    static int64_t deserializeInteger(std::string_view text);
    // The same signed reading, stored unsigned.
    static uint64_t deserializeUnsignedInteger(std::string_view text);
    // Leading decimal floating-point number in single precision (saturated to the largest
    // finite single value); 0 when none.
    static double deserializeFloat(std::string_view text);
    // True exactly for "true" in any letter case.
    static bool deserializeBOOL(std::string_view text);
    // The date in the date format; the present time when the text does not parse.
    NSDate deserializeDate(std::string_view text);

    // ---- writing ----
    std::string serialize(const TMSerializable* object) override;
    std::string serialize(const TMSerializable& object) { return serialize(&object); }
    std::string serializeWithRootName(const TMSerializable* object,
                                      const std::optional<std::string>& rootName) override;
    // Appends the object's element (named `containerName`, else its class name) to `out`;
    // true when something was written for it at any depth, otherwise `out` is left unchanged.
    bool serializeTypeObjectWithContainerNameAppendToString(const TMSerializable* object,
                                                            const std::string* containerName, std::string& out);
    // The text of a value of a normalized primitive type; nothing for an absent value.
    std::optional<std::string> serializePrimitiveValueWithType(const TMValue& value, std::string_view type);

    static std::string serializeInteger(int64_t value);
    static std::string serializeUnsignedInteger(uint64_t value);
    static std::string serializeFloat(double value);  // "%.4f"
    static std::string serializeBOOL(bool value);     // "true" / "false"
    std::string serializeDate(NSDate date);

    // Escaping used by the writer: "&", "<", ">" as entities, CR as a character reference,
    // characters that XML 1.0 forbids (and bytes that are not UTF-8) dropped. In attributes the
    // double quote, tab and line feed are escaped too.
    static void appendEscapedText(std::string& out, std::string_view text);
    static void appendEscapedAttribute(std::string& out, std::string_view text);

private:
    std::shared_ptr<const TMSerializableType> targetType_;
    yv::Locked<std::shared_ptr<yv::DateFormatter>> tmDateFormatter_;
    // The date format of the parse under way (taken once per document, not per date).
    std::shared_ptr<yv::DateFormatter> parseDateFormatter_;
    std::vector<std::string> skipped_;
};
