#include "Yovenaiphone/usercenter/YVSetupViewController.h"
