#include "engine/render/video_in/HZXCameraDeviceList.h"

#include "foundation/utils/QRVNPostedCall.h"

#include <QCameraFormat>
#include <QMediaDevices>
#include <QObject>
#include <QVideoFrameFormat>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>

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

std::vector<HZXV4L2Card> hzxV4L2Cards() {
  std::vector<HZXV4L2Card> cards;
  for (int i = 0; i < 64; ++i) {
    const std::string path = "/dev/video" + std::to_string(i);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    v4l2_capability caps{};
    if (::ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0) {
      const uint32_t kinds = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
      if (kinds & V4L2_CAP_VIDEO_CAPTURE) {
        const char* card = reinterpret_cast<const char*>(caps.card);
        cards.push_back({path, std::string(card, strnlen(card, sizeof(caps.card)))});
      }
    }
    ::close(fd);
  }
  return cards;
}

QString hzxCameraIdentityOf(const QString& name, const std::vector<PWSourceInfo>& sources,
                            const std::vector<HZXV4L2Card>& cards, int sameNameBefore, bool* isProgramStream) {
  if (isProgramStream) *isProgramStream = false;
  const std::string wanted = name.toStdString();
  for (const PWSourceInfo& source : sources) {
    // The name Qt shows for a PipeWire source: its description, else its node name.
    const std::string& shown = source.description.empty() ? source.nodeName : source.description;
    if (shown != wanted) continue;
    if (!source.v4l2Path.empty()) {
      return QStringLiteral("v4l2:%1 %2").arg(QString::fromStdString(source.v4l2Path),
                                              QString::fromStdString(source.v4l2Card.empty() ? shown : source.v4l2Card));
    }
    if (isProgramStream) *isProgramStream = source.deviceApi.empty();
    return QString::fromStdString(source.identity);
  }
  for (const HZXV4L2Card& card : cards) {
    if (card.card == wanted) return QStringLiteral("v4l2:%1 %2").arg(QString::fromStdString(card.path), name);
  }
  if (sameNameBefore == 0) return QStringLiteral("camera:") + name;
  return QStringLiteral("camera:%1#%2").arg(name).arg(sameNameBefore + 1);
}

namespace {

class HZXQtCameraDeviceList : public HZXCameraDeviceList {
 public:
  HZXQtCameraDeviceList() {
    // Queued: Qt announces changes while it holds its own lock (even from inside the first
    // videoInputs() call), and the handler asks for the list again.
    QObject::connect(&devices_, &QMediaDevices::videoInputsChanged, &devices_, [this] { changed(); },
                     Qt::QueuedConnection);
    directory_ = PWSourceDirectory::shared(nullptr);
    // A PipeWire source may reach Qt's list before our directory: the identities are worked out
    // again when the directory learns of it. Called on PipeWire's thread: queued to ours.
    QMediaDevices* devices = &devices_;
    auto queued = [devices](const PWSourceInfo&) {
      QRVNPostedCall::post(devices, [devices] { Q_EMIT devices->videoInputsChanged(); });
    };
    subscription_ = PWSourceDirectory::subscribe(directory_, queued, queued);
  }
  ~HZXQtCameraDeviceList() override { subscription_.reset(); }
  std::vector<HZXCameraDeviceInfo> devices() const override {
    const QList<QCameraDevice> listed = QMediaDevices::videoInputs();
    std::vector<PWSourceInfo> sources = directory_ ? directory_->sources() : std::vector<PWSourceInfo>();
    const bool unmatched = std::any_of(listed.begin(), listed.end(), [&](const QCameraDevice& device) {
      return !std::any_of(sources.begin(), sources.end(), [&](const PWSourceInfo& source) {
        return QString::fromStdString(source.description.empty() ? source.nodeName : source.description) ==
               device.description();
      });
    });
    // Qt may have heard of a PipeWire source before our directory did: once the daemon has answered
    // us, the directory knows every node Qt can have seen (so an identity is not given and then
    // taken back).
    const bool answered = unmatched && directory_ && directory_->roundTrip(500);
    if (answered) sources = directory_->sources();
    const std::vector<HZXV4L2Card> cards = hzxV4L2Cards();
    std::vector<HZXCameraDeviceInfo> all;
    std::map<QString, int> sameName;
    for (const QCameraDevice& device : listed) {
      const QString name = device.description();
      bool programStream = false;
      QString identity = hzxCameraIdentityOf(name, sources, cards, sameName[name], &programStream);
      if (identity.startsWith(QStringLiteral("camera:"))) {
        // Neither a PipeWire source the daemon knows now nor a V4L2 device: one Qt still lists after
        // it went (it may never say so).
        if (answered) continue;
        ++sameName[name];
      }
      const bool twice = std::any_of(all.begin(), all.end(), [&](const HZXCameraDeviceInfo& d) {
        return d.identifier == identity;
      });
      if (twice) continue;  // Qt lists a PipeWire source once per way it finds it
      HZXCameraDeviceInfo info{identity, name, hzxCameraFormatsOf(device), device};
      info.isProgramStream = programStream;
      all.push_back(std::move(info));
    }
    return all;
  }
  void setChangeHandler(std::function<void()> handler) override { handler_ = std::move(handler); }

 private:
  void changed() {
    if (handler_) handler_();
  }

  QMediaDevices devices_;
  std::function<void()> handler_;
  std::shared_ptr<PWSourceDirectory> directory_;
  std::unique_ptr<PWSourceDirectory::Subscription> subscription_;
};

}  // namespace

std::shared_ptr<HZXCameraDeviceList> hzxMakeQtCameraDeviceList() { return std::make_shared<HZXQtCameraDeviceList>(); }
