#pragma once
// The speech library's device identifier and its log.
//
// Log lines go to the recognizer's own file, "KZSpeechRecognizer/log.txt" under Documents (no
// other file of the application is touched), which is removed whenever a recognition has handed
// over its last piece. Lines that would carry a request address or recognised text are written
// only when debug logging is on (YV_DEBUG_LOG=1), then also to the standard error.
#include <functional>
#include <string>

class KZRecognizerLogItem {
public:
    // 8 upper-case hex digits: bytes 12 to 15 of the MD5 of the vendor identifier without its
    // dashes, in upper case; worked out once per process. "00000000" without a vendor identifier.
    static std::string imei();
    // The same worked out from a vendor identifier's text.
    static std::string imeiFor(const std::string& vendorIdentifier);

    static void log(const std::string& line);
    // A line with an address or a recognised text: made and written only in debug runs.
    static void logPrivate(const std::function<std::string()>& line);
    static std::string logFilePath();
    static void removeLogFile();

    static bool debugLogging();
    // Tests: debug logging on or off regardless of the environment, and an observer of every
    // line written.
    static void setDebugLoggingForTesting(bool on);
    static void setObserverForTesting(std::function<void(const std::string&)> observer);
    static void resetForTesting();
};
