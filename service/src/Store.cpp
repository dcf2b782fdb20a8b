/*
 * Keeps the service's whole state in memory and mirrors it as JSON in state.json. The constructor
 * prepares the folders, clears interrupted writes, then loads the file or falls back to the seed.
 * From then on a caller changes the state under the mutex and calls save(), which writes
 * everything. The written_ text ties the two together: it is the last good copy, from which a
 * failed save() rebuilds the memory. The JSON conversions at the top serve loading, saving and
 * that rollback alike.
 */
#include "service/src/Store.h"

#include <openssl/evp.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include "platform/foundation/Files.h"

namespace demo {

// In these lists a key missing from the JSON takes the value of a default-constructed object, so
// files written before a field was added still load. A field not listed is neither written nor
// read: it would be lost on a restart and also on a rollback in save().
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Place, name, latitude, longitude, hide)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(User, id, nickname, name, gender, location, introduction, photo, score,
                                                experience, keywords, qqremind, pseudo, system, banned, encodedUid,
                                                qqUin, qqSkey, weixinRefreshToken, weixinUnionId, kazelId, weixinBound)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(FollowUp, id, uid, content, ask, anonymous, time, place, images)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Comment, id, uid, content, time, thread, anonymous)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Answer, id, qid, uid, content, auditId, teamId, anonymous, selected,
                                                elite, auditFailed, time, hid, place, images, agreed, disagreed,
                                                followUps, comments)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Supplement, id, content, time, images)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Question, id, auditId, uid, title, content, categoryId, anonymous,
                                                solved, urgent, auditFailed, score, time, hid, pv, place, images,
                                                answers, supplements)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Message, id, uid, type, agreeUid, read, time, agreeTime, qids, aids)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Favorite, id, uid, type, qid, url, tags, articleId, time, lines)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Opener, uid, qb, time)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Envelope, lmid, owner, qb, inviters, time, shared, openers)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Session, uid, time, seq)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Device, uid, registered, bound)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Feedback, uid, content, time)

void to_json(nlohmann::json& j, const State& s) {
    // These keys must match the ones from_json looks up; a key renamed on one side only would load
    // as its default without any error.
    j = nlohmann::json{{"version", 1},
                       {"nextId", s.nextId},
                       {"nextHid", s.nextHid},
                       {"reports", s.reports},
                       {"sessionSeq", s.sessionSeq},
                       {"users", s.users},
                       {"questions", s.questions},
                       {"answers", s.answers},
                       {"messages", s.messages},
                       {"favorites", s.favorites},
                       {"envelopes", s.envelopes},
                       {"sessions", s.sessions},
                       {"devices", s.devices},
                       {"feedback", s.feedback}};
}

// The default State supplies the value of each absent key, for example 1000 for nextId. A key that
// is present with the wrong type throws instead, which the constructor catches and treats as an
// unreadable file.
void from_json(const nlohmann::json& j, State& s) {
    State d;
    s.nextId = j.value("nextId", d.nextId);
    s.nextHid = j.value("nextHid", d.nextHid);
    s.reports = j.value("reports", d.reports);
    s.sessionSeq = j.value("sessionSeq", d.sessionSeq);
    s.users = j.value("users", d.users);
    s.questions = j.value("questions", d.questions);
    s.answers = j.value("answers", d.answers);
    s.messages = j.value("messages", d.messages);
    s.favorites = j.value("favorites", d.favorites);
    s.envelopes = j.value("envelopes", d.envelopes);
    s.sessions = j.value("sessions", d.sessions);
    s.devices = j.value("devices", d.devices);
    s.feedback = j.value("feedback", d.feedback);
}

