#pragma once
// The process-wide registry of type descriptors, keyed by the raw type text exactly as a
// declaration wrote it ("NSString*" and "NSString *" are two entries).
//
// Its lock may be taken again by the thread that holds it: building a descriptor from a text
// holds it from the first lookup until the descriptor and every nested one are complete, so
// other threads never see a provisional entry.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

class TMSerializableType;

class TMSerializableTypeManager {
public:
    static TMSerializableTypeManager& sharedInstance();

    // The entry of a raw text, or null.
    const TMSerializableType* typeWithStr(const std::string& rawText) const;
    // Enters a descriptor under a raw text; the registry keeps it for the life of the process.
    void setTypeWithStr(std::shared_ptr<TMSerializableType> type, const std::string& rawText);
    // A snapshot of the entries (raw text -> descriptor).
    std::map<std::string, const TMSerializableType*> nameToType() const;

    std::recursive_mutex& lock() const { return mutex_; }

private:
    friend class TMSerializableType;
    TMSerializableTypeManager() = default;
    // Takes back the provisional entry of a text that turned out not to be supported.
    void removeTypeWithStr(const std::string& rawText);

    mutable std::recursive_mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<TMSerializableType>> nameToType_;
};
