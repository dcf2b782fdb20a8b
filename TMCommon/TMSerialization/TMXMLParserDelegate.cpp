/*
 * Turns a stream of start, text and end events into a filled object tree. A stack mirrors the open
 * elements: a start event looks its name up in the property map of the innermost entry and pushes
 * an object, a primitive placeholder or a typeless skip entry, and the matching end event pops it
 * and has the serializer store the result on the parent. Text gathers in one shared buffer that a
 * primitive element claims when it ends. Children are therefore complete before their parent
 * receives them.
 */
#include "TMCommon/TMSerialization/TMXMLParserDelegate.h"

#include <cstring>

#include "TMCommon/TMHelpers/TMLog.h"
#include "TMCommon/TMSerialization/TMXMLSerializer.h"

// The root type is held as a raw pointer, so the serializer must outlive this delegate. Without a
// parser the type is null and nothing below the root finds a property.
TMXMLParserDelegate::TMXMLParserDelegate(TMXMLSerializer* parser, TMSerializable* target)
    : TMXMLParserDelegate(parser, target, parser ? parser->targetType().get() : nullptr) {}

TMXMLParserDelegate::TMXMLParserDelegate(TMXMLSerializer* parser, TMSerializable* target,
                                         const TMSerializableType* rootType)
    : parser_(parser), target_(target), rootType_(rootType, false, false) {
    objStack_.reserve(10);
}

// The pointer goes stale at the next push or pop, because the vector may reallocate or drop the
// entry.
TMParsingTarget* TMXMLParserDelegate::topTarget() { return objStack_.empty() ? nullptr : &objStack_.back(); }

void TMXMLParserDelegate::popTarget() {
    if (!objStack_.empty()) objStack_.pop_back();
}

void TMXMLParserDelegate::pushTarget(TMParsingTarget target) { objStack_.push_back(std::move(target)); }

void TMXMLParserDelegate::pushTargetByObjectAndPropertyTypeAndElementName(TMSerializable* obj,
                                                                          std::shared_ptr<TMSerializable> owned,
                                                                          const TMPropertyType* type,
                                                                          std::string_view elementName) {
    TMParsingTarget& t = objStack_.emplace_back();
    t.type = type;
    t.obj = obj;
    t.ownedObj = std::move(owned);
    t.elementName = elementName;
}

namespace {
// Null means that no name can match; callers treat it like an empty map.
const TMPropertyMap* propertyMapOf(const TMParsingTarget* t) {
    if (!t || !t->type || !t->type->propertyType()) return nullptr;
    return t->type->propertyType()->propertyTypes();
}
}  // namespace

// Fills the innermost entry, so the element must already be pushed.
void TMXMLParserDelegate::parseAttributes(const char* const* attributes) {
    if (!attributes) return;
    TMParsingTarget* top = topTarget();
    const TMPropertyMap* map = propertyMapOf(top);
    for (size_t i = 0; attributes[i] && attributes[i + 1]; i += 2) {
        std::string_view name = attributes[i];
        // These two names are mapped to their property names before the lookup: id="7" is stored
        // in dataID, which the writer emits as id again.
        if (name == "id")
            name = "dataID";
        else if (name == "new")
            name = "dataNew";
        const TMPropertyType* prop = map ? map->find(name) : nullptr;
        if (!prop) continue;
        if (prop->propertyType() && prop->propertyType()->isPrimitiveType()) {
            if (parser_)
                parser_->assignPrimitiveValueForTargetWithTargetTypeAndValueTypeAndPropertyName(
                    attributes[i + 1], top->obj, top->type, *prop, name);
        } else {
            TMLogWarn("attribute name found with a non primitive property.");
        }
    }
}

