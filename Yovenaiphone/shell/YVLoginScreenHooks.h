#pragma once
// Registers the login flows' calls into screens on YVLoginHooks, which as a service cannot make
// them itself: the WeChat binding screen (YVWXBindViewController, set up with setBfirstTime: and
// setBFromMsgCenter: NO) and the link handler's openings (YVWXDirectJumpManager). The
// application's set-up calls it before launching, and the tests' resets too; a second call
// registers the same calls again. Main thread only.
void YVRegisterLoginScreenHooks();
