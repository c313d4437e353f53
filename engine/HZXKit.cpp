// HZXKit is assembled from the engine's parts; this unit only carries the library's version.
extern "C" const char* hzxkit_version(void) { return "0.1.0"; }
