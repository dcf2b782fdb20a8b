#include "platform/uikit/UISDLFrames.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Threads.h"
#include "platform/graphics/Canvas.h"
#include "platform/uikit/ScreenFrames.h"
#include "platform/uikit/UISDLLibrary.h"
#include "platform/uikit/UIScreen.h"

namespace {
double sdlFramesSteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Milliseconds for SDL_WaitEventTimeout, rounded up so the wait ends when the work is due.
int sdlFramesWaitMilliseconds(double seconds) {
    if (!(seconds > 0)) return 0;
    return static_cast<int>(std::min(std::ceil(seconds * 1000), double(INT_MAX)));
}
}  // namespace

// The window's pixels, and how the frames reach them: drawn straight into the part of the
// window's own surface the screen covers, at the window's density, when it holds 32-bit pixels
// (the bars around it painted once); else into a canvas of their own, copied box by box.
class UISDLFrames::Pixels {
public:
    Pixels(SDL_Window* window, const yv::WindowFit& fit, CGSize screen) : window_(window), fit_(fit) {
        SDL_Surface* surface = yv::uisdl().SDL_GetWindowSurface(window);
        surface_ = surface;
        surfacePixels_ = surface ? surface->pixels : nullptr;
        const int pw = std::min(fit.screenWidth, surface ? surface->w - fit.originX : fit.screenWidth),
                  ph = std::min(fit.screenHeight, surface ? surface->h - fit.originY : fit.screenHeight);
        const bool thirtyTwoBits = surface && (surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                                               surface->format->format == SDL_PIXELFORMAT_ARGB8888);
        if (thirtyTwoBits && pw > 0 && ph > 0) {
            paintBars(surface);
            inPlace_ = true;
            auto* row =
                static_cast<unsigned char*>(surface->pixels) + static_cast<ptrdiff_t>(fit.originY) * surface->pitch;
            canvas_ = std::make_shared<yv::CairoCanvas>(reinterpret_cast<uint32_t*>(row) + fit.originX, pw, ph,
                                                        surface->pitch, fit.pixelsPerPoint);
            prefault(surface);
        } else {
            canvas_ = std::make_shared<yv::CairoCanvas>(screen.width, screen.height, fit.pixelsPerPoint);
            if (surface) paintBars(surface);
        }
    }
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;
    ~Pixels() {
        for (auto& thread : prefaulting_) thread.join();
    }

    const std::shared_ptr<yv::CairoCanvas>& canvas() const { return canvas_; }
    // True when the window's surface was made anew (its size changed) since.
    bool stale() const {
        SDL_Surface* now = yv::uisdl().SDL_GetWindowSurface(window_);
        return now != surface_ || (now && now->pixels != surfacePixels_);
    }

    // Shows the boxes (pixels of the canvas), or with `all` the whole window, bars included.
    void present(const std::vector<CGRect>& boxes, bool all) {
        SDL_Surface* surface = yv::uisdl().SDL_GetWindowSurface(window_);
        if (!surface || (boxes.empty() && !all)) return;
        std::vector<SDL_Rect> rects;
        for (const CGRect& b : boxes) {
            const int x0 = std::max(0, static_cast<int>(std::floor(b.origin.x))),
                      y0 = std::max(0, static_cast<int>(std::floor(b.origin.y)));
            const int x1 = std::min(canvas_->pixelWidth(), static_cast<int>(std::ceil(b.origin.x + b.size.width))),
                      y1 = std::min(canvas_->pixelHeight(), static_cast<int>(std::ceil(b.origin.y + b.size.height)));
            if (x1 > x0 && y1 > y0) rects.push_back({fit_.originX + x0, fit_.originY + y0, x1 - x0, y1 - y0});
        }
        if (!drawsInPlace()) copy(surface, rects);
        if (all) rects = {{0, 0, surface->w, surface->h}};
        yv::uisdl().SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
    }

private:
    bool drawsInPlace() const { return inPlace_; }

