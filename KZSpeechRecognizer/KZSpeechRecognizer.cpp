/*
 * Carries a recognition from the microphone to the delegate: start() makes a Recognition,
 * beginPendingStart makes it the current one, and startRecognition sets the recorder going. Voiced
 * audio is encoded, cut into chunks and posted, and the answers come back through chunkAnswered
 * and lastChunkAnswered. Work moves between the main thread, the recognizer queue, the audio
 * thread and the request thread, so steps carry their Recognition and check isCurrent, which drops
 * what an older one still delivers. Delegate and current recognition share one lock, the encoding
 * state has its own, and the status is atomic.
 */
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
#include "platform/foundation/WeakBind.h"

namespace {
// The level meter ticks at the screen's refresh rate.
constexpr double kDisplayInterval = 1.0 / 60.0;

// A missing and an empty message both become "unknow", so "msg" is present in either case.
NSError makeError(const char* name, int code, const std::optional<std::string>& message) {
    NSError e(name, code);
    e.userInfo["msg"] = message && !message->empty() ? *message : std::string("unknow");
    return e;
}

// The process's recognizer, made on first use from whichever thread asks.
yv::Locked<std::shared_ptr<KZSpeechRecognizer>>& sharedRecognizerSlot() {
    // Filled once and not emptied again, so the recognizer lasts as long as the process;
    // resetForTesting clears its fields instead of replacing it.
    static yv::Locked<std::shared_ptr<KZSpeechRecognizer>> slot;
    return slot;
}
}  // namespace

// What the audio thread's final flush and the main thread's finish share: the encoded audio not
// yet sent, whether the last piece went, and the chunk requests' queue (null once cancelled).
struct KZSpeechRecognizer::Encoding {
    std::vector<uint8_t> encodedData;
    bool encodeComplete = false;
    int currentRequestIndex = 0;
    std::shared_ptr<KZRequestQueue> requestQueue;
};

// One recognition: everything that starts empty at start() and belongs to it alone. It is also
// the recorder's delegate for its recording, so the recorder's calls name their recognition.
struct KZSpeechRecognizer::Recognition : KZRecognizerRecorderDelegate,
                                         std::enable_shared_from_this<KZSpeechRecognizer::Recognition> {
    // Weak because the recognizer holds its current recognition strongly; a strong pointer back
    // would keep both alive.
    std::weak_ptr<KZSpeechRecognizer> owner;
    // The start time in milliseconds as decimal text, written before the recognition becomes
    // current and passed to each of its chunk requests.
    std::string requestStartTime;

    // Audio thread (made on the main thread before the recording starts).
    std::unique_ptr<KZSpeexHelper> speexHelper = std::make_unique<KZSpeexHelper>();

    // The audio thread's final flush and the main thread's finish take turns on it.
    yv::Locked<Encoding> encoding;

    // Answers (request threads, one at a time) and the main thread's time-out.
    std::atomic<int> decodeParts{0};
    yv::Locked<Results> recognizeResultsArr;

    // Main thread only.
    std::shared_ptr<NSTimer> recognizeTimer, volumeTimer, volumeTimer1;

    Results results() const {
        return recognizeResultsArr.withLocked([](const Results& list) { return list; });
    }
    // Adds the texts and copies the list under one lock, so the caller reports the list exactly as
    // its own answer left it: {a} plus {b, c} returns {a, b, c}.
    Results appendResults(const std::vector<std::string>& texts) {
        return recognizeResultsArr.withLocked([&](Results& list) {
            list.insert(list.end(), texts.begin(), texts.end());
            return list;
        });
    }

    // Calls the recognizer's `step` for this recognition while the recognizer lives.
    template <class Step, class... A>
    void toOwner(Step step, A&&... args) {
        // shared_from_this() needs a Recognition already held by a shared_ptr, as start() makes
        // it, and keeps it alive for the length of the call.
        yv::weakBind(owner, step)(shared_from_this(), std::forward<A>(args)...);
    }

    void onGetVadDataSampleRateChannel(const std::vector<uint8_t>* data, int, int) override {
        toOwner(&KZSpeechRecognizer::voicedAudio, data);
    }
    void recordCompleteWithStatusStopReasonErrorCode(int status, int, int) override {
        toOwner(&KZSpeechRecognizer::recordComplete, status);
    }
    // A chunk request's answer, on the request thread.
    void chunkAnswered(KZRecognizeHttpRequest& request, bool isLast) {
        toOwner(isLast ? &KZSpeechRecognizer::lastChunkAnswered : &KZSpeechRecognizer::chunkAnswered, request);
    }
};

