// Sign-in, the user record and its settings, the message box, feedback, the periodic check,
// push devices and usage reports.
#include <fcntl.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <tuple>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Text.h"
#include "service/src/Api.h"
#include "service/src/Content.h"

namespace demo {

namespace {

// Returns 16 random bytes as 32 lowercase hex digits, or an empty string when RAND_bytes fails, so
// a caller must test for empty before using the result. buf holds the two digits of one byte and
// the terminating NUL.
std::string randomTicket() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return "";
    std::string out;
    char buf[3];
    for (unsigned char b : bytes) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        out += buf;
    }
    return out;
}

// ---- sign-in ------------------------------------------------------------------------------------

constexpr size_t kSessionsPerAccount = 20;

// Finds the account by one of three kinds of credential, then opens a session for it. The session
// is stored under the digest of the ticket, and the ticket itself goes out only in the reply, so
// the session table alone does not give a usable ticket.
void login(Ctx& c) {
    auto type = c.require("type");
    if (!type) return;
    User* user = nullptr;
    if (*type == "qq") {
        auto uin = c.require("uin");
        if (!uin) return;
        auto skey = c.require("skey");
        if (!skey) return;
        const std::string digest = secretDigest(*skey);
        // The stored skey is a digest, so the digest of the posted one is compared. Accounts
        // without a uin are passed over, which keeps an unlinked account from matching an empty
        // value.
        for (auto& [id, u] : c.st.users)
            if (!u.qqUin.empty() && u.qqUin == *uin && u.qqSkey == digest) user = &u;
    } else if (*type == "weixin") {
        auto token = c.require("refresh_token");
        if (!token) return;
        const std::string digest = secretDigest(*token);
        for (auto& [id, u] : c.st.users)
            if (!u.weixinRefreshToken.empty() && u.weixinRefreshToken == digest) user = &u;
    } else if (*type == "kazel") {
        auto kzid = c.require("kzid");
        if (!kzid) return;
        for (auto& [id, u] : c.st.users)
            if (!u.kazelId.empty() && u.kazelId == *kzid) user = &u;
    } else {
        return c.fail(kBadValue, "不支持的登录方式");
    }
    // An unknown account and a wrong secret get the same answer, so the reply does not tell which
    // of the two it was.
    if (!user) return c.fail(kNotAllowed, "登录失败，账号信息无效");
    std::string ticket = randomTicket();
    const std::string key = secretDigest(ticket);
    // This test comes before the session table is touched: without random bytes or a digest, no
    // old session is dropped and none is stored under an empty key.
    if (ticket.empty() || key.empty()) return c.fail(kNotAllowed, "登录失败，请稍后重试");
    // Expired tickets go, and each account keeps its newest sessions only: the oldest by the
    // time and order they were given (many sign-ins fall in one second).
    std::vector<std::tuple<int64_t, int64_t, std::string>> mine;
    for (auto it = c.st.sessions.begin(); it != c.st.sessions.end();) {
        // The sweep covers the sessions of all accounts, not just this one. A ticket whose age
        // equals the lifetime already counts as expired. erase returns the next element, hence the
        // continue past the increment.
        if (c.now() - it->second.time >= c.ticketLifetime) {
            it = c.st.sessions.erase(it);
            continue;
        }
        if (it->second.uid == user->id) mine.emplace_back(it->second.time, it->second.seq, it->first);
        ++it;
    }
    std::sort(mine.begin(), mine.end());
    // Leaves at most 19 so that the new session makes 20. With 20 in the list, only i = 0 passes
    // (0 + 20 <= 20) and one goes; with 22, the first three go; with 19, none.
    for (size_t i = 0; i + kSessionsPerAccount <= mine.size(); ++i) c.st.sessions.erase(std::get<2>(mine[i]));
    // The sequence number grows with every sign-in and breaks ties between sessions given in the
    // same second when the list above is sorted.
    c.st.sessions[key] = {user->id, c.now(), ++c.st.sessionSeq};
    c.changed = true;
    c.body.open("ticket").leaf("secret", ticket).leaf("uid", user->id).leaf("encodedUid", user->encodedUid).close();
}

// Revokes the ticket the request was signed in with. The application's own sign-out only
// forgets its ticket; this lets a client end the session on the service too.
void logout(Ctx& c) {
    c.st.sessions.erase(c.sessionKey);
    c.changed = true;
}

// ---- the user record ---------------------------------------------------------------------