    // A new surface's memory is the window system's shared pages, each mapped in at its first
    // write: at zoom 2 the first frame spent half its drawing on that. Threads map them in from
    // the last row up while the frame draws from the top (mapping changes no pixel): one for each
    // 8 MB, three at most, taking turns by steps of 256 KB. At zoom 3 (26 MB) one thread left
    // the frame drawing 18 ms, three 11 (zoom 1: 4.5 ms).
    void prefault(SDL_Surface* surface) {
#ifdef MADV_POPULATE_WRITE
        const long page = sysconf(_SC_PAGESIZE);
        if (page <= 0) return;
        const auto mask = ~static_cast<uintptr_t>(page - 1);
        const auto pixels = reinterpret_cast<uintptr_t>(surface->pixels);
        // Whole pages only (madvise wants them); what is left of the last one the frame writes.
        const uintptr_t start = pixels & mask,
                        end = (pixels + static_cast<size_t>(surface->pitch) * static_cast<size_t>(surface->h)) & mask;
        if (end <= start || end - start < (uintptr_t{1} << 20)) return;
        constexpr uintptr_t kPerThread = uintptr_t{8} << 20;
        constexpr int kMostThreads = 3;
        const int threads = static_cast<int>(std::min<uintptr_t>(kMostThreads, (end - start) / kPerThread + 1));
        for (int turn = 0; turn < threads; ++turn) {
            prefaulting_.push_back(yv::startThread("yv-prefault", [start, end, turn, threads] {
                constexpr uintptr_t kStep = 256 << 10;  // whole pages of any size up to 256 KB
                int step = 0;
                for (uintptr_t at = end; at > start; ++step) {
                    const uintptr_t from = at - start > kStep ? at - kStep : start;
                    if (step % threads == turn &&
                        madvise(reinterpret_cast<void*>(from), at - from, MADV_POPULATE_WRITE) != 0)
                        return;
                    at = from;
                }
            }));
        }
#endif
    }

    void paintBars(SDL_Surface* surface) {
        const auto grey = static_cast<Uint8>(std::lround(yv::WindowFit::kBarGrey * 255));
        const Uint32 colour = yv::uisdl().SDL_MapRGB(surface->format, grey, grey, grey);
        const SDL_Rect bars[] = {
            {0, 0, surface->w, fit_.originY},
            {0, fit_.originY + fit_.screenHeight, surface->w, surface->h - fit_.originY - fit_.screenHeight},
            {0, 0, fit_.originX, surface->h},
            {fit_.originX + fit_.screenWidth, 0, surface->w - fit_.originX - fit_.screenWidth, surface->h}};
        for (const SDL_Rect& r : bars)
            if (r.w > 0 && r.h > 0) yv::uisdl().SDL_FillRect(surface, &r, colour);
    }

    // Another pixel format: SDL converts.
    void copy(SDL_Surface* surface, const std::vector<SDL_Rect>& rects) {
        SDL_Surface* from = yv::uisdl().SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(canvas_->pixelData()), canvas_->pixelWidth(), canvas_->pixelHeight(), 32,
            canvas_->pixelStride(), SDL_PIXELFORMAT_ARGB8888);
        if (!from) return;
        yv::uisdl().SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
        for (SDL_Rect r : rects) {
            SDL_Rect src{r.x - fit_.originX, r.y - fit_.originY, r.w, r.h};
            yv::uisdl().SDL_UpperBlit(from, &src, surface, &r);
        }
        yv::uisdl().SDL_FreeSurface(from);
    }

    SDL_Window* window_;
    yv::WindowFit fit_;
    SDL_Surface* surface_ = nullptr;
    void* surfacePixels_ = nullptr;
    bool inPlace_ = false;
    std::shared_ptr<yv::CairoCanvas> canvas_;
    std::vector<std::thread> prefaulting_;
};

UISDLFrames::UISDLFrames(SDL_Window* window, double maxSeconds)
    : window_(window),
      maxSeconds_(maxSeconds),
      started_(sdlFramesSteadySeconds()),
      held_(std::make_unique<SDL_Event>()),
      wakePending_(std::make_shared<std::atomic<bool>>(false)) {
    // A frame never waits for a large picture to be scaled: it draws a cheap stand-in for a frame.
    yv::CairoCanvas::setScalesLargePicturesAhead(true);
    makePixels();
    // Work other threads hand the main run loop (network answers) wakes the wait for events.
    wakeEvent_ = yv::uisdl().SDL_RegisterEvents(1);
    if (wakeEvent_ != static_cast<uint32_t>(-1)) {
        yv::RunLoop::main().setWakeUpHook([pending = wakePending_, type = wakeEvent_] {
            if (pending->exchange(true)) return;
            SDL_Event e{};
            e.type = type;
            yv::uisdl().SDL_PushEvent(&e);
        });
    }
}

