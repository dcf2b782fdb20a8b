/*
 * Registers an observer with TMLog and keeps each message as one "level message" string, behind a
 * mutex shared by the writing callback and the readers.
 */
#pragma once
// Collects the log messages written while it lives.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "TMCommon/TMHelpers/TMLog.h"

class LogCapture {
public:
    LogCapture() {
        TMLog::setObserver([this](const std::string& level, const std::string& message) {
            std::lock_guard lk(mu_);
            lines_.push_back(level + " " + message);
        });
    }
    // The observer holds a raw this, so it is unregistered before the members are destroyed.
    ~LogCapture() { TMLog::setObserver(nullptr); }
    std::vector<std::string> lines() const {
        std::lock_guard lk(mu_);
        return lines_;
    }
    bool contains(const std::string& line) const {
        auto l = lines();
        return std::find(l.begin(), l.end(), line) != l.end();
    }
    void clear() {
        std::lock_guard lk(mu_);
        lines_.clear();
    }

private:
    mutable std::mutex mu_;
    std::vector<std::string> lines_;
};
