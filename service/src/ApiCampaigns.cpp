// The anniversary campaign: the signed-in user's red envelopes, one envelope in detail with
// the friends who opened it and the campaign links to share, the report of a shared envelope,
// and joining the campaign. The campaign's period comes with the message-count answer
// ("checkupdate"); its pages (the invitation, an envelope's page, the cash-out page) are in
// Pages.cpp.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "service/src/Api.h"

namespace demo {

namespace {

// An envelope whose owner is not found still gets its row, with an empty name. "users" is how many
// friends have opened it so far and "inviters" how many it takes before luckyUser counts its
// amount as withdrawable.
void writeEnvelopeRow(Ctx& c, const Envelope& e) {
    const User* owner = findUser(c.st, e.owner);
    c.body.open("detail")
        .leaf("lmid", e.lmid)
        .leaf("inviters", e.inviters)
        .leaf("users", static_cast<int64_t>(e.openers.size()))
        .leaf("utype", 1)
        .leaf("qb", e.qb)
        .leaf("owner", c.me && e.owner == c.me->id)
        .leaf("ownerid", e.owner)
        .leaf("ownername", owner ? owner->nickname : std::string())
        .leaf("ownerpic", photoURL(c, owner))
        .leaf("flag", e.shared ? "1" : "0")
        .leaf("ctime", formatTime(e.time))
        .close();
}

// Sums up the signed-in user's envelopes: all their amounts, the part that can be withdrawn, and
// how many were sent and received. With own envelopes of "10" opened by 3 of 3 friends and "5"
// opened by 1 of 3, qb is 15, withdraw 10 and lmcnt 2.
void luckyUser(Ctx& c) {
    auto& x = c.body;
    int64_t withdraw = 0, received = 0, count = 0;
    std::vector<const Envelope*> rows;
    for (auto& e : c.st.envelopes) {
        bool mine = e.owner == c.me->id;
        bool opened =
            std::any_of(e.openers.begin(), e.openers.end(), [&](const Opener& o) { return o.uid == c.me->id; });
        // An envelope the user both owns and has opened enters the rows once, but counts in lmcnt
        // as well as in recvcnt.
        if (!mine && !opened) continue;
        rows.push_back(&e);
        if (mine) {
            ++count;
            if (static_cast<int64_t>(e.openers.size()) >= e.inviters) withdraw += std::atoll(e.qb.c_str());
        }
        if (opened) ++received;
    }
    int64_t total = 0;
    for (auto* e : rows)
        if (e->owner == c.me->id) total += std::atoll(e->qb.c_str());
    x.leaf("uid", c.me->id).leaf("nickname", c.me->nickname).leaf("pic", photoURL(c, c.me));
    x.leaf("qb", std::to_string(total)).leaf("withdraw", std::to_string(withdraw)).leaf("lmcnt", std::to_string(count));
    x.leaf("recvcnt", received).leaf("loginat", c.now()).leaf("ctime", formatTime(c.now()));
    if (c.flag("detail")) {
        x.open("details");
        // Newest first. The totals above do not depend on the order, so the sort is done only when
        // the rows are asked for.
        std::sort(rows.begin(), rows.end(), [](const Envelope* a, const Envelope* b) { return a->time > b->time; });
        for (auto* e : rows) writeEnvelopeRow(c, *e);
        x.close();
    }
}

// A null result means that the failure is already set in the context, so callers just return.
// Otherwise the pointer leads into the state itself, which lets distribute change the envelope in
// place.
Envelope* envelopeOf(Ctx& c) {
    auto lmid = c.require("lmid");
    if (!lmid) return nullptr;
    for (auto& e : c.st.envelopes)
        if (e.lmid == *lmid) return &e;
    c.fail(kNotFound, "红包不存在");
    return nullptr;
}

void luckyMoney(Ctx& c) {
    Envelope* e = envelopeOf(c);
    if (!e) return;
    const User* owner = findUser(c.st, e->owner);
    // What the friends took, summed from the openers. With an envelope of "10" and openers holding
    // "3" and "4", used is 7 and the owner's own part below is 3; that part is held at 0 if the
    // openers' sum exceeds the amount.
    int64_t used = 0;
    for (auto& o : e->openers) used += std::atoll(o.qb.c_str());
    auto& x = c.body;
    x.leaf("lmid", e->lmid).leaf("qb", e->qb).leaf("used", std::to_string(used));
    x.leaf("inviters", e->inviters).leaf("users", static_cast<int64_t>(e->openers.size()));
    x.leaf("ownerid", e->owner)
        .leaf("ownername", owner ? owner->nickname : std::string())
        .leaf("ownerpic", photoURL(c, owner));
    x.leaf("flag", static_cast<int64_t>(e->shared)).leaf("ctime", formatTime(e->time));
    x.leaf("wxurl", c.server + "/anniv7/lm.jsp?from=wx&lmid=" + e->lmid);
    x.leaf("qqurl", c.server + "/anniv7/lm.jsp?from=qq&lmid=" + e->lmid);
    if (c.flag("detail")) {
        x.open("details");
        // With "self", the owner's own part comes first: what the friends have not taken.
        if (c.flag("self") && c.me && e->owner == c.me->id)
            x.open("detail")
                .leaf("uid", c.me->id)
                .leaf("owner", true)
                .leaf("qb", std::to_string(std::max<int64_t>(0, std::atoll(e->qb.c_str()) - used)))
                .leaf("nickname", c.me->nickname)
                .leaf("pic", photoURL(c, c.me))
                .leaf("ctime", formatTime(e->time))
                .close();
        for (auto& o : e->openers) {
            const User* u = findUser(c.st, o.uid);
            x.open("detail")
                .leaf("uid", o.uid)
                .leaf("owner", c.me && o.uid == c.me->id)
                .leaf("qb", o.qb)
                .leaf("nickname", u ? u->nickname : std::string())
                .leaf("pic", photoURL(c, u))
                .leaf("ctime", formatTime(o.time))
                .close();
        }
        x.close();
    }
}

// Marks an envelope as shared, which its "flag" then shows. Reporting the same envelope again
// succeeds and leaves it shared. Setting changed is what gets the state saved.
void distribute(Ctx& c) {
    Envelope* e = envelopeOf(c);
    if (!e) return;
    if (e->owner != c.me->id) return c.fail(kNotAllowed, "只能分享自己的红包");
    e->shared = true;
    c.changed = true;
}

void addUser(Ctx& c) {
    auto uid = c.require("uid");
    if (!uid) return;
    const User* u = findUser(c.st, *uid);
    if (!u) return c.fail(kNotFound, "用户不存在");
    c.body.leaf("uid", u->id).leaf("nickname", u->nickname).leaf("pic", photoURL(c, u));
}

}  // namespace

// luckyUser and distribute use c.me without a null check, so their routes must keep the login
// flag. AddUser takes its user from the "uid" parameter instead and needs no sign-in. None of the
// routes is cacheable; luckyUser also reads the clock.
void registerCampaignRoutes(Routes& r) {
    r["anniv7/api/GetUser"] = {luckyUser, true};
    r["anniv7/api/GetLuckyMoney"] = {luckyMoney, true};
    r["anniv7/api/Distribute"] = {distribute, true};
    r["AddUser"] = {addUser};
}

}  // namespace demo
