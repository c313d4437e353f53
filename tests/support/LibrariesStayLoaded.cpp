// Linked into every test of the AddressSanitizer build only. Leaks are reported at exit, after the X
// connection's close has unloaded Mesa's GL driver: by then the driver's frames name no library, and no
// suppression naming the driver can match them. Under this build a library, once loaded, stays loaded
// to the end; the test executable exports this dlclose, so it stands in for the C library's.
extern "C" int dlclose(void*) { return 0; }
