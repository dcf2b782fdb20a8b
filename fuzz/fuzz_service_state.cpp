// Fuzzes the demo service's state file (<data>/state.json): the input is the file's bytes, read
// by demo::Store as the service reads it at start; every read-only route then answers from the
// state read, for nobody and for each of its first two users, and the state is saved. Beyond "no
// crash, no sanitizer report" (a state names users, questions and answers by id, and any of
// them may be missing):
// - a file that is not a state is kept aside and the service starts from the demo content;
// - answers are well-formed XML in UTF-8;
// - the state read writes back and reads again the same.
#include <expat.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "service/src/Api.h"
#include "service/src/Store.h"

namespace {
demo::Routes& routes() {
    static auto* r = [] {
        auto* out = new demo::Routes();
        for (auto group : {demo::registerQuestionRoutes, demo::registerUserRoutes, demo::registerRobotRoutes,
                           demo::registerGameRoutes, demo::registerLoginRoutes, demo::registerCampaignRoutes,
                           demo::registerMyListRoutes})
            group(*out);
        return out;
    }();
    return *r;
}

bool wellFormed(const std::string& xml) {
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(XML_ParserCreate("UTF-8"),
                                                                                         &XML_ParserFree);
    return XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), XML_TRUE) == XML_STATUS_OK;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    yvfuzz::setUpProcess();
    routes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string dir = yvfuzz::freshFolder("demo-service");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    yvfuzz::writeFile(dir + "/state.json", bytes);
    demo::Store store(dir, 1767225600);
    demo::State& st = store.state();
    YV_FUZZ_CHECK(!st.users.empty(), "the service always has its users");
    if (std::filesystem::exists(dir + "/state.json.unreadable-1767225600")) {
        // Not a state: kept aside, and the service runs on its demo content (which the routes'
        // harness covers), written anew.
        YV_FUZZ_CHECK(std::filesystem::exists(dir + "/state.json"));
        return 0;
    }

    std::vector<demo::User*> who = {nullptr};
    for (auto& [id, user] : st.users) {
        if (who.size() > 2) break;
        who.push_back(&user);
    }
    const demo::Form form;
    for (demo::User* me : who) {
        for (const auto& [uri, route] : routes()) {
            if (!route.cacheable || (route.needsLogin && !me)) continue;
            demo::Ctx c{store, st, form};
            c.method = "GET";
            c.uri = uri;
            c.server = "http://127.0.0.1:18080";
            c.frontBase = c.server + "/front/";
            c.setNow(1767225600);
            c.ticketLifetime = 3 * 86400;
            c.me = me;
            route.handler(c);
            const std::string answer =
                "<yovena>" + (c.status == demo::kOK ? c.body.finish() : std::string()) + "</yovena>";
            YV_FUZZ_CHECK(wellFormed(answer), uri + "\n" + answer);
            YV_FUZZ_CHECK(demo::validUTF8(c.message), uri);
        }
    }
    YV_FUZZ_CHECK(store.save());
    demo::Store again(dir, 1767225600);
    YV_FUZZ_CHECK(nlohmann::json(again.state()).dump() ==
                  nlohmann::json(st).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    return 0;
}
