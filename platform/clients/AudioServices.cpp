#include "platform/clients/AudioServices.h"

#include "platform/clients/SystemSounds.h"

OSStatus AudioServicesCreateSystemSoundID(const std::string& filePath, SystemSoundID* outSystemSoundID) {
    const SystemSoundID id = yv::SystemSounds::shared().create(filePath);
    if (outSystemSoundID) *outSystemSoundID = id;
    return id ? kAudioServicesNoError : kAudioServicesUnsupportedPropertyError;
}

OSStatus AudioServicesDisposeSystemSoundID(SystemSoundID soundID) {
    return yv::SystemSounds::shared().dispose(soundID) ? kAudioServicesNoError : kAudioServicesBadSpecifierSizeError;
}

void AudioServicesPlaySystemSound(SystemSoundID soundID) {
    if (soundID == kSystemSoundID_Vibrate)
        yv::SystemSounds::shared().vibrate();
    else
        yv::SystemSounds::shared().play(soundID);
}

// On a phone an alert sound also vibrates when the ringer is off; the stand-in's ringer is on.
void AudioServicesPlayAlertSound(SystemSoundID soundID) { AudioServicesPlaySystemSound(soundID); }
