#include "KZSpeechRecognizer/KZSpeechRecognizer.h"

#include <chrono>
#include <cinttypes>
#include <cmath>
#include <nlohmann/json.hpp>
#include <thread>

#include "KZSpeechRecognizer/KZRecognizeHttpRequest.h"
#include "KZSpeechRecognizer/KZRecognizerLogItem.h"
#include "KZSpeechRecognizer/KZRequestQueue.h"
#include "KZSpeechRecognizer/KZSerialQueue.h"
#include "KZSpeechRecognizer/KZSpeexHelper.h"
#include "KZSpeechRecognizer/Recorder.h"
#include "platform/foundation/NSTimer.h"

namespace {
// The level meter ticks at the screen's refresh rate.
constexpr double kDisplayInterval = 1.0 / 60.0;

NSError makeError(const char* name, int code, const std::optional<std::string>& message) {
    NSError e(name, code);
    e.userInfo["msg"] = message && !message->empty() ? *message : std::string("unknow");
    return e;
}

std::mutex& sharedMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<KZSpeechRecognizer>& sharedSlot() {
    static std::shared_ptr<KZSpeechRecognizer> s;
    return s;
}
}  // namespace

// One recognition: everything that starts empty at start() and belongs to it alone. It is also
// the recorder's delegate for its recording, so the recorder's calls name their recognition.
struct KZSpeechRecognizer::Recognition : KZRecognizerRecorderDelegate,
                                         std::enable_shared_from_this<KZSpeechRecognizer::Recognition> {
    std::weak_ptr<KZSpeechRecognizer> owner;
    std::string requestStartTime;

    // Audio thread (made on the main thread before the recording starts).
    std::unique_ptr<KZSpeexHelper> speexHelper = std::make_unique<KZSpeexHelper>();

    // The lock makes the audio thread's final flush and the main thread's finish exclusive.
    std::mutex lock;
    std::vector<uint8_t> encodedData;
    bool encodeComplete = false;
    int currentRequestIndex = 0;
    std::shared_ptr<KZRequestQueue> requestQueue;

    // Answers (request threads, one at a time) and the main thread's time-out.
    std::atomic<int> decodeParts{0};
    std::mutex resultsMu;
    std::vector<std::string> recognizeResultsArr;

    // Main thread only.
    std::shared_ptr<NSTimer> recognizeTimer, volumeTimer, volumeTimer1;

    Results results() {
        std::lock_guard lk(resultsMu);
        return recognizeResultsArr;
    }
    Results appendResults(const std::vector<std::string>& texts) {
        std::lock_guard lk(resultsMu);
        recognizeResultsArr.insert(recognizeResultsArr.end(), texts.begin(), texts.end());
        return recognizeResultsArr;
    }

    void onGetVadDataSampleRateChannel(const std::vector<uint8_t>* data, int, int) override {
        if (auto o = owner.lock()) o->voicedAudio(shared_from_this(), data);
    }
    void recordCompleteWithStatusStopReasonErrorCode(int status, int, int) override {
        if (auto o = owner.lock()) o->recordComplete(shared_from_this(), status);
    }
};

// ---- the shared object ---------------------------------------------------------------------

std::shared_ptr<KZSpeechRecognizer> KZSpeechRecognizer::init() {
    std::lock_guard lk(sharedMutex());
    if (sharedSlot()) return nullptr;
    sharedSlot() = std::make_shared<KZSpeechRecognizer>();
    return sharedSlot();
}

std::shared_ptr<KZSpeechRecognizer> KZSpeechRecognizer::sharedSpeechRecognizer() {
    {
        std::lock_guard lk(sharedMutex());
        if (sharedSlot()) return sharedSlot();
    }
    if (auto made = init()) return made;
    std::lock_guard lk(sharedMutex());
    return sharedSlot();
}

KZSpeechRecognizer::KZSpeechRecognizer()
    : recorder_(Recorder::initDefault()),
      operationQueue_(std::make_unique<KZSerialQueue>("com.kazel.KZSpeechRecognizer")) {}

KZSpeechRecognizer::~KZSpeechRecognizer() = default;

void KZSpeechRecognizer::setDelegate(const std::shared_ptr<KZSpeechRecognizerDelegate>& delegate) {
    std::lock_guard lk(mu_);
    delegate_ = delegate;
}

