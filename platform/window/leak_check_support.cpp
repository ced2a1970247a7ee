#include "platform/window/leak_check_support.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>

#include <initializer_list>

extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace gb {
void KeepGlDriverResidentForLeakChecks() {
    // Mesa's software driver and the GL libraries SDL loads and unloads with its video system; a
    // missing one is simply not kept.
    for (const char* library : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "libGL.so.1", "libGLX.so.0",
                                "libGLX_mesa.so.0", "libglapi.so.0", "libEGL.so.1", "libEGL_mesa.so.0"})
        dlopen(library, RTLD_NOW | RTLD_NODELETE);
}
}  // namespace gb
#else
namespace gb {
void KeepGlDriverResidentForLeakChecks() {}
}  // namespace gb
#endif
