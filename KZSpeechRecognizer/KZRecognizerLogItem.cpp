/*
 * Works out the device identifier sent with each speech request and writes the recognizer's log.
 * The log settings and the log file share one lock, so writing a line and removing the file cannot
 * overlap. log() and logPrivate() both end in write(); the private one first asks debugLogging(),
 * where a test's override comes before the build setting and the environment.
 */
#include "KZSpeechRecognizer/KZRecognizerLogItem.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "platform/foundation/Digest.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/Locked.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Text.h"

namespace {
// The settings, and the log file itself: a line is written while the lock is held.
struct LogState {
    std::optional<bool> debugOverride;
    std::function<void(const std::string&)> observer;
};
yv::Locked<LogState>& logState() {
    // Built on first use, so it is ready even for a line logged during another file's static
    // initialisation.
    static yv::Locked<LogState> s;
    return s;
}

void write(const std::string& line, bool toStandardError) {
    auto observer = logState().withLocked([&](const LogState& st) {
        const std::string path = KZRecognizerLogItem::logFilePath();
        yv::Files::createPrivateFolders(std::filesystem::path(path).parent_path().string());
        const std::string text = line + '\n';
        // Opened anew for each line, so logging goes on in a fresh file after removeLogFile(). If
        // opening fails, the line is missing from the file but still reaches the observer.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd >= 0) {
            [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
            ::close(fd);
        }
        // Copied out and called after the lock is released, so an observer may itself log or
        // change the settings.
        return st.observer;
    });
    if (toStandardError) std::cerr << "KZSpeechRecognizer: " << line << std::endl;
    if (observer) observer(line);
}
}  // namespace

std::string KZRecognizerLogItem::imei() {
    static const std::string value = imeiFor(::identifierForVendor());
    return value;
}

std::string KZRecognizerLogItem::imeiFor(const std::string& vendorIdentifier) {
    if (vendorIdentifier.empty()) return "00000000";
    std::string plain;
    for (char c : vendorIdentifier)
        if (c != '-') plain.push_back(c);
    plain = yv::Text::toUpper(plain);
    const auto digest = yv::Digest::md5(plain);
    char out[9];
    // Two digits per byte keep leading zeros: 0A FF 00 1B becomes "0AFF001B", which with the
    // terminator fills the 9 characters.
    std::snprintf(out, sizeof out, "%02X%02X%02X%02X", digest[12], digest[13], digest[14], digest[15]);
    return out;
}

void KZRecognizerLogItem::log(const std::string& line) { write(line, debugLogging()); }

void KZRecognizerLogItem::logPrivate(const std::function<std::string()>& line) {
    if (debugLogging()) write(line(), true);
}

std::string KZRecognizerLogItem::logFilePath() { return yv::Sandbox::documents() + "/KZSpeechRecognizer/log.txt"; }

void KZRecognizerLogItem::removeLogFile() {
    logState().withLocked([](const LogState&) {
        std::error_code ec;
        // With an error code argument, a failed removal does not throw; a file that is not there
        // is no error.
        std::filesystem::remove(logFilePath(), ec);
    });
}

bool KZRecognizerLogItem::debugLogging() {
    if (auto set = logState().withLocked([](const LogState& st) { return st.debugOverride; })) return *set;
#ifdef YV_DEBUG_LOG
    return true;
#else
    const char* v = std::getenv("YV_DEBUG_LOG");
    // Exactly "1" turns it on; "true" or "yes" does not.
    return v && std::string(v) == "1";
#endif
}

void KZRecognizerLogItem::setDebugLoggingForTesting(bool on) {
    logState().withLocked([&](LogState& st) { st.debugOverride = on; });
}

void KZRecognizerLogItem::setObserverForTesting(std::function<void(const std::string&)> observer) {
    logState().withLocked([&](LogState& st) { st.observer = std::move(observer); });
}

void KZRecognizerLogItem::resetForTesting() {
    logState().withLocked([](LogState& st) {
        // Without an override the build setting or the environment decides again, unlike an
        // override of false.
        st.debugOverride.reset();
        st.observer = nullptr;
    });
}
