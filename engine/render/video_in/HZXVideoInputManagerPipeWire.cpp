/*
 * Turns PipeWire source announcements into a list of inputs and keeps one stream reader for the
 * selected source. Announcements are moved to the main queue, where addSource and removeSource
 * keep listed_ and the public input list in step. A selection is looked up in listed_ to find the
 * node to open, and the reader is then published under streamMutex_. The render queue takes frames
 * from it under that same mutex, so replacing a stream waits for a frame in progress. Without a
 * directory the manager still works but lists and opens nothing.
 */
#include "engine/render/video_in/HZXVideoInputManagerPipeWire.h"

#include "engine/model/HZXGlobalSettings.h"
#include "engine/render/video_in/HZXCameraFrame.h"
#include "engine/render/video_in/HZXImageBufferToKXImageAdapter.h"
#include "engine/render/video_in/HZXVideoInLog.h"
#include "foundation/utils/QRVNDispatch.h"
#include "platform/pipewire/PWSourceDirectory.h"
#include "platform/pipewire/PWVideoStreamReader.h"

#include <algorithm>

namespace {

// Longer names are cut: a picker entry is one line.
constexpr int kMaximumNameLength = 200;

// Control and format characters (line breaks, tabs, direction overrides) become spaces before the
// trim, so a name made only of them ends up empty and nameOf moves on to its next choice. A text
// of 250 UTF-16 units is cut to 197 plus three dots, 200 in all.
QString plainText(const std::string& untrusted) {
  QString text = QString::fromUtf8(untrusted.data(), qsizetype(untrusted.size()));
  for (QChar& c : text) {
    if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
        c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
      c = QLatin1Char(' ');
    }
  }
  text = text.trimmed();
  if (text.size() > kMaximumNameLength) text = text.left(kMaximumNameLength - 3) + QStringLiteral("...");
  return text;
}

// The mapped formats keep all channels in one plane, which is why performActionWithLatestFrame
// fills only planes[0]. Any other format becomes Unknown.
HZXCameraPixelFormat cameraFormatOf(PWPixelFormat format) {
  switch (format) {
    case PWPixelFormat::RGBA: return HZXCameraPixelFormat::RGBA;
    case PWPixelFormat::BGRA: return HZXCameraPixelFormat::BGRA;
    case PWPixelFormat::RGBx: return HZXCameraPixelFormat::RGBX;
    case PWPixelFormat::BGRx: return HZXCameraPixelFormat::BGRX;
    default: return HZXCameraPixelFormat::Unknown;
  }
}

}  // namespace

std::shared_ptr<HZXVideoInputManagerPipeWire> HZXVideoInputManagerPipeWire::create(
    std::weak_ptr<HZXVideoInputManagerDelegate> delegate, QSizeF dimensions) {
  std::shared_ptr<HZXVideoInputManagerPipeWire> manager(
      new HZXVideoInputManagerPipeWire(std::move(delegate), dimensions));
  // Kept out of the constructor because setUp needs weak_from_this(), which is empty until the
  // shared_ptr exists.
  manager->setUp();
  return manager;
}

HZXVideoInputManagerPipeWire::HZXVideoInputManagerPipeWire(std::weak_ptr<HZXVideoInputManagerDelegate> delegate,
                                                           QSizeF dimensions)
    : HZXVideoInputManager(std::move(delegate), dimensions) {}

void HZXVideoInputManagerPipeWire::setUp() {
  std::weak_ptr<HZXVideoInputManagerPipeWire> weakSelf = weak_from_this();
  // PipeWire's thread may hold its loop lock while the main thread waits on it: never wait here.
  auto onMain = [weakSelf](void (HZXVideoInputManagerPipeWire::*handle)(const PWSourceInfo&)) {
    // The source is captured by value, as the queued block runs after the announcing call has
    // returned. The manager is captured weakly and may be gone by then, in which case the
    // announcement is dropped.
    return [weakSelf, handle](const PWSourceInfo& source) {
      QRVNDispatch::dispatchAsyncToMainQueue([weakSelf, handle, source] {
        if (auto self = weakSelf.lock()) ((*self).*handle)(source);
      });
    };
  };
  std::string error;
  directory_ = PWSourceDirectory::shared(&error);
  if (!directory_) {
    HZXVideoInLog::warn("Video sources of other programs are not available: " + error);
    return;
  }
  // Subscribing comes before any call of populateInputsList, so a source appearing around that
  // time can arrive both ways; addSource drops the second.
  subscription_ = PWSourceDirectory::subscribe(directory_, onMain(&HZXVideoInputManagerPipeWire::addSource),
                                               onMain(&HZXVideoInputManagerPipeWire::removeSource));
}

