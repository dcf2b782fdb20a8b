#include "platform/uikit/UISDLFrames.h"

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/foundation/RunLoop.h"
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

// The window's pixels, and how the frames reach them: drawn straight into the window's own
// surface when it holds 32-bit pixels at the drawing's size (a zoom equal to the screen's
// scale), else drawn into one canvas of their own, kept, and copied, scaled, box by box.
class UISDLFrames::Pixels {
public:
    Pixels(SDL_Window* window, CGSize screen, double scale, double zoom) : window_(window), scale_(scale), zoom_(zoom) {
        SDL_Surface* surface = yv::uisdl().SDL_GetWindowSurface(window);
        surface_ = surface;
        surfacePixels_ = surface ? surface->pixels : nullptr;
        const int pw = static_cast<int>(std::ceil(screen.width * scale - 1e-9)),
                  ph = static_cast<int>(std::ceil(screen.height * scale - 1e-9));
        const bool thirtyTwoBits = surface && (surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                                               surface->format->format == SDL_PIXELFORMAT_ARGB8888);
        if (thirtyTwoBits && surface->w == pw && surface->h == ph) {
            canvas_ = std::make_shared<yv::CairoCanvas>(static_cast<uint32_t*>(surface->pixels), pw, ph, surface->pitch,
                                                        scale);
        } else {
            canvas_ = std::make_shared<yv::CairoCanvas>(screen.width, screen.height, scale);
            if (thirtyTwoBits)
                target_ =
                    cairo_image_surface_create_for_data(static_cast<unsigned char*>(surface->pixels),
                                                        CAIRO_FORMAT_RGB24, surface->w, surface->h, surface->pitch);
            source_ = cairo_image_surface_create_for_data(
                reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(canvas_->pixelData())), CAIRO_FORMAT_ARGB32,
                canvas_->pixelWidth(), canvas_->pixelHeight(), canvas_->pixelStride());
        }
    }
    ~Pixels() {
        if (target_) cairo_surface_destroy(target_);
        if (source_) cairo_surface_destroy(source_);
    }
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;

    const std::shared_ptr<yv::CairoCanvas>& canvas() const { return canvas_; }
    // True when the window's surface was made anew (its size changed) since.
    bool stale() const {
        SDL_Surface* now = yv::uisdl().SDL_GetWindowSurface(window_);
        return now != surface_ || (now && now->pixels != surfacePixels_);
    }

    // Shows the boxes (device pixels of the canvas) in the window.
    void present(const std::vector<CGRect>& boxes) {
        if (boxes.empty()) return;
        SDL_Surface* surface = yv::uisdl().SDL_GetWindowSurface(window_);
        if (!surface) return;
        const double k = zoom_ / scale_;
        std::vector<SDL_Rect> rects;
        for (const CGRect& b : boxes) {
            const int x0 = std::max(0, static_cast<int>(std::floor(b.origin.x * k))),
                      y0 = std::max(0, static_cast<int>(std::floor(b.origin.y * k)));
            const int x1 = std::min(surface->w, static_cast<int>(std::ceil((b.origin.x + b.size.width) * k))),
                      y1 = std::min(surface->h, static_cast<int>(std::ceil((b.origin.y + b.size.height) * k)));
            if (x1 > x0 && y1 > y0) rects.push_back({x0, y0, x1 - x0, y1 - y0});
        }
        if (source_) copyScaled(surface, rects);
        yv::uisdl().SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
    }

private:
    void copyScaled(SDL_Surface* surface, const std::vector<SDL_Rect>& rects) {
        cairo_surface_mark_dirty(source_);
        if (target_) {
            cairo_t* cr = cairo_create(target_);
            for (const SDL_Rect& r : rects) {
                cairo_save(cr);
                cairo_rectangle(cr, r.x, r.y, r.w, r.h);
                cairo_clip(cr);
                cairo_scale(cr, zoom_ / scale_, zoom_ / scale_);
                cairo_set_source_surface(cr, source_, 0, 0);
                cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
                cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
                cairo_paint(cr);
                cairo_restore(cr);
            }
            cairo_destroy(cr);
            cairo_surface_flush(target_);
            return;
        }
        // Another pixel format: SDL converts (and scales, plainly).
        SDL_Surface* from = yv::uisdl().SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(canvas_->pixelData()), canvas_->pixelWidth(), canvas_->pixelHeight(), 32,
            canvas_->pixelStride(), SDL_PIXELFORMAT_ARGB8888);
        if (!from) return;
        yv::uisdl().SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
        for (SDL_Rect r : rects) {
            SDL_Rect src{static_cast<int>(r.x * scale_ / zoom_), static_cast<int>(r.y * scale_ / zoom_),
                         static_cast<int>(std::ceil(r.w * scale_ / zoom_)),
                         static_cast<int>(std::ceil(r.h * scale_ / zoom_))};
            yv::uisdl().SDL_UpperBlitScaled(from, &src, surface, &r);
        }
        yv::uisdl().SDL_FreeSurface(from);
    }

    SDL_Window* window_;
    SDL_Surface* surface_ = nullptr;
    void* surfacePixels_ = nullptr;
    double scale_, zoom_;
    std::shared_ptr<yv::CairoCanvas> canvas_;
    cairo_surface_t* target_ = nullptr;  // the window's pixels when drawn elsewhere
    cairo_surface_t* source_ = nullptr;  // the canvas's pixels then
};

UISDLFrames::UISDLFrames(SDL_Window* window, double zoom, double maxSeconds)
    : window_(window),
      zoom_(zoom > 0 ? zoom : 1),
      scale_(UIScreen::mainScreen()->scale()),
      maxSeconds_(maxSeconds),
      started_(sdlFramesSteadySeconds()),
      held_(std::make_unique<SDL_Event>()),
      wakePending_(std::make_shared<std::atomic<bool>>(false)) {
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
    yv::RunLoop::main().setWakeUpHook(nullptr);
    frames_.reset();
    pixels_.reset();
}

void UISDLFrames::makePixels() {
    frames_.reset();
    pixels_ = std::make_unique<Pixels>(window_, UIScreen::mainScreen()->bounds().size, scale_, zoom_);
    frames_ = std::make_unique<yv::ScreenFrames>(pixels_->canvas(), UIColor(0, 0, 0, 1));
}

double UISDLFrames::secondsLeft() const {
    if (maxSeconds_ <= 0) return std::numeric_limits<double>::infinity();
    return maxSeconds_ - (sdlFramesSteadySeconds() - started_);
}

bool UISDLFrames::timeIsUp() const { return secondsLeft() <= 0; }

void UISDLFrames::waitForWork() {
    if (whole_ || holding_) return;
    auto& loop = yv::RunLoop::main();
    const double now = loop.now();
    const double wait = std::min({loop.nextWakeTime() - now, frames_->nextChangeTime(now) - now, secondsLeft()});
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
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) whole_ = true;
                break;
            case SDL_MOUSEMOTION:
                // A mouse moving with no button held touches nothing.
                if (e.motion.state & SDL_BUTTON_LMASK) whole_ = true;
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
    if (showAll_) {
        const auto& canvas = pixels_->canvas();
        drawn = {{{0, 0}, {double(canvas->pixelWidth()), double(canvas->pixelHeight())}}};
        showAll_ = false;
    }
    pixels_->present(drawn);
    // What the coming frames will need (rows about to scroll in), while the window would wait.
    if (!drawn.empty()) frames_->prepareAhead();
}
