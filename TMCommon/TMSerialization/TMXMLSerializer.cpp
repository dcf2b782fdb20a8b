/*
 * Reads XML into objects and writes objects back as XML, driven by each class's property map. A
 * read feeds expat piece by piece; its callbacks go to a TMXMLParserDelegate, which calls the
 * assign methods here to convert text and store it through property accessors. A write walks the
 * same maps recursively and takes back every element that turns out to hold nothing. The skipped
 * names and the formatter kept for a read are plain members without a lock, so one instance must
 * run one read at a time; the configured date formatter is guarded.
 */
#include "TMCommon/TMSerialization/TMXMLSerializer.h"

#include <expat.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>

#include "TMCommon/TMHelpers/TMLog.h"
#include "TMCommon/TMSerialization/TMXMLParserDelegate.h"

// ---- creation and date format --------------------------------------------------------------

std::shared_ptr<TMXMLSerializer> TMXMLSerializer::createWithRootObjectClass(const TMClassInfo& cls) {
    auto type = TMSerializableType::typeWithClass(cls);
    if (!type) return nullptr;
    return std::make_shared<TMXMLSerializer>(std::move(type));
}

TMXMLSerializer::TMXMLSerializer(std::shared_ptr<const TMSerializableType> targetType)
    : targetType_(std::move(targetType)) {}

void TMXMLSerializer::setTmDateFormatter(std::shared_ptr<yv::DateFormatter> formatter) {
    tmDateFormatter_.withLocked([&](std::shared_ptr<yv::DateFormatter>& f) { f = std::move(formatter); });
}

std::shared_ptr<yv::DateFormatter> TMXMLSerializer::tmDateFormatter() const {
    return tmDateFormatter_.withLocked([](const std::shared_ptr<yv::DateFormatter>& f) { return f; });
}

// Unlike tmDateFormatter(), this fills in the default when none is set, under the same lock, so
// concurrent callers share one. Setting a null formatter brings the default back at the next call.
std::shared_ptr<yv::DateFormatter> TMXMLSerializer::getTMDateFormatter() {
    return tmDateFormatter_.withLocked([](std::shared_ptr<yv::DateFormatter>& f) {
        // The pattern has two spaces between day and time. Reading and writing both use it, so a
        // change here alters the wire format in both directions.
        if (!f) f = yv::DateFormatter::shared("EEE MMM dd  HH:mm:ss Z yyyy", "GMT+8", "en_US");
        return f;
    });
}

// Builds the name shown in the log when an accessor is missing: "title" gives "setTitle:" and an
// empty name gives "set:". Only an ASCII first letter is raised.
std::string TMXMLSerializer::setterName(std::string_view name) {
    std::string out = "set";
    if (!name.empty()) {
        char first = name[0];
        if (first >= 'a' && first <= 'z') first = static_cast<char>(first - 'a' + 'A');
        out.push_back(first);
        out.append(name.substr(1));
    }
    out.push_back(':');
    return out;
}

// ---- conversions ---------------------------------------------------------------------------

