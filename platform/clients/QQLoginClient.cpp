/*
 * Plays the QQ sign-in, server included. Each login call checks its arguments, sets up a Pending
 * and picks an answer, the next scripted one if there is any and otherwise one worked out from the
 * stored records; answerLater() then brings it to deliver(), which asks for a picture code,
 * reports the failure, or stores the signatures and reports success. Quick login goes through the
 * QQ application: the URL it returns is checked by decodeQuickLoginResult(), and
 * exchangeSignature() then uses up the grant. Script, picture code and grant are common to all
 * clients, while the login in progress belongs to one.
 */
#include "platform/clients/QQLoginClient.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/clients/ClientURL.h"
#include "platform/clients/OutsideApplication.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SecureRandom.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"

namespace yv {

namespace {
constexpr const char* kKeychainService = "yv.qq.login";
// In seconds, like now(): thirty days, or 2,592,000.
constexpr double kPasswordSignatureLife = 30 * 86400.0;
constexpr double kSKEYLife = 86400.0;
const char* const kPictureWording = "为了您的帐号安全，请输入图中字符";
const char* const kWrongPictureWording = "验证码错误，请重新输入";

double now() { return RunLoop::main().now(); }

// Each random byte picks a character by its remainder: with the ten digits, a byte of 137 gives 7.
// The alphabet must not be empty, as its size is the divisor.
std::string randomText(size_t length, const std::string& alphabet) {
    std::vector<unsigned char> bytes(length);
    SecureRandom::fill(bytes.data(), bytes.size());
    std::string out;
    for (auto b : bytes) out.push_back(alphabet[b % alphabet.size()]);
    return out;
}

// The order of the tests matters: the length bounds come first, so account[0] exists and the
// conversion cannot overflow. Ten digits can still be too many for 32 bits: 4294967295 passes and
// 4294967296 does not. deliver() relies on this when it narrows the number to uint32_t.
bool isQQNumber(const std::string& account) {
    return account.size() >= 5 && account.size() <= 10 &&
           std::all_of(account.begin(), account.end(), [](unsigned char c) { return std::isdigit(c); }) &&
           account[0] != '0' && std::stoull(account) <= UINT32_MAX;
}

// What the client keeps on the device: the last account and, per account, whether the device
// passed the picture check and until when its signatures hold. The signatures themselves are in
// the keychain.
struct Account {
    bool verified = false;
    double passwordUntil = 0;
    double skeyUntil = 0;
};
// Loaded whole before each use and written whole after a change, with no copy kept in memory, so
// one client sees at once what another has saved.
struct Store {
    std::optional<std::string> lastAccount;
    std::map<std::string, Account> accounts;

