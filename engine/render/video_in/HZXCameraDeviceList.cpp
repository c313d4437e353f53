#include "engine/render/video_in/HZXCameraDeviceList.h"

#include <QCameraFormat>
#include <QMediaDevices>
#include <QObject>
#include <QVideoFrameFormat>

HZXCameraPixelFormat hzxCameraPixelFormatOfQt(int qtPixelFormat) {
  switch (QVideoFrameFormat::PixelFormat(qtPixelFormat)) {
    case QVideoFrameFormat::Format_RGBA8888: return HZXCameraPixelFormat::RGBA;
    case QVideoFrameFormat::Format_BGRA8888: return HZXCameraPixelFormat::BGRA;
    case QVideoFrameFormat::Format_RGBX8888: return HZXCameraPixelFormat::RGBX;
    case QVideoFrameFormat::Format_BGRX8888: return HZXCameraPixelFormat::BGRX;
    case QVideoFrameFormat::Format_NV12: return HZXCameraPixelFormat::NV12;
    case QVideoFrameFormat::Format_YUYV: return HZXCameraPixelFormat::YUYV;
    case QVideoFrameFormat::Format_YUV420P: return HZXCameraPixelFormat::I420;
    default: return HZXCameraPixelFormat::Unknown;
  }
}

std::vector<HZXCameraFormat> hzxCameraFormatsOf(const QCameraDevice& device) {
  std::vector<HZXCameraFormat> formats;
  for (const QCameraFormat& format : device.videoFormats()) {
    HZXCameraFormat ours;
    ours.width = format.resolution().width();
    ours.height = format.resolution().height();
    ours.pixelFormat = hzxCameraPixelFormatOfQt(format.pixelFormat());
    ours.decodedBySystem = format.pixelFormat() == QVideoFrameFormat::Format_Jpeg;
    if (format.maxFrameRate() > 0.0f) ours.frameRateRanges.emplace_back(format.minFrameRate(), format.maxFrameRate());
    formats.push_back(ours);
  }
  return formats;
}

namespace {

class HZXQtCameraDeviceList : public HZXCameraDeviceList {
 public:
  HZXQtCameraDeviceList() {
    // Queued: Qt announces changes while it holds its own lock (even from inside the first
    // videoInputs() call), and the handler asks for the list again.
    QObject::connect(
        &devices_, &QMediaDevices::videoInputsChanged, &devices_,
        [this] {
          if (handler_) handler_();
        },
        Qt::QueuedConnection);
  }
  std::vector<HZXCameraDeviceInfo> devices() const override {
    std::vector<HZXCameraDeviceInfo> all;
    for (const QCameraDevice& device : QMediaDevices::videoInputs()) {
      all.push_back({QString::fromUtf8(device.id()), device.description(), hzxCameraFormatsOf(device), device});
    }
    return all;
  }
  void setChangeHandler(std::function<void()> handler) override { handler_ = std::move(handler); }

 private:
  QMediaDevices devices_;
  std::function<void()> handler_;
};

}  // namespace

std::shared_ptr<HZXCameraDeviceList> hzxMakeQtCameraDeviceList() { return std::make_shared<HZXQtCameraDeviceList>(); }
