#pragma once
// The application's audio session: its category, the Bluetooth-input override and the record
// permission.
//
// Permission: undetermined until asked. requestRecordPermission() asks once (the stand-in's
// answer is "granted" unless a test scripts another) and answers on the main queue; a later
// request answers with the stored decision. A denied permission makes the microphone silent.
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/NSObject.h"

enum class AVAudioSessionRecordPermission { Undetermined, Denied, Granted };

inline constexpr const char* AVAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
inline constexpr const char* AVAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
inline constexpr const char* AVAudioSessionCategoryRecord = "AVAudioSessionCategoryRecord";
inline constexpr const char* AVAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";

class AVAudioSession : public NSObject {
public:
    static std::shared_ptr<AVAudioSession> sharedInstance();

    bool setCategory(const std::string& category);
    std::string category() const;
    // The override that lets a Bluetooth headset's microphone be the input.
    void setOverrideCategoryEnableBluetoothInput(bool enable);
    bool overrideCategoryEnableBluetoothInput() const;

    AVAudioSessionRecordPermission recordPermission() const;
    void requestRecordPermission(std::function<void(bool granted)> response);

    // ---- scripting (tests) ------------------------------------------------------------------
    void setRecordPermission(AVAudioSessionRecordPermission permission);
    // What the next first request is answered with.
    void setPermissionAnswer(bool granted);
    static void resetForTesting();
};