Store::Store(std::string dir, int64_t now, std::function<void(const std::string&)> log)
    : dir_(std::move(dir)), log_(std::move(log)) {
    std::error_code ec;
    for (const std::string& folder : {dir_, dir_ + "/pictures"}) {
        yv::Files::createPrivateFolders(folder);
        // Sets the mode of a folder that already existed with wider access; a failure here is
        // ignored and does not stop the start.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
    }
    removeLeftovers(dir_);
    removeLeftovers(dir_ + "/pictures");
    bool loaded = false;
    const std::string path = dir_ + "/state.json";
    if (auto text = yv::Files::read(path)) {
        // With exceptions turned off, malformed text gives a discarded value, which is not an
        // object and so takes the unreadable path below.
        auto j = nlohmann::json::parse(*text, nullptr, false);
        if (j.is_object()) {
            try {
                state_ = j.get<State>();
                // An object without users, such as {}, converts without error through the defaults
                // but still counts as not loaded, so it is set aside and the seed takes over.
                loaded = !state_.users.empty();
            } catch (const std::exception&) {
                loaded = false;
            }
        }
        if (loaded) {
            written_ = std::move(*text);
            // Must follow the assignment of state_: against an empty state every upload would look
            // unreferenced.
            removeUnreferencedUploads();
        } else {
            // An unreadable state is kept aside rather than overwritten by the fresh one.
            const std::string aside = path + ".unreadable-" + std::to_string(now);
            // A successful rename clears ec, so an error left by the permission calls above cannot
            // choose the wrong message.
            std::filesystem::rename(path, aside, ec);
            if (log_)
                log_(ec ? "state.json cannot be read nor set aside (" + ec.message() +
                              "); starting from the demo content"
                        : "state.json cannot be read; kept as " + aside + ", starting from the demo content");
        }
    }
    if (!loaded) {
        state_ = seedState(now);
        // Should the first write fail, the seed is still what a restart would start from.
        written_ = nlohmann::json(state_).dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
        // On failure save() parses written_, which is why it is filled first.
        save();
    }
}

// Files are written under a temporary name and renamed over (yv::Files::writeAtomically); a
// process killed in between leaves the temporary file. Those of processes still running are theirs.
void Store::removeLeftovers(const std::string& folder) {
    for (const auto& path : yv::Files::removeInterruptedWrites(folder))
        if (log_) log_("removed " + path + ", left by an interrupted write");
}

// A post saves its pictures before the state that refers to them: a service killed in between
// leaves pictures nothing shows. Only the names uploads are given are considered, and only
// against a state that was read (a fresh one refers to no upload at all).
void Store::removeUnreferencedUploads() {
    std::set<std::string> referenced;
    auto keep = [&](const std::vector<std::string>& ids) { referenced.insert(ids.begin(), ids.end()); };
    for (const auto& [id, u] : state_.users) referenced.insert(u.photo);
    for (const auto& [id, q] : state_.questions) {
        keep(q.images);
        for (const auto& s : q.supplements) keep(s.images);
    }
    for (const auto& [id, a] : state_.answers) {
        keep(a.images);
        for (const auto& f : a.followUps) keep(f.images);
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    // An error in opening or advancing ends the scan quietly. Removal uses its own error code, so
    // one file that cannot be deleted does not stop the rest.
    for (fs::directory_iterator it(dir_ + "/pictures", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // For example yvupld_7.jpg qualifies, while yvupld_7.jpg.tmp-12 does not, as it may belong
        // to a write still running.
        const bool upload = name.starts_with("yvupld_") && (name.ends_with(".jpg") || name.ends_with(".png")) &&
                            name.find(".tmp-") == std::string::npos;
        std::error_code removeError;
        if (!upload || referenced.contains(name) || !it->is_regular_file(removeError)) continue;
        if (fs::remove(it->path(), removeError) && log_)
            log_("removed " + it->path().string() + ", an upload no saved post refers to");
    }
}

bool Store::save() {
    // Moved before the write and not moved back on failure, so a version number is never reused
    // for different content.
    ++version_;
    nlohmann::json j = state_;
    // Inputs are checked before they are kept; should malformed text slip through all the same,
    // it is written replaced rather than failing every later save.
    std::string text = j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (yv::Files::writeAtomically(dir_ + "/state.json", text, 0600)) {
        // Replaced only once the file is in place, so written_ keeps matching what is on disk.
        written_ = std::move(text);
        return true;
    }
    // The change was not kept: the answer says so, and memory goes back to what a restart finds.
    state_ = nlohmann::json::parse(written_).get<State>();
    // The rollback replaces the whole state, so changes made in memory only since the last
    // successful save, such as page views, go with it.
    if (log_) log_("state.json cannot be written; the change is undone");
    return false;
}

// No salt is mixed in: equal secrets give equal digests, which lets a session be found by the
// digest of its ticket. The result has 64 characters, or none when hashing fails.
std::string secretDigest(const std::string& secret) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(secret.data(), secret.size(), digest, &size, EVP_sha256(), nullptr) != 1) return "";
    std::string out;
    // Two hexadecimal digits and the terminating null; the padding turns byte 10 into "0a",
    // keeping the length fixed.
    char buf[3];
    for (unsigned int i = 0; i < size; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", digest[i]);
        out += buf;
    }
    return out;
}

// The counter holds the last number given and is shared by all prefixes: from 1000, newId("2")
// returns "21001". It lasts only once save() succeeds; a rollback takes the counter back too.
std::string Store::newId(const std::string& prefix) { return prefix + std::to_string(++state_.nextId); }

}  // namespace demo
