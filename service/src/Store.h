#pragma once
// Everything the demo service keeps between requests: users, questions with their answers,
// follow-ups and comments, messages, favourites, sessions, devices and campaign envelopes.
// The state lives in memory, guarded by one mutex, and is written to <data>/state.json after
// every change, so a restarted service continues where it stopped.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace demo {

struct Place {
    std::string name, latitude, longitude;
    bool hide = false;
    bool empty() const { return name.empty() && latitude.empty() && longitude.empty(); }
};

struct User {
    std::string id, nickname, name, gender, location, introduction, photo;
    int64_t score = 0, experience = 0;
    std::vector<std::string> keywords;
    bool qqremind = true, pseudo = false, system = false, banned = false;
    std::string encodedUid;
    // What this account signs in with, one credential per outside account system. The secret
    // ones (QQ skey, WeChat refresh token) are kept as digests only (secretDigest).
    std::string qqUin, qqSkey, weixinRefreshToken, weixinUnionId, kazelId;
    bool weixinBound = false;
};

struct FollowUp {
    std::string id, uid, content;
    bool ask = true, anonymous = false;
    int64_t time = 0;
    Place place;
    std::vector<std::string> images;
};

struct Comment {
    std::string id, uid, content;
    int64_t time = 0;
    std::vector<std::string> thread;  // ids of earlier comments this one replies to, oldest first
    bool anonymous = false;
};

struct Answer {
    std::string id, qid, uid, content, auditId, teamId;
    bool anonymous = false, selected = false, elite = false, auditFailed = false;
    int64_t time = 0, hid = 0;
    Place place;
    std::vector<std::string> images, agreed, disagreed;
    std::vector<FollowUp> followUps;
    std::vector<Comment> comments;
};

struct Supplement {
    std::string id, content;
    int64_t time = 0;
    std::vector<std::string> images;
};

struct Question {
    std::string id, auditId, uid, title, content, categoryId;
    bool anonymous = false, solved = false, urgent = false, auditFailed = false;
    int64_t score = 0, time = 0, hid = 0, pv = 0;
    Place place;
    std::vector<std::string> images, answers;  // answer ids in order of answering
    std::vector<Supplement> supplements;
};

struct Message {
    std::string id, uid, type, agreeUid;
    bool read = false;
    int64_t time = 0, agreeTime = 0;
    std::vector<std::string> qids, aids;
};

struct Favorite {
    std::string id, uid, type, qid, url, tags, articleId;
    int64_t time = 0;
    std::vector<std::string> lines;
};

struct Opener {
    std::string uid, qb;
    int64_t time = 0;
};

struct Envelope {
    std::string lmid, owner, qb;
    int64_t inviters = 0, time = 0;
    bool shared = false;
    std::vector<Opener> openers;
};

struct Session {
    std::string uid;
    int64_t time = 0;  // when the ticket was given
    int64_t seq = 0;   // order of sign-ins given in the same second
};

struct Device {
    std::string uid;
    bool registered = false, bound = false;
};

struct Feedback {
    std::string uid, content;
    int64_t time = 0;
};

struct State {
    int64_t nextId = 1000;
    int64_t nextHid = 1;
    int64_t reports = 0;
    int64_t sessionSeq = 0;  // sign-ins given so far
    std::map<std::string, User> users;
    std::map<std::string, Question> questions;
    std::map<std::string, Answer> answers;
    std::vector<Message> messages;
    std::vector<Favorite> favorites;
    std::vector<Envelope> envelopes;
    std::map<std::string, Session> sessions;  // by secretDigest of the ticket
    std::map<std::string, Device> devices;    // by push token
    std::vector<Feedback> feedback;
};

void to_json(nlohmann::json& j, const State& s);
void from_json(const nlohmann::json& j, State& s);

class Store {
public:
    // Loads <dir>/state.json, or seeds a fresh state (with "now" as the present) when there is
    // none. A state.json that cannot be read is kept aside as state.json.unreadable-<now>, and
    // temporary files left by a write that was interrupted (the process killed) are removed, as
    // are uploaded pictures the loaded state does not refer to (their request ended before its
    // state was saved); each is reported to `log`. The folder and pictures/ are made (or
    // narrowed to) 0700: what the users posted is the service's alone.
    Store(std::string dir, int64_t now, std::function<void(const std::string&)> log = {});
    std::mutex& mutex() { return mu_; }
    State& state() { return state_; }
    const std::string& dir() const { return dir_; }
    // Writes the state to disk; the caller holds the mutex. When it cannot be written (disk
    // full), the state in memory goes back to what was last written, so that memory and file
    // agree, and it returns false; references into the state no longer hold then.
    bool save();
    // Counts the changes of the state: save() (whether or not the write landed) and
    // noteChange() move it on, so an answer rendered at one version holds until it moves.
    // Moved with the mutex held; read with or without it.
    uint64_t version() const { return version_.load(); }
    // A change kept in memory only (a page view), seen by every answer rendered after it.
    void noteChange() { ++version_; }
    // A new unique id with a prefix digit group, e.g. "2" + sequence.
    std::string newId(const std::string& prefix);

private:
    void removeLeftovers(const std::string& folder);
    void removeUnreferencedUploads();

    std::string dir_;
    std::function<void(const std::string&)> log_;
    std::mutex mu_;
    State state_;
    std::string written_;  // the text of state.json as last written
    std::atomic<uint64_t> version_{0};
};

// The first state of a new data folder: the demo accounts, questions, answers and messages.
State seedState(int64_t now);
// SHA-256 of a secret as lower-case hexadecimal: tickets and credentials are kept this way.
std::string secretDigest(const std::string& secret);

}  // namespace demo