std::shared_ptr<KZSpeechRecognizerDelegate> KZSpeechRecognizer::delegate() const {
    std::lock_guard lk(mu_);
    return delegate_.lock();
}

void KZSpeechRecognizer::setEnableRecordFile(bool enable) { saveRecordFile_ = enable; }

void KZSpeechRecognizer::setEnableRecordFileForShared(bool enable) {
    sharedSpeechRecognizer()->setEnableRecordFile(enable);
}

int KZSpeechRecognizer::volume() const {
    float average = 0, peak = 0;
    recorder_->CurrentLevelMeterWithPeakPower(average, peak);
    return static_cast<int>(average * 100);
}

bool KZSpeechRecognizer::isCurrent(const RecognitionPtr& rec) const {
    std::lock_guard lk(mu_);
    return rec && current_ == rec;
}

KZSpeechRecognizer::RecognitionPtr KZSpeechRecognizer::current() const {
    std::lock_guard lk(mu_);
    return current_;
}

void KZSpeechRecognizer::onMain(const RecognitionPtr& rec, std::function<void()> block) {
    std::weak_ptr<KZSpeechRecognizer> weakSelf = self<KZSpeechRecognizer>();
    yv::RunLoop::main().post([weakSelf, rec, block = std::move(block)] {
        auto self = weakSelf.lock();
        if (self && self->isCurrent(rec)) block();
    });
}

// ---- start ---------------------------------------------------------------------------------

void KZSpeechRecognizer::start(const std::shared_ptr<KZSpeechRecognizerDelegate>& delegate) {
    if (startPending_) {
        KZRecognizerLogItem::log("Warning:no more than one recognizer");
        return;
    }
    auto rec = std::make_shared<Recognition>();
    rec->owner = self<KZSpeechRecognizer>();
    startPending_ = true;
    stopPending_ = false;
    pending_ = rec;
    pendingDelegate_ = delegate;
    if (currentStatus_ == 0) {
        beginPendingStart();
        return;
    }
    // The previous recognition gets a moment to end by itself.
    std::weak_ptr<KZSpeechRecognizer> weakSelf = self<KZSpeechRecognizer>();
    pendingDeadline_ = yv::RunLoop::main().postDelayed(kStartWait, [weakSelf] {
        if (auto self = weakSelf.lock()) self->beginPendingStart();
    });
}

void KZSpeechRecognizer::beginPendingStart() {
    if (!startPending_) return;
    startPending_ = false;
    if (pendingDeadline_) yv::RunLoop::main().cancel(pendingDeadline_);
    pendingDeadline_ = 0;
    RecognitionPtr rec = std::move(pending_);
    auto delegate = pendingDelegate_.lock();
    pendingDelegate_.reset();

    if (auto old = current(); old && currentStatus_ != 0) abandon(old);
    const auto millis = static_cast<long long>(std::llround(yv::RunLoop::main().now() * 1000.0));
    char text[32];
    std::snprintf(text, sizeof text, "%lld", millis);
    rec->requestStartTime = text;
    {
        std::lock_guard lk(mu_);
        current_ = rec;
    }
    auto self = this->self<KZSpeechRecognizer>();
    operationQueue_->async([self, rec, delegate] { self->startRecognition(rec, delegate); });
    if (stopPending_) {
        stopPending_ = false;
        stop();
    }
}

void KZSpeechRecognizer::abandon(const RecognitionPtr& rec) {
    // The older recognition ends without callbacks: its requests stop, its timers stop, and its
    // recording (if any) is stopped on the recognizer queue before the new one starts.
    cancelRequests(*rec);
    stopRecognizeTimer(*rec);
    stopVolumeTimers(*rec);
}

