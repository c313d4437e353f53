// Logging of the engine core. The application calls hzx_logging_init once at launch; until then
// every record is discarded. Only error and warning records are ever written (the info, debug and
// trace functions check their message and write nothing), one line each on standard error:
// "%H:%M:%S" time of day, level, target ("hzx_log" for these functions), message. Any thread.
//
// Messages are borrowed for the call. A null message ends the process with
// "assertion failed: !message.is_null()". Bytes that are not valid UTF-8 are written as U+FFFD:
// names from imported files and MIDI devices reach the log, and must never stop the program.
#ifndef HZX_LOGGING_H
#define HZX_LOGGING_H

#ifdef __cplusplus
extern "C" {
#endif

// Installs the console logger. A second call keeps the first logger and prints
// "ERROR - Logging could not be initialized!" on standard output.
void hzx_logging_init(void);

void hzx_log_error(const char* message);
void hzx_log_warn(const char* message);
void hzx_log_info(const char* message);
void hzx_log_debug(const char* message);
void hzx_log_trace(const char* message);

#ifdef __cplusplus
}
#endif

#endif
