// Fuzzes the demo service's request handlers (the "/front/" routes and its web pages) with the
// requests a client could send: the input picks the route, the method, who is signed in, and
// the form's fields (mostly under the names the handlers read) and files; each request runs
// against the seeded demo state, as the service runs it after reading the form. Beyond "no
// crash, no sanitizer report":
// - the answer is well-formed XML in UTF-8 (the application reads it with expat), and so is
//   its message;
// - what a request changes can be kept: the state writes as JSON without replacing any byte,
//   and reads back the same.
#include <expat.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "service/src/Api.h"
#include "service/src/Pages.h"
#include "service/src/Store.h"

namespace {
// The field names the handlers read.
const char* const kFieldNames[] = {"access_token",
                                   "action",
                                   "aid",
                                   "anonymous",
                                   "answers",
                                   "appid",
                                   "appledev",
                                   "area",
                                   "auditId",
                                   "auto",
                                   "base_no",
                                   "beforeid",
                                   "beforeitem",
                                   "cancel",
                                   "captcha",
                                   "category",
                                   "char",
                                   "client_id",
                                   "code",
                                   "content",
                                   "count",
                                   "detail",
                                   "difficulty",
                                   "gender",
                                   "grant_type",
                                   "hide",
                                   "id",
                                   "idiom",
                                   "imei_no",
                                   "introduction",
                                   "judgeAnonymous",
                                   "keyword",
                                   "kzid",
                                   "latitude",
                                   "lid",
                                   "limit",
                                   "lmid",
                                   "location",
                                   "locationName",
                                   "longitude",
                                   "mobile",
                                   "negate",
                                   "offset",
                                   "openid",
                                   "password",
                                   "photo",
                                   "pic",
                                   "position",
                                   "pronunciation",
                                   "qid",
                                   "qqremind",
                                   "query",
                                   "refqid",
                                   "refresh_token",
                                   "result_amount",
                                   "ru",
                                   "score",
                                   "secret",
                                   "self",
                                   "sequence_no",
                                   "skey",
                                   "skin",
                                   "start_time",
                                   "subtype",
                                   "tags",
                                   "title",
                                   "token",
                                   "tongyinnijie",
                                   "tongyinshunjie",
                                   "tongzinijie",
                                   "type",
                                   "type_no",
                                   "uid",
                                   "uin",
                                   "unionId",
                                   "url",
                                   "user",
                                   "userid",
                                   "username",
                                   "v",
                                   "voice_length",
                                   "pic1",
                                   "pic2",
                                   "msgType",
                                   "id"};
// "pic1", "pic2" and "photo" are field names as well, so one request can carry the same name both
// as a field and as a file.
const char* const kFileNames[] = {"pic1", "pic2", "pic3", "photo", "voice", "file", "file1", "avatar"};

// Built once and shared by every input. The members are set up in the order they are declared: the
// folder must exist before the store opens it, and the store must be built before pristine copies
// its state. Moving one of these lines changes that order.
struct Service {
    std::string dir = yvfuzz::freshFolder("demo-service");
    demo::Store store{dir, 1767225600};
    demo::State pristine = store.state();
    demo::Routes routes;
    std::vector<std::string> names, pages, sitePages;
    Service() {
        // Each group adds its routes to the same table.
        for (auto group : {demo::registerQuestionRoutes, demo::registerUserRoutes, demo::registerRobotRoutes,
                           demo::registerGameRoutes, demo::registerLoginRoutes, demo::registerCampaignRoutes,
                           demo::registerMyListRoutes})
            group(routes);
        // The table is copied into a vector so that a number from the input can pick a route.
        // Adding or removing a route changes which one a given number reaches, so saved inputs may
        // then exercise another handler.
        for (const auto& [name, route] : routes) names.push_back(name);
        // The web pages the service renders under "/front/" and on its site.
        for (const char* page : {"poemview", "view/riddlescore", "view/question", "view/article", "view/topworld",
                                 "view/search", "view/shop", "view/topic", "view/download", "view/riddles"})
            pages.push_back(page);
        for (const char* page : {"mobile/yovenaapp/htm/rule.htm", "anniv7/my_lms.jsp", "anniv7/index.jsp",
                                 "anniv7/lm.jsp", "lemmaInfo.jsp"})
            sitePages.push_back(page);
    }
};

// The object is never deleted, so no destructor of it runs at process exit.
Service& service() {
    static auto* s = new Service();
    return *s;
}

// The parse error of an XML document, or nothing.
std::optional<std::string> xmlProblem(const std::string& xml) {
    // XML_Parser is itself a pointer type, so the pointee is taken from it for unique_ptr, and
    // XML_ParserFree runs on both ways out. Naming UTF-8 here overrides any encoding the document
    // declares, so bytes that are not UTF-8 are a parse error.
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(XML_ParserCreate("UTF-8"),
                                                                                         &XML_ParserFree);
    // XML_TRUE marks the text as the last piece: an element left open, or a text with no element
    // at all, is then an error instead of a wait for more.
    if (XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), XML_TRUE) == XML_STATUS_OK)
        return std::nullopt;
    return std::string(XML_ErrorString(XML_GetErrorCode(parser.get())));
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    yvfuzz::setUpProcess();
    // Builds the store and the route table before the first input, so that no input bears that
    // cost.
    service();
    return 0;
}