// ---- the shared object ---------------------------------------------------------------------

std::shared_ptr<KZSpeechRecognizer> KZSpeechRecognizer::init() {
    // Looked up and created under one lock, so of two threads calling at the same moment one gets
    // the object and the other null.
    return sharedRecognizerSlot().withLocked([](std::shared_ptr<KZSpeechRecognizer>& shared) {
        if (shared) return std::shared_ptr<KZSpeechRecognizer>();
        shared = std::make_shared<KZSpeechRecognizer>();
        return shared;
    });
}

std::shared_ptr<KZSpeechRecognizer> KZSpeechRecognizer::sharedSpeechRecognizer() {
    return sharedRecognizerSlot().withLocked([](std::shared_ptr<KZSpeechRecognizer>& shared) {
        if (!shared) shared = std::make_shared<KZSpeechRecognizer>();
        return shared;
    });
}

KZSpeechRecognizer::KZSpeechRecognizer()
    : recorder_(Recorder::initDefault()),
      operationQueue_(std::make_unique<KZSerialQueue>("com.kazel.KZSpeechRecognizer")) {}

KZSpeechRecognizer::~KZSpeechRecognizer() = default;

void KZSpeechRecognizer::setDelegate(const std::shared_ptr<KZSpeechRecognizerDelegate>& delegate) {
    bindings_.withLocked([&](Bindings& b) { b.delegate = delegate; });
}

// Returns a strong pointer, so a delegate found here stays alive through the callback made on it,
// even if its owner lets go meanwhile.
std::shared_ptr<KZSpeechRecognizerDelegate> KZSpeechRecognizer::delegate() const {
    return bindings_.withLocked([](const Bindings& b) { return b.delegate.lock(); });
}

void KZSpeechRecognizer::setEnableRecordFile(bool enable) { saveRecordFile_ = enable; }

void KZSpeechRecognizer::setEnableRecordFileForShared(bool enable) {
    sharedSpeechRecognizer()->setEnableRecordFile(enable);
}

int KZSpeechRecognizer::volume() const {
    float average = 0, peak = 0;
    recorder_->CurrentLevelMeterWithPeakPower(average, peak);
    // The fraction is cut off, not rounded: an average of 0.456 gives 45. The peak is fetched with
    // it and not used.
    return static_cast<int>(average * 100);
}

// Compares identity, and null is never current. The answer can be out of date once the lock is
// released, so long steps ask again.
bool KZSpeechRecognizer::isCurrent(const RecognitionPtr& rec) const {
    return rec && bindings_.withLocked([&](const Bindings& b) { return b.current == rec; });
}

KZSpeechRecognizer::RecognitionPtr KZSpeechRecognizer::current() const {
    return bindings_.withLocked([](const Bindings& b) { return b.current; });
}

void KZSpeechRecognizer::onMain(const RecognitionPtr& rec, std::function<void(KZSpeechRecognizer&)> step) {
    yv::RunLoop::main().post(yv::weakBind(this, [rec, step = std::move(step)](KZSpeechRecognizer& self) {
        if (self.isCurrent(rec)) step(self);
    }));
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
    // When idle, the start begins inside this call. Otherwise it waits for setIdle or for the
    // deadline, whichever comes first.
    if (currentStatus_ == 0) {
        beginPendingStart();
        return;
    }
    // The previous recognition gets a moment to end by itself.
    pendingDeadline_ =
        yv::RunLoop::main().postDelayed(kStartWait, yv::weakBind(this, &KZSpeechRecognizer::beginPendingStart));
}