    static std::string path() { return Sandbox::library() + "/QQLoginClient/accounts.json"; }
    static Store load() {
        Store s;
        // The file holds a few accounts; one far larger was not written by the client.
        const auto text = Files::read(path(), 1 << 20);
        if (!text) return s;
        // Parsing without exceptions gives a discarded value for malformed text. That is not an
        // object, so a damaged file reads as an empty store, the same as a missing one.
        const auto j = nlohmann::json::parse(*text, nullptr, false);
        if (!j.is_object()) return s;
        if (auto last = j.find("lastAccount"); last != j.end() && last->is_string())
            s.lastAccount = last->get<std::string>();
        // Each field by its type: one of another type reads as absent, never as a throw.
        auto flag = [](const nlohmann::json& account, const char* key) {
            const auto it = account.find(key);
            return it != account.end() && it->is_boolean() && it->get<bool>();
        };
        auto time = [](const nlohmann::json& account, const char* key) {
            const auto it = account.find(key);
            return it != account.end() && it->is_number() ? it->get<double>() : 0.0;
        };
        if (auto accounts = j.find("accounts"); accounts != j.end() && accounts->is_object())
            for (auto it = accounts->begin(); it != accounts->end(); ++it) {
                // A malformed entry costs only its own account; the others are still read.
                if (!it->is_object()) continue;
                Account a;
                a.verified = flag(*it, "verified");
                a.passwordUntil = time(*it, "passwordUntil");
                a.skeyUntil = time(*it, "skeyUntil");
                s.accounts[it.key()] = a;
            }
        return s;
    }
    void save() const {
        nlohmann::json j = nlohmann::json::object();
        if (lastAccount) j["lastAccount"] = *lastAccount;
        j["accounts"] = nlohmann::json::object();
        for (const auto& [name, a] : accounts)
            j["accounts"][name] = {
                {"verified", a.verified}, {"passwordUntil", a.passwordUntil}, {"skeyUntil", a.skeyUntil}};
        // Mode 0600 lets only the file's owner read and write it.
        Files::writeAtomically(path(), j.dump(), 0600);
    }
};

std::string secretKey(const std::string& account, const char* name) { return account + "/" + name; }

// Both halves must hold: the deadline in the account file has not passed and the keychain still
// has the entry. A deadline of 0, the default and what clearAccountData() sets, counts as expired.
bool validSecret(const std::string& account, const char* name, double until) {
    return until > now() && Keychain::password(kKeychainService, secretKey(account, name)).has_value();
}

// Process-wide: the QQ application's state as the client sees it.
struct Shared {
    QQLoginClient::Script script;
    std::string pictureCode;
    // The quick login the QQ application was opened for, and the QQ number it has just signed in.
    std::string pendingGrant, pendingScheme;
    // Set by decodeQuickLoginResult() and used up by the next exchangeSignature() for the same
    // number.
    std::string grantedAccount;
};
Shared& shared() {
    static auto* s = new Shared();
    return *s;
}

// The picture of the code: 130 × 53 units drawn at 200 × 82 pixels, the pixels of the login form's
// 100 × 41-point code view at the device scale.
std::vector<uint8_t> drawPicture(const std::string& code) {
    CairoCanvas canvas(130, 53, 200.0 / 130);
    canvas.fillRect(CGRectMake(0, 0, 130, 53), UIColor(0.93, 0.95, 0.98));
    const std::string noise = randomText(24, "0123456789");
    // Four digits are set aside for each line and the first two used, which makes six lines out of
    // 24. A digit of 3 puts an end at 5 + 3 × 4.5 = 18.5, and the range is 5 to 45.5, inside the
    // height of 53.
    for (size_t i = 0; i + 3 < noise.size(); i += 4) {
        const double y1 = 5 + (noise[i] - '0') * 4.5, y2 = 5 + (noise[i + 1] - '0') * 4.5;
        canvas.drawLine(CGPointMake(0, y1), CGPointMake(130, y2), UIColor(0.55, 0.6, 0.75, 0.7), 1);
    }
    TextStyle style;
    style.font = UIFont::boldSystemFontOfSize(30);
    for (size_t i = 0; i < code.size(); ++i) {
        // Takes the same digits again to move each character up or down by at most 4.5 units. The
        // code must not be longer than the 24 digits of noise; deliver() passes four characters,
        // whose boxes start at 10, 38, 66 and 94.
        const double shift = (noise[i] - '0') - 4.5;
        style.color = UIColor::colorWithRed(0.1 + 0.15 * (i % 3), 0.2, 0.5 - 0.1 * (i % 2));
        canvas.drawText({{code.substr(i, 1), style.font, style.color}}, CGRectMake(10 + 28.0 * i, 8 + shift, 30, 40),
                        style);
    }
    auto image = canvas.snapshot();
    return image ? image->pngData() : std::vector<uint8_t>{};
}

std::string lowerCase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}
}  // namespace

// ---- server answers ----

QQServerAnswer QQServerAnswer::success() { return {}; }
QQServerAnswer QQServerAnswer::successWithoutSKEY() {
    QQServerAnswer a;
    a.withSKEY = false;
    return a;
}
QQServerAnswer QQServerAnswer::successWithoutBasicInfo() {
    QQServerAnswer a;
    a.withBasicInfo = false;
    return a;
}
// Carries only the wording. The code and its picture are made in deliver(), so each delivery of
// such an answer shows a new one.
QQServerAnswer QQServerAnswer::pictureNeeded() {
    QQServerAnswer a;
    a.kind = Kind::Picture;
    a.wording = kPictureWording;
    return a;
}
QQServerAnswer QQServerAnswer::wrongPicture() {
    QQServerAnswer a = pictureNeeded();
    a.wording = kWrongPictureWording;
    return a;
}
QQServerAnswer QQServerAnswer::wrongPassword() {
    return failure(QQLoginClient::kResultWrongPassword, "您输入的帐号或密码不正确，请重新输入。");
}
QQServerAnswer QQServerAnswer::networkTimeout() { return failure(QQLoginClient::kResultTimeout); }
QQServerAnswer QQServerAnswer::noNetwork() { return failure(QQLoginClient::kResultNoNetwork); }
// Without a message the delegate gets the code alone and no QQErrorInfo.
QQServerAnswer QQServerAnswer::failure(int32_t code, std::optional<std::string> message) {
    QQServerAnswer a;
    a.kind = Kind::Failure;
    a.code = code;
    a.message = std::move(message);
    return a;
}

