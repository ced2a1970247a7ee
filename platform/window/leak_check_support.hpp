#pragma once
// Sanitizer builds only: the leak checker runs at exit, after Mesa's GL driver and libraries have
// been unloaded, and reads the memory their globals held as leaked; SDL's D-Bus connection leaks a few
// bytes once by design. Neither is ours. Keeping the driver resident and suppressing the D-Bus
// library lets the leak check see only this program's own allocations. Elsewhere this does
// nothing.
namespace gb {

// Call before the first GL context is made.
void KeepGlDriverResidentForLeakChecks();

}  // namespace gb
