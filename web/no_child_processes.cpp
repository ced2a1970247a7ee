// A page runs no other programs: the lab's parallel fights start child processes with
// posix_spawnp, which emscripten's C library lacks. This stands in for it and fails as the call
// does where spawning is impossible, so the lab reports the failure in its own words.
#include <errno.h>
#include <spawn.h>

extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                            char* const[], char* const[]) {
    return ENOSYS;
}
