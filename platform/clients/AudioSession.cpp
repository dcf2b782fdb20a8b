/*
 * Keeps the audio session's settings in one process-wide record behind a lock; AVAudioSession
 * objects hold none of it themselves, so any instance reads and writes the same values. Getters
 * return copies taken under the lock. A record-permission request settles the stored permission
 * first, then passes the outcome to its response on the main run loop.
 */
#include "platform/clients/AudioSession.h"

#include <utility>

#include "platform/foundation/Locked.h"
#include "platform/foundation/RunLoop.h"

namespace {
// The session is one per process; its settings are read by the microphone on audio threads.
struct SessionState {
    std::string category = AVAudioSessionCategoryAmbient;
    bool bluetoothInput = false;
    AVAudioSessionRecordPermission permission = AVAudioSessionRecordPermission::Undetermined;
    // Consulted only while the permission is Undetermined; changing it after a decision has no
    // effect until the permission is undetermined again.
    bool answer = true;
};
yv::Locked<SessionState>& state() {
    static yv::Locked<SessionState> s;
    return s;
}
}  // namespace

std::shared_ptr<AVAudioSession> AVAudioSession::sharedInstance() {
    static auto session = std::make_shared<AVAudioSession>();
    return session;
}

bool AVAudioSession::setCategory(const std::string& category) {
    // Compares the text, not pointers; an unknown name returns false and leaves the stored
    // category as it was.
    if (category != AVAudioSessionCategoryAmbient && category != AVAudioSessionCategoryPlayback &&
        category != AVAudioSessionCategoryRecord && category != AVAudioSessionCategoryPlayAndRecord)
        return false;
    state().withLocked([&](SessionState& s) { s.category = category; });
    return true;
}

std::string AVAudioSession::category() const {
    return std::as_const(state()).withLocked([](const SessionState& s) { return s.category; });
}

void AVAudioSession::setOverrideCategoryEnableBluetoothInput(bool enable) {
    state().withLocked([&](SessionState& s) { s.bluetoothInput = enable; });
}

bool AVAudioSession::overrideCategoryEnableBluetoothInput() const {
    return std::as_const(state()).withLocked([](const SessionState& s) { return s.bluetoothInput; });
}

AVAudioSessionRecordPermission AVAudioSession::recordPermission() const {
    return std::as_const(state()).withLocked([](const SessionState& s) { return s.permission; });
}

void AVAudioSession::requestRecordPermission(std::function<void(bool granted)> response) {
    // Deciding and storing under one lock gives concurrent first requests the same outcome. With
    // the default answer, Undetermined becomes Granted; a stored Denied stays Denied and yields
    // false.
    const bool granted = state().withLocked([](SessionState& s) {
        if (s.permission == AVAudioSessionRecordPermission::Undetermined)
            s.permission = s.answer ? AVAudioSessionRecordPermission::Granted : AVAudioSessionRecordPermission::Denied;
        return s.permission == AVAudioSessionRecordPermission::Granted;
    });
    // The platform answered later, never inside the request.
    if (response) yv::RunLoop::main().post([response = std::move(response), granted] { response(granted); });
}

void AVAudioSession::setRecordPermission(AVAudioSessionRecordPermission permission) {
    state().withLocked([&](SessionState& s) { s.permission = permission; });
}

void AVAudioSession::setPermissionAnswer(bool granted) {
    state().withLocked([&](SessionState& s) { s.answer = granted; });
}

void AVAudioSession::resetForTesting() {
    // Also restores the scripted answer; responses already posted still run with the outcome they
    // captured.
    state().withLocked([](SessionState& s) { s = SessionState{}; });
}
