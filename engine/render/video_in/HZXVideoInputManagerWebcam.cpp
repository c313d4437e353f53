/*
 * Keeps the camera list in step with a device list and passes the selected camera's frames to the
 * renderer. Device changes and selection meet in known_, which holds the device behind each listed
 * reference; deviceFor looks there for what the capture session should attach. Captured frames go
 * the other way: the session puts them into lockedImageBuffer_, and performActionWithLatestFrame
 * converts a fresh one. Calling create installs the change handler but lists nothing until
 * populateInputsList or a device change.
 */
#include "engine/render/video_in/HZXVideoInputManagerWebcam.h"

#include "engine/model/HZXGlobalSettings.h"
#include "engine/render/video_in/HZXVideoInLog.h"

std::shared_ptr<HZXVideoInputManagerWebcam> HZXVideoInputManagerWebcam::create(
    std::weak_ptr<HZXVideoInputManagerDelegate> delegate, QSizeF dimensions,
    std::shared_ptr<HZXCameraDeviceList> devices, bool listsProgramStreams) {
  std::shared_ptr<HZXVideoInputManagerWebcam> manager(new HZXVideoInputManagerWebcam(
      std::move(delegate), dimensions, devices ? std::move(devices) : hzxMakeQtCameraDeviceList()));
  // Set before setUp installs the change handler, so that no device report is filtered with the
  // default value.
  manager->listsProgramStreams_ = listsProgramStreams;
  manager->setUp();
  return manager;
}

HZXVideoInputManagerWebcam::HZXVideoInputManagerWebcam(std::weak_ptr<HZXVideoInputManagerDelegate> delegate,
                                                       QSizeF dimensions, std::shared_ptr<HZXCameraDeviceList> devices)
    : HZXVideoInputManager(std::move(delegate), dimensions), devices_(std::move(devices)) {}

// The session, the permissions and the change handler all get weak pointers. The manager owns
// them, directly or through devices_, and strong ones would keep it alive forever.
void HZXVideoInputManagerWebcam::setUp() {
  auto owner = delegate();
  imageBufferAdapter_ = std::make_unique<HZXImageBufferToKXImageAdapter>(owner ? owner->kestrixContext() : nullptr);
  webcamSession_ = std::make_unique<HZXWebcamSession>(weak_from_this(), dimensions());
  cameraPermissions_ = std::make_unique<HZXCameraPermissions>(weak_from_this(), HZXCameraPermissionsPopup());
  std::weak_ptr<HZXVideoInputManagerWebcam> weakSelf = weak_from_this();
  devices_->setChangeHandler([weakSelf] {
    if (auto self = weakSelf.lock()) self->devicesChanged();
  });
}

HZXVideoInputManagerWebcam::~HZXVideoInputManagerWebcam() {
  // The device list may be shared with whoever passed it in and outlive this manager, so the
  // handler is taken off.
  devices_->setChangeHandler(nullptr);
  webcamSession_.reset();  // stops capturing before the buffer and the textures go
  lockedImageBuffer_.cleanUp();
}

HZXVideoIOReference HZXVideoInputManagerWebcam::referenceOf(const HZXCameraDeviceInfo& device) {
  return HZXVideoIOReference(device.identifier, device.name, HZXVideoIOReference::kWebcam);
}

// With the application name "Foo", both "Foo" and "Foo Main Output" match but "Foobar" does not,
// thanks to the space. An empty application name matches nothing.
bool HZXVideoInputManagerWebcam::isOwnOutput(const HZXCameraDeviceInfo& device) {
  const QString app = QString::fromStdString(HZXGlobalSettings::appName());
  return !app.isEmpty() && (device.name == app || device.name.startsWith(app + QLatin1Char(' ')));
}

void HZXVideoInputManagerWebcam::populateInputsList() {
  for (const HZXCameraDeviceInfo& device : devices_->devices()) addDevice(device);
}

// Safe to repeat for a listed device: it returns before known_, the input list or the owner is
// touched.
void HZXVideoInputManagerWebcam::addDevice(const HZXCameraDeviceInfo& device) {
  if (isOwnOutput(device)) return;
  if (device.isProgramStream && !listsProgramStreams_) return;
  const HZXVideoIOReference reference = referenceOf(device);
  std::vector<HZXVideoIOReference> list = inputs();
  for (const auto& input : list) {
    if (input == reference) return;  // announced again: one entry per camera
  }
  list.push_back(reference);
  known_.push_back(device);
  setInputs(std::move(list));
  if (auto owner = delegate()) owner->videoInputManagerInputAdded(*this, reference);
}

