/*
 * Receives frames from one chosen video source and keeps the newest for the caller. onParamChanged
 * accepts or refuses the source's format, and onProcess checks each buffer against it and copies
 * the pixels into write_, which it then swaps with ready_. takeNewest() swaps ready_ with read_
 * and hands that to the consumer, so a slow consumer misses frames but does not hold up the
 * stream. If no link brings frames in time, a one-shot timer asks the daemon for one. Faults go
 * through report(), which logs a repeated one once.
 */
#include "platform/pipewire/PWVideoStreamReader.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/param/buffers.h>
#include <spa/pod/builder.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstring>
#include <ctime>

struct PWVideoStreamReader::Callbacks {
  static void onStateChanged(void* data, pw_stream_state old, pw_stream_state state, const char* error);
  static void onParamChanged(void* data, uint32_t id, const struct spa_pod* param);
  static void onProcess(void* data);
  static void onLinkTimer(void* data, uint64_t expirations);
  static void onGlobal(void* data, uint32_t id, uint32_t permissions, const char* type, uint32_t version,
                       const spa_dict* props);
};

// Holds the hooks and event tables for both the stream and the registry. PipeWire keeps pointers
// into it, so it must outlive both registrations.
struct PWVideoStreamReader::Listener {
  spa_hook hook{};
  pw_stream_events events{};
  spa_hook registryHook{};
  pw_registry_events registryEvents{};
};

namespace {

// Writes *out only when it answers true. The four accepted formats all take 4 bytes a pixel, and
// the row sizes in onParamChanged and onProcess rest on that: adding a format of another depth
// means changing them too.
bool acceptedFormat(uint32_t format, PWPixelFormat* out) {
  switch (format) {
    case SPA_VIDEO_FORMAT_RGBA: *out = PWPixelFormat::RGBA; return true;
    case SPA_VIDEO_FORMAT_BGRA: *out = PWPixelFormat::BGRA; return true;
    case SPA_VIDEO_FORMAT_RGBx: *out = PWPixelFormat::RGBx; return true;
    case SPA_VIDEO_FORMAT_BGRx: *out = PWPixelFormat::BGRx; return true;
    default: return false;
  }
}

}  // namespace

std::unique_ptr<PWVideoStreamReader> PWVideoStreamReader::create(const Options& options, Log log, std::string* error) {
  std::unique_ptr<PWVideoStreamReader> reader(new PWVideoStreamReader());
  reader->log_ = std::move(log);
  if (!reader->start(options, error)) return nullptr;
  return reader;
}

PWVideoStreamReader::~PWVideoStreamReader() { stop(); }

void PWVideoStreamReader::report(const std::string& fault) {
  // One line per fault in a row: a source sending bad buffers at 60 a second does not flood the log.
  if (fault == lastFault_) return;
  lastFault_ = fault;
  if (log_) log_(fault);
}

