#pragma once
// User defaults: a persistent dictionary of plain values.
//
// Values are JSON values; data and dates are stored as {"$data": base64} and {"$date": seconds}.
// Registered defaults answer reads but are never written to the file. `synchronize` writes the
// file atomically (temp file and rename) under Library/Preferences; synchronizes from several
// threads write one after another in the order they took their snapshot, so the file is always
// whole and the last synchronize wins. A failed write keeps the changes for the next one.
// A damaged file (not JSON, or not an object) is set aside as "<file>.damaged" and reported
// once (yv::DamagedFiles); the defaults then start empty. Values of unexpected types are
// answered as the accessors below say, never thrown.
#include <cstdint>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/JSONHolder.h"
#include "platform/foundation/NSDate.h"

class NSUserDefaults {
public:
    static NSUserDefaults& standardUserDefaults();
    // Forgets the in-memory state and the registered defaults; the next use reads the file
    // of the current sandbox again (tests, sandbox switch).
    static void resetStandardUserDefaults();

    explicit NSUserDefaults(std::string filePath);

    std::optional<nlohmann::json> objectForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    int64_t integerForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    std::optional<std::string> stringForKey(const std::string& key) const;
    std::optional<NSDate> dateForKey(const std::string& key) const;
    std::optional<std::vector<uint8_t>> dataForKey(const std::string& key) const;
    std::optional<nlohmann::json> dictionaryForKey(const std::string& key) const;
    std::optional<nlohmann::json> arrayForKey(const std::string& key) const;

    void setObject(const nlohmann::json& value, const std::string& key);
    void setBool(bool value, const std::string& key);
    void setInteger(int64_t value, const std::string& key);
    void setDouble(double value, const std::string& key);
    void setString(const std::string& value, const std::string& key);
    void setDate(NSDate value, const std::string& key);
    void setData(const std::vector<uint8_t>& value, const std::string& key);
    void removeObjectForKey(const std::string& key);

    void registerDefaults(const nlohmann::json& defaults);
    // Every value answered now, as one object: the registered defaults overlaid by the values
    // set (the keys a reader can find).
    nlohmann::json dictionaryRepresentation() const;
    bool synchronize();

    const std::string& filePath() const { return path_; }
    // How many times a damaged file was reported (once per load).
    int damagedReports() const { return damagedReports_; }

    static nlohmann::json encodeDate(NSDate d);
    static nlohmann::json encodeData(const std::vector<uint8_t>& d);

private:
    void loadLocked() const;
    std::optional<nlohmann::json> lookupLocked(const std::string& key) const;
    std::string path_;
    mutable std::mutex mu_;
    std::mutex writeMu_;  // held by synchronize from its snapshot to the file's rename
    mutable bool loaded_ = false;
    mutable yv::JSONHolder values_ = yv::JSONHolder::object();
    yv::JSONHolder registered_ = yv::JSONHolder::object();
    mutable int damagedReports_ = 0;
    bool dirty_ = false;
};