// ---- the client ----

struct QQLoginClient::Pending {
    std::string account;
    // The signatures asked for, one bit each; deliver() leaves out those whose bit is not set.
    uint32_t bitmap = 0;
    bool passwordLogin = false;
    bool quickLogin = false;  // the exchange for the QQ number a quick login has just signed in
    // Weak, so a login does not keep its delegate alive. If the delegate is gone when the answer
    // comes, the login still completes and its records are stored, but nobody is told.
    std::weak_ptr<QQLoginClientDelegate> target;
    // True from the delivery of a picture until a code is sent in. checkPictureCode() and
    // refreshPictureCode() do nothing useful outside that span and turn the call away.
    bool awaitingPicture = false;
};

QQLoginClient::QQLoginClient(std::string version) : version_(std::move(version)) {}

QQLoginClient::Script& QQLoginClient::script() { return shared().script; }

std::string QQLoginClient::currentPictureCode() { return shared().pictureCode; }

// Clears the script, the picture code and the grants. The account file and the keychain entries
// are not touched here.
void QQLoginClient::resetForTesting() { shared() = Shared{}; }

std::optional<std::string> QQLoginClient::lastAccount() const { return Store::load().lastAccount; }

// A1 is the entry deliver() writes after a password or quick login. It stands for the password,
// which is itself not stored.
bool QQLoginClient::hasStoredPassword(const std::string& account) const {
    const auto store = Store::load();
    auto it = store.accounts.find(account);
    return it != store.accounts.end() && validSecret(account, "A1", it->second.passwordUntil);
}

bool QQLoginClient::needsPassword(const std::string& account, uint32_t) const { return !hasStoredPassword(account); }

bool QQLoginClient::hasValidSignature(const std::string& account, uint32_t, uint32_t sigType) const {
    if (sigType != kSigSKEY) return false;  // the only signature the client keeps besides the password's
    const auto store = Store::load();
    auto it = store.accounts.find(account);
    return it != store.accounts.end() && validSecret(account, "SKEY", it->second.skeyUntil);
}

// Ends both signatures but keeps the verified mark and the last account, so the next login with
// the right password goes through without a picture.
void QQLoginClient::clearAccountData(const std::string& account) {
    Keychain::remove(kKeychainService, secretKey(account, "A1"));
    Keychain::remove(kKeychainService, secretKey(account, "SKEY"));
    auto store = Store::load();
    // Saves only if there is a record to change, so clearing an unknown account does not create
    // one.
    if (auto it = store.accounts.find(account); it != store.accounts.end()) {
        it->second.passwordUntil = it->second.skeyUntil = 0;
        store.save();
    }
}

// A client has one login at a time: starting another cancels the answers of the one before, whose
// delegate then hears nothing more. Without a target of its own the login reports to delegate_.
int32_t QQLoginClient::start(const std::string& account, uint32_t sigBitmap, bool passwordLogin,
                             const std::shared_ptr<QQLoginClientDelegate>& target) {
    answers_.cancel();
    pending_ = std::make_shared<Pending>();
    pending_->account = account;
    pending_->bitmap = sigBitmap;
    pending_->passwordLogin = passwordLogin;
    pending_->target = target ? std::weak_ptr<QQLoginClientDelegate>(target) : delegate_;
    return kResultOK;
}