bool PWVideoStreamReader::start(const Options& options, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    stop();
    return false;
  };
  // Kept because onLinkTimer needs targetNodeId long after start() has returned.
  options_ = options;
  std::string why;
  if (!connection_.open("PWVideoStreamReader", options.applicationName, &why)) return fail(why);
  // The session manager is given the serial, as a node id can pass to another node. The id is used
  // only for the link made in onLinkTimer.
  const std::string target = std::to_string(options.targetSerial);
  pw_properties* props = pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                           PW_KEY_MEDIA_ROLE, "Camera", PW_KEY_APP_NAME,
                                           options.applicationName.c_str(), PW_KEY_TARGET_OBJECT, target.c_str(),
                                           nullptr);
  stream_ = pw_stream_new(connection_.core(), options.streamName.c_str(), props);
  if (!stream_) {
    // The loop is locked from open() until the end of start(), so every way out after it unlocks
    // first; fail() then closes the connection through stop().
    connection_.unlock();
    return fail("could not make the PipeWire stream");
  }
  listener_ = std::make_unique<Listener>();
  listener_->events.version = PW_VERSION_STREAM_EVENTS;
  listener_->events.state_changed = &Callbacks::onStateChanged;
  listener_->events.param_changed = &Callbacks::onParamChanged;
  listener_->events.process = &Callbacks::onProcess;
  // Added before connecting, so that the first state and format changes are not missed.
  pw_stream_add_listener(stream_, &listener_->hook, &listener_->events, this);

  uint8_t buffer[1024];
  spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
  spa_rectangle defaultSize = SPA_RECTANGLE(1280, 720);
  spa_rectangle minSize = SPA_RECTANGLE(1, 1);
  spa_rectangle maxSize = SPA_RECTANGLE(uint32_t(kMaximumSide), uint32_t(kMaximumSide));
  spa_fraction defaultRate = SPA_FRACTION(30, 1);
  spa_fraction minRate = SPA_FRACTION(0, 1);
  spa_fraction maxRate = SPA_FRACTION(1000, 1);
  const spa_pod* params[1];
  // The choice lists BGRA twice because its first entry is the default and the rest are the
  // alternatives: five values for four formats. The rate range begins at 0/1, so a source of
  // variable rate matches as well.
  params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
      SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
      SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRA, SPA_VIDEO_FORMAT_BGRA, SPA_VIDEO_FORMAT_RGBA,
                             SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_RGBx),
      SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&defaultSize, &minSize, &maxSize),
      SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&defaultRate, &minRate, &maxRate)));
  // AUTOCONNECT asks the session manager to link the stream to the target, and MAP_BUFFERS gives
  // onProcess readable pointers.
  const int connected =
      pw_stream_connect(stream_, PW_DIRECTION_INPUT, PW_ID_ANY,
                        pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), params, 1);
  if (connected < 0) {
    connection_.unlock();
    return fail(std::string("could not connect the PipeWire stream: ") + strerror(-connected));
  }
  // Watched only to learn whether someone else links our node. Without a registry, start() still
  // succeeds and linkSeen_ stays false.
  registry_ = pw_core_get_registry(connection_.core(), PW_VERSION_REGISTRY, 0);
  if (registry_) {
    listener_->registryEvents.version = PW_VERSION_REGISTRY_EVENTS;
    listener_->registryEvents.global = &Callbacks::onGlobal;
    pw_registry_add_listener(registry_, &listener_->registryHook, &listener_->registryEvents, this);
  }
  if (options.linkAfterMs > 0) {
    linkTimer_ = pw_loop_add_timer(connection_.loop(), &Callbacks::onLinkTimer, this);
    // 2500 ms becomes 2 s and 500000000 ns. The zero interval makes the timer fire just once; with
    // linkAfterMs at zero or below there is no timer, and so no link of our own.
    timespec first{options.linkAfterMs / 1000, long(options.linkAfterMs % 1000) * 1000000L};
    timespec never{0, 0};
    pw_loop_update_timer(connection_.loop(), linkTimer_, &first, &never, false);
  }
  connection_.unlock();
  return true;
}

// Takes things down in the reverse order of their making: the timer and registry callbacks both
// use the stream, so they go before it. Each hook is removed before its object is destroyed, so
// closing is not reported as the source stopping. Pointers are cleared as they go, which lets this
// run again after a failed start.
void PWVideoStreamReader::stop() {
  connection_.close([&] {
    if (linkTimer_) {
      pw_loop_destroy_source(connection_.loop(), linkTimer_);
      linkTimer_ = nullptr;
    }
    if (link_) {
      pw_proxy_destroy(link_);
      link_ = nullptr;
    }
    if (registry_) {
      spa_hook_remove(&listener_->registryHook);
      pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry_));
      registry_ = nullptr;
    }
    if (stream_) {
      spa_hook_remove(&listener_->hook);
      pw_stream_destroy(stream_);
      stream_ = nullptr;
    }
  });
  streaming_.store(false);
}

bool PWVideoStreamReader::takeNewest(const std::function<void(const Frame&)>& consumer) {
  // Held while the consumer runs, so two callers cannot share read_. swapMutex_ covers only the
  // swap, which keeps the loop thread from waiting for a consumer.
  std::lock_guard take(takeMutex_);
  {
    std::lock_guard swap(swapMutex_);
    if (!fresh_) return false;
    // The buffer read last time goes back into circulation through ready_. Clearing fresh_ keeps
    // that old picture from being handed out again: until a new frame comes, the next call answers
    // false without calling the consumer.
    std::swap(ready_, read_);
    fresh_ = false;
  }
  // Set at each take, because onProcess may have resized the bytes and moved them. The pointer
  // holds only during the consumer's call; a later take returns this buffer to the loop thread for
  // overwriting.
  read_.frame.data = read_.bytes.data();
  consumer(read_.frame);
  return true;
}

void PWVideoStreamReader::Callbacks::onGlobal(void* data, uint32_t, uint32_t, const char* type, uint32_t,
                                              const spa_dict* props) {
  auto* self = static_cast<PWVideoStreamReader*>(data);
  if (!type || std::strcmp(type, PW_TYPE_INTERFACE_Link) != 0 || !props || !self->stream_) return;
  const char* input = spa_dict_lookup(props, PW_KEY_LINK_INPUT_NODE);
  const uint32_t ourNode = pw_stream_get_node_id(self->stream_);
  // Link properties carry node ids as decimal text, so our id is compared as text. The flag is not
  // cleared when a link goes: it means that a link was seen at some time.
  if (input && ourNode != SPA_ID_INVALID && std::to_string(ourNode) == input) self->linkSeen_.store(true);
}