namespace {
// Compared by hand so that the result depends neither on the locale nor on the sign of char.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

// Reads an optional sign and the leading digits after blanks, and ignores the rest: "12abc" gives
// 12, "abc" and empty text give 0. Values out of range stop at the nearest limit instead of
// failing.
int64_t TMXMLSerializer::deserializeInteger(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // Accumulate the magnitude as a negative number so that INT64_MIN fits.
    int64_t v = 0;
    bool saturated = false;
    for (; i < s.size() && isDigit(s[i]); ++i) {
        // The value is already decided; the remaining digits are only passed over.
        if (saturated) continue;
        int d = s[i] - '0';
        // Tests before multiplying, as signed overflow is undefined. With v at
        // -922337203685477580, digit 8 gives the limit -922337203685477580 and still fits as
        // INT64_MIN, while digit 9 gives -922337203685477579 and saturates.
        if (v < (INT64_MIN + d) / 10) {
            saturated = true;
            continue;
        }
        v = v * 10 - d;
    }
    if (saturated) return negative ? INT64_MIN : INT64_MAX;
    if (negative) return v;
    // The text 9223372036854775808 reaches INT64_MIN without saturating, and negating that would
    // overflow.
    return v == INT64_MIN ? INT64_MAX : -v;
}

// Works through the signed range: "-1" becomes 18446744073709551615, and larger positive text
// stops at INT64_MAX.
uint64_t TMXMLSerializer::deserializeUnsignedInteger(std::string_view s) {
    return static_cast<uint64_t>(deserializeInteger(s));
}

// Marks out the longest leading number by hand, converts it as a double and then narrows it to
// float precision, so "0.1" returns about 0.100000001. Text without a leading number gives 0.
double TMXMLSerializer::deserializeFloat(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    bool negative = false;
    // The sign is kept aside because from_chars refuses a leading plus; it is put back on the
    // result.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const size_t start = i;
    size_t intDigits = 0, fracDigits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++intDigits;
    if (i < s.size() && s[i] == '.') {
        size_t j = i + 1;
        while (j < s.size() && isDigit(s[j])) ++j, ++fracDigits;
        // The point counts only with a digit on at least one side: "5." and ".5" are numbers, "."
        // is not.
        if (intDigits || fracDigits) i = j;
    }
    if (!intDigits && !fracDigits) return 0;
    // Exponent, only when digits follow the marker.
    long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        bool expNegative = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) expNegative = s[j++] == '-';
        // In "2em" no digit follows the marker, so the number ends before the e and the result is
        // 2.
        if (j < s.size() && isDigit(s[j])) {
            // The cap keeps the exponent at 999999 or less, so it cannot overflow however many
            // digits follow. All digits are still consumed.
            for (; j < s.size() && isDigit(s[j]); ++j)
                if (exponent < 100000) exponent = exponent * 10 + (s[j] - '0');
            if (expNegative) exponent = -exponent;
            i = j;
        }
    }
    std::string_view number = s.substr(start, i - start);
    double d = 0;
    auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), d, std::chars_format::general);
    // from_chars leaves d untouched here and reports overflow and underflow with the same code.
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: find out which from the position of the first
        // significant digit.
        long firstSignificant = 0;
        bool any = false;
        size_t k = start;
        for (; k < start + intDigits; ++k) {
            if (s[k] != '0') {
                any = true;
                // Counts the places from this digit to the point: "12e400" gives 2, and 2 + 400 is
                // positive, so the value is too large.
                firstSignificant = static_cast<long>(start + intDigits - k);
                break;
            }
        }
        if (!any) {
            long pos = 0;
            // Starts one past the point. For "0.001e-400" the first nonzero digit is at position
            // -3, which gives -2; -2 - 400 is negative, so the value is too small and becomes 0.
            for (size_t f = start + intDigits + 1; f < start + intDigits + 1 + fracDigits; ++f) {
                --pos;
                if (s[f] != '0') {
                    any = true;
                    firstSignificant = pos + 1;
                    break;
                }
            }
        }
        d = (any && firstSignificant + exponent > 0) ? HUGE_VAL : 0.0;
    } else if (ec != std::errc()) {
        d = 0;
    }
    float f;
    // Clamped before the cast, so "1e39" returns FLT_MAX and not infinity.
    if (d > FLT_MAX)
        f = FLT_MAX;
    else
        f = static_cast<float>(d);
    if (std::isinf(f)) f = FLT_MAX;
    return negative ? -static_cast<double>(f) : static_cast<double>(f);
}

