#include "dx/kit/Module.h"

#include "dx/kit/Unknown.h"

namespace corvane::dx::kit {
namespace {
HINSTANCE module_ = nullptr;
LONG objects_ = 0;
LONG locks_ = 0;
}  // namespace

void setModuleHandle(HINSTANCE module) { module_ = module; }
HINSTANCE moduleHandle() { return module_; }
void objectCreated() { InterlockedIncrement(&objects_); }
void objectDestroyed() { InterlockedDecrement(&objects_); }
void lockServer(bool lock) { lock ? InterlockedIncrement(&locks_) : InterlockedDecrement(&locks_); }
bool serverInUse() {
    return Unknown::liveObjects() != 0 || InterlockedCompareExchange(&objects_, 0, 0) != 0 ||
           InterlockedCompareExchange(&locks_, 0, 0) != 0;
}

}  // namespace corvane::dx::kit
