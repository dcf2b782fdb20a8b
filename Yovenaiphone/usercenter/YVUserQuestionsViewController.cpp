#include "Yovenaiphone/usercenter/YVUserQuestionsViewController.h"