void userRecord(Ctx& c) {
    // The user is chosen in a fixed order: a non-empty id first, then a uin and skey pair, then
    // the signed-in account. Only the last way needs a session.
    const User* who = nullptr;
    if (auto id = c.param("id"); id && !id->empty()) {
        who = findUser(c.st, *id);
        if (!who) return c.fail(kNotFound, "用户不存在");
    } else if (c.param("uin") && c.param("skey")) {
        const std::string digest = secretDigest(c.value("skey"));
        for (auto& [uid, u] : c.st.users)
            if (!u.qqUin.empty() && u.qqUin == c.value("uin") && u.qqSkey == digest) who = &u;
        if (!who) return c.fail(kSessionInvalid, "登录信息无效，请重新登录");
    } else {
        if (!c.me)
            return c.sessionInvalid ? c.fail(kSessionInvalid, "登录已失效，请重新登录")
                                    : c.fail(kNotSignedIn, "您还没有登录哦！");
        who = c.me;
    }
    // A push token is tied to the account only when the record asked for is the caller's own;
    // looking up another user does not move the device. An empty, overlong or badly encoded token
    // is skipped and the record is still returned.
    if (auto token = c.param("appledev");
        token && !token->empty() && token->size() <= 200 && validUTF8(*token) && c.me && who == c.me) {
        auto& d = c.st.devices[*token];
        // A repeat of the same token by the same account changes nothing, so c.changed is left as
        // it was.
        if (d.uid != c.me->id) {
            d.uid = c.me->id;
            c.changed = true;
        }
    }
    writeUserObject(c, "user", *who, true);
}

// Dereferences c.me without a test, so it must run only for a signed-in request. Each field is
// optional, and any records whether at least one was given.
void setUser(Ctx& c) {
    User& u = *c.me;
    bool any = false;
    if (auto g = c.param("gender")) {
        if (*g == "male")
            u.gender = "男";
        else if (*g == "female")
            u.gender = "女";
        else
            return c.fail(kBadValue, "性别只能是 male 或 female");
        any = true;
    }
    if (auto loc = c.param("location")) {
        if (!validUTF8(*loc)) return c.fail(kBadValue, "参数不是有效的文字：location");
        // Lengths are counted in UTF-16 units, so a character outside the basic plane, such as
        // most emoji, counts as two. The encoding is checked first because the count makes sense
        // only for valid text.
        if (utf16Length(*loc) > 60) return c.fail(kTooLarge, "地区太长了");
        u.location = *loc;
        any = true;
    }
    if (auto intro = c.param("introduction")) {
        if (!validUTF8(*intro)) return c.fail(kBadValue, "参数不是有效的文字：introduction");
        if (utf16Length(*intro) > 40) return c.fail(kTooLarge, "简介不能超过40个字");
        if (!passesAudit(*intro)) return c.fail(kBadValue, "简介含有不允许的内容");
        u.introduction = *intro;
        any = true;
    }
    if (auto remind = c.param("qqremind")) {
        u.qqremind = c.flag("qqremind");
        any = true;
    }
    // A keyword can be posted several times, so the form is read directly. The new list replaces
    // the old one, and a form whose keyword values are all empty clears it.
    if (c.form.has("keyword")) {
        std::vector<std::string> words;
        for (auto& w : c.form.all("keyword")) {
            if (w.empty()) continue;
            // The application's keyword editor refuses 10 units or more; the service keeps the same rule.
            if (!validUTF8(w) || utf16Length(w) > 9) return c.fail(kBadValue, "最多可以输入9个字");
            if (std::find(words.begin(), words.end(), w) == words.end()) words.push_back(w);
        }
        // The limit applies after empty values and duplicates are dropped: seven posted words of
        // which two are equal leave six and are accepted.
        if (words.size() > 6) return c.fail(kTooLarge, "最多设置6个擅长领域");
        u.keywords = words;
        any = true;
    }
    if (const FormFile* photo = c.form.file("photo")) {
        // The raw size is tested before savePicture gets the data. savePicture can still report
        // its own size problem, and its other problems are answered as a bad format.
        if (photo->data.size() > 1024 * 1024) return c.fail(kTooLarge, "头像图片太大了");
        const SavedPicture saved = savePicture(c, *photo);
        if (saved.problem == SavedPicture::Problem::TooLarge) return c.fail(kTooLarge, "头像图片太大了");
        if (saved.problem != SavedPicture::Problem::None) return c.fail(kBadValue, "头像图片格式不正确");
        u.photo = saved.id;
        any = true;
    }
    if (!any) return c.fail(kMissingParameter, "没有要修改的内容");
    c.changed = true;
}

