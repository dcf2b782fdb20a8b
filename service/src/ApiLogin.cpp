// QQ accounts in the "login" exchange. The application signs a QQ account in through the QQ login
// client, and on the device the QQ account server is played by that client's stand-in, which the
// service cannot ask whether a QQ number and SKEY belong together. The service takes the pair as
// that server's word when it has the stand-in's form (a QQ number of 5 to 10 digits, an SKEY of
// "@" and nine letters or digits): it links the QQ number to its service account, making a new
// account for a number it has not seen, keeps the SKEY's digest for it, and hands over to the
// exchange, which checks the pair and gives the ticket as for every other credential.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "service/src/Api.h"

namespace demo {

namespace {

bool isQQNumber(const std::string& s) {
    if (s.size() < 5 || s.size() > 10 || s[0] == '0') return false;
    if (!std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); })) return false;
    return std::stoull(s) <= UINT32_MAX;
}

bool isStandInSKEY(const std::string& s) {
    return s.size() == 10 && s[0] == '@' &&
           std::all_of(s.begin() + 1, s.end(), [](unsigned char c) { return std::isalnum(c); });
}

// The account of a QQ number: the one it signed in before, else a new one.
User& accountOfQQNumber(Ctx& c, const std::string& number) {
    for (auto& [id, u] : c.st.users)
        if (u.qqUin == number) return u;
    const std::string id = std::to_string(++c.st.nextId);
    User& u = c.st.users[id];
    u.id = id;
    u.nickname = u.name = "QQ用户" + number.substr(number.size() - 4);
    u.photo = "yvavatr_01.png";
    u.encodedUid = "yv" + std::to_string(std::stoll(id) * 7 + 3);
    u.qqUin = number;
    return u;
}

}  // namespace

void registerLoginRoutes(Routes& r) {
    auto exchange = r["login"];
    r["login"] = {[exchange](Ctx& c) {
                      const auto uin = c.param("uin");
                      const auto skey = c.param("skey");
                      if (c.value("type") == "qq" && uin && skey && isQQNumber(*uin) && isStandInSKEY(*skey)) {
                          User& u = accountOfQQNumber(c, *uin);
                          u.qqSkey = secretDigest(*skey);
                          c.changed = true;
                      }
                      exchange.handler(c);
                  },
                  exchange.needsLogin};
}

}  // namespace demo
