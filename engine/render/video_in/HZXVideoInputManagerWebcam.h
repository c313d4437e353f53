// The cameras of the machine as video inputs (type 1): lists them as they come and go (leaving out
// our own frame-sharing outputs, which the capture layer lists as cameras too), runs one capture
// session for the selected camera with a format chosen for the rendering size, keeps only the
// newest frame, and on the render queue uploads it for the patch.
//
// Threads: creation, the device list and selection on the main thread; frames arrive on the
// session's thread and only touch the locked buffer; performActionWithLatestFrame on the render
// queue (GL through the shared Kestrix context). Capture threads never touch GL.
#pragma once

#include "engine/render/video_in/HZXCameraDeviceList.h"
#include "engine/render/video_in/HZXCameraPermissions.h"
#include "engine/render/video_in/HZXImageBufferToKXImageAdapter.h"
#include "engine/render/video_in/HZXLockedImageBuffer.h"
#include "engine/render/video_in/HZXVideoInputManager.h"
#include "engine/render/video_in/HZXWebcamSession.h"

#include <memory>

class HZXVideoInputManagerWebcam : public HZXVideoInputManager,
                                   public HZXWebcamSessionDelegate,
                                   public HZXCameraPermissionsDelegate,
                                   public std::enable_shared_from_this<HZXVideoInputManagerWebcam> {
 public:
  // `devices`: Qt Multimedia's unless given. Other programs' PipeWire streams are listed too unless
  // `listsProgramStreams` is false (beside the PipeWire input, which lists them itself, so that
  // a picker shows each source once).
  static std::shared_ptr<HZXVideoInputManagerWebcam> create(std::weak_ptr<HZXVideoInputManagerDelegate> delegate,
                                                            QSizeF dimensions,
                                                            std::shared_ptr<HZXCameraDeviceList> devices = nullptr,
                                                            bool listsProgramStreams = true);
  ~HZXVideoInputManagerWebcam() override;

  // A camera's reference: its identifier, its name, type 1.
  static HZXVideoIOReference referenceOf(const HZXCameraDeviceInfo& device);
  // Sources published under our own application's name (our "Main Output") are not inputs.
  static bool isOwnOutput(const HZXCameraDeviceInfo& device);

  void populateInputsList() override;
  // Brings the list in step with the devices: new ones added, gone ones removed, each reported once.
  void devicesChanged();
  // A camera or type-0 reference is kept and asks for camera access; anything else keeps nothing.
  // The session then attaches the kept camera (or none).
  void setSelectedInput(const std::optional<HZXVideoIOReference>& reference) override;
  void setDimensions(QSizeF dimensions) override;
  void performActionWithLatestFrame(const HZXVideoFrameAction& action) override;

  // HZXWebcamSessionDelegate.
  void sessionCapturedFrame(std::shared_ptr<const HZXCameraFrame> frame) override;
  void sessionWasStopped() override;
  void sessionDidNotStart(const QString& cameraName) override;
  // HZXCameraPermissionsDelegate: the alerts are the only answer to a refusal.
  void cameraPermissionDenied() override {}

  HZXLockedImageBuffer& lockedImageBuffer() { return lockedImageBuffer_; }
  HZXImageBufferToKXImageAdapter* imageBufferAdapter() { return imageBufferAdapter_.get(); }
  HZXCameraPermissions& cameraPermissions() { return *cameraPermissions_; }
  HZXWebcamSession& webcamSession() { return *webcamSession_; }

 private:
  HZXVideoInputManagerWebcam(std::weak_ptr<HZXVideoInputManagerDelegate> delegate, QSizeF dimensions,
                             std::shared_ptr<HZXCameraDeviceList> devices);
  void setUp();
  void addDevice(const HZXCameraDeviceInfo& device);
  void removeInput(const HZXVideoIOReference& input);
  std::optional<HZXCameraDeviceInfo> deviceFor(const std::optional<HZXVideoIOReference>& reference) const;

  std::shared_ptr<HZXCameraDeviceList> devices_;
  bool listsProgramStreams_ = true;
  std::vector<HZXCameraDeviceInfo> known_;  // main thread: the devices behind `inputs`
  HZXLockedImageBuffer lockedImageBuffer_;
  std::unique_ptr<HZXImageBufferToKXImageAdapter> imageBufferAdapter_;
  std::unique_ptr<HZXWebcamSession> webcamSession_;
  std::unique_ptr<HZXCameraPermissions> cameraPermissions_;
};