// Reached from start(), setIdle and the deadline task. The first to arrive clears startPending_,
// which turns the others away, and cancels the deadline so that it cannot begin a later start too
// early.
void KZSpeechRecognizer::beginPendingStart() {
    if (!startPending_) return;
    startPending_ = false;
    if (pendingDeadline_) yv::RunLoop::main().cancel(pendingDeadline_);
    pendingDeadline_ = 0;
    RecognitionPtr rec = std::move(pending_);
    // Held weakly during the wait, so a delegate released meanwhile becomes null here. The strong
    // pointer then travels in the posted block until startRecognition binds it.
    auto delegate = pendingDelegate_.lock();
    pendingDelegate_.reset();

    // Must come before the current recognition is replaced below, while current() still returns
    // the old one. If setIdle led here the status is 0 and nothing is left to abandon.
    if (auto old = current(); old && currentStatus_ != 0) abandon(old);
    // Seconds become whole milliseconds, rounded: 12.3456 gives "12346". A 64-bit value takes at
    // most 20 characters with its sign, so the buffer has room to spare.
    const auto millis = static_cast<long long>(std::llround(yv::RunLoop::main().now() * 1000.0));
    char text[32];
    std::snprintf(text, sizeof text, "%lld", millis);
    rec->requestStartTime = text;
    // From here on the older recognition fails isCurrent. This has to precede the posted block,
    // because startRecognition returns at once for a recognition that is not current.
    bindings_.withLocked([&](Bindings& b) { b.current = rec; });
    operationQueue_->async(
        yv::weakBind(this, [rec, delegate](KZSpeechRecognizer& self) { self.startRecognition(rec, delegate); }));
    // The user stopped while the start was waiting. startPending_ is false by now, so stop() posts
    // its block behind the start block instead of just setting the flag again.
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
    // A newer start() may have taken over while this block waited in the queue.
    if (!isCurrent(rec)) return;
    // A recording of an older recognition is cut off; its report is dropped as out of date.
    if (recorder_->mIsRunning()) recorder_->StopRecordWithError(100, 0);
    recorder_->setChannel(1);
    currentStatus_ = 1;
    rec->encoding.withLocked([](Encoding& e) {
        // Each recognition gets a request queue of its own, so cancelling one leaves a newer one's
        // requests alone. Until it exists, chunks are discarded.
        if (!e.requestQueue) e.requestQueue = std::make_shared<KZRequestQueue>();
    });
    setDelegate(delegate);
    recorder_->PrepareRecord();
    if (auto d = this->delegate()) {
        // Sleeping here holds up the recognizer queue: a stop or cancel posted meanwhile runs
        // after this method returns. Zero or a negative value means no wait.
        int wait = d->onRecordPrepared();
        if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    }
    // Asked again because the callback and the wait leave time for a newer start() on the main
    // thread; the microphone must not open for an older recognition.
    if (!isCurrent(rec)) return;
    recorder_->StartRecordWithCFStringRefIsAutoStop(
        rec, saveRecordFile_ ? std::optional<std::string>("recordedFile.wav") : std::nullopt, isAutoStop_);

    onMain(rec, [rec](KZSpeechRecognizer& self) {
        // A short recording may be over before this step runs. Timers made then would have missed
        // stopVolumeTimers and would go on ticking.
        if (self.currentStatus_ != 1) return;
        auto tick = yv::weakBind(&self, &KZSpeechRecognizer::updateVolume);
        rec->volumeTimer = NSTimer::scheduledTimerWithTimeInterval(kDisplayInterval, true, tick);
        // Decided once, for the delegate bound at this moment. A volume delegate set later still
        // gets levels, but from the first timer alone: about 60 a second instead of 120.
        if (dynamic_cast<KZSpeechRecognizerVolumeDelegate*>(self.delegate().get()))
            rec->volumeTimer1 = NSTimer::scheduledTimerWithTimeInterval(kDisplayInterval, true, tick);
    });
    onMain(rec, [](KZSpeechRecognizer& self) {
        if (auto d = self.delegate()) d->onRecordStart();
    });
}

void KZSpeechRecognizer::updateVolume() {
    auto d = delegate();
    if (auto v = dynamic_cast<KZSpeechRecognizerVolumeDelegate*>(d.get())) v->onUpdateVolumn(volume());
}

// Called from several places where a recording ends. Resetting the pointers makes a repeated call
// do nothing.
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
    operationQueue_->async(yv::weakBind(this, &KZSpeechRecognizer::stopRecognition));
}

