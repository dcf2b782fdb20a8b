#pragma once
// What the request handlers share: the request context, the answer being built, and the
// renderers of the records that several answers carry.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/src/Form.h"
#include "service/src/Store.h"
#include "service/src/Xml.h"

namespace demo {

// Result statuses of this service. 0 is success; 101-199 make the screens sign the user out.
enum Status : int {
    kOK = 0,
    kMissingParameter = 1,
    kNotFound = 2,
    kNotAllowed = 3,
    kRepeated = 4,
    kTooLarge = 5,
    kNotEnoughPoints = 6,
    kBadValue = 7,
    kNotSignedIn = 101,
    kSessionInvalid = 102,
    kAccountBanned = 601,
};

struct Ctx {
    Ctx(Store& s, State& state, const Form& f) : store(s), st(state), form(f) {}
    Store& store;
    State& st;
    const Form& form;
    std::string method;
    std::string uri;        // relative to the API base, e.g. "questionhistory"
    std::string server;     // "http://host:port", for absolute addresses in answers
    std::string frontBase;  // server + "/front/" (web pages always use the production path)
    // The service's present in seconds. An answer whose handler read it depends on the time
    // and is never kept for a later request (see Route::cacheable).
    int64_t now() const {
        readClock = true;
        return now_;
    }
    void setNow(int64_t seconds) { now_ = seconds; }
    mutable bool readClock = false;
    User* me = nullptr;      // the signed-in user, from the session cookies
    std::string sessionKey;  // digest of the ticket `me` signed in with
    bool sessionInvalid = false;
    int64_t ticketLifetime = 0;  // seconds a ticket holds
    std::string riddleScoreKey;
    bool offerUpdate = false;  // the version check names a newer release (DemoServiceOptions)

    Xml body{true};  // the answer's elements after the result record
    int status = kOK;
    std::string message;
    std::string debug;     // "debug" text of the result record (the robot's request id)
    int64_t millis = -1;   // processing time for the result record; measured by the server when -1
    bool changed = false;  // the state must be saved

