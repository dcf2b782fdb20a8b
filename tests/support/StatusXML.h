#pragma once
// The service's answer that carries only its result record.
#include <cstdint>
#include <string>

namespace testenv {
// "<yovena><result>" with the status, the message when there is one, and `more` (further
// elements of the result record, e.g. "<millis>7</millis>").
inline std::string statusXML(int64_t status, const std::string& message = "", const std::string& more = "") {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><yovena><result><status>" + std::to_string(status) + "</status>";
    if (!message.empty()) xml += "<message>" + message + "</message>";
    return xml + more + "</result></yovena>";
}
}  // namespace testenv