int32_t QQLoginClient::loginWithPassword(const std::string& account, uint32_t, uint32_t sigBitmap,
                                         const std::optional<std::string>& password, int32_t loginFlag,
                                         const std::shared_ptr<QQLoginClientDelegate>& target) {
    auto& s = shared();
    // Taken out of the script as it is read, so it makes just one call fail. The failure is the
    // return value alone; no delegate call follows.
    if (auto code = std::exchange(s.script.nextStartCode, std::nullopt)) return *code;
    const bool stored = loginFlag == kLoginFlagStoredPassword;
    // Checked before start(), so a bad call leaves a login already in progress undisturbed. It
    // also ensures there is a password to dereference further down when the stored one is not
    // used.
    if (!isQQNumber(account) || (!stored && !password)) return kResultBadArgument;
    start(account, sigBitmap, true, target);
    QQServerAnswer answer;
    // A scripted answer replaces the checks below entirely: with a success scripted, even a wrong
    // password signs in.
    if (!s.script.answers.empty()) {
        answer = s.script.answers.front();
        s.script.answers.pop_front();
    } else {
        const auto store = Store::load();
        const auto it = store.accounts.find(account);
        // Matters only once the password is accepted: a device that has not yet passed the picture
        // check for this account is asked for it, and later logins succeed directly.
        const bool verified = it != store.accounts.end() && it->second.verified;
        const bool accepted = stored ? hasStoredPassword(account) : *password == AppConfig::shared().qqDemoPassword;
        if (!accepted)
            answer = stored ? QQServerAnswer::failure(kResultPasswordNeeded, "登录已过期，请重新输入密码")
                            : QQServerAnswer::wrongPassword();
        else
            answer = verified ? QQServerAnswer::success() : QQServerAnswer::pictureNeeded();
    }
    answerLater(answer);
    return kResultOK;
}

int32_t QQLoginClient::exchangeSignature(const std::string& account, uint32_t, uint32_t sigBitmap,
                                         const std::shared_ptr<QQLoginClientDelegate>& target) {
    auto& s = shared();
    if (auto code = std::exchange(s.script.nextStartCode, std::nullopt)) return *code;
    if (!isQQNumber(account)) return kResultBadArgument;
    // An exchange can rest on either a fresh quick login for this very number or a stored password
    // signature that still holds.
    const bool granted = !s.grantedAccount.empty() && s.grantedAccount == account;
    const bool stored = hasStoredPassword(account);
    start(account, sigBitmap, false, target);
    // Has to follow start(), which replaces the Pending. It makes deliver() store the long-lived
    // signature, which a plain exchange does not renew.
    pending_->quickLogin = granted;
    // Used up before the answer is chosen, so a scripted failure spends it as well.
    if (granted) s.grantedAccount.clear();  // a quick login signs in once
    QQServerAnswer answer;
    if (!s.script.answers.empty()) {
        answer = s.script.answers.front();
        s.script.answers.pop_front();
    } else {
        answer = granted || stored ? QQServerAnswer::success()
                                   : QQServerAnswer::failure(kResultPasswordNeeded, "登录已过期，请重新输入密码");
    }
    answerLater(answer);
    return kResultOK;
}

int32_t QQLoginClient::checkPictureCode(const std::string& code, const std::shared_ptr<QQLoginClientDelegate>& target) {
    auto& s = shared();
    // Returns before the picture is marked as dealt with, so the same code can be sent again.
    if (auto start = std::exchange(s.script.nextStartCode, std::nullopt)) return *start;
    if (!pending_ || !pending_->awaitingPicture) return kResultGeneralError;
    if (target) pending_->target = target;
    // A second code sent before the answer arrives is refused with kResultGeneralError. A wrong
    // code leads to a new picture, and its delivery sets the flag again.
    pending_->awaitingPicture = false;
    answers_.cancel();  // a picture asked for before is no longer wanted
    QQServerAnswer answer;
    if (!s.script.answers.empty()) {
        answer = s.script.answers.front();
        s.script.answers.pop_front();
    } else {
        // Case is ignored, so ab3k matches AB3K; an empty entry is wrong.
        answer = !code.empty() && lowerCase(code) == lowerCase(s.pictureCode) ? QQServerAnswer::success()
                                                                              : QQServerAnswer::wrongPicture();
    }
    answerLater(answer);
    return kResultOK;
}

void QQLoginClient::refreshPictureCode(const std::shared_ptr<QQLoginClientDelegate>& target) {
    if (!pending_ || !pending_->awaitingPicture) return;
    if (target) pending_->target = target;
    // Goes past the scripted answers and uses none of them. The old code stays valid until the new
    // picture is delivered, and sending it in the meantime cancels the new one.
    answerLater(QQServerAnswer::pictureNeeded());
}

// Ends the login silently: the delegate gets neither a success nor a failure.
void QQLoginClient::resetLogin() {
    answers_.cancel();
    pending_.reset();
}

void QQLoginClient::answerLater(QQServerAnswer answer) {
    RunLoop::main().postDelayed(shared().script.answerDelay,
                                answers_.bind(this, [answer = std::move(answer)](QQLoginClient& client) {
                                    // An answer can outlive its login, because delivering another
                                    // one may have ended it. deliver() needs a Pending, so such an
                                    // answer is dropped here.
                                    if (client.pending_) client.deliver(answer);
                                }));
}

