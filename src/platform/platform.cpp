#include "platform/platform.h"

namespace {
Platform* current_platform = nullptr;
}

Platform& platform() { return *current_platform; }

void set_platform(Platform* p) { current_platform = p; }