void KZSpeechRecognizer::stopRecognition() {
    int recording = 1;
    // Test and change are one atomic step: only a status of 1 becomes 2, so a stop that finds the
    // recognizer idle, already recognizing or cancelled does not touch the recorder.
    if (currentStatus_.compare_exchange_strong(recording, 2)) recorder_->StopRecordWithError(0, 0);
}

void KZSpeechRecognizer::cancel() {
    // current() is read now, on the caller's thread, not when the block runs, so a start() in
    // between is not hit by this cancel.
    operationQueue_->async(
        yv::weakBind(this, [rec = current()](KZSpeechRecognizer& self) { self.cancelRecognition(rec, false); }));
}

void KZSpeechRecognizer::cancelRecognize() {
    operationQueue_->async(
        yv::weakBind(this, [rec = current()](KZSpeechRecognizer& self) { self.cancelRecognition(rec, true); }));
}

void KZSpeechRecognizer::cancelRecognition(const RecognitionPtr& rec, bool markCancelled) {
    // A cancel meant for an older recognition leaves the current one alone.
    if (!isCurrent(rec)) return;
    // Read once, before it may become 3, because the last step still has to know whether a
    // recording was running. With status 2 the requests are cancelled and the recorder is left
    // alone; cancelRecognize() in state 0 or 3 does nothing.
    const int status = currentStatus_;
    if (markCancelled && status != 1 && status != 2) return;
    // The requests go first, so that the recording's last piece, handed over while the recorder
    // stops, finds no queue and is discarded.
    cancelRequests(*rec);
    // The state changes before the recorder's report can reach the main thread.
    if (markCancelled) currentStatus_ = 3;
    if (status == 1) recorder_->StopRecordOfDelegateWithError(rec, 100, 0);
}

// Moving the pointer out leaves null behind, which is how postRequestWithDataIsLast knows to
// discard later chunks and why a second call does nothing. The requests are cancelled after the
// lock is released, so the audio thread is not kept waiting. Do not call it while holding the
// encoding state, which it locks itself.
void KZSpeechRecognizer::cancelRequests(Recognition& rec) {
    auto queue = rec.encoding.withLocked([](Encoding& e) { return std::move(e.requestQueue); });
    if (queue) queue->cancelAllOperations();
}

// The delay of 0.25 s is shorter than the 0.3 s a start waits, so a start made 0.1 s after this
// call normally begins through setIdle 0.15 s later, without reaching its deadline.
void KZSpeechRecognizer::setIdleLater(const RecognitionPtr& rec) {
    yv::RunLoop::main().postDelayed(kIdleDelay,
                                    yv::weakBind(this, [rec](KZSpeechRecognizer& self) { self.setIdle(rec); }));
}

// Main thread only, since it reads the pending start. A delayed call for an older recognition must
// not mark a newer one idle. While a start waits, the previous recognition is still current, so
// this is what lets it go ahead early.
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
    // Null data is the end mark and becomes isLast. An encoder result without a value adds no
    // bytes, but the end mark still goes through.
    appendEncodedDataIsLast(rec, encoded ? *encoded : std::vector<uint8_t>{}, data == nullptr);
}

void KZSpeechRecognizer::appendEncodedDataIsLast(const RecognitionPtr& rec, const std::vector<uint8_t>& data,
                                                 bool isLast) {
    rec->encoding.withLocked([&](Encoding& e) {
        // Whichever of this method and recordComplete sets the flag first sends the last piece;
        // audio that arrives afterwards is dropped, so no second last piece can go out.
        if (e.encodeComplete) return;
        if (isLast) {
            e.encodeComplete = true;
            // Posted because timers belong to the main thread. The 15 seconds count from the end
            // of the audio, not from the start of the recording.
            onMain(rec, [rec](KZSpeechRecognizer& self) { self.restartRecognizeTimer(rec); });
        }
        e.encodedData.insert(e.encodedData.end(), data.begin(), data.end());
        postFullChunks(rec, e);
        if (isLast) {
            // Sent even when no bytes remain: after exactly 6000 bytes two full chunks have gone
            // and this piece is empty. Its answer is the one that reaches lastChunkAnswered.
            postRequestWithDataIsLast(rec, e, std::move(e.encodedData), true);
            e.encodedData.clear();
            KZRecognizerLogItem::removeLogFile();
            // Released on the audio thread, which is the one using it; voicedAudio takes the null
            // as the sign that nothing more is to be encoded.
            rec->speexHelper.reset();
        }
    });
}