void KZSpeechRecognizer::startRecognition(const RecognitionPtr& rec,
                                          const std::shared_ptr<KZSpeechRecognizerDelegate>& delegate) {
    if (!isCurrent(rec)) return;
    // A recording of an older recognition is cut off; its report is dropped as out of date.
    if (recorder_->mIsRunning()) recorder_->StopRecordWithError(100, 0);
    recorder_->setChannel(1);
    currentStatus_ = 1;
    {
        std::lock_guard lk(rec->lock);
        if (!rec->requestQueue) rec->requestQueue = std::make_shared<KZRequestQueue>();
    }
    setDelegate(delegate);
    recorder_->PrepareRecord();
    if (auto d = this->delegate()) {
        int wait = d->onRecordPrepared();
        if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    }
    if (!isCurrent(rec)) return;
    recorder_->StartRecordWithCFStringRefIsAutoStop(
        rec, saveRecordFile_ ? std::optional<std::string>("recordedFile.wav") : std::nullopt, isAutoStop_);

    std::weak_ptr<KZSpeechRecognizer> weakSelf = self<KZSpeechRecognizer>();
    onMain(rec, [weakSelf, rec] {
        auto self = weakSelf.lock();
        if (!self || self->currentStatus_ != 1) return;
        auto tick = [weakSelf](NSTimer&) {
            if (auto s = weakSelf.lock()) s->updateVolume();
        };
        rec->volumeTimer = NSTimer::scheduledTimerWithTimeInterval(kDisplayInterval, true, tick);
        if (dynamic_cast<KZSpeechRecognizerVolumeDelegate*>(self->delegate().get()))
            rec->volumeTimer1 = NSTimer::scheduledTimerWithTimeInterval(kDisplayInterval, true, tick);
    });
    onMain(rec, [weakSelf] {
        if (auto self = weakSelf.lock())
            if (auto d = self->delegate()) d->onRecordStart();
    });
}

void KZSpeechRecognizer::updateVolume() {
    auto d = delegate();
    if (auto v = dynamic_cast<KZSpeechRecognizerVolumeDelegate*>(d.get())) v->onUpdateVolumn(volume());
}

void KZSpeechRecognizer::stopVolumeTimers(Recognition& rec) {
    if (rec.volumeTimer) rec.volumeTimer->invalidate();
    if (rec.volumeTimer1) rec.volumeTimer1->invalidate();
    rec.volumeTimer.reset();
    rec.volumeTimer1.reset();
}

// ---- stop and cancel -----------------------------------------------------------------------

void KZSpeechRecognizer::stop() {
    if (startPending_) {
        // The release belongs to the start that is still waiting.
        stopPending_ = true;
        return;
    }
    auto self = this->self<KZSpeechRecognizer>();
    operationQueue_->async([self] { self->stopRecognition(); });
}

void KZSpeechRecognizer::stopRecognition() {
    int recording = 1;
    if (currentStatus_.compare_exchange_strong(recording, 2)) recorder_->StopRecordWithError(0, 0);
}

void KZSpeechRecognizer::cancel() {
    auto self = this->self<KZSpeechRecognizer>();
    auto rec = current();
    operationQueue_->async([self, rec] { self->cancelRecognition(rec, false); });
}

void KZSpeechRecognizer::cancelRecognize() {
    auto self = this->self<KZSpeechRecognizer>();
    auto rec = current();
    operationQueue_->async([self, rec] { self->cancelRecognition(rec, true); });
}

void KZSpeechRecognizer::cancelRecognition(const RecognitionPtr& rec, bool markCancelled) {
    // A cancel meant for an older recognition leaves the current one alone.
    if (!isCurrent(rec)) return;
    const int status = currentStatus_;
    if (markCancelled && status != 1 && status != 2) return;
    // The requests go first, so that the recording's last piece, handed over while the recorder
    // stops, finds no queue and is discarded.
    cancelRequests(*rec);
    // The state changes before the recorder's report can reach the main thread.
    if (markCancelled) currentStatus_ = 3;
    if (status == 1) recorder_->StopRecordOfDelegateWithError(rec, 100, 0);
}

void KZSpeechRecognizer::cancelRequests(Recognition& rec) {
    std::shared_ptr<KZRequestQueue> queue;
    {
        std::lock_guard lk(rec.lock);
        queue = std::move(rec.requestQueue);
    }
    if (queue) queue->cancelAllOperations();
}

void KZSpeechRecognizer::setIdleLater(const RecognitionPtr& rec) {
    std::weak_ptr<KZSpeechRecognizer> weakSelf = self<KZSpeechRecognizer>();
    yv::RunLoop::main().postDelayed(kIdleDelay, [weakSelf, rec] {
        if (auto self = weakSelf.lock()) self->setIdle(rec);
    });
}

