#include "Yovenaiphone/usercenter/YVMyCollectViewController.h"