HZXVideoInputManagerPipeWire::~HZXVideoInputManagerPipeWire() {
  // Ends the announcements first, then stops the reader. Blocks already queued on the main queue
  // find the weak pointer expired.
  subscription_.reset();
  stopStream();
}

QString HZXVideoInputManagerPipeWire::nameOf(const std::string& description, const std::string& applicationName,
                                             const std::string& nodeName) {
  const QString d = plainText(description);
  if (!d.isEmpty()) return d;
  const QString a = plainText(applicationName);
  const QString s = plainText(nodeName);
  // The two-argument arg() fills both places in one pass, so a "%2" inside an application name
  // stays as text. "Player" and "out" give "Player - out".
  if (!a.isEmpty() && !s.isEmpty()) return QStringLiteral("%1 - %2").arg(a, s);
  if (!a.isEmpty()) return a;
  if (!s.isEmpty()) return s;
  return QStringLiteral("(Unnamed Video Source)");
}

std::optional<HZXVideoIOReference> HZXVideoInputManagerPipeWire::referenceOf(const PWSourceInfo& source) {
  const std::string own = HZXGlobalSettings::appName();
  // The check for an empty own name matters: without it, every source that gives no application
  // name would count as ours.
  if (!own.empty() && source.applicationName == own) return std::nullopt;
  if (!source.deviceApi.empty()) return std::nullopt;  // a camera: the camera input lists it
  const std::string& node = source.nodeName.empty() ? source.mediaName : source.nodeName;
  return HZXVideoIOReference(QString::fromStdString(source.identity),
                             nameOf(source.description, source.applicationName, node), HZXVideoIOReference::kSyphon);
}

// Matches on identity alone and returns the current entry, so a reference kept from before a
// source restarted still leads to its present id and serial. A reference without an identifier
// matches nothing.
std::optional<PWSourceInfo> HZXVideoInputManagerPipeWire::listedSource(const HZXVideoIOReference& reference) const {
  for (const PWSourceInfo& source : listed_) {
    if (reference.identifier() == QString::fromStdString(source.identity)) return source;
  }
  return std::nullopt;
}

void HZXVideoInputManagerPipeWire::populateInputsList() {
  if (!directory_) return;
  for (const PWSourceInfo& source : directory_->sources()) addSource(source);
}

void HZXVideoInputManagerPipeWire::addSource(const PWSourceInfo& source) {
  const std::optional<HZXVideoIOReference> reference = referenceOf(source);
  if (!reference) return;  // our own
  std::vector<HZXVideoIOReference> list = inputs();
  if (std::find(list.begin(), list.end(), *reference) != list.end()) return;  // announced again: reported once
  list.push_back(*reference);
  // listed_ and the input list must grow and shrink together: startStreamForSelection can only
  // open what listed_ holds.
  listed_.push_back(source);
  setInputs(std::move(list));
  if (auto owner = delegate()) owner->videoInputManagerInputAdded(*this, *reference);
}

void HZXVideoInputManagerPipeWire::removeSource(const PWSourceInfo& source) {
  // Matched by serial, not identity, because a restarted source keeps its identity. If it is now
  // listed with serial 58, a late retirement of serial 41 must not remove it.
  auto known = std::find_if(listed_.begin(), listed_.end(),
                            [&](const PWSourceInfo& s) { return s.serial == source.serial; });
  if (known == listed_.end()) return;  // never listed (our own): nothing to report
  // Built before the erase below invalidates `known`. It carries no name, so the search in the
  // list relies on == not comparing names.
  const HZXVideoIOReference gone(QString::fromStdString(known->identity), std::nullopt, HZXVideoIOReference::kSyphon);
  listed_.erase(known);
  std::vector<HZXVideoIOReference> list = inputs();
  auto found = std::find(list.begin(), list.end(), gone);
  if (found == list.end()) return;
  // Copied out before the erase, since the owner is told of the listed reference, name included.
  const HZXVideoIOReference removed = *found;
  list.erase(found);
  // Stops the stream of a vanished source before the owner hears of the removal, so the owner
  // finds neither the entry nor a selection of it here.
  if (removed.isEqualToReference(selectedInput())) setSelectedInput(std::nullopt);
  setInputs(std::move(list));
  if (auto owner = delegate()) owner->videoInputManagerInputRemoved(*this, removed);
}

