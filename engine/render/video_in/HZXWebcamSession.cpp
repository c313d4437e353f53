#include "engine/render/video_in/HZXWebcamSession.h"

#include "engine/render/video_in/HZXVideoInLog.h"
#include "foundation/utils/QRVNPostedCall.h"

#include <QCamera>
#include <QCameraFormat>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include <chrono>
#include <mutex>
#include <vector>

namespace {

std::atomic<int> startTimeoutMs{8000};

// A mapped video frame, unmapped when the last camera frame made from it goes.
struct MappedVideoFrame {
  QVideoFrame frame;
  ~MappedVideoFrame() { frame.unmap(); }
};

}  // namespace

std::shared_ptr<const HZXCameraFrame> HZXWebcamSession::cameraFrameOf(const QVideoFrame& videoFrame,
                                                                      HZXCameraFramePool& pool) {
  HZXCameraFrame frame;
  frame.format = hzxCameraPixelFormatOfQt(videoFrame.pixelFormat());
  frame.width = videoFrame.width();
  frame.height = videoFrame.height();
  QVideoFrame mapped = videoFrame;
  // No planes: refused at upload.
  if (!mapped.map(QVideoFrame::ReadOnly)) return std::make_shared<HZXCameraFrame>(frame);
  frame.planeCount = std::min(mapped.planeCount(), 3);
  for (int i = 0; i < frame.planeCount; ++i) {
    frame.planes[size_t(i)] = {mapped.bits(i), size_t(std::max(0, mapped.bytesPerLine(i))),
                               size_t(std::max(0, mapped.mappedBytes(i)))};
  }
  const QVideoFrameFormat format = videoFrame.surfaceFormat();
  frame.fullRange = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
  frame.bt709 = format.colorSpace() == QVideoFrameFormat::ColorSpace_BT709;
  if (frame.problem()) {
    // Refused at upload, which reads none of its pixels; it keeps the mapping it describes all the same.
    auto kept = std::make_shared<MappedVideoFrame>();
    kept->frame = mapped;
    auto refused = std::make_shared<HZXCameraFrame>(frame);
    refused->keepAlive = kept;
    return refused;
  }
  // The mapping is the capture layer's and may be gone by the time the render queue uploads.
  std::shared_ptr<const HZXCameraFrame> copy = pool.copyOf(frame);
  mapped.unmap();
  return copy;
}

namespace {

// Session threads left behind stuck in the capture layer, each with the state its tasks still use, until
// they end. A session can go on any thread (its owner may let it go on a capture thread), so the list
// is only touched under its lock.
struct LeftBehind {
  QThread* thread = nullptr;
  std::shared_ptr<void> state;
  uint64_t serial = 0;
};
std::vector<LeftBehind>& leftBehind() {
  static std::vector<LeftBehind> threads;
  return threads;
}
std::mutex& leftBehindMutex() {
  static std::mutex mutex;
  return mutex;
}
uint64_t nextLeftBehindSerial = 0;  // under leftBehindMutex()

// The application's exit waits this long for threads still left behind: longer than the capture layer
// takes to give up a camera that vanished while it started (30 s).
constexpr int kExitWaitMs = 40000;

// Under leftBehindMutex(). The thread has ended: the wait is for its last steps.
void freeLeftBehind(std::vector<LeftBehind>::iterator it) {
  it->thread->wait();
  delete it->thread;
  leftBehind().erase(it);  // the state goes after the thread that used it
}

// Under leftBehindMutex().
void freeEndedThreadsLeftBehindLocked() {
  auto& threads = leftBehind();
  for (size_t i = threads.size(); i-- > 0;) {
    if (threads[i].thread->isFinished()) freeLeftBehind(threads.begin() + qsizetype(i));
  }
}

void freeThreadLeftBehind(uint64_t serial) {
  std::lock_guard<std::mutex> lock(leftBehindMutex());
  auto& threads = leftBehind();
  for (auto it = threads.begin(); it != threads.end(); ++it) {
    if (it->serial == serial) {
      freeLeftBehind(it);  // it has emitted `finished`: the wait is for its last steps
      return;
    }
  }
}

void waitForThreadsLeftBehindAtExit() {
  {
    std::lock_guard<std::mutex> lock(leftBehindMutex());
    if (leftBehind().empty()) return;
  }
  if (!HZXWebcamSession::waitForThreadsLeftBehind(kExitWaitMs)) {
    HZXVideoInLog::error("A camera session thread is still stuck in the capture layer at exit.");
  }
}

}  // namespace