// True only for the four letters of "true" in either case. Blanks are not trimmed, unlike in the
// number conversions, so " true", "1" and "yes" are all false.
bool TMXMLSerializer::deserializeBOOL(std::string_view s) {
    if (s.size() != 4) return false;
    static const char* word = "true";
    for (size_t i = 0; i < 4; ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return true;
}

// During a read the formatter fetched at its start is used, which spares a lock per date and keeps
// one format for the whole document. Outside a read the current one is fetched.
NSDate TMXMLSerializer::deserializeDate(std::string_view text) {
    if (!parseDateFormatter_) {
        if (auto d = getTMDateFormatter()->parse(text)) return *d;
    } else if (auto d = parseDateFormatter_->parse(text)) {
        return *d;
    }
    // Text the formatter rejects yields the current time, so a caller cannot tell a bad date from
    // a fresh one.
    return NSDateNow();
}

// ---- assignments ---------------------------------------------------------------------------

const TMPropertyAccessor* TMXMLSerializer::findAndInitListByPropertyNameForTarget(std::string_view propertyName,
                                                                                  const TMPropertyType& valueType,
                                                                                  TMSerializable* target) {
    // Creates nothing: it only checks that values can be appended. The two warnings tell a
    // property with no list access at all from one that can be counted but not added to. On null
    // the caller drops the value.
    const TMPropertyAccessor* a = valueType.accessor();
    if (!target || !a || (!a->append && !a->count)) {
        TMLogWarn("No arrayGetter found. %.*s", static_cast<int>(propertyName.size()), propertyName.data());
        return nullptr;
    }
    if (!a->append) {
        TMLogWarn("No arraySetter found. %s", setterName(propertyName).c_str());
        return nullptr;
    }
    return a;
}

// Converts the text by the property's kind, then stores it through the setter or, for a list, by
// appending. A missing accessor is logged and the value dropped, so one bad property does not end
// the read.
void TMXMLSerializer::assignPrimitiveValueForTargetWithTargetTypeAndValueTypeAndPropertyName(
    std::string_view text, TMSerializable* target, const TMPropertyType*, const TMPropertyType& valueType,
    std::string_view propertyName, std::string* owned) {
    if (!target) return;
    const TMPropertyAccessor* a = valueType.accessor();
    auto noSetter = [&] { TMLogWarn("No setter found. %s", setterName(propertyName).c_str()); };
    // Handled before the kind is looked at, since an enum is stored as an integer whatever type
    // the property names.
    if (valueType.isEnumProperty()) {
        TMValue v = deserializeInteger(text);
        if (a && a->set)
            a->set(*target, std::move(v));
        else
            noSetter();
        return;
    }
    const TMSerializableType* type = valueType.propertyType();
    TMValue value;
    switch (type ? type->primitiveKind() : TMPrimitiveKind::None) {
        case TMPrimitiveKind::String:
            // The buffer is taken over only when the text is exactly that buffer; otherwise the
            // move would deliver other content. After the move the view may dangle, so nothing
            // below may read the text again.
            if (owned && owned->data() == text.data() && owned->size() == text.size())
                value = std::move(*owned);
            else
                value = std::string(text);
            break;
        case TMPrimitiveKind::Date:
            value = deserializeDate(text);
            break;
        case TMPrimitiveKind::Int:
            value = deserializeInteger(text);
            break;
        case TMPrimitiveKind::UnsignedLong:
            value = deserializeUnsignedInteger(text);
            break;
        case TMPrimitiveKind::Float:
            value = deserializeFloat(text);
            break;
        case TMPrimitiveKind::Boolean:
            value = deserializeBOOL(text);
            break;
        case TMPrimitiveKind::None:
            TMLogWarn("Unknown primitive type. %s", type ? type->typeStr().c_str() : "(null)");
            return;
    }
    // A list has no wrapper element: <tag>a</tag><tag>b</tag> arrives as two calls, each appending
    // one value in document order.
    if (valueType.isListProperty()) {
        if (auto list = findAndInitListByPropertyNameForTarget(propertyName, valueType, target))
            list->append(*target, std::move(value));
    } else if (a && a->set) {
        a->set(*target, std::move(value));
    } else {
        noSetter();
    }
}

// Stores an already filled object, with the same choice between append and setter as for
// primitives. If neither exists, the object is released on return along with everything below it.
void TMXMLSerializer::assignSubObjectForTargetWithTargetTypeAndValueTypeAndPropertyName(
    std::shared_ptr<TMSerializable> value, TMSerializable* target, const TMPropertyType*,
    const TMPropertyType& valueType, std::string_view propertyName) {
    if (!target) return;
    if (valueType.isListProperty()) {
        if (auto list = findAndInitListByPropertyNameForTarget(propertyName, valueType, target))
            list->append(*target, TMValue(std::move(value)));
        return;
    }
    const TMPropertyAccessor* a = valueType.accessor();
    if (a && a->set)
        a->set(*target, TMValue(std::move(value)));
    else
        TMLogWarn("No setter found. %s", setterName(propertyName).c_str());
}

// ---- reading -------------------------------------------------------------------------------

namespace {
// The user data of the expat callbacks. It lives on the stack of the running read, and the parser
// handle is there so that a callback can stop the parse.
struct ParseContext {
    TMXMLParserDelegate* delegate;
    XML_Parser parser = nullptr;
    bool inCdata = false;
};

void XMLCALL onStartElement(void* ud, const XML_Char* name, const XML_Char** atts) {
    auto* ctx = static_cast<ParseContext*>(ud);
    ctx->delegate->didStartElement(name, atts);
    // A non-resumable stop makes XML_Parse return an error, which the feeding loop tells apart by
    // the same flag. Expat may still deliver an end event after this; the delegate ignores it.
    if (ctx->delegate->objectDepthExceeded()) XML_StopParser(ctx->parser, XML_FALSE);
}
void XMLCALL onEndElement(void* ud, const XML_Char* name) {
    static_cast<ParseContext*>(ud)->delegate->didEndElement(name);
}
void XMLCALL onCharacters(void* ud, const XML_Char* s, int len) {
    auto* ctx = static_cast<ParseContext*>(ud);
    // Text inside CDATA sections is not read.
    if (ctx->inCdata || len <= 0) return;
    // The text is not null-terminated, so the length has to go with it.
    ctx->delegate->foundCharacters(s, static_cast<size_t>(len));
}
// The flag drops only the section itself: <b>x<![CDATA[y]]>z</b> reads as "xz".
void XMLCALL onStartCdata(void* ud) { static_cast<ParseContext*>(ud)->inCdata = true; }
void XMLCALL onEndCdata(void* ud) { static_cast<ParseContext*>(ud)->inCdata = false; }
void XMLCALL onAttlistDecl(void* ud, const XML_Char* element, const XML_Char* attribute, const XML_Char* type,
                           const XML_Char* dflt, int) {
    // Expat names the element first, the delegate takes the attribute first.
    static_cast<ParseContext*>(ud)->delegate->foundAttributeDeclarationWithNameForElementTypeDefaultValue(
        attribute, element, type, dflt);
}

// Folds ASCII letters only, which is enough for encoding names.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// The parser reads UTF-8, UTF-16, ISO-8859-1 and US-ASCII itself. A document that declares
// another encoding (GBK, GB18030, Big5 ...) is converted to UTF-8 first; the result is empty
// when the document needs no conversion or the encoding is unknown (the parser then reports it).
std::optional<std::string> convertDeclaredEncoding(std::string_view bytes) {
    // An exact match at the first byte: text with a byte order mark, leading blanks or two-byte
    // characters fails it and goes to the parser unchanged.
    if (!bytes.starts_with("<?xml")) return std::nullopt;
    size_t end = bytes.find("?>");
    // The limit keeps a "?>" far into the content from being taken for the end of the declaration.
    if (end == std::string_view::npos || end > 512) return std::nullopt;
    std::string_view decl = bytes.substr(0, end);
    size_t e = decl.find("encoding");
    if (e == std::string_view::npos) return std::nullopt;
    // Skips the eight letters of "encoding"; blanks are allowed on both sides of the equals sign.
    size_t i = e + 8;
    while (i < decl.size() && isBlank(decl[i])) ++i;
    if (i >= decl.size() || decl[i] != '=') return std::nullopt;
    ++i;
    while (i < decl.size() && isBlank(decl[i])) ++i;
    if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\'')) return std::nullopt;
    char quote = decl[i++];
    // The value ends at the same kind of quote that opened it.
    size_t close = decl.find(quote, i);
    if (close == std::string_view::npos) return std::nullopt;
    std::string name(decl.substr(i, close - i));
    for (const char* known : {"UTF-8", "UTF-16", "UTF-16BE", "UTF-16LE", "ISO-8859-1", "US-ASCII"})
        if (equalsIgnoringCase(name, known)) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // Opened only to learn whether ICU knows the encoding; the conversion below looks it up again
    // by name.
    UConverter* conv = ucnv_open(name.c_str(), &status);
    if (U_FAILURE(status) || !conv) return std::nullopt;
    ucnv_close(conv);
    // ICU lengths are 32-bit, so a larger document is left unconverted.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return std::nullopt;
    icu::UnicodeString text(bytes.data(), static_cast<int32_t>(bytes.size()), name.c_str());
    if (text.isBogus()) return std::nullopt;
    std::string out;
    text.toUTF8String(out);
    return out;
}
// A document that cannot be read fails with a text a user may be shown (screens toast an error's
// description); the parser's own English account of what went wrong stays in the log and in the
// error's NSDebugDescription, next to the line and column.
NSError xmlReadFailure(int64_t code, const std::string& detail, nlohmann::json where) {
    TMLogWarn("XML not read (%lld): %s", static_cast<long long>(code), detail.c_str());
    // A caller without a position passes an empty value, which is null and not an object. The
    // keyed writes below need an object.
    if (!where.is_object()) where = nlohmann::json::object();
    where["NSLocalizedDescription"] = kTMXMLReadFailedDescription;
    where["NSDebugDescription"] = detail;
    return NSError(NSXMLParserErrorDomain, code, kTMXMLReadFailedDescription, where);
}
}  // namespace

