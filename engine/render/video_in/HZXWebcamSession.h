// The capture session of one camera manager: a QCamera, a QMediaCaptureSession and a QVideoSink on
// a thread of their own (with its own event loop: Qt delivers the sink's frames there). Attaching
// and detaching cameras, format choice and size changes run on that thread; calls return at once.
// Attaching can block that thread for good (a camera nobody links, with no session manager
// running): a camera that has not started within the start timeout is reported as not starting,
// a choice stuck behind earlier work is tried once more on a new session thread (as is any choice
// made while the thread has been stuck for a while), and the main thread never waits for a stuck one.
#pragma once

#include "engine/render/video_in/HZXCameraFrame.h"
#include "engine/render/video_in/HZXCameraDeviceList.h"

#include <QSizeF>

#include <atomic>
#include <memory>
#include <optional>

class QThread;
class QObject;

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

 private:
  struct Worker;
  void startThread(std::weak_ptr<HZXWebcamSessionDelegate> delegate, QSizeF dimensions);
  void abandonStuckThread();
  std::shared_ptr<Worker> worker_;
  QThread* thread_ = nullptr;
  QObject* guard_ = nullptr;  // main-thread context of the start timeout
  std::weak_ptr<HZXWebcamSessionDelegate> delegate_;
  QSizeF dimensions_;  // main thread's copy, for a new session thread
  std::optional<HZXCameraDeviceInfo> lastDevice_;  // the latest choice, main thread
};
