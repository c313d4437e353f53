// A video source other programs can read: one PipeWire stream node of media class "Video/Source"
// that drives itself (it is its own graph driver), offering one raw format at one size. Frames are
// written by the caller's FrameWriter straight into PipeWire's shared buffers: on a timer at the
// given rate, or one per publish() call.
//
// Threads: the source runs PipeWire's thread loop; the writer is called on that thread. Every
// method may be called from any thread and returns without waiting for a frame.
#pragma once

#include "platform/pipewire/PWConnection.h"
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/pipewire/PWVideoLayout.h"

struct pw_thread_loop;
struct pw_context;
struct pw_core;
struct pw_stream;
struct spa_source;

class PWVideoSource {
 public:
  // Fills one frame: `data` holds layout.size bytes laid out as `layout` says.
  using FrameWriter = std::function<void(uint8_t* data, const PWVideoLayout& layout, uint64_t frameIndex)>;

  struct Options {
    std::string description;      // node.description: the name other programs list ("Main Output"); none when empty
    std::string nodeName;         // node.name; the description without spaces unless set
    std::string applicationName;  // application.name of the client
    PWPixelFormat format = PWPixelFormat::BGRA;
    int width = 1280;
    int height = 720;
    int framesPerSecond = 30;  // frames sent on the source's own timer; 0: only publish() sends
    // The rate consumers are told of when only publish() sends (they pace and buffer by it): the
    // rate at which the caller publishes. Ignored when framesPerSecond is set.
    int announcedFramesPerSecond = 60;
    size_t extraRowBytes = 0;  // padding after every row of single-plane formats
    // The bytes and row length a frame announces; the layout's own unless set (a test peer sends
    // empty or short frames with it). Called on the source's thread with the frame's index.
    std::function<void(uint64_t frameIndex, uint32_t& size, int32_t& stride)> announce;
    // For a source whose frames come from elsewhere: when set, a process call sends a frame only
    // when claimFrame answers true (the writer then writes the claimed frame); a claimed frame that
    // finds no free buffer is handed back with unclaimFrame. Called on the source's thread.
    std::function<bool()> claimFrame;
    std::function<void()> unclaimFrame;
  };

  // Connects to the PipeWire daemon of this session (XDG_RUNTIME_DIR / PIPEWIRE_REMOTE) and
  // publishes the node. Null, with the reason in `error`, when there is no daemon or the stream
  // cannot be made, or when the size is zero or negative.
  static std::unique_ptr<PWVideoSource> create(const Options& options, FrameWriter writer, std::string* error);
  ~PWVideoSource();
  PWVideoSource(const PWVideoSource&) = delete;
  PWVideoSource& operator=(const PWVideoSource&) = delete;

  // Asks for one more frame now (in addition to the timer's); false while nothing reads the stream.
  bool publish();
  // A reader is connected and buffers are negotiated.
  bool isStreaming() const { return streaming_.load(); }
  // The PipeWire id of the node; 0 until the daemon has announced it.
  uint32_t nodeId() const { return nodeId_.load(); }
  uint64_t framesSent() const { return framesSent_.load(); }
  const PWVideoLayout& layout() const { return layout_; }

 private:
  PWVideoSource() = default;
  bool start(const Options& options, std::string* error);
  void stop();
  struct Callbacks;  // PipeWire's stream and timer callbacks
  friend struct Callbacks;

  FrameWriter writer_;
  std::function<void(uint64_t, uint32_t&, int32_t&)> announce_;
  std::function<bool()> claimFrame_;
  std::function<void()> unclaimFrame_;
  PWVideoLayout layout_;
  int framesPerSecond_ = 0;
  PWConnection connection_;
  pw_stream* stream_ = nullptr;
  spa_source* timer_ = nullptr;
  struct Listener;
  std::unique_ptr<Listener> listener_;
  std::atomic<bool> streaming_{false};
  std::atomic<uint32_t> nodeId_{0};
  std::atomic<uint64_t> framesSent_{0};
  uint64_t frameIndex_ = 0;  // loop thread
};