void PWVideoStreamReader::Callbacks::onLinkTimer(void* data, uint64_t) {
  auto* self = static_cast<PWVideoStreamReader*>(data);
  // Nothing to do when frames already flow or a link was already requested.
  if (self->streaming_.load() || self->link_ || !self->stream_) return;
  self->report("the video source sends no frames: it offers no format we read (RGBA, BGRA, RGBx or BGRx up to " +
               std::to_string(kMaximumSide) + " pixels a side), or nothing links it");
  // Another link from us would not help here: the two ends are joined but did not get as far as
  // streaming. The report above is made in this case too.
  if (self->linkSeen_.load()) return;  // linked by the session manager, but not streaming
  const uint32_t ourNode = pw_stream_get_node_id(self->stream_);
  if (ourNode == SPA_ID_INVALID) return;
  // Nothing linked us (no session manager runs): ask the daemon for the link ourselves.
  const std::string output = std::to_string(self->options_.targetNodeId);
  const std::string input = std::to_string(ourNode);
  // With linger off, the link disappears along with our connection instead of staying in the
  // daemon.
  pw_properties* props = pw_properties_new(PW_KEY_LINK_OUTPUT_NODE, output.c_str(), PW_KEY_LINK_INPUT_NODE,
                                           input.c_str(), PW_KEY_OBJECT_LINGER, "false", nullptr);
  self->link_ = static_cast<pw_proxy*>(
      pw_core_create_object(self->connection_.core(), "link-factory", PW_TYPE_INTERFACE_Link, PW_VERSION_LINK, &props->dict, 0));
  // The properties were only lent to the call, so they are still ours to free.
  pw_properties_free(props);
  // Counts requests, not working links: the proxy is returned before the daemon has answered.
  if (self->link_) self->linksRequested_.fetch_add(1);
}

void PWVideoStreamReader::Callbacks::onStateChanged(void* data, pw_stream_state old, pw_stream_state state,
                                                    const char* error) {
  auto* self = static_cast<PWVideoStreamReader*>(data);
  self->streaming_.store(state == PW_STREAM_STATE_STREAMING);
  // An error that ends streaming is reported as the error alone. The other branch needs the old
  // state, so that the steps up to the first streaming state are not taken for a stop.
  if (state == PW_STREAM_STATE_ERROR) {
    self->report(std::string("the video source's stream failed: ") + (error ? error : "unknown error"));
  } else if (old == PW_STREAM_STATE_STREAMING && state != PW_STREAM_STATE_STREAMING) {
    self->report("the video source stopped sending frames (it disconnected or paused)");
  }
}

void PWVideoStreamReader::Callbacks::onParamChanged(void* data, uint32_t id, const struct spa_pod* param) {
  auto* self = static_cast<PWVideoStreamReader*>(data);
  if (id != SPA_PARAM_Format) return;
  // width_ above zero is the sign that an accepted format is in force. If the source first clears
  // its format with a null param, width_ is already 0 when the next one comes, and the change is
  // not reported.
  const bool hadFormat = self->width_ > 0;
  // Zeroed before any check, so each early return below leaves onProcess refusing frames.
  self->width_ = self->height_ = 0;  // no frames until a format we read is in force
  {
    std::lock_guard swap(self->swapMutex_);
    self->fresh_ = false;  // a frame of the old format is not shown after a change
  }
  if (!param) return;
  uint32_t mediaType = 0, mediaSubtype = 0;
  if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 || mediaType != SPA_MEDIA_TYPE_video ||
      mediaSubtype != SPA_MEDIA_SUBTYPE_raw) {
    self->report("the video source offers a format that is not raw video; no frames are taken");
    return;
  }
  spa_video_info_raw info{};
  if (spa_format_video_raw_parse(param, &info) < 0) {
    self->report("the video source's format cannot be read; no frames are taken");
    return;
  }
  PWPixelFormat format;
  if (!acceptedFormat(info.format, &format)) {
    self->report("the video source's pixel format is not RGBA, BGRA, RGBx or BGRx; no frames are taken");
    return;
  }
  // Checked while still unsigned, before the casts to int below.
  if (info.size.width == 0 || info.size.height == 0 || info.size.width > uint32_t(kMaximumSide) ||
      info.size.height > uint32_t(kMaximumSide)) {
    self->report("the video source's frame size " + std::to_string(info.size.width) + "x" +
                 std::to_string(info.size.height) + " is outside 1 to " + std::to_string(kMaximumSide) +
                 " pixels a side; no frames are taken");
    return;
  }
  if (hadFormat) self->report("the video source changed its format while streaming; frames resume in the new one");
  self->format_ = format;
  self->width_ = int(info.size.width);
  self->height_ = int(info.size.height);

  uint8_t buffer[1024];
  spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
  // Tightly packed rows are the minimum: 1280x720 gives a stride of 5120 and a size of 3686400.
  // The ranges go up from there, so a source may pad its rows.
  const int stride = self->width_ * 4;
  const spa_pod* params[1];
  // Only memfd and plain memory are accepted, since onProcess copies the pixels with memcpy.
  params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
      SPA_POD_CHOICE_RANGE_Int(4, 2, 16), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1), SPA_PARAM_BUFFERS_size,
      SPA_POD_CHOICE_RANGE_Int(stride * self->height_, stride * self->height_, INT32_MAX),
      SPA_PARAM_BUFFERS_stride, SPA_POD_CHOICE_RANGE_Int(stride, stride, INT32_MAX), SPA_PARAM_BUFFERS_dataType,
      SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr))));
  pw_stream_update_params(self->stream_, params, 1);
}

