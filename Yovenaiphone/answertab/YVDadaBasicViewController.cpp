#include "Yovenaiphone/answertab/YVDadaBasicViewController.h"

YVDadaBasicViewController::YVDadaBasicViewController() : YVPlaceholderViewController("答答") {}
