#pragma once
// Synthetic touches in screen coordinates (points), delivered exactly as the window mode's
// mouse: the touch goes to the topmost visible window under it, is hit tested there, and
// travels through UIApplication::sendEvent to gesture recognisers and views.
#include "platform/graphics/Geometry.h"

class UIView;

namespace yv::UITouchSimulation {
// Starts a touch; returns its id (0 when the application ignores interaction).
int touchDown(CGPoint screenPoint);
void touchMove(int touchId, CGPoint screenPoint);
void touchUp(int touchId);
void touchCancel(int touchId);
// Down and up at the same point, `taps` times in a row (a double tap with 2).
void tap(CGPoint screenPoint, int taps = 1);
// Taps the centre of a view that is in a window; false when it is not.
bool tapView(const UIView& view);
// Down at `from`, `steps` moves to `to`, up. With `seconds` > 0 a manual clock moves on
// between the moves (for velocities and timed recognisers).
void drag(CGPoint from, CGPoint to, int steps = 5, double seconds = 0);
// Two fingers around `center`, from `startDistance` apart to `endDistance` apart.
void pinch(CGPoint center, double startDistance, double endDistance, int steps = 5);
// The centre of a view in screen coordinates.
CGPoint screenCenterOf(const UIView& view);
int activeTouchCount();
// Forgets touches in flight (between tests).
void reset();
}  // namespace UITouchSimulation
