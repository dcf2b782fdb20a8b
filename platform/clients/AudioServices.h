#pragma once
// The platform's system-sound functions, served by the system sounds stand-in
// (yv::SystemSounds). The sound is named by the path of its file.
#include <cstdint>
#include <string>

using SystemSoundID = uint32_t;
using OSStatus = int32_t;

inline constexpr SystemSoundID kSystemSoundID_Vibrate = 4095;
inline constexpr OSStatus kAudioServicesNoError = 0;
inline constexpr OSStatus kAudioServicesUnsupportedPropertyError = 0x7074793f;  // 'pty?'
inline constexpr OSStatus kAudioServicesBadSpecifierSizeError = 0x73697a3f;     // 'siz?'

// kAudioServicesNoError and a new sound, or an error and 0 in *outSystemSoundID when the file
// is missing or not a sound that can be played.
OSStatus AudioServicesCreateSystemSoundID(const std::string& filePath, SystemSoundID* outSystemSoundID);
OSStatus AudioServicesDisposeSystemSoundID(SystemSoundID soundID);
// kSystemSoundID_Vibrate vibrates; an unknown sound plays nothing.
void AudioServicesPlaySystemSound(SystemSoundID soundID);
void AudioServicesPlayAlertSound(SystemSoundID soundID);
