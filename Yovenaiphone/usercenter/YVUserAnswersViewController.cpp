#include "Yovenaiphone/usercenter/YVUserAnswersViewController.h"