void KZSpeechRecognizer::setIdle(const RecognitionPtr& rec) {
    if (!isCurrent(rec)) return;
    currentStatus_ = 0;
    if (startPending_) beginPendingStart();
}

// ---- audio ---------------------------------------------------------------------------------

void KZSpeechRecognizer::voicedAudio(const RecognitionPtr& rec, const std::vector<uint8_t>* data) {
    if (!isCurrent(rec)) return;
    if (!rec->speexHelper) return;  // the last piece has been handled
    auto encoded = rec->speexHelper->encode(data);
    appendEncodedDataIsLast(rec, encoded ? *encoded : std::vector<uint8_t>{}, data == nullptr);
}

void KZSpeechRecognizer::appendEncodedDataIsLast(const RecognitionPtr& rec, const std::vector<uint8_t>& data,
                                                 bool isLast) {
    std::lock_guard lk(rec->lock);
    if (rec->encodeComplete) return;
    if (isLast) {
        rec->encodeComplete = true;
        std::weak_ptr<KZSpeechRecognizer> weakSelf = self<KZSpeechRecognizer>();
        onMain(rec, [weakSelf, rec] {
            if (auto self = weakSelf.lock()) self->restartRecognizeTimer(rec);
        });
    }
    rec->encodedData.insert(rec->encodedData.end(), data.begin(), data.end());
    while (rec->encodedData.size() >= kChunkBytes) {
        std::vector<uint8_t> chunk(rec->encodedData.begin(), rec->encodedData.begin() + kChunkBytes);
        rec->encodedData.erase(rec->encodedData.begin(), rec->encodedData.begin() + kChunkBytes);
        postRequestWithDataIsLast(rec, std::move(chunk), false);
    }
    if (isLast) {
        postRequestWithDataIsLast(rec, std::move(rec->encodedData), true);
        rec->encodedData.clear();
        KZRecognizerLogItem::removeLogFile();
        rec->speexHelper.reset();
    }
}

void KZSpeechRecognizer::postRequestWithDataIsLast(const RecognitionPtr& rec, std::vector<uint8_t> data, bool isLast) {
    const int index = ++rec->currentRequestIndex;
    if (!rec->requestQueue) return;  // cancelled or failed: the chunk is discarded
    auto request = KZRecognizeHttpRequest::initWithStartTimeVoiceDataSequenceNoIsContinue(
        rec->requestStartTime, std::move(data), isLast ? -index : index, isContinue_);
    std::weak_ptr<KZSpeechRecognizer> weakSelf = self<KZSpeechRecognizer>();
    std::weak_ptr<Recognition> weakRec = rec;
    request->setCompletionBlock([weakSelf, weakRec, isLast](KZRecognizeHttpRequest& answered) {
        auto self = weakSelf.lock();
        auto rec = weakRec.lock();
        if (!self || !rec) return;
        if (isLast)
            self->lastChunkAnswered(rec, answered);
        else
            self->chunkAnswered(rec, answered);
    });
    rec->requestQueue->addOperation(request);
}

// ---- end of recording ----------------------------------------------------------------------

void KZSpeechRecognizer::recordComplete(const RecognitionPtr& rec, int status) {
    if (!isCurrent(rec)) return;
    stopVolumeTimers(*rec);
    if (auto d = delegate()) d->onRecordStop();
    if (status == 2) {
        currentStatus_ = 2;
        bool nothingToSend = false;
        {
            std::lock_guard lk(rec->lock);
            if (rec->encodeComplete) return;  // the audio thread's flush came first
            rec->encodeComplete = true;
            restartRecognizeTimer(rec);
            while (rec->encodedData.size() >= kChunkBytes) {
                std::vector<uint8_t> chunk(rec->encodedData.begin(), rec->encodedData.begin() + kChunkBytes);
                rec->encodedData.erase(rec->encodedData.begin(), rec->encodedData.begin() + kChunkBytes);
                postRequestWithDataIsLast(rec, std::move(chunk), false);
            }
            if (rec->encodedData.empty()) {
                nothingToSend = true;
            } else {
                postRequestWithDataIsLast(rec, std::move(rec->encodedData), true);
                rec->encodedData.clear();
            }
        }
        if (nothingToSend) {
            stopRecognizeTimer(*rec);
            NSError error(ERROR_SPEECH_TIMEOUT, 6);
            error.userInfo["msg"] = "there is no effective voice";
            std::weak_ptr<KZSpeechRecognizer> weakSelf = self<KZSpeechRecognizer>();
            onMain(rec, [weakSelf, error] {
                if (auto self = weakSelf.lock())
                    if (auto d = self->delegate()) d->onError(error);
            });
            setResultsWithError(rec, std::nullopt, error);
            setIdle(rec);
        } else {
            setIdleLater(rec);
        }
    } else if (status == 100) {
        if (auto d = delegate()) d->onResults(std::nullopt);
        if (auto d = delegate()) d->onTotalResultsWithError(std::nullopt, std::nullopt);
    }
}