UISDLFrames::~UISDLFrames() {
    yv::CairoCanvas::setScalesLargePicturesAhead(false);
    yv::RunLoop::main().setWakeUpHook(nullptr);
    frames_.reset();
    pixels_.reset();
}

void UISDLFrames::makePixels() {
    frames_.reset();
    pixels_.reset();
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    int w = 0, h = 0;
    if (SDL_Surface* surface = yv::uisdl().SDL_GetWindowSurface(window_)) {
        w = surface->w;
        h = surface->h;
    } else {
        yv::uisdl().SDL_GetWindowSize(window_, &w, &h);
    }
    fit_ = yv::WindowFit::forWindow(w, h, screen);
    pixels_ = std::make_unique<Pixels>(window_, fit_, screen);
    frames_ = std::make_unique<yv::ScreenFrames>(pixels_->canvas(), UIColor(0, 0, 0, 1));
    whole_ = true;
    showAll_ = true;
}

double UISDLFrames::canvasScale() const { return pixels_->canvas()->scale(); }

double UISDLFrames::secondsLeft() const {
    if (maxSeconds_ <= 0) return std::numeric_limits<double>::infinity();
    return maxSeconds_ - (sdlFramesSteadySeconds() - started_);
}

bool UISDLFrames::timeIsUp() const { return secondsLeft() <= 0; }

void UISDLFrames::waitForWork(double atMostSeconds) {
    if (whole_ || holding_) return;
    auto& loop = yv::RunLoop::main();
    const double now = loop.now();
    const double wait =
        std::min({loop.nextWakeTime() - now, frames_->nextChangeTime(now) - now, secondsLeft(), atMostSeconds});
    if (!(wait > 0)) return;
    // SDL_WaitEventTimeout takes the event: it is handed out first by nextEvent.
    const int got = std::isinf(wait) ? yv::uisdl().SDL_WaitEvent(held_.get())
                                     : yv::uisdl().SDL_WaitEventTimeout(held_.get(), sdlFramesWaitMilliseconds(wait));
    holding_ = got != 0;
}

bool UISDLFrames::nextEvent(SDL_Event& e) {
    for (;;) {
        if (holding_) {
            e = *held_;
            holding_ = false;
        } else if (!yv::uisdl().SDL_PollEvent(&e)) {
            return false;
        }
        if (e.type == wakeEvent_) {
            *wakePending_ = false;
            continue;
        }
        switch (e.type) {
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED) showAll_ = true;
                // A new size: a new fit at once, so the events after it map through it.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && pixels_->stale()) makePixels();
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) whole_ = true;
                break;
            case SDL_MOUSEMOTION:
                // A mouse moving with no button held touches nothing.
                if (e.motion.state & SDL_BUTTON_LMASK) whole_ = true;
                break;
            case SDL_SYSWMEVENT:
                // The window system's own (asked for while secure entry is edited): a key press
                // that types comes again as SDL's key event.
                break;
            default:
                // Anything else may reach the application.
                whole_ = true;
                break;
        }
        return true;
    }
}

void UISDLFrames::runAndDraw(const std::function<void()>& beforeWholeFrame) {
    if (pixels_->stale()) {
        // The window's surface was made anew: draw into the new one, whole.
        makePixels();
        whole_ = true;
    }
    auto& loop = yv::RunLoop::main();
    const size_t ran = loop.pump();
    const double now = loop.now();
    std::vector<CGRect> drawn;
    if (whole_ || ran > 0) {
        // Code ran: anything may have changed.
        if (beforeWholeFrame) beforeWholeFrame();
        drawn = frames_->drawWhole(now);
        whole_ = false;
    } else if (frames_->nextChangeTime(now) <= now) {
        drawn = frames_->drawChanges(now);
    }
    const bool all = showAll_;
    showAll_ = false;
    if (all) {
        const auto& canvas = pixels_->canvas();
        drawn = {{{0, 0}, {double(canvas->pixelWidth()), double(canvas->pixelHeight())}}};
    }
    pixels_->present(drawn, all);
    // What the coming frames will need (rows about to scroll in), while the window would wait.
    if (!drawn.empty()) frames_->prepareAhead();
}