// Cuts from the front, so chunks keep the order of the audio: 7000 bytes give two chunks of 3000
// and leave 1000 for the next call. The caller holds the encoding lock.
void KZSpeechRecognizer::postFullChunks(const RecognitionPtr& rec, Encoding& e) {
    while (e.encodedData.size() >= kChunkBytes) {
        std::vector<uint8_t> chunk(e.encodedData.begin(), e.encodedData.begin() + kChunkBytes);
        e.encodedData.erase(e.encodedData.begin(), e.encodedData.begin() + kChunkBytes);
        postRequestWithDataIsLast(rec, e, std::move(chunk), false);
    }
}

void KZSpeechRecognizer::postRequestWithDataIsLast(const RecognitionPtr& rec, Encoding& e, std::vector<uint8_t> data,
                                                   bool isLast) {
    // Counted before the queue is checked, so a discarded piece uses up a number too. In a
    // recording of 7000 encoded bytes the pieces are numbered 1, 2 and -3.
    const int index = ++e.currentRequestIndex;
    if (!e.requestQueue) return;  // cancelled or failed: the chunk is discarded
    auto request = KZRecognizeHttpRequest::initWithStartTimeVoiceDataSequenceNoIsContinue(
        rec->requestStartTime, std::move(data), isLast ? -index : index, isContinue_);
    // The request queue belongs to the recognition, so the answer holds it weakly.
    request->setCompletionBlock(yv::weakBind(rec, [isLast](Recognition& answeredRec, KZRecognizeHttpRequest& answered) {
        answeredRec.chunkAnswered(answered, isLast);
    }));
    e.requestQueue->addOperation(request);
}

// ---- end of recording ----------------------------------------------------------------------

void KZSpeechRecognizer::recordComplete(const RecognitionPtr& rec, int status) {
    if (!isCurrent(rec)) return;
    stopVolumeTimers(*rec);
    if (auto d = delegate()) d->onRecordStop();
    // Any status other than 2 and 100 ends here, with onRecordStop as its one report.
    if (status == 2) {
        // A recording that ended without stopRecognition still has status 1, so it is set here for
        // both cases.
        currentStatus_ = 2;
        // The outcome leaves the lock as a value, so results and the idle state are handled after
        // the encoding state is free again.
        enum class Finish { AlreadyFlushed, NothingToSend, Sent };
        const Finish finish = rec->encoding.withLocked([&](Encoding& e) {
            if (e.encodeComplete) return Finish::AlreadyFlushed;  // the audio thread's flush came first
            e.encodeComplete = true;
            restartRecognizeTimer(rec);
            postFullChunks(rec, e);
            if (e.encodedData.empty()) return Finish::NothingToSend;
            postRequestWithDataIsLast(rec, e, std::move(e.encodedData), true);
            e.encodedData.clear();
            return Finish::Sent;
        });
        // The last piece is already posted; its answer, a failed chunk or the time-out will bring
        // the idle state.
        if (finish == Finish::AlreadyFlushed) return;
        if (finish == Finish::NothingToSend) {
            stopRecognizeTimer(*rec);
            NSError error(ERROR_SPEECH_TIMEOUT, 6);
            error.userInfo["msg"] = "there is no effective voice";
            onMain(rec, [error](KZSpeechRecognizer& self) {
                if (auto d = self.delegate()) d->onError(error);
            });
            setResultsWithError(rec, std::nullopt, error);
            // A waiting start begins inside this call. The steps posted just above then belong to
            // an older recognition and are dropped by onMain's check.
            setIdle(rec);
        } else {
            // The status can return to 0 while the last answer is still on its way. That answer is
            // let through by isCurrent, which does not look at the status.
            setIdleLater(rec);
        }
    } else if (status == 100) {
        if (auto d = delegate()) d->onResults(std::nullopt);
        // Fetched again because onResults may have cleared or replaced the delegate.
        if (auto d = delegate()) d->onTotalResultsWithError(std::nullopt, std::nullopt);
    }
}