void KZSpeechRecognizer::restartRecognizeTimer(const RecognitionPtr& rec) {
    stopRecognizeTimer(*rec);
    std::weak_ptr<KZSpeechRecognizer> weakSelf = self<KZSpeechRecognizer>();
    std::weak_ptr<Recognition> weakRec = rec;
    rec->recognizeTimer =
        NSTimer::scheduledTimerWithTimeInterval(kRecognizeTimeout, false, [weakSelf, weakRec](NSTimer&) {
            auto self = weakSelf.lock();
            auto rec = weakRec.lock();
            if (self && rec) self->recognizeTimeout(rec);
        });
}

void KZSpeechRecognizer::stopRecognizeTimer(Recognition& rec) {
    if (rec.recognizeTimer) rec.recognizeTimer->invalidate();
    rec.recognizeTimer.reset();
}

void KZSpeechRecognizer::recognizeTimeout(const RecognitionPtr& rec) {
    if (!isCurrent(rec)) return;
    rec->recognizeTimer.reset();
    cancelRequests(*rec);
    if (rec->decodeParts > 0) {
        // The partial texts are the result: delivered as after any other late failure.
        failAfterTexts(rec);
        return;
    }
    NSError error(ERROR_NETWORK_UNAVAILABLE, 11);
    setIdleLater(rec);
    if (auto d = delegate()) d->onError(error);
    setResultsWithError(rec, rec->results(), error);
}

// ---- answers -------------------------------------------------------------------------------

void KZSpeechRecognizer::failAfterTexts(const RecognitionPtr& rec) {
    Results list = rec->results();
    setIdleLater(rec);
    std::weak_ptr<KZSpeechRecognizer> weakSelf = self<KZSpeechRecognizer>();
    onMain(rec, [weakSelf, list] {
        if (auto self = weakSelf.lock())
            if (auto d = self->delegate()) d->onQuitQuietlyWithError(list, std::nullopt);
    });
    setResultsWithError(rec, list, std::nullopt);
}

void KZSpeechRecognizer::chunkAnswered(const RecognitionPtr& rec, KZRecognizeHttpRequest& request) {
    if (request.isCancelled() || !isCurrent(rec)) return;
    const int status = request.responseStatus;
    const bool network = request.failedForNetwork();
    std::weak_ptr<KZSpeechRecognizer> weakSelf = self<KZSpeechRecognizer>();
    if (status == 3) {
        ++rec->decodeParts;
        Results list = rec->appendResults(request.recognizeResults);
        onMain(rec, [weakSelf, list] {
            if (auto self = weakSelf.lock())
                if (auto d = self->delegate()) d->onPartResults(list);
        });
        setResultsWithError(rec, list, std::nullopt, true);
        return;
    }
    if (status >= 0 && !network) return;  // no text yet: the later chunks decide
    // A failed chunk ends the recognition, whatever the delegate implements.
    if (rec->decodeParts == 0) {
        NSError error = network ? makeError(ERROR_NETWORK_STATUS_CODE, 2, request.responseMsg)
                                : makeError(ERROR_RECOGNIZER_BUSY, 8, request.responseMsg);
        setIdleLater(rec);
        if (network)
            onMain(rec, [weakSelf, rec] {
                if (auto self = weakSelf.lock()) self->stopRecognizeTimer(*rec);
            });
        onMain(rec, [weakSelf, error] {
            if (auto self = weakSelf.lock())
                if (auto d = self->delegate()) d->onError(error);
        });
        setResultsWithError(rec, std::nullopt, error);
    } else {
        failAfterTexts(rec);
    }
    auto self = this->self<KZSpeechRecognizer>();
    operationQueue_->async([self, rec] { self->cancelRecognition(rec, true); });
}