// Returns nothing on success. On failure the target keeps whatever was assigned before the error,
// so a caller must not take it as unchanged.
std::optional<NSError> TMXMLSerializer::deserializeIntoObject(std::string_view bytes, TMSerializable& into) {
    skipped_.clear();
    // The root object fills through the accessors of its own class: an object of another class
    // than the serializer's is read with its own class's properties rather than through
    // accessors made for a different class.
    std::shared_ptr<const TMSerializableType> rootType = targetType_;
    if (!rootType || rootType->typeClass() != &into.tmClassInfo()) {
        TMLogWarn("Root object of class %s read by a serializer of %s.", into.tmClassInfo().name.c_str(),
                  rootType ? rootType->typeStr().c_str() : "(null)");
        rootType = TMSerializableType::typeWithClass(into.tmClassInfo());
    }

    std::optional<std::string> converted = convertDeclaredEncoding(bytes);
    // The view may point into the converted text, which therefore has to live until the parser is
    // freed.
    std::string_view input = converted ? std::string_view(*converted) : bytes;

    // The delegate keeps only a raw type pointer; the local shared pointer holds the type for the
    // whole read.
    TMXMLParserDelegate delegate(this, &into, rootType.get());
    ParseContext ctx{&delegate};
    // Converted text still declares its old encoding, and an encoding named here overrides that
    // declaration. Null lets the parser decide from the document.
    XML_Parser parser = XML_ParserCreate(converted ? "UTF-8" : nullptr);
    if (!parser) return xmlReadFailure(XML_ERROR_NO_MEMORY, XML_ErrorString(XML_ERROR_NO_MEMORY), {});
    // Set only after the early return above, so each path from here on reaches the reset below.
    parseDateFormatter_ = getTMDateFormatter();
    ctx.parser = parser;
    XML_SetUserData(parser, &ctx);
    XML_SetElementHandler(parser, onStartElement, onEndElement);
    XML_SetCharacterDataHandler(parser, onCharacters);
    XML_SetCdataSectionHandler(parser, onStartCdata, onEndCdata);
    XML_SetAttlistDeclHandler(parser, onAttlistDecl);
    // External entities are never read: no handler for them and no parameter entity parsing.
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);

    // The document goes to the parser in pieces. The parser copies whatever it is handed into a
    // buffer of its own: a document handed over whole would cost a second copy of itself, rounded
    // up to a power of two (16 MB for a 10 MB answer), fresh memory beside the models that the
    // allocator takes from the system and gives back read after read, page faults that make a
    // large answer cost more per byte than a small one. A piece is copied into a buffer that
    // stays small and is reused; the price is that the parser counts lines and columns in every
    // piece but the last. The parser scans a token it holds back for the next piece again from
    // its start, so once a token runs longer than a quarter of a piece (a long attribute value or
    // comment, never seen in answers) the rest goes over at once: such a token is scanned twice
    // at most, not once per piece.
    constexpr size_t kPiece = size_t(64) << 10;
    constexpr size_t kLargestPiece = size_t(1) << 30;  // the parser takes an int
    std::optional<NSError> error;
    const char* data = input.data();
    size_t left = input.size();
    size_t fed = 0;
    // Runs at least once, so an empty document is still handed over as final and the parser can
    // report that it has no element.
    do {
        // Where the parser stopped: the start of the token it holds back for the next piece.
        const XML_Index tokenStart = XML_GetCurrentByteIndex(parser);
        // Before the first piece the index is -1, which gives 0. With 131072 bytes fed and the
        // token starting at 100000, 31072 bytes are pending; that exceeds 16384, so the next piece
        // is the whole rest.
        const size_t pending =
            tokenStart >= 0 && static_cast<size_t>(tokenStart) < fed ? fed - static_cast<size_t>(tokenStart) : 0;
        const size_t n = std::min(left, pending > kPiece / 4 ? kLargestPiece : kPiece);
        // A document of 150000 bytes goes over as 65536, 65536 and 18928, and only the last is
        // final. The final flag makes the parser reject a document that ends too early.
        const bool final = n == left;
        if (XML_Parse(parser, data, static_cast<int>(n), final) == XML_STATUS_ERROR) {
            XML_Error code = XML_GetErrorCode(parser);
            nlohmann::json where = {{"NSXMLParserErrorLineNumber", XML_GetCurrentLineNumber(parser)},
                                    {"NSXMLParserErrorColumn", XML_GetCurrentColumnNumber(parser)}};
            // Checked before the parser's own code, which would say only that parsing was aborted.
            if (delegate.objectDepthExceeded()) {
                error = xmlReadFailure(kTMXMLErrorExcessiveDepth,
                                       "Objects nested too deeply in document: " + std::to_string(kTMXMLMaximumDepth),
                                       std::move(where));
                break;
            }
            const char* text = XML_ErrorString(code);
            error = xmlReadFailure(static_cast<int64_t>(code), text ? text : "", std::move(where));
            break;
        }
        data += n;
        left -= n;
        fed += n;
    } while (left > 0);
    // Freed only after the error code and position have been read from it.
    XML_ParserFree(parser);
    parseDateFormatter_ = nullptr;
    if (!error) delegate.parserDidEndDocument();
    // Taken over after a failed read too, so the list then covers the part that was parsed.
    skipped_ = delegate.takeSkippedElements();
    return error;
}

