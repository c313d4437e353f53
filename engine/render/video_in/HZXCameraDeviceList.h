// The machine's cameras as the capture layer lists them, and a call when that list changes.
// HZXQtCameraDeviceList is the one over Qt Multimedia; tests give their own. Main thread.
#pragma once

#include "engine/render/video_in/HZXVideoFormatSelector.h"

#include <QCameraDevice>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

struct HZXCameraDeviceInfo {
  QString identifier;
  QString name;
  std::vector<HZXCameraFormat> formats;
  QCameraDevice device;  // what the session opens; null for fake devices
};

class HZXCameraDeviceList {
 public:
  virtual ~HZXCameraDeviceList() = default;
  virtual std::vector<HZXCameraDeviceInfo> devices() const = 0;
  // Called on the main thread after the list changed; replaces an earlier handler.
  virtual void setChangeHandler(std::function<void()> handler) = 0;
};

// The formats of a Qt camera device in our terms (one frame-rate range each; none when the device
// gives no maximum rate).
std::vector<HZXCameraFormat> hzxCameraFormatsOf(const QCameraDevice& device);
HZXCameraPixelFormat hzxCameraPixelFormatOfQt(int qtPixelFormat);

// Over QMediaDevices; PipeWire video sources are listed as cameras too.
std::shared_ptr<HZXCameraDeviceList> hzxMakeQtCameraDeviceList();