// ---- message box ------------------------------------------------------------------------------

void writeMessageQuestion(Ctx& c, const std::string& id) {
    auto& x = c.body;
    Answer* holder = nullptr;
    // The id may name a follow-up or a question, and follow-ups are tried first. findFollowUp also
    // hands back the answer that holds the follow-up, which is needed here for the question's id.
    if (FollowUp* f = findFollowUp(c.st, id, &holder)) {
        // A follow-up question stands as a question record of the question it belongs to.
        x.open("question", {{"id", holder->qid}});
        writeCenterUser(c, "user", findUser(c.st, f->uid), f->anonymous);
        x.leaf("toid", f->id)
            .leaf("content", f->content)
            .leaf("time", formatTime(f->time))
            .leaf("anonymous", f->anonymous);
        for (auto& img : f->images) x.leaf("image", pictureURL(c, img));
        // The cast to void drops the result of close(), which a void function could not return
        // otherwise.
        return void(x.close());
    }
    auto it = c.st.questions.find(id);
    if (it == c.st.questions.end()) {
        // A message can outlive the question it refers to, so a placeholder with the same id is
        // written in its place and the message still lists.
        x.open("question", {{"id", id}}).leaf("title", "该提问已被删除").close();
        return;
    }
    const Question& q = it->second;
    x.open("question", {{"id", q.id}});
    writeCenterUser(c, "user", findUser(c.st, q.uid), q.anonymous);
    if (q.auditFailed) x.leaf("auditId", q.auditId);
    x.leafIf("content", q.content);
    x.leaf("time", formatTime(q.time)).leaf("anonymous", q.anonymous);
    if (!q.place.hide) writePlace(x, "location", q.place, false);
    x.leaf("solved", q.solved);
    for (auto& img : q.images) x.leaf("image", pictureURL(c, img));
    x.leaf("title", q.title);
    if (q.score > 0) x.leaf("score", std::to_string(q.score));
    x.close();
}

// Writes an answer or a follow-up as an answer element. For a follow-up the ids are the other way
// round from writeMessageQuestion: the element carries the follow-up's own id and toid names the
// answer it belongs to.
void writeMessageAnswer(Ctx& c, const std::string& id) {
    auto& x = c.body;
    Answer* holder = nullptr;
    if (FollowUp* f = findFollowUp(c.st, id, &holder)) {
        x.open("answer", {{"id", f->id}});
        writeCenterUser(c, "user", findUser(c.st, f->uid), f->anonymous);
        x.leaf("toid", holder->id)
            .leaf("content", f->content)
            .leaf("time", formatTime(f->time))
            .leaf("anonymous", f->anonymous);
        if (!f->place.hide) writePlace(x, "location", f->place, false);
        for (auto& img : f->images) x.leaf("image", pictureURL(c, img));
        return void(x.close());
    }
    const Answer* a = findAnswer(c.st, id);
    if (!a) {
        x.open("answer", {{"id", id}}).leaf("content", "该回答已被删除").close();
        return;
    }
    x.open("answer", {{"id", a->id}});
    writeCenterUser(c, "user", findUser(c.st, a->uid), a->anonymous);
    if (a->auditFailed) x.leaf("auditId", a->auditId);
    x.leaf("content", a->content).leaf("time", formatTime(a->time)).leaf("anonymous", a->anonymous);
    if (!a->place.hide) writePlace(x, "location", a->place, false);
    for (auto& img : a->images) x.leaf("image", pictureURL(c, img));
    x.close();
}

// Returns pointers into c.st.messages, so they hold only until that container is changed. The list
// is newest first; the id decides between equal times, because std::sort keeps no order among
// equals and successive pages could otherwise repeat or skip a message.
std::vector<Message*> myMessages(Ctx& c) {
    std::vector<Message*> list;
    for (auto& m : c.st.messages)
        if (m.uid == c.me->id) list.push_back(&m);
    std::sort(list.begin(), list.end(), [](const Message* a, const Message* b) {
        if (a->time != b->time) return a->time > b->time;
        return a->id > b->id;
    });
    return list;
}