void HZXVideoInputManagerPipeWire::setSelectedInput(const std::optional<HZXVideoIOReference>& reference) {
  const std::optional<HZXVideoIOReference> current = selectedInput();
  // Repeating the current reference leaves a running stream alone instead of restarting it.
  if (reference && reference->isEqualToReference(current)) return;
  if (!reference && !current) return;
  // A type 0 reference is stored but opens no stream. A camera reference clears the selection,
  // which is how this manager lets go when the choice moves to a camera.
  if (reference && (reference->isSyphon() || reference->isNone())) {
    storeSelectedInput(reference);
  } else {
    storeSelectedInput(std::nullopt);
  }
  // The old reader is stopped before the new one is created, so this manager does not run two at
  // once.
  stopStream();
  startStreamForSelection();
}

void HZXVideoInputManagerPipeWire::setDimensions(QSizeF dimensions) {
  if (dimensions == this->dimensions()) return;
  HZXVideoInputManager::setDimensions(dimensions);
}

void HZXVideoInputManagerPipeWire::stopStream() {
  std::shared_ptr<PWVideoStreamReader> old;
  {
    std::lock_guard lock(streamMutex_);
    // From here the render queue sees no stream. A caller still holding the pointer from stream()
    // keeps the reader alive past this function.
    old = std::move(stream_);
  }
  old.reset();  // outside the lock: its thread is joined here, not on the render queue
}

void HZXVideoInputManagerPipeWire::startStreamForSelection() {
  const std::optional<HZXVideoIOReference> selected = selectedInput();
  if (!selected || !selected->isSyphon() || !selected->identifier() || !directory_) return;
  const std::optional<PWSourceInfo> source = listedSource(*selected);
  if (!source) return;  // not announced now: it gets a stream when it is selected again
  PWVideoStreamReader::Options options;
  // Id and serial come from the listed source, because the reference holds only the lasting
  // identity.
  options.targetNodeId = source->id;
  options.targetSerial = source->serial;
  options.applicationName = HZXGlobalSettings::appName();
  options.streamName = "Video Input";
  const QString name = selected->name().value_or(QString());
  std::string error;
  auto reader = PWVideoStreamReader::create(
      options,
      [name](const std::string& fault) {
        HZXVideoInLog::warn(QStringLiteral("Video source \"%1\": %2").arg(name, QString::fromStdString(fault)).toStdString());
      },
      &error);
  // On failure the selection stays while stream_ remains empty, and frame requests do nothing.
  if (!reader) {
    HZXVideoInLog::error(QStringLiteral("The video source \"%1\" could not be opened: %2")
                             .arg(name, QString::fromStdString(error))
                             .toStdString());
    return;
  }
  ++streamsStarted_;
  // Locked only to publish the finished reader; opening it above does not hold up the render
  // queue.
  std::lock_guard lock(streamMutex_);
  stream_ = std::move(reader);
}

bool HZXVideoInputManagerPipeWire::hasStream() const {
  std::lock_guard lock(streamMutex_);
  return stream_ != nullptr;
}

std::shared_ptr<PWVideoStreamReader> HZXVideoInputManagerPipeWire::stream() const {
  std::lock_guard lock(streamMutex_);
  return stream_;
}

// The mutex stays locked while `action` runs. It is not recursive, so `action` must not call
// hasStream(), stream() or change the selection of this manager on the same thread, which would
// deadlock.
void HZXVideoInputManagerPipeWire::performActionWithLatestFrame(const HZXVideoFrameAction& action) {
  std::lock_guard lock(streamMutex_);
  if (!stream_) return;
  // Made on first use, on the render queue. Without a context adapter_ stays empty, so the next
  // call tries again.
  if (!adapter_) {
    auto owner = delegate();
    std::shared_ptr<KXContext> context = owner ? owner->kestrixContext() : nullptr;
    if (!context) {
      HZXVideoInLog::error("Kestrix Context not present for PipeWire Video Input Manager");
      return;
    }
    adapter_ = std::make_unique<HZXImageBufferToKXImageAdapter>(context);
  }
  stream_->takeNewest([&](const PWVideoStreamReader::Frame& frame) {
    // Only describes the reader's memory, without copying it, so the conversion has to finish
    // inside this callback.
    HZXCameraFrame upload;
    upload.format = cameraFormatOf(frame.format);
    upload.width = frame.width;
    upload.height = frame.height;
    upload.planeCount = 1;
    upload.planes[0].data = frame.data;
    upload.planes[0].bytesPerRow = frame.bytesPerRow;
    // Row length times height: 7680 bytes by 1080 rows gives 8294400.
    upload.planes[0].mappedBytes = frame.bytesPerRow * size_t(frame.height);
    if (auto image = adapter_->convert(upload)) action(image);
  });
}