    // Sets a failure; the handler returns right after.
    void fail(int code, std::string text) {
        status = code;
        message = std::move(text);
    }
    std::optional<std::string> param(const std::string& name) const { return form.get(name); }
    std::string value(const std::string& name, const std::string& fallback = "") const {
        return form.value(name, fallback);
    }
    // A required parameter; fails with kMissingParameter when absent (an empty value is accepted
    // only when allowEmpty).
    std::optional<std::string> require(const std::string& name, bool allowEmpty = false);
    // An integer parameter within [lo, hi]; the fallback when absent; fails on a bad value.
    std::optional<int64_t> integer(const std::string& name, int64_t fallback, int64_t lo, int64_t hi);
    bool flag(const std::string& name) const;  // "true" in any case

private:
    int64_t now_ = 0;
};

using Handler = std::function<void(Ctx&)>;
struct Route {
    Handler handler;
    bool needsLogin = false;
    // The handler only reads the state, and what it writes follows from the state, the request's
    // target, the signed-in user and the host asked: its answer to a GET is rendered once per
    // version of the state and kept for the same request (unless the handler read the clock).
    bool cacheable = false;
};
using Routes = std::map<std::string, Route>;

void registerQuestionRoutes(Routes& r);
void registerUserRoutes(Routes& r);
void registerMyListRoutes(Routes& r);  // the user's history lists and favourites
void registerRobotRoutes(Routes& r);
void registerGameRoutes(Routes& r);
void registerCampaignRoutes(Routes& r);
void registerLoginRoutes(Routes& r);  // after registerUserRoutes: extends its "login"

// ---- shared helpers ------------------------------------------------------------------------

std::string formatTime(int64_t seconds);  // "yyyy-MM-dd HH:mm:ss", service time (GMT+8)
std::string formatDay(int64_t seconds);   // "yyyy-MM-dd"
std::string pictureURL(const Ctx& c, const std::string& pictureId);
std::string photoURL(const Ctx& c, const User* u);
int64_t levelOf(int64_t experience);
std::string levelTitle(int64_t level);
int64_t levelFloor(int64_t level);
// Text a screen checks for an audit: true when the text passes.
bool passesAudit(const std::string& text);
bool validUTF8(const std::string& text);
// Text for one log line: control characters and the backslash written as "\xNN", so that
// nothing a client sends can start a line of its own or pass for an escape.
std::string escapeForLog(std::string_view text);
size_t utf16Length(const std::string& text);
std::string clipUTF16(const std::string& text, size_t units);

User* findUser(State& st, const std::string& id);
Question* findQuestion(State& st, const std::string& id);  // public questions only
Answer* findAnswer(State& st, const std::string& id);
// A follow-up by id, with the answer holding it.
FollowUp* findFollowUp(State& st, const std::string& id, Answer** holder = nullptr);
int64_t unreadCount(const State& st, const std::string& uid);
std::vector<const Answer*> visibleAnswers(const State& st, const Question& q);

// Records as the answer classes read them.
void writePlace(Xml& x, const std::string& element, const Place& p, bool withHide);
void writeUserObject(Ctx& c, const std::string& element, const User& u, bool full);
void writeDetailUser(Ctx& c, const std::string& element, const User* u, bool anonymous);
void writeCenterUser(Ctx& c, const std::string& element, const User* u, bool anonymous);
void writeNearlyQuestion(Ctx& c, const Question& q);
// A community question as the robot and the search return it; `older` leaves out what the
// older reply records do not have (time, counts, good-answer mark).
void writeQANewQuestion(Ctx& c, const std::string& element, const Question& q, size_t maxAnswers, bool older = false);
std::string poemPageURL(const std::string& frontBase, const std::vector<std::string>& lines);
std::vector<std::string> poemLinesFromURL(const std::string& url);
void writeQuestionDetail(Ctx& c, const Question& q);
void writeRelated(Ctx& c, const Question& q);
// The search terms of a text: each pair of neighbouring Chinese characters and each ASCII word.
std::vector<std::string> termsOf(const std::string& text);
// The ways of travelling a text names, one bit each; 0 when it names none.
enum TravelKind : unsigned { kTravelAir = 1, kTravelRail = 2, kTravelCoach = 4, kTravelCar = 8 };
unsigned travelKinds(const std::string& text);
// Questions ranked by how well they match a text, best first. A question whose title names a
// way of travelling matches a text that names ways of travelling only when it names one of
// them: a question about flights finds no train questions.
std::vector<const Question*> searchQuestions(const State& st, const std::string& text);
// The community questions similar to a question the signed-in user words: the search, less the
// user's own question of that very title (a question is not similar to itself).
std::vector<const Question*> similarQuestions(const Ctx& c, const std::string& text);
// Pages a list by offset and limit.
template <class T>
std::vector<T> page(const std::vector<T>& all, int64_t offset, int64_t limit) {
    std::vector<T> out;
    for (int64_t i = offset; i < static_cast<int64_t>(all.size()) && static_cast<int64_t>(out.size()) < limit; ++i)
        out.push_back(all[static_cast<size_t>(i)]);
    return out;
}

// Adds a message for a user. Messages about a user's own action go nowhere, except the
// service's own notices (fromService), such as a failed audit.
void addMessage(Ctx& c, const std::string& to, const std::string& type, std::vector<std::string> qids,
                std::vector<std::string> aids, const std::string& agreeUid = "", bool fromService = false);
// Ids of a read, delete or favourite-removal post: one "id" part per id, each escaped like a
// query value; empty and over-long ids are left out.
std::vector<std::string> postedIds(const Ctx& c);
// Saves an uploaded picture (JPEG or PNG within the service's size and pixel limits,
// PictureHeader.h) and returns its picture id, or why it was not saved.
struct SavedPicture {
    enum class Problem { None, BadFormat, TooLarge, NotWritten } problem = Problem::None;
    std::string id;
};
SavedPicture savePicture(Ctx& c, const FormFile& f);
// Picture parts "pic1".."pic9" of a composer post; fails the request on a bad picture.
bool collectPictures(Ctx& c, std::vector<std::string>& ids);
// A latitude (range 90) or longitude (range 180) as decimal text ("-"? digits ("." digits)?) within
// its range; nothing for anything else ("nan", "inf", "0x1p3", "1e2", " 1").
inline constexpr size_t kMaxCoordinateText = 32;
std::optional<double> decimalCoordinate(std::string_view text, double range);
// Reads "latitude", "longitude", "locationName" and "hide" of a composer post into `place` (empty
// when neither coordinate is given). Coordinates that are not decimal text within range fail the
// request ("坐标不正确") and return false, so that a post never loses its place silently.
bool placeFromForm(Ctx& c, Place& place);

}  // namespace demo
