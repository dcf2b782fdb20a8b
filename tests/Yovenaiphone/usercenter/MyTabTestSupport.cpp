/*
 * Turns a plain record of user values into the XML reply of a user request, and lets a test wait
 * until a condition holds.
 */
#include "tests/Yovenaiphone/usercenter/MyTabTestSupport.h"

#include "platform/foundation/RunLoop.h"
#include "tests/support/Settle.h"

namespace mytabtest {

std::string userAnswerXML(const UserAnswer& a) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><yovena>";
    // No status means no result record at all. The message goes in as it stands, so it must
    // already be valid XML text.
    if (a.status)
        xml +=
            "<result><status>" + std::to_string(*a.status) + "</status><message>" + a.message + "</message></result>";
    if (a.withUser)
        xml += "<user id=\"" + a.id + "\"><name>" + a.name + "</name><gender>男</gender><score>" +
               std::to_string(a.score) +
               "</score><stats><numOfBestAnswers>2</numOfBestAnswers><numOfHelpedPeople>7</numOfHelpedPeople>"
               "<numOfAnswers>3</numOfAnswers></stats><level>4</level><settings><qqremind>" +
               (a.qqremind ? "true" : "false") + "</qqremind></settings></user>";
    return xml + "</yovena>";
}

// Returns the outcome of the wait.
bool waitFor(const std::function<bool()>& done) { return testenv::settle(0, done); }

}  // namespace mytabtest