// Lists one page of the caller's messages. Listing does not mark them as read; that takes a
// separate readmsg request.
void messageBox(Ctx& c) {
    auto offset = c.integer("offset", 0, 0, 100000);
    if (!offset) return;
    auto limit = c.integer("limit", 20, 1, 50);
    if (!limit) return;
    auto& x = c.body;
    x.open("msgbox").leaf("uid", c.me->id);
    for (Message* m : page(myMessages(c), *offset, *limit)) {
        x.open("msg", {{"id", m->id}}).leaf("type", m->type).leaf("read", m->read).leaf("time", formatTime(m->time));
        // The agreement is written even when the user who agreed is no longer found; the nickname
        // is then empty.
        if (!m->agreeUid.empty()) {
            const User* who = findUser(c.st, m->agreeUid);
            x.open("agreement", {{"id", m->agreeUid}})
                .leaf("nickname", who ? who->nickname : std::string())
                .leaf("time", formatTime(m->agreeTime))
                .leaf("photo", photoURL(c, who))
                .close();
        }
        for (auto& aid : m->aids) writeMessageAnswer(c, aid);
        for (auto& qid : m->qids) writeMessageQuestion(c, qid);
        x.close();
    }
    x.close();
}

// Serves both readmsg and deletemsg. Only the caller's own messages can match, so another user's
// message id is answered just like an unknown one. Ids that match nothing are ignored as long as
// at least one other matches.
void markMessages(Ctx& c, bool remove) {
    auto ids = postedIds(c);
    if (ids.empty()) return c.fail(kMissingParameter, "缺少参数：id");
    std::set<std::string> wanted(ids.begin(), ids.end());
    size_t matched = 0;
    if (remove) {
        auto& v = c.st.messages;
        // The algorithm may copy its predicate, so the count is kept outside and captured by
        // reference. remove_if tests each element exactly once, which makes matched the number of
        // messages removed.
        auto end = std::remove_if(v.begin(), v.end(), [&](const Message& m) {
            bool hit = m.uid == c.me->id && wanted.count(m.id);
            matched += hit;
            return hit;
        });
        v.erase(end, v.end());
    } else {
        for (auto& m : c.st.messages)
            if (m.uid == c.me->id && wanted.count(m.id)) {
                // A message already read still counts as matched, so repeating readmsg succeeds,
                // while repeating deletemsg finds nothing.
                m.read = true;
                ++matched;
            }
    }
    if (!matched) return c.fail(kNotFound, "消息不存在");
    c.changed = true;
}

// ---- service state ----------------------------------------------------------------------------

void feedback(Ctx& c) {
    auto text = c.require("content");
    if (!text) return;
    // The form's limit counts what the user wrote, not the spaces between: 500 characters
    // other than spaces, in a text of any reasonable length.
    std::string written;
    for (char ch : *text)
        if (ch != ' ') written.push_back(ch);
    // A text of 400 letters and 200 spaces counts as 400 and passes. Only the ASCII space is left
    // out; line feeds and full-width spaces count. The second limit bounds the whole text, spaces
    // included.
    if (utf16Length(written) > 500 || utf16Length(*text) > 4000) return c.fail(kTooLarge, "反馈内容不能超过500字");
    // Feedback needs no sign-in. Without a session the uid is just what the client claims, and one
    // that is not valid UTF-8 is blanked so the feedback is still taken.
    std::string uid = c.me ? c.me->id : c.value("uid");
    if (!validUTF8(uid)) uid.clear();
    // The list is held to 1000 entries by dropping the first, which is the oldest because new ones
    // are appended.
    if (c.st.feedback.size() >= 1000) c.st.feedback.erase(c.st.feedback.begin());
    c.st.feedback.push_back({clipUTF16(uid, 20), *text, c.now()});
    c.changed = true;
}

