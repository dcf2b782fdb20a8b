#pragma once
// The per-parse handler of the XML reader: keeps the stack of open elements and hands values
// to the serializer's assignments as elements end.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TMCommon/TMSerialization/TMParsingTarget.h"
#include "TMCommon/TMSerialization/TMSerializableType.h"

class TMXMLSerializer;

class TMXMLParserDelegate {
public:
    TMXMLParserDelegate() : TMXMLParserDelegate(nullptr, nullptr) {}
    // `parser` does the conversions; `target` is the root object to fill (owned by the caller).
    TMXMLParserDelegate(TMXMLSerializer* parser, TMSerializable* target);
    // The same with the root's type given explicitly (the serializer's target type otherwise).
    TMXMLParserDelegate(TMXMLSerializer* parser, TMSerializable* target, const TMSerializableType* rootType);

    TMXMLSerializer* parser() const { return parser_; }
    TMSerializable* target() const { return target_; }
    const std::vector<TMParsingTarget>& objStack() const { return objStack_; }
    const std::string& currentString() const { return currentString_; }

    // The innermost open element, or null.
    TMParsingTarget* topTarget();
    void popTarget();
    void pushTarget(TMParsingTarget target);
    // `elementName` must outlive the element (the property map's own name).
    void pushTargetByObjectAndPropertyTypeAndElementName(TMSerializable* obj, std::shared_ptr<TMSerializable> owned,
                                                         const TMPropertyType* type, std::string_view elementName);
    // Attributes as the parser gives them: name, value, name, value, ..., null.
    void parseAttributes(const char* const* attributes);

    // Parser events, as expat gives them: every element ends once, in order (a document whose
    // end tags do not match is refused before they reach here).
    void didStartElement(const char* elementName, const char* const* attributes);
    void foundCharacters(const char* text, size_t length);
    void didEndElement(const char* elementName);
    void parserDidEndDocument();
    void foundAttributeDeclarationWithNameForElementTypeDefaultValue(const char* attributeName, const char* elementName,
                                                                     const char* type, const char* defaultValue);

    // Names of the elements skipped because no mapped property takes them (the outermost
    // element of each skipped subtree).
    const std::vector<std::string>& skippedElements() const { return skipped_; }
    // The same names, handed over (the delegate's list is left empty).
    std::vector<std::string> takeSkippedElements() { return std::move(skipped_); }
    // True once an object element would nest objects deeper than kTMXMLMaximumDepth (the root
    // object counts as one); from then on every event is ignored and the parse must stop.
    // Elements inside a skipped element build nothing and may nest to any depth: they are
    // counted, not stacked.
    bool objectDepthExceeded() const { return objectDepthExceeded_; }

private:
    TMXMLSerializer* parser_;
    TMSerializable* target_;
    TMPropertyType rootType_;
    std::vector<TMParsingTarget> objStack_;
    std::string currentString_;
    std::vector<std::string> skipped_;
    int objectDepth_ = 0;      // objects on the stack, the root included
    size_t skippedDepth_ = 0;  // open elements inside the innermost skipped element
    bool objectDepthExceeded_ = false;
};
