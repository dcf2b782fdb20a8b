/*
 * Stores recent queries as property-list text and reads them back through expat. record changes
 * only the caller's vector, so a query lasts beyond the process only once write has been called
 * with that vector. Reading happens in two steps: parsePropertyList accepts or rejects the
 * document as a whole, then read removes repeats and applies the limit.
 */
#include "Yovenaiphone/services/YVSearchHistory.h"

#include <expat.h>

#include <algorithm>
#include <memory>

#include "platform/foundation/DamagedFiles.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"

namespace {

// Leaves the plist element open; both branches of propertyList close it.
constexpr const char* kPropertyListHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";

// Works byte by byte. The bytes of multi-byte UTF-8 characters are 0x80 and above and pass
// unchanged; the cast to unsigned in the control-character test keeps them from counting as
// negative and being dropped.
std::string escapeXML(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            // Written as a character reference because an XML parser turns a raw carriage return
            // into a newline, and the query would come back changed.
            case '\r':
                out += "&#13;";
                break;
            default:
                // XML 1.0 has no other control characters; a field cannot hold them anyway.
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') break;
                out += c;
        }
    }
    return out;
}

// Reads <plist><array> of <string> entries; anything else inside the array is passed over.
struct HistoryPlistReader {
    std::vector<std::string> entries;
    std::string text;
    int depth = 0;          // elements open, the root being 1
    bool sawArray = false;  // the root's one array
    bool inEntry = false;   // inside a <string> directly in the array
    bool valid = true;

    // Static because expat takes plain function pointers; the reader comes back through the user
    // data pointer.
    static void start(void* data, const XML_Char* name, const XML_Char**) {
        auto& r = *static_cast<HistoryPlistReader*>(data);
        const std::string element = name;
        // Raised first here and lowered last in end, so both handlers see the same depth for the
        // same element.
        ++r.depth;
        if (r.depth == 1) {
            if (element != "plist") r.valid = false;
        } else if (r.depth == 2) {
            // A second element beside the array makes the document invalid, whatever its name. The
            // flag does not stop expat; it is judged after the parse.
            if (element != "array" || r.sawArray) r.valid = false;
            r.sawArray = true;
        } else if (r.depth == 3 && element == "string") {
            r.inEntry = true;
            r.text.clear();
        }
    }
    static void end(void* data, const XML_Char*) {
        auto& r = *static_cast<HistoryPlistReader*>(data);
        // An element nested inside a text ends at depth 4, so it does not close the entry.
        if (r.depth == 3 && r.inEntry) {
            r.inEntry = false;
            // Empty texts are dropped, so an empty query that was written does not come back.
            if (!r.text.empty()) r.entries.push_back(r.text);
        }
        --r.depth;
    }
    static void characters(void* data, const XML_Char* s, int length) {
        auto& r = *static_cast<HistoryPlistReader*>(data);
        // Expat may deliver one text in several pieces, without a terminating zero, so each is
        // appended by length. Text of nested elements, at depth 4 or more, is left out.
        if (r.inEntry && r.depth == 3) r.text.append(s, static_cast<size_t>(length));
    }
};

}  // namespace

std::string YVSearchHistory::path() { return yv::Sandbox::documents() + "/" + kFileName; }

std::string YVSearchHistory::propertyList(const std::vector<std::string>& entries) {
    std::string out = kPropertyListHead;
    // The empty array is still written out, because a document without one is rejected on reading.
    if (entries.empty()) return out + "<array/>\n</plist>\n";
    out += "<array>\n";
    for (const auto& entry : entries) out += "\t<string>" + escapeXML(entry) + "</string>\n";
    return out + "</array>\n</plist>\n";
}

bool YVSearchHistory::parsePropertyList(const std::string& text, std::vector<std::string>& out) {
    // Cleared before anything can fail, so each false return leaves it empty.
    out.clear();
    HistoryPlistReader reader;
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(XML_ParserCreate("UTF-8"),
                                                                                         &XML_ParserFree);
    if (!parser) return false;
    XML_SetUserData(parser.get(), &reader);
    XML_SetElementHandler(parser.get(), &HistoryPlistReader::start, &HistoryPlistReader::end);
    XML_SetCharacterDataHandler(parser.get(), &HistoryPlistReader::characters);
    // XML_TRUE marks the text as the final piece, which makes unclosed elements an error. The size
    // must fit an int; read ensures this with its limit of 1048576 bytes.
    const bool parsed = XML_Parse(parser.get(), text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_OK;
    if (!parsed || !reader.valid || !reader.sawArray) return false;
    out = std::move(reader.entries);
    return true;
}

std::vector<std::string> YVSearchHistory::read() {
    const std::string file = path();
    auto contents = yv::Files::read(file);
    if (!contents) return {};
    std::vector<std::string> stored;
    // A file this large was never written by the history (ten short queries).
    constexpr size_t kMaxFileBytes = 1 << 20;
    // The size is tested first, so an oversized file is set aside without being parsed.
    if (contents->size() > kMaxFileBytes || !parsePropertyList(*contents, stored)) {
        yv::DamagedFiles::setAside(file, "SearchHistory", "not a property list of one array");
        return {};
    }
    std::vector<std::string> history;
    for (const auto& entry : stored) {
        // Removing the earlier copy before appending leaves the newest place: a, b, a becomes b,
        // a.
        history.erase(std::remove(history.begin(), history.end(), entry), history.end());
        history.push_back(entry);
    }
    // Applied after the repeats are gone, so they cannot push out distinct queries. With 12
    // entries left, the first 2 go.
    if (history.size() > kLimit) history.erase(history.begin(), history.end() - kLimit);
    return history;
}

bool YVSearchHistory::write(const std::vector<std::string>& history) {
    // Mode 0600 lets only the file's owner read and write it.
    return yv::Files::writeAtomically(path(), propertyList(history), 0600);
}

void YVSearchHistory::record(std::vector<std::string>& history, const std::string& query) {
    // A repeated query only moves, so nothing else is lost. A new one needs a free place: with 10
    // entries 10 - 10 + 1 = 1 goes, with 12 entries 3 go, and the append makes 10 again.
    auto found = std::find(history.begin(), history.end(), query);
    if (found != history.end())
        history.erase(found);
    else if (history.size() >= kLimit)
        history.erase(history.begin(), history.begin() + static_cast<std::ptrdiff_t>(history.size() - kLimit + 1));
    history.push_back(query);
}