void KZSpeechRecognizer::lastChunkAnswered(const RecognitionPtr& rec, KZRecognizeHttpRequest& request) {
    std::weak_ptr<KZSpeechRecognizer> weakSelf = self<KZSpeechRecognizer>();
    onMain(rec, [weakSelf, rec] {
        if (auto self = weakSelf.lock()) self->stopRecognizeTimer(*rec);
    });
    if (request.isCancelled() || !isCurrent(rec)) return;
    const int status = request.responseStatus;
    if (status == 2 || status == 8) {
        ++rec->decodeParts;
        Results list = rec->appendResults(request.recognizeResults);
        setIdleLater(rec);
        onMain(rec, [weakSelf, list] {
            if (auto self = weakSelf.lock())
                if (auto d = self->delegate()) d->onResults(list);
        });
        setResultsWithError(rec, list, std::nullopt);
        return;
    }
    if (rec->decodeParts > 0) {
        failAfterTexts(rec);
        return;
    }
    // Nothing recognised, a service failure, or no way to reach the service.
    NSError error = request.failedForNetwork() ? makeError(ERROR_NETWORK_STATUS_CODE, 2, request.responseMsg)
                    : status == 0              ? makeError(ERROR_NO_MATCH, 7, request.responseMsg)
                                               : makeError(ERROR_RECOGNIZER_BUSY, 8, request.responseMsg);
    setIdleLater(rec);
    onMain(rec, [weakSelf, error] {
        if (auto self = weakSelf.lock())
            if (auto d = self->delegate()) d->onError(error);
    });
    setResultsWithError(rec, std::nullopt, error);
}

void KZSpeechRecognizer::setResultsWithError(const RecognitionPtr& rec, const std::optional<Results>& results,
                                             const std::optional<NSError>& error, bool partial) {
    std::weak_ptr<KZSpeechRecognizer> weakSelf = self<KZSpeechRecognizer>();
    if (!results && currentStatus_ == 1 && isCurrent(rec)) {
        // A failure while recording: the recording ends without a report of its own, and its
        // remaining audio is discarded with the requests. Only this recognition's recording:
        // a newer one may have started meanwhile.
        cancelRequests(*rec);
        recorder_->StopRecordOfDelegateWithError(rec, 104, 0);
        onMain(rec, [weakSelf, rec] {
            if (auto self = weakSelf.lock()) self->stopVolumeTimers(*rec);
        });
    }
    // A partial result leaves the time-out running: the final answer may still never come.
    onMain(rec, [weakSelf, rec, results, error, partial] {
        auto self = weakSelf.lock();
        if (!self) return;
        if (!partial) self->stopRecognizeTimer(*rec);
        if (auto d = self->delegate())
            d->onTotalResultsWithError(results, error && error->code != 0 ? error : std::nullopt);
    });
}

// ---- tests ---------------------------------------------------------------------------------

void KZSpeechRecognizer::resetForTesting() {
    std::shared_ptr<KZSpeechRecognizer> self;
    {
        std::lock_guard lk(sharedMutex());
        self = sharedSlot();
    }
    if (self) {
        RecognitionPtr rec;
        {
            std::lock_guard lk(self->mu_);
            rec = std::move(self->current_);
            self->delegate_.reset();
        }
        if (rec) {
            self->cancelRequests(*rec);
            self->stopRecognizeTimer(*rec);
            self->stopVolumeTimers(*rec);
        }
        self->recorder_->StopRecordWithError(104, 0);
        self->startPending_ = self->stopPending_ = false;
        self->pending_.reset();
        self->pendingDelegate_.reset();
        self->pendingDeadline_ = 0;
        self->saveRecordFile_ = false;
    }
    yv::waitForBackgroundWork();
    if (self) self->currentStatus_ = 0;
}

bool KZSpeechRecognizer::waitUntilQueueIdleForTesting(double wallTimeout) const {
    return operationQueue_->waitUntilIdle(wallTimeout);
}
