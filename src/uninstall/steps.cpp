#include "uninstall/steps.h"

void (*UninstallStepHook)() = nullptr;
