#pragma once
// The answer robot's ties to the rest of the application: the debug access code, the debug log,
// the addresses its cards open, and the screens they open.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