void HZXVideoInputManagerWebcam::removeInput(const HZXVideoIOReference& input) {
  std::vector<HZXVideoIOReference> list = inputs();
  std::erase(list, input);
  std::erase_if(known_, [&](const HZXCameraDeviceInfo& device) { return referenceOf(device) == input; });
  setInputs(std::move(list));
  // The entry has already left known_ and the list, so clearing the selection makes the session
  // detach before the owner is told.
  if (input.isEqualToReference(selectedInput())) setSelectedInput(std::nullopt);
  if (auto owner = delegate()) owner->videoInputManagerInputRemoved(*this, input);
}

void HZXVideoInputManagerWebcam::devicesChanged() {
  // One snapshot serves all three steps: drop what is gone, refresh what stayed, add what is new.
  const std::vector<HZXCameraDeviceInfo> now = devices_->devices();
  // inputs() returns a copy, so removeInput can replace the list while this loop runs.
  for (const HZXVideoIOReference& input : inputs()) {
    const bool present = std::any_of(now.begin(), now.end(), [&](const HZXCameraDeviceInfo& device) {
      return referenceOf(device) == input && (listsProgramStreams_ || !device.isProgramStream);
    });
    if (!present) removeInput(input);
  }
  // A device that went and came back between two reports keeps its identity but is Qt's new device.
  for (HZXCameraDeviceInfo& known : known_) {
    for (const HZXCameraDeviceInfo& device : now) {
      // deviceFor hands these entries to the session, so a stale one would make a later selection
      // attach the device object from before the replug.
      if (device.identifier == known.identifier) known = device;
    }
  }
  for (const HZXCameraDeviceInfo& device : now) addDevice(device);
}

// Only listed cameras are found. A reference to an unplugged camera, or one without an identifier,
// gives none.
std::optional<HZXCameraDeviceInfo> HZXVideoInputManagerWebcam::deviceFor(
    const std::optional<HZXVideoIOReference>& reference) const {
  if (!reference || !reference->identifier()) return std::nullopt;
  for (const HZXCameraDeviceInfo& device : known_) {
    if (referenceOf(device) == *reference) return device;
  }
  return std::nullopt;
}

void HZXVideoInputManagerWebcam::setSelectedInput(const std::optional<HZXVideoIOReference>& reference) {
  const std::optional<HZXVideoIOReference> current = selectedInput();
  if (reference && reference->isEqualToReference(current)) return;
  if (!reference && !current) return;
  if (reference && (reference->isWebcam() || reference->isNone())) {
    storeSelectedInput(reference);
    // Type 0 is kept without asking for access. Nothing below looks at the outcome of the request.
    if (reference->isWebcam()) cameraPermissions_->request();
  } else {
    // Reached when the selection is cleared and also when it moves to another program's source;
    // either way the session is then told to attach nothing.
    storeSelectedInput(std::nullopt);
  }
  const std::optional<HZXVideoIOReference> kept = selectedInput();
  const std::optional<HZXCameraDeviceInfo> device = deviceFor(kept);
  // A camera that is not connected stays selected, but the session gets no device.
  if (kept && kept->isWebcam() && !device) {
    HZXVideoInLog::error(QStringLiteral("The camera \"%1\" is not connected.")
                             .arg(kept->name().value_or(QStringLiteral("(Unnamed Input)")))
                             .toStdString());
  }
  webcamSession_->updateForNewSelectedInput(device);
}

void HZXVideoInputManagerWebcam::setDimensions(QSizeF size) {
  // An unchanged size ends here, so the session is not disturbed for nothing.
  if (size == dimensions()) return;
  HZXVideoInputManager::setDimensions(size);
  if (isInputSelected()) webcamSession_->setDimensions(size);
}

// The action is called only for a frame not yet taken that also converts to an image; otherwise
// the caller hears nothing and has to keep what it drew before.
void HZXVideoInputManagerWebcam::performActionWithLatestFrame(const HZXVideoFrameAction& action) {
  lockedImageBuffer_.performActionIfFresh([&](const HZXLockedImageBuffer::Frame& frame) {
    if (!frame) return;
    if (auto image = imageBufferAdapter_->convert(*frame)) action(image);
  });
}

// Passes on shared ownership without touching the pixels; conversion waits for the render queue.
void HZXVideoInputManagerWebcam::sessionCapturedFrame(std::shared_ptr<const HZXCameraFrame> frame) {
  lockedImageBuffer_.setContents(std::move(frame));
}

// Empties the buffer so that a stopped camera's last picture is not handed out afterwards.
void HZXVideoInputManagerWebcam::sessionWasStopped() { lockedImageBuffer_.cleanUp(); }

// A failed start changes nothing here: the selection stays and the owner is not told.
void HZXVideoInputManagerWebcam::sessionDidNotStart(const QString&) {}