void KZSpeechRecognizer::restartRecognizeTimer(const RecognitionPtr& rec) {
    // The earlier timer goes first, so a recognition has at most one time-out running.
    stopRecognizeTimer(*rec);
    // The timer belongs to the recognition, so it holds the recognition weakly.
    rec->recognizeTimer = NSTimer::scheduledTimerWithTimeInterval(
        kRecognizeTimeout, false,
        yv::weakBind(rec, [](Recognition& timedOut) { timedOut.toOwner(&KZSpeechRecognizer::recognizeTimeout); }));
}

void KZSpeechRecognizer::stopRecognizeTimer(Recognition& rec) {
    if (rec.recognizeTimer) rec.recognizeTimer->invalidate();
    rec.recognizeTimer.reset();
}

void KZSpeechRecognizer::recognizeTimeout(const RecognitionPtr& rec) {
    if (!isCurrent(rec)) return;
    // The timer has just fired and does not repeat, so dropping the pointer is enough.
    rec->recognizeTimer.reset();
    // Done before the outcome is reported, so an answer still under way is marked cancelled and
    // chunkAnswered ignores it.
    cancelRequests(*rec);
    if (rec->decodeParts > 0) {
        // The partial texts are the result: delivered as after any other late failure.
        failAfterTexts(rec);
        return;
    }
    NSError error(ERROR_NETWORK_UNAVAILABLE, 11);
    setIdleLater(rec);
    if (auto d = delegate()) d->onError(error);
    // With no texts yet the list is empty but present, so the delegate gets an empty list beside
    // the error rather than no list.
    setResultsWithError(rec, rec->results(), error);
}

// ---- answers -------------------------------------------------------------------------------

void KZSpeechRecognizer::failAfterTexts(const RecognitionPtr& rec) {
    // Copied once, so both callbacks below carry the same texts.
    Results list = rec->results();
    setIdleLater(rec);
    onMain(rec, [list](KZSpeechRecognizer& self) {
        if (auto d = self.delegate()) d->onQuitQuietlyWithError(list, std::nullopt);
    });
    setResultsWithError(rec, list, std::nullopt);
}

void KZSpeechRecognizer::chunkAnswered(const RecognitionPtr& rec, KZRecognizeHttpRequest& request) {
    if (request.isCancelled() || !isCurrent(rec)) return;
    const int status = request.responseStatus;
    const bool network = request.failedForNetwork();
    if (status == 3) {
        // Counts answers, not texts: an answer with two texts adds 1 here and two entries to the
        // list. Whether it is still 0 later decides between onError and a quiet end.
        ++rec->decodeParts;
        Results list = rec->appendResults(request.recognizeResults);
        onMain(rec, [list](KZSpeechRecognizer& self) {
            if (auto d = self.delegate()) d->onPartResults(list);
        });
        setResultsWithError(rec, list, std::nullopt, true);
        return;
    }
    // Status 0, for example, returns here when the request itself went through. A negative status
    // or a network failure goes on.
    if (status >= 0 && !network) return;  // no text yet: the later chunks decide
    // A failed chunk ends the recognition, whatever the delegate implements.
    if (rec->decodeParts == 0) {
        NSError error = network ? makeError(ERROR_NETWORK_STATUS_CODE, 2, request.responseMsg)
                                : makeError(ERROR_RECOGNIZER_BUSY, 8, request.responseMsg);
        setIdleLater(rec);
        if (network) onMain(rec, [rec](KZSpeechRecognizer& self) { self.stopRecognizeTimer(*rec); });
        onMain(rec, [error](KZSpeechRecognizer& self) {
            if (auto d = self.delegate()) d->onError(error);
        });
        // Passing no results also makes this call end a recording that is still running.
        setResultsWithError(rec, std::nullopt, error);
    } else {
        failAfterTexts(rec);
    }
    // Cancels the remaining requests and moves status 1 or 2 to 3, from where the delayed idle
    // call brings it to 0. After failAfterTexts this is also what stops a running recording, since
    // setResultsWithError does so only without results.
    operationQueue_->async(yv::weakBind(this, [rec](KZSpeechRecognizer& self) { self.cancelRecognition(rec, true); }));
}