void QQLoginClient::deliver(const QQServerAnswer& answer) {
    // A delegate may let go of the client from inside its callback; this reference keeps the
    // client alive until the method returns.
    auto keep = self<QQLoginClient>();
    // Held locally because pending_ is reset before the delegate is called, while account still
    // refers to the string inside it.
    auto pending = pending_;
    auto target = pending->target.lock();
    const std::string& account = pending->account;
    switch (answer.kind) {
        case QQServerAnswer::Kind::Picture: {
            // Set before the delegate is called, so it may send a code or ask for another picture
            // straight from the callback.
            pending->awaitingPicture = true;
            shared().pictureCode = randomText(4, "ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
            if (target) target->qqLoginNeedsPicture(account, drawPicture(shared().pictureCode), answer.wording);
            return;
        }
        case QQServerAnswer::Kind::Failure: {
            // The login is over before the delegate hears of it, so a new login started from the
            // callback is not wiped out afterwards. The success path keeps the same order.
            pending_.reset();
            std::optional<QQErrorInfo> info;
            if (answer.message) info = QQErrorInfo{*answer.message};
            if (target) target->qqLoginFailed(account, answer.code, info);
            return;
        }
        case QQServerAnswer::Kind::Success:
            break;
    }
    pending_.reset();
    // The server signed the account in: keep what the device keeps.
    auto store = Store::load();
    // Creates the record on an account's first sign-in. Later changes go through this reference
    // and reach the disk in the save() further down.
    auto& record = store.accounts[account];
    record.verified = true;
    store.lastAccount = account;
    // The QQ application signed the account in on this device as a password would: a quick login
    // leaves the same long-lived signature, so later starts restore it without the password.
    if (pending->passwordLogin || pending->quickLogin) {
        // The content is random, since validSecret() asks only whether the entry exists and its
        // deadline holds. Each password login, one with the stored password included, starts the
        // thirty days again.
        Keychain::setPassword(kKeychainService, secretKey(account, "A1"), randomText(32, "0123456789abcdef"));
        record.passwordUntil = now() + kPasswordSignatureLife;
    }
    std::vector<QQSignature> signatures;
    // Adds a signature only when the caller's bitmap asked for it.
    auto sign = [&](uint32_t bit, const char* name, std::string data) {
        if (!(pending->bitmap & bit)) return;
        signatures.push_back({name, std::vector<uint8_t>(data.begin(), data.end())});
    };
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // In the order of their bits.
    sign(kSigLSKEY, "LSKEY", randomText(16, alphabet));
    if (answer.withSKEY) {
        const std::string skey = "@" + randomText(9, alphabet);
        sign(kSigSKEY, "SKEY", skey);
        // The keychain gets the same text as the delegate, and only if it was asked for. A login
        // without it leaves an earlier SKEY and its deadline as they were.
        if (pending->bitmap & kSigSKEY) {
            Keychain::setPassword(kKeychainService, secretKey(account, "SKEY"), skey);
            record.skeyUntil = now() + kSKEYLife;
        }
    }
    sign(kSigVKEY, "VKEY", randomText(32, "0123456789abcdef"));
    sign(kSigSTWEB, "STWEB", randomText(48, "0123456789ABCDEF"));
    // Saved before the delegate is told, so lastAccount() and hasStoredPassword() already give the
    // new state inside its callback.
    store.save();
    std::optional<QQBasicInfo> info;
    // Fits in 32 bits because the calls that start a login let only numbers accepted by
    // isQQNumber() through.
    if (answer.withBasicInfo) info = QQBasicInfo{static_cast<uint32_t>(std::stoul(account))};
    if (target) target->qqLoginSucceeded(account, signatures, info);
}

// ---- quick login through the QQ application ----

bool QQLoginClient::canQuickLogin(const std::string& scheme) const {
    // An empty scheme is refused because the answer comes back as a URL of that scheme.
    return OutsideApplication::isInstalled(OutsideApplication::App::QQ) && !scheme.empty();
}

// True means that the QQ application was opened, not that anyone signed in; the outcome arrives
// later as a URL for decodeQuickLoginResult().
bool QQLoginClient::quickLogin(uint32_t, uint32_t, const std::string& scheme) {
    if (!canQuickLogin(scheme)) return false;
    auto& s = shared();
    const auto& config = AppConfig::shared();
    // A new grant replaces the one before, so a late approval of an earlier quick login no longer
    // matches.
    s.pendingGrant = randomText(32, "0123456789abcdef");
    s.pendingScheme = scheme;
    // Only the approval carries the number and the grant. A cancel differs by its action of 2, and
    // a failure by a result other than that of the other two.
    const std::string approve =
        ClientURL::make(scheme, kQuickLoginHost, kQuickLoginPath,
                        {{"action", "1"}, {"result", "0"}, {"uin", config.qqDemoAccount}, {"grant", s.pendingGrant}});
    const std::string cancel =
        ClientURL::make(scheme, kQuickLoginHost, kQuickLoginPath, {{"action", "2"}, {"result", "0"}});
    const std::string fail = ClientURL::make(scheme, kQuickLoginHost, kQuickLoginPath,
                                             {{"action", "1"}, {"result", std::to_string(kResultGeneralError)}});
    // With a scripted consent no screen appears, and the chosen URL comes back after the delay.
    if (s.script.consent) {
        const auto consent = *s.script.consent;
        OutsideApplication::answerLater(s.script.consentDelay,
                                        consent == ConsentAnswer::Approve  ? approve
                                        : consent == ConsentAnswer::Cancel ? cancel
                                                                           : fail,
                                        config.qqBundleId);
        return true;
    }
    OutsideApplication::Screen screen;
    screen.appName = "QQ";
    screen.tintRed = 0.07, screen.tintGreen = 0.72, screen.tintBlue = 0.96;
    screen.title = "授权登录";
    screen.lines = {BundleInfo::main().displayName + " 申请使用你的QQ帐号登录", "QQ帐号：" + config.qqDemoAccount};
    // The actions run long after this method has returned, so they hold copies of the URL and of
    // the sender.
    const std::string source = config.qqBundleId;
    screen.buttons = {
        {"授权并登录", true, [approve, source] { OutsideApplication::returnToApplication(approve, source); }},
        {"取消", false, [cancel, source] { OutsideApplication::returnToApplication(cancel, source); }}};
    OutsideApplication::show(std::move(screen));
    return true;
}

// Returns the result code, with the action and the number in the two references. Both start at
// zero, and uin stays zero unless the grant is accepted.
int32_t QQLoginClient::decodeQuickLoginResult(const std::string& url, int32_t& action, uint64_t& uin) {
    action = 0;
    uin = 0;
    auto& s = shared();
    const auto parts = ClientURL::parse(url);
    // No scheme on record means that no quick login was asked for. A URL refused here leaves the
    // grant in place, so the real answer can still follow.
    if (s.pendingScheme.empty() || parts.scheme != lowerCase(s.pendingScheme) || parts.host != kQuickLoginHost ||
        parts.path != kQuickLoginPath)
        return kResultQuickLoginRefused;
    // An optional "-" and at least one digit ("-" alone is no number).
    auto number = [&](const char* name) -> std::optional<long long> {
        auto v = parts.value(name);
        // At most 18 characters, sign included, always fit a long long, so stoll below cannot go
        // out of range.
        if (!v || v->empty() || v->size() > 18) return std::nullopt;
        const size_t sign = v->front() == '-' ? 1 : 0;
        if (v->size() == sign ||
            !std::all_of(v->begin() + sign, v->end(), [](unsigned char c) { return std::isdigit(c); }))
            return std::nullopt;
        return std::stoll(*v);
    };
    const auto a = number("action"), r = number("result");
    if (!a || !r) return kResultQuickLoginRefused;
    action = static_cast<int32_t>(*a);
    // A cancel or a failure finishes the quick login and forgets its grant. A cancel comes back as
    // 0 with an action of 2, so a caller has to look at the action and not only at the returned
    // code.
    if (action != kActionLogin || *r != 0) {
        s.pendingGrant.clear();
        return static_cast<int32_t>(*r);
    }
    const auto grant = parts.value("grant");
    const auto account = parts.value("uin");
    // Only the answer to the quick login this client asked for signs in, and only once.
    if (!grant || s.pendingGrant.empty() || *grant != s.pendingGrant || !account || !isQQNumber(*account))
        return kResultQuickLoginRefused;
    // Emptied on success, so decoding the same URL again is refused.
    s.pendingGrant.clear();
    // Nothing is signed in yet: the number waits for an exchangeSignature() with the same account.
    s.grantedAccount = *account;
    uin = std::stoull(*account);
    return kResultOK;
}

}  // namespace yv
