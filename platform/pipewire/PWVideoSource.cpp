/*
 * Publishes a video stream of one fixed format and fills its buffers from PipeWire's callbacks.
 * start() computes the layout, opens the connection, makes the stream and offers the format; once
 * a reader agrees to it, onParamChanged answers with the buffer sizes, and the state callback
 * turns streaming_ on. From then on the timer or publish() triggers a process cycle, and onProcess
 * has the caller's writer fill one buffer. stop() takes the stream and timer down before the
 * connection, and serves both a failed start and the destructor.
 */
#include "platform/pipewire/PWVideoSource.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/param/buffers.h>
#include <spa/pod/builder.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstring>
#include <ctime>

struct PWVideoSource::Callbacks {
  static void onStateChanged(void* data, pw_stream_state old, pw_stream_state state, const char* error);
  static void onParamChanged(void* data, uint32_t id, const struct spa_pod* param);
  static void onProcess(void* data);
  static void onTimer(void* data, uint64_t expirations);
};

// PipeWire keeps pointers to the hook and the event table, so both must stay at a fixed address
// for as long as the stream is listened to.
struct PWVideoSource::Listener {
  spa_hook hook{};
  pw_stream_events events{};
};

namespace {

spa_video_format spaFormat(PWPixelFormat format) {
  switch (format) {
    case PWPixelFormat::RGBA: return SPA_VIDEO_FORMAT_RGBA;
    case PWPixelFormat::BGRA: return SPA_VIDEO_FORMAT_BGRA;
    case PWPixelFormat::RGBx: return SPA_VIDEO_FORMAT_RGBx;
    case PWPixelFormat::BGRx: return SPA_VIDEO_FORMAT_BGRx;
    case PWPixelFormat::NV12: return SPA_VIDEO_FORMAT_NV12;
    case PWPixelFormat::YUY2: return SPA_VIDEO_FORMAT_YUY2;
    case PWPixelFormat::I420: return SPA_VIDEO_FORMAT_I420;
  }
  return SPA_VIDEO_FORMAT_UNKNOWN;
}

}  // namespace

std::unique_ptr<PWVideoSource> PWVideoSource::create(const Options& options, FrameWriter writer, std::string* error) {
  std::unique_ptr<PWVideoSource> source(new PWVideoSource());
  source->writer_ = std::move(writer);
  if (!source->start(options, error)) return nullptr;
  return source;
}

PWVideoSource::~PWVideoSource() { stop(); }

bool PWVideoSource::start(const Options& options, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    stop();
    return false;
  };
  layout_ = PWVideoLayout::make(options.format, options.width, options.height, options.extraRowBytes);
  if (!layout_.isValid()) return fail("a video source needs a width and a height above zero");
  framesPerSecond_ = std::max(0, options.framesPerSecond);
  announce_ = options.announce;
  claimFrame_ = options.claimFrame;
  unclaimFrame_ = options.unclaimFrame;
  std::string why;
  if (!connection_.open("PWVideoSource", options.applicationName, &why)) return fail(why);
  std::string nodeName = options.nodeName;
  if (nodeName.empty()) {
    nodeName = options.description;
    // "Main Output" becomes "Main_Output". With no description either, the name stays empty.
    std::replace(nodeName.begin(), nodeName.end(), ' ', '_');
  }
  pw_properties* props = pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Source",
                                           PW_KEY_MEDIA_CLASS, "Video/Source", PW_KEY_NODE_NAME, nodeName.c_str(),
                                           PW_KEY_APP_NAME, options.applicationName.c_str(), nullptr);
  if (!options.description.empty()) pw_properties_set(props, PW_KEY_NODE_DESCRIPTION, options.description.c_str());
  const std::string& streamName = options.description.empty() ? nodeName : options.description;
  // The stream takes ownership of props, even when it cannot be made, so they are not freed here.
  stream_ = pw_stream_new(connection_.core(), streamName.c_str(), props);
  if (!stream_) {
    // open() succeeds with the loop locked, so each later way out of start() unlocks. That comes
    // before fail(), which closes the connection through stop().
    connection_.unlock();
    return fail("could not make the PipeWire stream");
  }
  listener_ = std::make_unique<Listener>();
  listener_->events.version = PW_VERSION_STREAM_EVENTS;
  listener_->events.state_changed = &Callbacks::onStateChanged;
  listener_->events.param_changed = &Callbacks::onParamChanged;
  listener_->events.process = &Callbacks::onProcess;
  pw_stream_add_listener(stream_, &listener_->hook, &listener_->events, this);

  uint8_t buffer[1024];
  spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
  spa_video_info_raw info{};
  info.format = spaFormat(options.format);
  spa_rectangle size = SPA_RECTANGLE(uint32_t(options.width), uint32_t(options.height));
  // The timer's own rate wins when there is one. With framesPerSecond 0 and
  // announcedFramesPerSecond 60, readers are told 60/1; a zero or negative rate is announced as
  // 1/1.
  const int announced = framesPerSecond_ > 0 ? framesPerSecond_ : options.announcedFramesPerSecond;
  spa_fraction rate = SPA_FRACTION(uint32_t(std::max(1, announced)), 1);
  info.size = size;
  info.framerate = rate;
  const spa_pod* params[1] = {spa_format_video_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
  // The DRIVER flag lets this stream start graph cycles itself, which pw_stream_trigger_process
  // depends on. MAP_BUFFERS gives onProcess a plain pointer to each block. A failure comes back as
  // a negative errno, hence the sign change for strerror.
  const int connected = pw_stream_connect(stream_, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                                          pw_stream_flags(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS), params, 1);
  if (connected < 0) {
    connection_.unlock();
    return fail(std::string("could not connect the PipeWire stream: ") + strerror(-connected));
  }
  if (framesPerSecond_ > 0) {
    timer_ = pw_loop_add_timer(connection_.loop(), &Callbacks::onTimer, this);
    // An all-zero first expiry would disarm the timer, so one nanosecond stands for "at once".
    timespec first{0, 1};
    timespec every{0, long(1000000000L / framesPerSecond_)};
    pw_loop_update_timer(connection_.loop(), timer_, &first, &every, false);
  }
  connection_.unlock();
  return true;
}

