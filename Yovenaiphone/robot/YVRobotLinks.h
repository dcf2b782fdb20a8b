#pragma once
// The answer robot's ties to the rest of the application: the debug access code, the debug log,
// the addresses its cards open, and the screens they open.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class UIAlertView;
class UIAlertViewDelegate;
class UIViewController;

// True only when the question is exactly the configured access code (never for an empty one).
bool YVRobotIsDebugAccessCode(const std::string& question);
// Shows the developer panel's entry button.
void YVRobotInstallDebugPanel();
// The developer log the debug mode writes.
void YVRobotDebugLogClear();
void YVRobotDebugLogAppend(const std::string& text);
std::string YVRobotDebugLogText();

// True for an http or https address: the only ones the in-application web page opens.
bool YVRobotIsWebAddress(const std::string& url);
// "tel://" and the number, when the number holds only digits, "+", "-", "#" and blanks (and at
// least one digit); nothing otherwise.
std::optional<std::string> YVRobotTelURL(const std::string& number);
// The encyclopedia site's address (AppConfig::baikeSite, or the API server's scheme and host),
// one "/", then `path` and `text`.
std::string YVRobotLemmaURL(const std::string& path, const std::string& text);

// A usage report: a GET of "report" with "type" = "say", the subtype, key = value (left out when
// there is no value: an item without an id names nothing), the extra pairs and "rid" (empty text
// for none). Fire and forget: nobody reads the answer. The one builder of the robot's reports.
void YVRobotSendReport(const std::string& subtype, const std::string& key, const std::optional<std::string>& value,
                       const std::optional<std::string>& rid,
                       const std::vector<std::pair<std::string, std::string>>& extra = {});

// The in-application web page with the address.
std::shared_ptr<UIViewController> YVRobotMakeWebPage(const std::string& url);
// The question detail screen of the question id.
std::shared_ptr<UIViewController> YVRobotMakeQuestionDetail(const std::optional<std::string>& questionID);
// The user's page of the user id.
std::shared_ptr<UIViewController> YVRobotMakeUserPage(const std::string& userID);
// A place's link as the web page opens it: every "|" written "%7C"; nothing for an absent link,
// "NULL", or an address that is not http or https.
std::optional<std::string> YVRobotRowLinkURL(const std::optional<std::string>& link);
// A row link that is a phone number ("tel:" or "telprompt:", as the places' third link is): handed
// to the system, which offers to call it (the desktop shows the number). False for any other link.
bool YVRobotDialRowLink(const std::optional<std::string>& link);

// A text the cards can show: present and not empty. The robot's answers carry sections and
// values that are present but empty; the cards treat them as absent.
inline bool YVRobotHasText(const std::optional<std::string>& text) { return text && !text->empty(); }

// The dial offer of a place's number: an alert with no title, the number as message, the
// cancel button "取消" and the button "呼叫", told to the delegate. No number (absent or empty)
// offers nothing.
void YVRobotShowDialAlert(const std::optional<std::string>& number,
                          const std::shared_ptr<UIAlertViewDelegate>& delegate);
// The dial offer's answer: "呼叫" opens "tel://" with the number (only a number YVRobotTelURL
// accepts); "取消" does nothing.
void YVRobotDialAlertClicked(UIAlertView* alert, int64_t index, const std::string& number);