// ---- writing -------------------------------------------------------------------------------

std::string TMXMLSerializer::serializeInteger(int64_t v) { return std::to_string(v); }
std::string TMXMLSerializer::serializeUnsignedInteger(uint64_t v) { return std::to_string(v); }

// Writes four decimals, so 2.5 becomes "2.5000". The largest double has 309 digits before the
// point, which with sign, point and decimals fits the buffer.
std::string TMXMLSerializer::serializeFloat(double v) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
    if (r.ec != std::errc()) return "0.0000";
    return std::string(buf, r.ptr);
}

std::string TMXMLSerializer::serializeBOOL(bool v) { return v ? "true" : "false"; }

std::string TMXMLSerializer::serializeDate(NSDate date) { return getTMDateFormatter()->format(date); }

namespace {
// The flag picks the rules for attribute values or for element text; they differ for the double
// quote, tab and line feed.
template <bool Attribute>
void appendEscaped(std::string& out, std::string_view s) {
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    // U8_NEXT works with 32-bit indexes, so the length is capped to that range.
    const int32_t n = static_cast<int32_t>(std::min<size_t>(s.size(), INT32_MAX));
    int32_t i = 0;
    while (i < n) {
        uint8_t b = p[i];
        if (b >= 0x20 && b < 0x80) {
            switch (b) {
                case '&':
                    out += "&amp;";
                    break;
                case '<':
                    out += "&lt;";
                    break;
                // Escaped in both forms, because "]]>" may not stand literally in element text.
                case '>':
                    out += "&gt;";
                    break;
                case '"':
                    if (Attribute)
                        out += "&quot;";
                    else
                        out.push_back('"');
                    break;
                default:
                    out.push_back(static_cast<char>(b));
            }
            ++i;
            continue;
        }
        if (b < 0x20) {
            // The reader turns a literal CR into a line feed, and attribute values fold tabs
            // and line feeds into spaces: character references keep them as they are. Other
            // control characters cannot appear in an XML 1.0 document and are dropped.
            if (b == '\r')
                out += "&#13;";
            else if (b == '\t')
                out += Attribute ? "&#9;" : "\t";
            else if (b == '\n')
                out += Attribute ? "&#10;" : "\n";
            ++i;
            continue;
        }
        int32_t startIndex = i;
        UChar32 c;
        // Moves the index past the whole sequence and gives a negative value for malformed bytes,
        // so skipping a bad sequence still makes progress.
        U8_NEXT(p, i, n, c);
        // Bytes that are no UTF-8, surrogates, U+FFFE and U+FFFF are no XML characters.
        if (c < 0 || c == 0xFFFE || c == 0xFFFF) continue;
        // Copies the original bytes of the character, which are already valid UTF-8.
        out.append(s.data() + startIndex, static_cast<size_t>(i - startIndex));
    }
}

// Brings number and boolean values to one integer form. Text, dates and objects give nothing,
// which leaves the element unwritten.
std::optional<int64_t> asInteger(const TMValue& v) {
    if (auto i = std::get_if<int64_t>(&v)) return *i;
    if (auto u = std::get_if<uint64_t>(&v)) return static_cast<int64_t>(*u);
    if (auto d = std::get_if<double>(&v)) {
        // NaN and values outside the range are handled first because casting them to an integer is
        // undefined.
        if (std::isnan(*d)) return 0;
        // The constant is 2 to the 63rd, one more than INT64_MAX, which a double cannot hold
        // exactly; hence the test includes equality.
        if (*d >= 9.2233720368547758e18) return INT64_MAX;
        if (*d <= -9.2233720368547758e18) return INT64_MIN;
        return static_cast<int64_t>(*d);
    }
    if (auto b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    return std::nullopt;
}
}  // namespace

void TMXMLSerializer::appendEscapedText(std::string& out, std::string_view text) { appendEscaped<false>(out, text); }
void TMXMLSerializer::appendEscapedAttribute(std::string& out, std::string_view text) {
    appendEscaped<true>(out, text);
}

// Formats by the declared type and converts when the stored alternative differs. No result means
// that the element is left out, which is not the same as an empty string.
std::optional<std::string> TMXMLSerializer::serializePrimitiveValueWithType(const TMValue& value,
                                                                            std::string_view type) {
    if (std::holds_alternative<std::monostate>(value)) return std::nullopt;
    switch (TMPrimitiveKindOf(type)) {
        case TMPrimitiveKind::Int:
            if (auto i = asInteger(value)) return serializeInteger(*i);
            return std::nullopt;
        case TMPrimitiveKind::UnsignedLong:
            if (auto u = std::get_if<uint64_t>(&value)) return serializeUnsignedInteger(*u);
            // A negative integer wraps: -1 is written as 18446744073709551615, which follows the
            // cast used when reading.
            if (auto i = asInteger(value)) return serializeUnsignedInteger(static_cast<uint64_t>(*i));
            return std::nullopt;
        case TMPrimitiveKind::Float:
            if (auto d = std::get_if<double>(&value)) return serializeFloat(*d);
            if (auto i = asInteger(value)) return serializeFloat(static_cast<double>(*i));
            return std::nullopt;
        case TMPrimitiveKind::Boolean:
            if (auto b = std::get_if<bool>(&value)) return serializeBOOL(*b);
            if (auto i = asInteger(value)) return serializeBOOL(*i != 0);
            return std::nullopt;
        case TMPrimitiveKind::Date:
            if (auto d = std::get_if<NSDate>(&value)) return serializeDate(*d);
            return std::nullopt;
        case TMPrimitiveKind::String:
        case TMPrimitiveKind::None:
            break;
    }
    // Text, and the text of any other value.
    if (auto s = std::get_if<std::string>(&value)) return *s;
    if (auto i = std::get_if<int64_t>(&value)) return serializeInteger(*i);
    if (auto u = std::get_if<uint64_t>(&value)) return serializeUnsignedInteger(*u);
    // Without a boolean type a truth value is written as a digit; declared as boolean it would be
    // "true" or "false".
    if (auto b = std::get_if<bool>(&value)) return std::string(*b ? "1" : "0");
    if (auto d = std::get_if<double>(&value)) {
        char buf[64];
        // Writes the shortest text that reads back as the same double, so 0.1 stays "0.1" and is
        // not padded to four decimals as a declared float is.
        auto r = std::to_chars(buf, buf + sizeof buf, *d);
        return std::string(buf, r.ptr);
    }
    if (auto d = std::get_if<NSDate>(&value)) return serializeDate(*d);
    // What is left is an object, which has no text form here.
    return std::nullopt;
}

// Appends one element for the object and calls itself for nested ones, returning whether anything
// was written. The objects must form a tree, since a cycle would recurse without end.
bool TMXMLSerializer::serializeTypeObjectWithContainerNameAppendToString(const TMSerializable* object,
                                                                         const std::string* containerName,
                                                                         std::string& out) {
    if (!object) return false;
    auto type = TMSerializableType::typeWithClass(object->tmClassInfo());
    if (!type || !type->propertyTypes()) return false;
    // The property key names a nested element and the type's own name is used when none is given.
    // The reference may point into the type, which the local shared pointer keeps alive.
    const std::string& name = containerName ? *containerName : type->typeStr();
    const TMPropertyMap& properties = *type->propertyTypes();

    // Remembers where this element starts, so that it can be taken back if it stays empty.
    const size_t start = out.size();
    out.push_back('<');
    out += name;
    if (const TMPropertyType* idProp = properties.find("dataID");
        idProp && idProp->accessor() && idProp->accessor()->get) {
        TMValue id = idProp->accessor()->get(*object);
        // Asked for as a string, so a numeric id is written as plain digits. The id does not count
        // as content.
        if (auto text = serializePrimitiveValueWithType(id, "NSString")) {
            out += " id=\"";
            appendEscapedAttribute(out, *text);
            out.push_back('"');
        }
    }
    out.push_back('>');

    bool written = false;
    auto appendElement = [&](const std::string& key, const std::string& text) {
        out.push_back('<');
        out += key;
        out.push_back('>');
        appendEscapedText(out, text);
        out += "</";
        out += key;
        out.push_back('>');
        written = true;
    };

    for (const auto& [key, prop] : properties) {
        // Already written as the id attribute.
        if (key == "dataID") continue;
        const TMPropertyAccessor* a = prop.accessor();
        if (!a) continue;
        const TMSerializableType* valueType = prop.propertyType();
        if (prop.isListProperty()) {
            if (!a->count || !a->at) continue;
            const size_t n = a->count(*object);
            // Each entry becomes an element of its own under the property's key, the form the
            // reader appends from.
            for (size_t i = 0; i < n; ++i) {
                TMValue entry = a->at(*object, i);
                if (auto obj = std::get_if<std::shared_ptr<TMSerializable>>(&entry)) {
                    // A null or empty entry adds nothing, so the list can be shorter when read
                    // back.
                    if (serializeTypeObjectWithContainerNameAppendToString(obj->get(), &key, out)) written = true;
                } else if (valueType) {
                    if (auto text = serializePrimitiveValueWithType(entry, valueType->typeStr()))
                        appendElement(key, *text);
                }
                // Entries of an unsupported element type are not written.
            }
            continue;
        }
        if (!a->get) continue;
        if (prop.isEnumProperty()) {
            // Written as a number, to match the integer the reader stores for an enum.
            if (auto text = serializePrimitiveValueWithType(a->get(*object), "int")) appendElement(key, *text);
            continue;
        }
        if (!valueType) continue;  // not supported: never written
        TMValue value = a->get(*object);
        if (valueType->isSerializableType()) {
            if (auto obj = std::get_if<std::shared_ptr<TMSerializable>>(&value))
                if (serializeTypeObjectWithContainerNameAppendToString(obj->get(), &key, out)) written = true;
            continue;
        }
        // An empty string still produces an element and counts as content; only a missing value is
        // left out.
        if (auto text = serializePrimitiveValueWithType(value, valueType->typeStr())) appendElement(key, *text);
    }

    // Removes the opening tag together with its id. A parent whose only child is removed this way
    // is itself removed, so emptiness travels up to the root.
    if (!written) {
        out.resize(start);
        return false;
    }
    out += "</";
    out += name;
    out.push_back('>');
    return true;
}

// Gives the bare element without an XML declaration, or an empty string when the object is null or
// nothing was written. Without a root name the type's own name is used.
std::string TMXMLSerializer::serializeWithRootName(const TMSerializable* object,
                                                   const std::optional<std::string>& rootName) {
    std::string out;
    serializeTypeObjectWithContainerNameAppendToString(object, rootName ? &*rootName : nullptr, out);
    return out;
}

std::string TMXMLSerializer::serialize(const TMSerializable* object) {
    return serializeWithRootName(object, std::nullopt);
}