void checkUpdate(Ctx& c) {
    auto& x = c.body;
    if (c.me) x.open("userInfo").leaf("msgCnt", std::to_string(unreadCount(c.st, c.me->id))).close();
    const content::AppRelease release = content::newestRelease(c.offerUpdate);
    x.open("appInfo")
        .leaf("version", release.version)
        .leaf("downloadUrl", c.frontBase + "view/download")
        .leaf("md5", "0c2ab1d4e9f3a6b7c8d9e0f1a2b3c4d5")
        .leaf("code", release.build)
        .leaf("description", "悠维" + release.version + "：语音提问更准确，修复了若干问题。")
        .close();
    x.open("festivalInfo")
        .leaf("active", true)
        .leaf("name", "mid-autumn")
        .leaf("image", pictureURL(c, "yvcover_topic.png"))
        .leaf("title", "中秋猜灯谜")
        .leaf("description", "花好月圆，来悠维猜灯谜赢积分！")
        .close();
    // Start of the current day at UTC+8. For now = 100000, (100000 + 28800) % 86400 = 42400, so
    // dayStart = 57600, which is 16:00 UTC and midnight at UTC+8. The event runs from 7 days
    // before to 38 days after it, so it is always under way and its times change only once a day.
    int64_t dayStart = c.now() - ((c.now() + 8 * 3600) % 86400);
    x.open("eventInfo")
        .leaf("introduction", "悠维七周年，拆红包赢Q币，邀请好友一起拆！")
        .leaf("name", "anniv7")
        .leaf("start", formatTime(dayStart - 7 * 86400))
        .leaf("close", formatTime(dayStart + 38 * 86400))
        .leaf("url", c.server + "/anniv7/index.jsp")
        .close();
}

void device(Ctx& c) {
    auto action = c.require("action");
    if (!action) return;
    auto token = c.require("token");
    if (!token) return;
    if (token->size() > 200) return c.fail(kTooLarge, "设备标识太长了");
    // This creates a blank entry for an unknown token, which the refusal under bind and unbind has
    // to take back. The length was tested before so that an overlong token never becomes a key.
    auto& d = c.st.devices[*token];
    if (*action == "register") {
        d.registered = true;
    } else if (*action == "unregister") {
        // Ends the binding as well, but keeps the uid of the account.
        d.registered = false;
        d.bound = false;
    } else if (*action == "bind" || *action == "unbind") {
        if (!c.me) {
            // An entry with neither owner nor registration carries nothing and may have been
            // created just above, so it is dropped. d refers to the erased entry afterwards and
            // must not be used on this path.
            if (d.uid.empty() && !d.registered) c.st.devices.erase(*token);
            return c.sessionInvalid ? c.fail(kSessionInvalid, "登录已失效，请重新登录")
                                    : c.fail(kNotSignedIn, "您还没有登录哦！");
        }
        // The uid is set for unbind too, so the device stays known as this account's while bound
        // is false.
        d.uid = c.me->id;
        d.bound = *action == "bind";
    } else {
        c.st.devices.erase(*token);
        return c.fail(kBadValue, "不支持的操作：" + *action);
    }
    c.changed = true;
}

void report(Ctx& c) {
    // Reports are counted and summed up in reports.log (kept small); their contents are not stored.
    ++c.st.reports;
    c.changed = true;
    // Values are clipped before they are escaped, so clipping cannot cut an escape sequence in
    // two.
    std::string line = formatTime(c.now()) + " type=" + escapeForLog(clipUTF16(c.value("type", "launch"), 40)) +
                       " subtype=" + escapeForLog(clipUTF16(c.value("subtype"), 40)) +
                       " fields=" + std::to_string(c.form.fields.size());
    size_t bytes = 0;
    for (auto& f : c.form.files) bytes += f.data.size();
    line += " files=" + std::to_string(c.form.files.size()) + " bytes=" + std::to_string(bytes) + "\n";
    const std::string path = c.store.dir() + "/reports.log";
    std::error_code ec;
    // The log is deleted whole once it is over 512 KiB and then starts again, with no older copy
    // kept. The error_code overloads keep a file system error from throwing out of the request.
    if (std::filesystem::exists(path, ec) && std::filesystem::file_size(path, ec) > 512 * 1024)
        std::filesystem::remove(path, ec);
    // The service's own file, like state.json: 0600, and narrowed when an earlier one was wider.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    // Logging is best effort: the report is already counted, so the request still succeeds when
    // the file cannot be opened.
    if (fd < 0) return;
    ::fchmod(fd, 0600);
    // The line goes out in a single write on a descriptor opened with O_APPEND, so it lands at the
    // current end of the file. The result is ignored on purpose; a failed write costs only this
    // log line.
    [[maybe_unused]] const auto written = ::write(fd, line.data(), line.size());
    ::close(fd);
}

void weixinBind(Ctx& c) {
    auto union_ = c.require("unionId");
    if (!union_) return;
    bool bound = false;
    // An unknown union id is not an error: it is answered with false, the same as an account that
    // is known but not bound.
    for (auto& [id, u] : c.st.users)
        if (!u.weixinUnionId.empty() && u.weixinUnionId == *union_) bound = u.weixinBound;
    c.body.leaf("bindWeixin", bound);
}

}  // namespace

