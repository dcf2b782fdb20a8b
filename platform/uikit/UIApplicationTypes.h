#pragma once
// Small enumerations of the application object, for headers that name one of them without
// needing the application itself (a controller's rotation answer, for example).

enum class UIApplicationState { Active = 0, Inactive, Background };
enum class UIInterfaceOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 4,
    LandscapeRight = 3
};
enum class UIStatusBarAnimation { None = 0, Fade, Slide };
