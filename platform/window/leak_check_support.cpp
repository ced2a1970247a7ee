#include "platform/window/leak_check_support.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>

extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace gb {
void KeepGlDriverResidentForLeakChecks() {
    // Mesa's software driver (libgl1-mesa-dri); a missing one is simply not kept.
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
}
}  // namespace gb
#else
namespace gb {
void KeepGlDriverResidentForLeakChecks() {}
}  // namespace gb
#endif