// May run twice, after a failed start and again in the destructor; the null checks make the second
// pass skip what is already gone. The timer goes first because its callback uses the stream, and
// the hook is removed before the stream is destroyed, so the teardown calls none of our handlers.
void PWVideoSource::stop() {
  connection_.close([&] {
    if (timer_) {
      pw_loop_destroy_source(connection_.loop(), timer_);
      timer_ = nullptr;
    }
    if (stream_) {
      spa_hook_remove(&listener_->hook);
      pw_stream_destroy(stream_);
      stream_ = nullptr;
    }
  });
  streaming_.store(false);
}

bool PWVideoSource::publish() {
  if (!connection_.isOpen() || !stream_ || !streaming_.load()) return false;
  // The trigger touches the stream from the caller's thread, so the loop must be locked. onTimer
  // already runs on the loop and needs no lock.
  connection_.lock();
  const int result = pw_stream_trigger_process(stream_);
  connection_.unlock();
  return result >= 0;
}

void PWVideoSource::Callbacks::onTimer(void* data, uint64_t) {
  auto* self = static_cast<PWVideoSource*>(data);
  // The timer keeps ticking while nobody reads; those ticks do nothing.
  if (self->streaming_.load()) pw_stream_trigger_process(self->stream_);
}

void PWVideoSource::Callbacks::onStateChanged(void* data, pw_stream_state, pw_stream_state state, const char* error) {
  auto* self = static_cast<PWVideoSource*>(data);
  if (state == PW_STREAM_STATE_ERROR) spdlog::error("PipeWire video source: {}", error ? error : "stream error");
  self->streaming_.store(state == PW_STREAM_STATE_STREAMING);
  // The stream has no id until its node is bound, so nodeId_ keeps its last value until a valid
  // one arrives.
  const uint32_t id = pw_stream_get_node_id(self->stream_);
  if (id != SPA_ID_INVALID) self->nodeId_.store(id);
}

void PWVideoSource::Callbacks::onParamChanged(void* data, uint32_t id, const struct spa_pod* param) {
  auto* self = static_cast<PWVideoSource*>(data);
  // A null param means the format was cleared. The param's contents are not read, because only one
  // format was offered and layout_ already describes it.
  if (!param || id != SPA_PARAM_Format) return;
  // One block of shared memory per buffer holds every plane, with the first plane's row length as
  // the block's stride; readers take the other planes' layout from the format.
  uint8_t buffer[1024];
  spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
  const spa_pod* params[1];
  // Asks for 4 buffers, accepting 2 to 8, each a single memfd block. For BGRA at 1280x720 without
  // extra row bytes, the stride is 5120 and the size 3686400.
  params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
      SPA_POD_CHOICE_RANGE_Int(4, 2, 8), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1), SPA_PARAM_BUFFERS_size,
      SPA_POD_Int(int(self->layout_.size)), SPA_PARAM_BUFFERS_stride,
      SPA_POD_Int(int(self->layout_.planes[0].bytesPerRow)), SPA_PARAM_BUFFERS_dataType,
      SPA_POD_CHOICE_FLAGS_Int(1 << SPA_DATA_MemFd)));
  pw_stream_update_params(self->stream_, params, 1);
}

void PWVideoSource::Callbacks::onProcess(void* data) {
  auto* self = static_cast<PWVideoSource*>(data);
  // Nothing new to send: no buffer goes out (a consumer never sees a repeated or empty frame).
  if (self->claimFrame_ && !self->claimFrame_()) return;
  // Dequeued only after the claim, so a cycle with nothing to send holds no buffer. A claimed
  // frame that gets no buffer is given back for a later cycle.
  pw_buffer* buffer = pw_stream_dequeue_buffer(self->stream_);
  if (!buffer) {
    if (self->unclaimFrame_) self->unclaimFrame_();
    return;
  }
  spa_data& block = buffer->buffer->datas[0];
  // The writer fills layout_.size bytes, so a smaller or unmapped block never reaches it.
  if (block.data && block.maxsize >= self->layout_.size) {
    if (self->writer_) self->writer_(static_cast<uint8_t*>(block.data), self->layout_, self->frameIndex_);
    // announce_ runs after the writer and changes only what the chunk tells readers, not the
    // pixels. Both get the same frame index, which moves on afterwards.
    uint32_t size = uint32_t(self->layout_.size);
    int32_t stride = int32_t(self->layout_.planes[0].bytesPerRow);
    if (self->announce_) self->announce_(self->frameIndex_, size, stride);
    ++self->frameIndex_;
    block.chunk->offset = 0;
    block.chunk->size = size;
    block.chunk->stride = stride;
    self->framesSent_.fetch_add(1);
  } else if (block.chunk) {
    block.chunk->size = 0;
  }
  // The buffer goes back on both paths; one kept here would be lost to the pool, which would soon
  // run dry.
  pw_stream_queue_buffer(self->stream_, buffer);
}