struct HZXWebcamSession::Worker {
  std::weak_ptr<HZXWebcamSessionDelegate> delegate;
  QObject* context = nullptr;  // lives on the session thread
  QCamera* camera = nullptr;
  QMediaCaptureSession* capture = nullptr;
  QVideoSink* sink = nullptr;
  QSizeF dimensions;
  std::optional<HZXCameraDeviceInfo> current;
  std::atomic<uint64_t> generation{0};        // of the latest request
  std::atomic<uint64_t> activeGeneration{0};  // of the camera now delivering
  std::atomic<bool> running{false};
  // The request whose task runs now (0: idle) and since when: the capture layer's calls may never
  // return (a camera that vanished or is never linked while it starts).
  std::atomic<uint64_t> busyWith{0};
  std::atomic<int64_t> busySinceMs{0};
  std::atomic<bool> abandoned{false};  // left behind stuck: whatever it still delivers goes nowhere
  HZXCameraFramePool framePool;         // the memory frames are copied into as they arrive

  static int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  // Busy with the same task for longer than `ms`.
  bool stuckFor(int64_t ms) const { return busyWith.load() != 0 && nowMs() - busySinceMs.load() > ms; }

  // Session thread from here on.
  void makeSession() {
    capture = new QMediaCaptureSession(context);
    sink = new QVideoSink(context);
    capture->setVideoSink(sink);
  }

  void detach() {
    const bool wasRunning = camera != nullptr;
    activeGeneration.store(0);
    running.store(false);
    if (camera) {
      camera->stop();
      capture->setCamera(nullptr);
      delete camera;
      camera = nullptr;
    }
    if (sink) QObject::disconnect(sink, nullptr, context, nullptr);
    if (wasRunning && !abandoned.load()) {
      if (auto owner = delegate.lock()) owner->sessionWasStopped();
    }
  }

  void applyBestFormat() {
    if (!camera || !current || abandoned.load()) return;
    HZXVideoFormatSelector selector;
    selector.setDesiredResolution(dimensions);
    selector.setDesiredFrameRate(60.0);
    const std::optional<size_t> best = selector.pickBestFormat(current->formats);
    const QList<QCameraFormat> formats = current->device.videoFormats();
    if (best && *best < size_t(formats.size())) camera->setCameraFormat(formats[qsizetype(*best)]);
  }

  // `made`: the camera, made on the main thread for `device` (none for no camera).
  void attach(const std::optional<HZXCameraDeviceInfo>& device, QCamera* made, uint64_t request) {
    if (abandoned.load()) {
      delete made;  // queued behind the stuck task: a newer session has it
      return;
    }
    busySinceMs.store(nowMs());
    busyWith.store(request);
    attachNow(device, made, request);
    busyWith.store(0);
  }

  void attachNow(const std::optional<HZXCameraDeviceInfo>& device, QCamera* made, uint64_t request) {
    detach();
    current = device;
    if (!made) return;
    camera = made;
    applyBestFormat();
    const QString name = device->name;
    QObject::connect(camera, &QCamera::errorOccurred, context, [name](QCamera::Error, const QString& text) {
      HZXVideoInLog::error(QStringLiteral("The camera \"%1\" failed: %2").arg(name, text).toStdString());
    });
    QObject::connect(camera, &QCamera::activeChanged, context, [this, request](bool active) {
      if (!active || abandoned.load() || generation.load() != request) return;
      activeGeneration.store(request);
      running.store(true);
    });
    QObject::connect(
        sink, &QVideoSink::videoFrameChanged, context,
        [this, request](const QVideoFrame& videoFrame) {
          // Frames reach the buffer only while the chosen camera is the active one.
          if (abandoned.load() || activeGeneration.load() != request || !videoFrame.isValid()) return;
          if (auto owner = delegate.lock()) owner->sessionCapturedFrame(cameraFrameOf(videoFrame, framePool));
        },
        Qt::DirectConnection);
    capture->setCamera(camera);  // may block this thread for long; the start timeout reports it
    if (abandoned.load()) return;  // let go at last, but left behind: nothing to start
    camera->start();
  }

  // The last task: stops and frees the camera and the capture session (the context's children, freed as
  // the thread ends) and ends the thread. Nothing reaches the delegate any more.
  void retire() {
    abandoned.store(true);
    detach();
    delegate.reset();
    context->deleteLater();
    QThread::currentThread()->quit();
  }
};

void HZXWebcamSession::setStartTimeoutMs(int milliseconds) { startTimeoutMs.store(std::max(1, milliseconds)); }

HZXWebcamSession::HZXWebcamSession(std::weak_ptr<HZXWebcamSessionDelegate> delegate, QSizeF dimensions)
    : delegate_(std::move(delegate)), dimensions_(dimensions) {
  guard_ = new QObject();
  startThread(delegate_, dimensions_);
}

void HZXWebcamSession::startThread(std::weak_ptr<HZXWebcamSessionDelegate> delegate, QSizeF dimensions) {
  worker_ = std::make_shared<Worker>();
  worker_->delegate = std::move(delegate);
  worker_->dimensions = dimensions;
  thread_ = new QThread();
  thread_->setObjectName(QStringLiteral("HZXCaptureSessionQueue"));
  worker_->context = new QObject();
  worker_->context->moveToThread(thread_);
  thread_->start();
  QRVNPostedCall::post(worker_->context, [worker = worker_] { worker->makeSession(); });
}

