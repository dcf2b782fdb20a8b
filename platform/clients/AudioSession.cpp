#include "platform/clients/AudioSession.h"

#include <mutex>

#include "platform/foundation/RunLoop.h"

namespace {
// The session is one per process; its settings are read by the microphone on audio threads.
struct SessionState {
    std::mutex mu;
    std::string category = AVAudioSessionCategoryAmbient;
    bool bluetoothInput = false;
    AVAudioSessionRecordPermission permission = AVAudioSessionRecordPermission::Undetermined;
    bool answer = true;
};
SessionState& state() {
    static SessionState s;
    return s;
}
}  // namespace

std::shared_ptr<AVAudioSession> AVAudioSession::sharedInstance() {
    static auto session = std::make_shared<AVAudioSession>();
    return session;
}

bool AVAudioSession::setCategory(const std::string& category) {
    if (category != AVAudioSessionCategoryAmbient && category != AVAudioSessionCategoryPlayback &&
        category != AVAudioSessionCategoryRecord && category != AVAudioSessionCategoryPlayAndRecord)
        return false;
    std::lock_guard lk(state().mu);
    state().category = category;
    return true;
}

std::string AVAudioSession::category() const {
    std::lock_guard lk(state().mu);
    return state().category;
}

void AVAudioSession::setOverrideCategoryEnableBluetoothInput(bool enable) {
    std::lock_guard lk(state().mu);
    state().bluetoothInput = enable;
}

bool AVAudioSession::overrideCategoryEnableBluetoothInput() const {
    std::lock_guard lk(state().mu);
    return state().bluetoothInput;
}

AVAudioSessionRecordPermission AVAudioSession::recordPermission() const {
    std::lock_guard lk(state().mu);
    return state().permission;
}

void AVAudioSession::requestRecordPermission(std::function<void(bool granted)> response) {
    bool granted;
    {
        std::lock_guard lk(state().mu);
        if (state().permission == AVAudioSessionRecordPermission::Undetermined)
            state().permission =
                state().answer ? AVAudioSessionRecordPermission::Granted : AVAudioSessionRecordPermission::Denied;
        granted = state().permission == AVAudioSessionRecordPermission::Granted;
    }
    // The platform answered later, never inside the request.
    if (response) yv::RunLoop::main().post([response = std::move(response), granted] { response(granted); });
}

void AVAudioSession::setRecordPermission(AVAudioSessionRecordPermission permission) {
    std::lock_guard lk(state().mu);
    state().permission = permission;
}

void AVAudioSession::setPermissionAnswer(bool granted) {
    std::lock_guard lk(state().mu);
    state().answer = granted;
}

void AVAudioSession::resetForTesting() {
    std::lock_guard lk(state().mu);
    state().category = AVAudioSessionCategoryAmbient;
    state().bluetoothInput = false;
    state().permission = AVAudioSessionRecordPermission::Undetermined;
    state().answer = true;
}
