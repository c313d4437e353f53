// Frames of another program's PipeWire video source: one input stream linked to one source node,
// negotiating only raw RGBA, BGRA, RGBx or BGRx up to kMaximumSide pixels a side. The session
// manager links the stream where one runs; where none does, the reader asks the daemon for the link
// itself once its own node exists and nothing linked it.
//
// Every buffer is checked before it is copied (a size, a stride of at least a row, at least
// stride * height bytes, the negotiated format still in force); a buffer that fails, a format
// outside the accepted ones, a format change or a disconnect mid-stream gives one clear log line
// and no frame. Accepted frames are copied whole into the newest of three buffers kept for the
// reader, so a taken frame is never half-written.
//
// Threads: PipeWire's thread loop (a thread of its own) receives the frames; takeNewest and the
// other calls come from any thread.
#pragma once

#include "platform/pipewire/PWConnection.h"
#include "platform/pipewire/PWVideoLayout.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct pw_thread_loop;
struct pw_context;
struct pw_core;
struct pw_stream;
struct pw_proxy;
struct pw_registry;
struct spa_source;

class PWVideoStreamReader {
 public:
  static constexpr int kMaximumSide = 8192;

  struct Frame {
    PWPixelFormat format = PWPixelFormat::RGBA;
    int width = 0;
    int height = 0;
    size_t bytesPerRow = 0;
    const uint8_t* data = nullptr;  // bytesPerRow * height bytes, top row first
  };
  // Receives log lines ("[ERROR]: ..." texts are the caller's to make): one per fault in a row.
  using Log = std::function<void(const std::string&)>;

  struct Options {
    uint32_t targetNodeId = 0;  // the source node's id in this session
    uint64_t targetSerial = 0;  // its object.serial (what the session manager links by)
    std::string applicationName;
    std::string streamName = "Video Input";
    int linkAfterMs = 2000;  // our own link request when nothing linked the stream by then
  };

  static std::unique_ptr<PWVideoStreamReader> create(const Options& options, Log log, std::string* error);
  ~PWVideoStreamReader();
  PWVideoStreamReader(const PWVideoStreamReader&) = delete;
  PWVideoStreamReader& operator=(const PWVideoStreamReader&) = delete;

  // Calls `consumer` with the newest frame not yet taken and answers true; false when there is none.
  // The frame is valid during the call only.
  bool takeNewest(const std::function<void(const Frame&)>& consumer);
  bool isStreaming() const { return streaming_.load(); }
  uint64_t framesReceived() const { return framesReceived_.load(); }
  uint64_t buffersRefused() const { return buffersRefused_.load(); }
  // Our link requests (0 when the session manager linked the stream).
  int linksRequested() const { return linksRequested_.load(); }

 private:
  PWVideoStreamReader() = default;
  bool start(const Options& options, std::string* error);
  void stop();
  void report(const std::string& fault);
  struct Callbacks;
  friend struct Callbacks;

  struct Buffer {
    std::vector<uint8_t> bytes;
    Frame frame;
  };

  Options options_;
  Log log_;
  PWConnection connection_;
  pw_stream* stream_ = nullptr;
  pw_proxy* link_ = nullptr;
  pw_registry* registry_ = nullptr;  // to see links made to our node by others
  std::atomic<bool> linkSeen_{false};
  spa_source* linkTimer_ = nullptr;
  struct Listener;
  std::unique_ptr<Listener> listener_;

  // Loop thread: the format in force (width 0 while none).
  PWPixelFormat format_ = PWPixelFormat::RGBA;
  int width_ = 0, height_ = 0;
  std::string lastFault_;

  std::mutex takeMutex_;  // held by a taker for the whole call
  std::mutex swapMutex_;  // held for the swap of two buffers
  Buffer write_, ready_, read_;
  bool fresh_ = false;

  std::atomic<bool> streaming_{false};
  std::atomic<uint64_t> framesReceived_{0};
  std::atomic<uint64_t> buffersRefused_{0};
  std::atomic<int> linksRequested_{0};
};
