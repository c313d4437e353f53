// Records that cross the engine core's flat interface in both directions: owned byte buffers,
// owned strings and double-precision geometry. Plain C; any thread may call these functions.
//
// Ownership: whoever receives a QuilletBuffer or an HZXString across the interface owns it and
// frees it exactly once with the matching free function; the sender never touches it again.
#ifndef HZX_RECORDS_H
#define HZX_RECORDS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// An owned run of bytes (UTF-8 JSON text in practice), two machine words, passed by value.
//   len  number of bytes
//   ptr  storage from malloc, or null
// {0, null} is the empty buffer. A null ptr with a non-zero len is an invalid buffer (its
// allocation failed): nothing may be written into it or sent with it. The bytes carry no NUL.
typedef struct QuilletBuffer {
  size_t len;
  uint8_t* ptr;
} QuilletBuffer;

// A NUL-terminated UTF-8 text made by the core library, passed by value.
//   ptr  text from malloc, or null for no string; no NUL before the terminator
//   len  bytes of the allocation, terminator included (text length + 1); informational only
typedef struct HZXString {
  char* ptr;
  uint64_t len;
} HZXString;

typedef struct HZXRect {
  double x;
  double y;
  double width;
  double height;
} HZXRect;

typedef struct HZXPoint {
  double x;
  double y;
} HZXPoint;

typedef struct HZXSize {
  double width;
  double height;
} HZXSize;

// {0, null} for len 0; otherwise {len, malloc(len)} with uninitialised bytes. A failed allocation
// gives the invalid buffer {len, null}.
QuilletBuffer quillet_buffer_create(size_t len);
// Frees ptr when it is not null; len is ignored.
void quillet_buffer_free(QuilletBuffer buffer);
// When ptr is not null, clears the first byte and frees ptr; len is ignored.
void hzx_string_free(HZXString string);

HZXRect hzx_rect(double x, double y, double width, double height);
HZXPoint hzx_point(double x, double y);
HZXSize hzx_size(double width, double height);

// Does nothing; keeps the record types in the interface description.
void __hzx_dont_ignore_types(void);

#ifdef __cplusplus
}
#endif

#endif
