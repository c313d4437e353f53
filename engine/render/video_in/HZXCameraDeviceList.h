// The machine's cameras as the capture layer lists them, and a call when that list changes.
// HZXQtCameraDeviceList is the one over Qt Multimedia; tests give their own. Main thread.
#pragma once

#include "engine/render/video_in/HZXVideoFormatSelector.h"
#include "platform/pipewire/PWSourceDirectory.h"

#include <QCameraDevice>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

struct HZXCameraDeviceInfo {
  QString identifier;  // stays the same across restarts of the program and of the device
  QString name;
  std::vector<HZXCameraFormat> formats;
  QCameraDevice device;  // what the session opens; null for fake devices
  bool isProgramStream = false;  // another program's PipeWire stream, not a camera of the machine
};

// A V4L2 capture device of the machine: its path and its card name.
struct HZXV4L2Card {
  std::string path;  // "/dev/video0"
  std::string card;  // "Integrated Camera"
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

// Over QMediaDevices; PipeWire video sources are listed as cameras too. Qt's own identifiers count
// devices as they are found (they change when devices come and go), so a device is identified by
// what stays: the PipeWire source of that name (its directory identity; a V4L2 camera's node by its
// device path and card), else the V4L2 device whose card has that name (its path and card), else
// its name (with its place among devices of the same name). Devices Qt lists twice under one
// identity are listed once. The handler is also called when the PipeWire directory changes.
std::shared_ptr<HZXCameraDeviceList> hzxMakeQtCameraDeviceList();

// The stable identity of a device Qt lists under `name` (see above); `sameNameBefore` counts the
// devices of that name listed before it that have no other identity. Sets `isProgramStream` for
// another program's PipeWire stream.
QString hzxCameraIdentityOf(const QString& name, const std::vector<PWSourceInfo>& sources,
                            const std::vector<HZXV4L2Card>& cards, int sameNameBefore, bool* isProgramStream);
// The machine's V4L2 capture devices (/dev/video*).
std::vector<HZXV4L2Card> hzxV4L2Cards();
