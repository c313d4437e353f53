// The capture session of one camera manager: a QCamera, a QMediaCaptureSession and a QVideoSink on
// a thread of their own (with its own event loop: Qt delivers the sink's frames there). Attaching
// and detaching cameras, format choice and size changes run on that thread; calls return at once.
// Attaching can block that thread for long (the capture layer waits up to 30 s for a camera that
// vanished, or that nothing links, while it starts): a camera that has not started within the start
// timeout is reported as not starting, a choice stuck behind earlier work is tried once more on a new
// session thread (as is any choice made while the thread has been stuck for a while), and the main
// thread never waits for a stuck one.
// A thread left behind that way (or still stuck when its session stops) delivers nothing more, starts
// nothing when the capture layer lets it go, frees its camera and capture session on itself and ends;
// its QThread and state are freed once it has. Before the application's objects go, its exit waits a
// bounded time for threads still left behind, so none comes back into a torn-down capture layer.
#pragma once

#include "engine/render/video_in/HZXCameraFrame.h"
#include "engine/render/video_in/HZXCameraFramePool.h"
#include "engine/render/video_in/HZXCameraDeviceList.h"

#include <QSizeF>

#include <atomic>
#include <memory>
#include <optional>

class QThread;
class QObject;
class QVideoFrame;

class HZXWebcamSessionDelegate {
 public:
  virtual ~HZXWebcamSessionDelegate() = default;
  // The session thread (or the capture layer's): a frame of the attached camera.
  virtual void sessionCapturedFrame(std::shared_ptr<const HZXCameraFrame> frame) = 0;
  virtual void sessionWasStopped() = 0;
  // Main thread: the camera did not start within the timeout.
  virtual void sessionDidNotStart(const QString& /*cameraName*/) {}
};

class HZXWebcamSession {
 public:
  // Milliseconds a camera may take to start before it is reported; 8000 unless set.
  static void setStartTimeoutMs(int milliseconds);

  HZXWebcamSession(std::weak_ptr<HZXWebcamSessionDelegate> delegate, QSizeF dimensions);
  ~HZXWebcamSession();
  HZXWebcamSession(const HZXWebcamSession&) = delete;
  HZXWebcamSession& operator=(const HZXWebcamSession&) = delete;

  // Main thread: attaches the camera (none: detaches and stops). A camera no longer listed is
  // logged and attaches nothing.
  void updateForNewSelectedInput(const std::optional<HZXCameraDeviceInfo>& device);
  void setDimensions(QSizeF dimensions);
  // A camera is attached and delivering.
  bool isRunning() const;

  // The camera frame of a captured video frame, its pixels copied into `pool`: the video frame's
  // memory is the capture layer's, which can take it back while the copy waits for the render queue.
  // A frame that cannot be uploaded is described as it is, with nothing copied.
  static std::shared_ptr<const HZXCameraFrame> cameraFrameOf(const QVideoFrame& videoFrame, HZXCameraFramePool& pool);

  // Main thread: session threads left behind stuck in the capture layer that have not ended yet.
  static int threadsLeftBehind();
  // Main thread: waits up to `milliseconds` for them to end and frees them; true when none is left.
  static bool waitForThreadsLeftBehind(int milliseconds);

 private:
  struct Worker;
  void startThread(std::weak_ptr<HZXWebcamSessionDelegate> delegate, QSizeF dimensions);
  void abandonStuckThread();
  // Hands the session thread over to be freed once it has ended.
  void leaveThreadBehind();
  std::shared_ptr<Worker> worker_;
  QThread* thread_ = nullptr;
  QObject* guard_ = nullptr;  // main-thread context of the start timeout
  std::weak_ptr<HZXWebcamSessionDelegate> delegate_;
  QSizeF dimensions_;  // main thread's copy, for a new session thread
  std::optional<HZXCameraDeviceInfo> lastDevice_;  // the latest choice, main thread
};