void KZSpeechRecognizer::lastChunkAnswered(const RecognitionPtr& rec, KZRecognizeHttpRequest& request) {
    // Comes before the checks, so a cancelled last request ends the time-out too; for an older
    // recognition onMain drops the step.
    onMain(rec, [rec](KZSpeechRecognizer& self) { self.stopRecognizeTimer(*rec); });
    if (request.isCancelled() || !isCurrent(rec)) return;
    const int status = request.responseStatus;
    // Both statuses count as a final answer, and the delegate gets the texts of the earlier chunks
    // together with the new ones.
    if (status == 2 || status == 8) {
        ++rec->decodeParts;
        Results list = rec->appendResults(request.recognizeResults);
        setIdleLater(rec);
        onMain(rec, [list](KZSpeechRecognizer& self) {
            if (auto d = self.delegate()) d->onResults(list);
        });
        setResultsWithError(rec, list, std::nullopt);
        return;
    }
    // Texts from earlier chunks turn any other last answer, even status 0, into a quiet end
    // instead of an error.
    if (rec->decodeParts > 0) {
        failAfterTexts(rec);
        return;
    }
    // Nothing recognised, a service failure, or no way to reach the service.
    NSError error = request.failedForNetwork() ? makeError(ERROR_NETWORK_STATUS_CODE, 2, request.responseMsg)
                    : status == 0              ? makeError(ERROR_NO_MATCH, 7, request.responseMsg)
                                               : makeError(ERROR_RECOGNIZER_BUSY, 8, request.responseMsg);
    setIdleLater(rec);
    onMain(rec, [error](KZSpeechRecognizer& self) {
        if (auto d = self.delegate()) d->onError(error);
    });
    setResultsWithError(rec, std::nullopt, error);
}

// Called from the request thread as well as the main thread, so the report itself is posted.
// Missing results mean a failure; an empty list does not, and leaves a recording running.
void KZSpeechRecognizer::setResultsWithError(const RecognitionPtr& rec, const std::optional<Results>& results,
                                             const std::optional<NSError>& error, bool partial) {
    if (!results && currentStatus_ == 1 && isCurrent(rec)) {
        // A failure while recording: the recording ends without a report of its own, and its
        // remaining audio is discarded with the requests. Only this recognition's recording:
        // a newer one may have started meanwhile.
        cancelRequests(*rec);
        recorder_->StopRecordOfDelegateWithError(rec, 104, 0);
        // Posted because the caller may be on the request thread, while the volume timers are
        // touched on the main thread.
        onMain(rec, [rec](KZSpeechRecognizer& self) { self.stopVolumeTimers(*rec); });
    }
    // A partial result leaves the time-out running: the final answer may still never come.
    onMain(rec, [rec, results, error, partial](KZSpeechRecognizer& self) {
        if (!partial) self.stopRecognizeTimer(*rec);
        // An error whose code is 0 is handed over as no error.
        if (auto d = self.delegate())
            d->onTotalResultsWithError(results, error && error->code != 0 ? error : std::nullopt);
    });
}

// ---- tests ---------------------------------------------------------------------------------

void KZSpeechRecognizer::resetForTesting() {
    // Copied out so that the slot is not locked during the wait below, when background work may
    // still ask for the shared recognizer.
    auto self =
        sharedRecognizerSlot().withLocked([](const std::shared_ptr<KZSpeechRecognizer>& shared) { return shared; });
    if (self) {
        // With the delegate and the current recognition gone, steps already posted fail isCurrent
        // and reach nobody.
        RecognitionPtr rec = self->bindings_.withLocked([](Bindings& b) {
            b.delegate.reset();
            return std::move(b.current);
        });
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
    // Set after the wait, because a block that was still running may have changed the status, as
    // startRecognition does when it sets 1.
    if (self) self->currentStatus_ = 0;
}

// Covers the recognizer queue alone: chunk requests and steps posted to the main thread may still
// be outstanding when it returns true.
bool KZSpeechRecognizer::waitUntilQueueIdleForTesting(double wallTimeout) const {
    return operationQueue_->waitUntilIdle(wallTimeout);
}