// The order of the Consume calls is the input's format: moving, adding or removing one changes
// what saved inputs mean. Once the bytes run out, numbers take their lowest value, booleans are
// false and strings are empty, so a very short input becomes a GET of the first route with nobody
// signed in and an empty form.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    Service& s = service();
    // Undoes what the last input changed, so that a finding depends on one input alone. It must
    // come before findUser below, because the assignment replaces the users that a pointer would
    // refer to.
    s.store.state() = s.pristine;
    // A route, a page of "/front/" or a page of the site.
    const int kind = in.ConsumeIntegralInRange(0, 5);
    // Kinds 0 to 3 all mean a route, so four of the six values go to the handlers; kind 4 with
    // index 1 gives "view/riddlescore".
    const auto& list = kind == 4 ? s.pages : kind == 5 ? s.sitePages : s.names;
    // The list must not be empty, as size() - 1 would wrap round to a huge index.
    const std::string uri = list[in.ConsumeIntegralInRange<size_t>(0, list.size() - 1)];
    const char* const users[] = {"", "10001", "10002", "10003"};
    const std::string me = users[in.ConsumeIntegralInRange(0, 3)];
    const bool post = in.ConsumeBool();

    demo::Form form;
    const int fields = in.ConsumeIntegralInRange(0, 10);
    for (int i = 0; i < fields; ++i) {
        // The name is read in a statement of its own, so its bytes are always taken before those
        // of the value.
        std::string name = in.ConsumeBool()
                               ? kFieldNames[in.ConsumeIntegralInRange<size_t>(0, std::size(kFieldNames) - 1)]
                               : in.ConsumeRandomLengthString(12);
        // The string ends at 120 bytes, or earlier at a backslash followed by another character;
        // two backslashes stand for one. The bytes need not be UTF-8.
        form.fields.emplace(std::move(name), in.ConsumeRandomLengthString(120));
    }
    const int files = in.ConsumeIntegralInRange(0, 2);
    for (int i = 0; i < files; ++i) {
        // The data is arbitrary bytes whatever type is declared, and two files may share a name.
        demo::FormFile f;
        f.name = kFileNames[in.ConsumeIntegralInRange<size_t>(0, std::size(kFileNames) - 1)];
        f.filename = in.ConsumeRandomLengthString(20);
        f.contentType = in.ConsumeBool() ? "image/jpeg" : "application/octet-stream";
        f.data = in.ConsumeRandomLengthString(600);
        form.files.push_back(std::move(f));
    }

    // A reference to the store's own state, not a copy.
    demo::State& st = s.store.state();
    demo::Ctx c{s.store, st, form};
    c.method = post ? "POST" : "GET";
    c.uri = uri;
    c.server = "http://127.0.0.1:18080";
    c.frontBase = c.server + "/front/";
    // The time comes from the input, so a finding replays the same. It runs from the number the
    // store was built with up to 400 days later: 86400 * 400 is 34560000, which makes 1801785600
    // at most and still fits a 32-bit int.
    c.setNow(1767225600 + in.ConsumeIntegralInRange(0, 86400 * 400));
    c.riddleScoreKey = "fuzz-riddle-key";
    c.ticketLifetime = 3 * 86400;
    if (!me.empty()) c.me = demo::findUser(st, me);

    // Route names are offered to renderPage too, and go on to the route table only when it returns
    // nothing. A page is checked for UTF-8 alone, not as XML.
    if (auto page = kind == 5 ? demo::renderSitePage(c, uri) : demo::renderPage(c, uri)) {
        YV_FUZZ_CHECK(demo::validUTF8(*page), uri);
        return 0;
    }
    // Names taken from the table are always found; only a page name that rendered nothing can be
    // missing here.
    auto route = s.routes.find(uri);
    if (route == s.routes.end()) return 0;
    // Handlers that need a login are thus never called with a null user.
    if (route->second.needsLogin && !c.me) return 0;
    route->second.handler(c);
    // The message is not part of the answer built below, so the XML check would not cover it.
    YV_FUZZ_CHECK(demo::validUTF8(c.message), uri + ": " + c.message);
    const std::string body = c.status == demo::kOK ? c.body.finish() : std::string();
    // XML allows a single root element, so the status and whatever the body holds are wrapped in
    // one. With any status but kOK the body is empty and only the status is parsed.
    const std::string answer =
        "<yovena><result><status>" + std::to_string(c.status) + "</status></result>" + body + "</yovena>";
    if (auto problem = xmlProblem(answer))
        yvfuzz::fail("an answer that is not XML", uri + ": " + *problem + "\n" + answer);

    if (c.changed) {
        // Kept as the store keeps it, byte for byte: a text it would have to replace is a finding.
        std::string text;
        // dump throws on a string that is not valid UTF-8, because its default error handler is
        // the strict one.
        try {
            text = nlohmann::json(st).dump(1);
        } catch (const nlohmann::json::exception& e) {
            yvfuzz::fail("the state cannot be written as it is", uri + ": " + e.what());
        }
        // This stands outside the try: an exception from parsing or from the conversion ends the
        // process, which libFuzzer reports as a crash.
        const demo::State back = nlohmann::json::parse(text).get<demo::State>();
        // Comparing the texts shows a field that is written but lost or altered when read. The
        // JSON library keeps object keys sorted, so the order in which they were added makes no
        // difference.
        YV_FUZZ_CHECK(nlohmann::json(back).dump(1) == text, uri);
    }
    return 0;
}