void TMXMLParserDelegate::didStartElement(const char* elementName, const char* const* attributes) {
    if (objectDepthExceeded_) return;
    if (objStack_.empty()) {
        // The root element, whatever its name, stands for the object passed in.
        pushTargetByObjectAndPropertyTypeAndElementName(target_, nullptr, &rootType_, {});
        objectDepth_ = 1;
        parseAttributes(attributes);
        return;
    }
    TMParsingTarget* top = topTarget();
    if (!top->type) {
        // Inside a skipped element: nothing is built, so nothing needs a stack entry, and a
        // well-formed document of any depth is read.
        ++skippedDepth_;
        return;
    }
    const TMPropertyMap* map = propertyMapOf(top);
    // The entry belongs to the property map and not to the stack, so it stays valid when the push
    // below reallocates the stack.
    const TMPropertyMap::Entry* entry = map ? map->entry(elementName) : nullptr;
    const TMPropertyType* prop = entry ? &entry->second : nullptr;
    const TMSerializableType* type = prop ? prop->propertyType() : nullptr;
    if (type && type->isSerializableType()) {
        // Only objects being built are limited: a model tree deeper than this could exhaust the
        // stack when it is destroyed or written.
        if (objectDepth_ >= kTMXMLMaximumDepth) {
            objectDepthExceeded_ = true;
            return;
        }
        ++objectDepth_;
        std::shared_ptr<TMSerializable> obj = type->typeClass()->create ? type->typeClass()->create() : nullptr;
        TMSerializable* raw = obj.get();
        // The map's own key is passed because the parser's name string is only good during this
        // callback, while the stack keeps a view until the element ends.
        pushTargetByObjectAndPropertyTypeAndElementName(raw, std::move(obj), prop, entry->first);
        parseAttributes(attributes);
        currentString_.clear();
    } else if (type) {
        pushTargetByObjectAndPropertyTypeAndElementName(nullptr, nullptr, prop, entry->first);
        // Drops what was gathered before this tag, such as the line break and indentation between
        // siblings, so the value starts empty.
        currentString_.clear();
    } else {
        // Unmapped, unsupported, or inside a primitive element: skipped with its content. Its
        // text still counts toward an enclosing primitive element.
        skipped_.emplace_back(elementName);
        // The missing type marks the whole subtree as skipped for the events that follow.
        pushTargetByObjectAndPropertyTypeAndElementName(nullptr, nullptr, nullptr, {});
    }
}

void TMXMLParserDelegate::foundCharacters(const char* text, size_t length) {
    // One run of text may arrive in several calls, so it is appended, never replaced.
    if (!objectDepthExceeded_) currentString_.append(text, length);
}

void TMXMLParserDelegate::didEndElement(const char*) {
    if (objectDepthExceeded_) return;
    // With x unmapped in <x><y><z/></y></x>, x gets a stack entry while y and z raise the count to
    // 2; their ends bring it back to 0, and only then does the end of x pop its entry.
    if (skippedDepth_ > 0) {
        --skippedDepth_;
        return;
    }
    if (objStack_.empty()) {
        TMLogWarn("characters without element found. %s", currentString_.c_str());
        return;
    }
    // Moved out first, since popping destroys the entry that owns the new object.
    TMParsingTarget finished = std::move(objStack_.back());
    objStack_.pop_back();
    if (finished.obj) --objectDepth_;
    // The root has no parent to be assigned to and a skipped element has no value.
    if (objStack_.empty() || !finished.type || !parser_) return;
    const TMParsingTarget& parent = objStack_.back();
    const bool primitive = finished.type->propertyType() && finished.type->propertyType()->isPrimitiveType();
    if (primitive) {
        // The element's text goes into its property as it is (taken over, not copied).
        parser_->assignPrimitiveValueForTargetWithTargetTypeAndValueTypeAndPropertyName(
            currentString_, parent.obj, parent.type, *finished.type, finished.elementName, &currentString_);
        // A string property may have taken the buffer by move; clearing puts it back into a known
        // state for the next element.
        currentString_.clear();
    } else if (finished.ownedObj) {
        parser_->assignSubObjectForTargetWithTargetTypeAndValueTypeAndPropertyName(
            std::move(finished.ownedObj), parent.obj, parent.type, *finished.type, finished.elementName);
    }
}

void TMXMLParserDelegate::parserDidEndDocument() {
    if (!objStack_.empty()) TMLogWarn("element left in stack!.");
}

// Only logs the declaration. Null names become empty strings because %s must not be given null.
void TMXMLParserDelegate::foundAttributeDeclarationWithNameForElementTypeDefaultValue(const char* attributeName,
                                                                                      const char* elementName,
                                                                                      const char* type,
                                                                                      const char* defaultValue) {
    TMLogDebug("attribute declaration %s of %s: %s default %s", attributeName ? attributeName : "",
               elementName ? elementName : "", type ? type : "", defaultValue ? defaultValue : "");
}