void PWVideoStreamReader::Callbacks::onProcess(void* data) {
  auto* self = static_cast<PWVideoStreamReader*>(data);
  pw_buffer* buffer = pw_stream_dequeue_buffer(self->stream_);
  if (!buffer) return;
  // Every refusal counts, even when report() stays quiet about a repeat, and the buffer goes back
  // to the stream so that bad frames do not drain the pool.
  auto refuse = [&](const std::string& why) {
    self->buffersRefused_.fetch_add(1);
    self->report(why);
    pw_stream_queue_buffer(self->stream_, buffer);
  };
  if (self->width_ <= 0) return refuse("a frame arrived before a format we read was agreed; it is dropped");
  if (buffer->buffer->n_datas < 1) return refuse("a frame without data arrived; it is dropped");
  const spa_data& block = buffer->buffer->datas[0];
  if (!block.data || !block.chunk) return refuse("a frame whose memory cannot be read arrived; it is dropped");
  const spa_chunk& chunk = *block.chunk;
  const size_t rowBytes = size_t(self->width_) * 4;
  // A zero or negative stride is read as tightly packed rows.
  const size_t stride = chunk.stride > 0 ? size_t(chunk.stride) : rowBytes;
  // The last row needs no padding after it. At 4x3 with a stride of 20, that is 20 x 2 + 16 = 56
  // bytes, not 60. height_ is at least 1 here, because it is set together with width_.
  const size_t needed = stride * size_t(self->height_ - 1) + rowBytes;
  if (chunk.size == 0) return refuse("an empty frame arrived; it is dropped");
  if ((chunk.flags & SPA_CHUNK_FLAG_CORRUPTED) != 0) return refuse("a frame marked corrupted arrived; it is dropped");
  if (stride < rowBytes) return refuse("a frame with rows shorter than its width arrived; it is dropped");
  // The offset is compared first; otherwise maxsize - offset could wrap round to a huge number and
  // let any size pass.
  if (size_t(chunk.offset) > block.maxsize || size_t(chunk.size) > block.maxsize - chunk.offset ||
      chunk.size < needed) {
    return refuse("a frame with fewer bytes than its size needs arrived; it is dropped");
  }
  const uint8_t* pixels = static_cast<const uint8_t*>(block.data) + chunk.offset;
  // Only this callback uses write_, so the copy needs no lock.
  Buffer& out = self->write_;
  const size_t bytes = rowBytes * size_t(self->height_);
  if (out.bytes.size() != bytes) out.bytes.resize(bytes);  // only when the size changes
  // Copying row by row drops the source's padding. With a row of 16 bytes and a stride of 20, row
  // 2 is read at byte 40 and written at byte 32.
  for (int y = 0; y < self->height_; ++y) std::memcpy(out.bytes.data() + size_t(y) * rowBytes, pixels + size_t(y) * stride, rowBytes);
  out.frame.format = self->format_;
  out.frame.width = self->width_;
  out.frame.height = self->height_;
  out.frame.bytesPerRow = rowBytes;
  // The pixels are copied by now, so the source gets its buffer back before the swap lock is
  // taken.
  pw_stream_queue_buffer(self->stream_, buffer);
  {
    std::lock_guard swap(self->swapMutex_);
    // write_ receives whatever was in ready_, read or not. A frame nobody took is overwritten next
    // time, which is how the newest one wins.
    std::swap(self->write_, self->ready_);
    self->fresh_ = true;
  }
  self->lastFault_.clear();
  self->framesReceived_.fetch_add(1);
}