void HZXWebcamSession::abandonStuckThread() {
  // The thread is stuck in the capture layer (a camera that vanished or never linked while it
  // started): a new one takes over, the old one is left behind with nothing to deliver to.
  HZXVideoInLog::error("A camera session is stuck starting a camera; a new session takes over.");
  worker_->abandoned.store(true);
  // Once the capture layer lets it go, it stops its camera, frees its session and ends its thread.
  QRVNPostedCall::post(worker_->context, [worker = worker_] { worker->retire(); });
  leaveThreadBehind();
  startThread(delegate_, dimensions_);
}

void HZXWebcamSession::leaveThreadBehind() {
  static std::once_flag exitWaits;
  std::call_once(exitWaits, [] { qAddPostRoutine(waitForThreadsLeftBehindAtExit); });
  uint64_t serial = 0;
  {
    std::lock_guard<std::mutex> lock(leftBehindMutex());
    freeEndedThreadsLeftBehindLocked();
    serial = ++nextLeftBehindSerial;
    leftBehind().push_back({thread_, worker_, serial});
  }
  QObject::connect(
      thread_, &QThread::finished, QCoreApplication::instance(), [serial] { freeThreadLeftBehind(serial); },
      Qt::QueuedConnection);
  thread_ = nullptr;
}

int HZXWebcamSession::threadsLeftBehind() {
  std::lock_guard<std::mutex> lock(leftBehindMutex());
  freeEndedThreadsLeftBehindLocked();
  return int(leftBehind().size());
}

bool HZXWebcamSession::waitForThreadsLeftBehind(int milliseconds) {
  const QDeadlineTimer deadline(milliseconds);
  {
    // Held while waiting (to the deadline): nothing frees a thread waited for meanwhile.
    std::lock_guard<std::mutex> lock(leftBehindMutex());
    for (const LeftBehind& entry : leftBehind()) entry.thread->wait(deadline);
  }
  return threadsLeftBehind() == 0;
}

HZXWebcamSession::~HZXWebcamSession() {
  delete guard_;
  worker_->abandoned.store(true);  // the owner is going: deliver nothing more
  QRVNPostedCall::post(worker_->context, [worker = worker_] { worker->retire(); });
  // Stopping takes a moment, bounded; a thread stuck in the capture layer is not waited for but left
  // behind, freed once it ends.
  if (worker_->busyWith.load() == 0 && thread_->wait(3000)) {
    delete thread_;
    return;
  }
  HZXVideoInLog::error("A camera session is stuck in the capture layer; its thread ends once it is let go.");
  leaveThreadBehind();
}

void HZXWebcamSession::updateForNewSelectedInput(const std::optional<HZXCameraDeviceInfo>& device) {
  lastDevice_ = device;
  if (worker_->stuckFor(startTimeoutMs.load() / 2)) abandonStuckThread();
  const uint64_t request = worker_->generation.fetch_add(1) + 1;
  worker_->running.store(false);
  // The capture layer opens the device where it keeps its device list, and frees a device the
  // moment it goes: the camera is made here, on that list's thread, only for a device still
  // listed, and then handed to the session thread.
  QCamera* camera = nullptr;
  if (device && !device->device.isNull()) {
    if (QMediaDevices::videoInputs().contains(device->device)) {
      camera = new QCamera(device->device);
      camera->moveToThread(thread_);
    } else {
      HZXVideoInLog::error(
          QStringLiteral("The camera \"%1\" went away before it could start.").arg(device->name).toStdString());
    }
  }
  QRVNPostedCall::post(worker_->context, [worker = worker_, device, camera, request] {
    worker->attach(device, camera, request);
  });
  if (!camera) return;
  std::weak_ptr<Worker> weakWorker = worker_;
  const QString name = device->name;
  const int timeout = startTimeoutMs.load();
  QTimer::singleShot(timeout, guard_, [this, weakWorker, request, name, timeout] {
    auto worker = weakWorker.lock();
    if (!worker || worker != worker_) return;
    if (worker->generation.load() != request || worker->activeGeneration.load() == request) return;
    const uint64_t busy = worker->busyWith.load();
    if (busy != 0 && busy != request) {
      // Stuck on earlier work, so this choice never ran: once more, on a new session thread.
      abandonStuckThread();
      updateForNewSelectedInput(lastDevice_);
      return;
    }
    HZXVideoInLog::error(QStringLiteral("The camera \"%1\" did not start within %2 s.")
                             .arg(name)
                             .arg(timeout / 1000.0)
                             .toStdString());
    if (auto owner = worker->delegate.lock()) owner->sessionDidNotStart(name);
  });
}

void HZXWebcamSession::setDimensions(QSizeF dimensions) {
  dimensions_ = dimensions;
  QRVNPostedCall::post(worker_->context, [worker = worker_, dimensions] {
    worker->dimensions = dimensions;  // not applied by a session left behind
    worker->applyBestFormat();
  });
}
bool HZXWebcamSession::isRunning() const { return worker_->running.load(); }
