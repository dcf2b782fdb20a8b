#pragma once
// Enters every answer model of the application into the class registry, so that answer
// classes and nested types can be found by name. Safe to call more than once.
#include "TMCommon/TMSerialization/TMSerializable.h"

void YVRegisterAllModels();