// The poem page of a poem's lines: the lines joined by line feeds, as UTF-16 little-endian,
// in URL-safe Base64 without padding.
std::string poemPageURL(const std::string& frontBase, const std::vector<std::string>& lines) {
    // For the lines "a" and "b" the joined text is a, line feed, b, giving the bytes 61 00 0A 00
    // 62 00 and the content "YQAKAGIA". A single line "a" encodes to "YQA=" and is sent as "YQA".
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) joined += (i ? "\n" : "") + lines[i];
    std::u16string u16 = yv::Text::toUTF16(joined);
    std::string bytes;
    for (char16_t ch : u16) {
        // The low byte is written first by hand, so the result does not depend on the byte order
        // of the machine.
        bytes.push_back(static_cast<char>(ch & 0xFF));
        bytes.push_back(static_cast<char>(ch >> 8));
    }
    std::string b64 = yv::Base64::encode(bytes);
    for (auto& ch : b64) ch = ch == '+' ? '-' : ch == '/' ? '_' : ch;
    while (!b64.empty() && b64.back() == '=') b64.pop_back();
    return frontBase + "poemview?content=" + b64;
}

// The reverse of poemPageURL. A URL without content, or with content that does not decode, gives
// an empty list. Empty lines are dropped and at most 16 are returned, so a poem with blank lines
// does not come back exactly.
std::vector<std::string> poemLinesFromURL(const std::string& url) {
    auto pos = url.find("content=");
    if (pos == std::string::npos) return {};
    std::string b64 = url.substr(pos + 8);
    // The value is cut at the next parameter before percent-decoding, so an encoded "%26" inside
    // it does not end it early.
    b64 = b64.substr(0, b64.find('&'));
    b64 = percentDecode(b64, false);
    if (b64.size() > 8192) return {};
    // Characters of the standard alphabet pass unchanged, so both Base64 forms are accepted. The
    // padding that poemPageURL stripped is then restored up to a multiple of four.
    for (auto& ch : b64) ch = ch == '-' ? '+' : ch == '_' ? '/' : ch;
    while (b64.size() % 4) b64.push_back('=');
    auto bytes = yv::Base64::decode(b64);
    // Each UTF-16 unit takes two bytes, so an odd count cannot be a whole text.
    if (!bytes || bytes->size() % 2) return {};
    std::u16string u16;
    for (size_t i = 0; i + 1 < bytes->size(); i += 2)
        u16.push_back(static_cast<char16_t>((*bytes)[i] | ((*bytes)[i + 1] << 8)));
    std::string text = yv::Text::fromUTF16(u16);
    if (!validUTF8(text)) return {};
    std::vector<std::string> lines;
    size_t start = 0;
    // Without a further line feed, nl becomes the text size and start moves one past it, which
    // ends the loop. "a\n\nb" gives "a" and "b", since the empty piece between has nl equal to
    // start.
    while (start <= text.size() && lines.size() < 16) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        if (nl > start) lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

// Collects every posted id, percent-decoding each value. Empty ids and those over 64 bytes are
// skipped without an error, so a caller sees an empty list when none was usable. Order and
// duplicates are kept.
std::vector<std::string> postedIds(const Ctx& c) {
    std::vector<std::string> ids;
    for (auto& v : c.form.all("id")) {
        std::string id = percentDecode(v, false);
        if (!id.empty() && id.size() <= 64) ids.push_back(id);
    }
    return ids;
}

// The handlers registered with true use c.me or c.sessionKey without testing them; the others work
// without a session or test c.me themselves. A new handler that relies on c.me needs the same
// value.
void registerUserRoutes(Routes& r) {
    r["login"] = {login};
    r["logout"] = {logout, true};
    r["user"] = {userRecord};
    r["setuser"] = {setUser, true};
    r["msgbox"] = {messageBox, true};
    r["readmsg"] = {[](Ctx& c) { markMessages(c, false); }, true};
    r["deletemsg"] = {[](Ctx& c) { markMessages(c, true); }, true};
    r["feedback"] = {feedback};
    r["checkupdate"] = {.handler = checkUpdate, .cacheable = true};
    r["device"] = {device};
    r["report"] = {report};
    r["weixin/checkWxBind.jsp"] = {weixinBind};
}

}  // namespace demo
