/*
 * Passes the window's commands to the remote-control facade and, after those that can change the
 * mode, copies the mode to the toolbar button. The button is written from the facade's state and
 * never read, so updateMappingButtonState can be called at any time. create must finish first,
 * because the other methods use remote_ without a check.
 */
#include "app/shell/VexelRemoteControl.h"

#include "engine/core/hzx_logging.h"
#include "engine/model/remote_control/HZXRemoteControl.h"
#include "engine/model/remote_control/HZXRemoteControlUI.h"
#include "widgets/button/QRVNButtonSimple.h"

#include <QMessageBox>
#include <QPushButton>

// The object is in its shared_ptr before the facade is made, because the facade takes a weak
// pointer to it as delegate. That pointer being weak, the two do not keep each other alive.
std::shared_ptr<VexelRemoteControl> VexelRemoteControl::create(QWidget* window) {
    std::shared_ptr<VexelRemoteControl> wiring(new VexelRemoteControl());
    HZXRemoteControlUI::installOverlayMakers();
    wiring->remote_ = HZXRemoteControl::create(std::weak_ptr<HZXRemoteControlDelegate>(wiring), HZXRemoteControlUI::factory());
    wiring->remote_->setParentWindow(window);
    return wiring;
}

// An alert still open belongs to its window and would stay on screen; if it has already closed,
// the QPointer is null and the delete does nothing.
VexelRemoteControl::~VexelRemoteControl() {
    delete removeAllAlert_.data();
}

void VexelRemoteControl::setRootNode(const HZXRCLegacyNodeAdapter::Ref& node) {
    remote_->setRootNode(node);
}

void VexelRemoteControl::setButton(QRVNButtonSimple* button) {
    button_ = button;
    updateMappingButtonState();
}

void VexelRemoteControl::loadSettings() {
    remote_->loadSettings();
}

void VexelRemoteControl::saveSettings() {
    remote_->saveSettings();
}

std::vector<std::filesystem::path> VexelRemoteControl::filesKeptAside() const {
    return remote_->filesKeptAside();
}

void VexelRemoteControl::toggleEditMode() {
    remote_->toggleEditMode();
    updateMappingButtonState();
}

void VexelRemoteControl::askToRemoveAllMappings(QWidget* window) {
    // One alert at a time: a second request brings the open one forward. The pointer clears itself
    // once the closed box is deleted.
    if (removeAllAlert_) {
        removeAllAlert_->raise();
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Remove All Mappings"), QString::fromLatin1(kRemoveAllMessage),
                                QMessageBox::NoButton, window);
    box->setObjectName(QStringLiteral("removeAllMappings"));
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton* remove = box->addButton(QStringLiteral("Remove"), QMessageBox::DestructiveRole);
    // Return and Escape both land on Cancel, so removing takes a deliberate choice.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Weak, so an open alert does not prolong this object's life; an answer after its end is
    // ignored.
    std::weak_ptr<VexelRemoteControl> weak = weak_from_this();
    QObject::connect(box, &QMessageBox::buttonClicked, box, [weak, remove](QAbstractButton* clicked) {
        const auto self = weak.lock();
        if (self && clicked == remove) {
            self->remote_->clearMidiMappings();
            hzx_log_info("Every remote-control mapping was removed.");
        }
    });
    removeAllAlert_ = box;
    // Returns at once; the answer arrives through buttonClicked.
    box->open();
}

void VexelRemoteControl::willLoadPatch() {
    remote_->willLoadPatch();
    updateMappingButtonState();
}

void VexelRemoteControl::didLoadPatch() {
    remote_->didLoadPatch();
}

void VexelRemoteControl::windowWillMiniaturize() {
    // Leaves mapping mode before the window goes away, then shows that on the button.
    remote_->setMappingModeEnabled(false);
    updateMappingButtonState();
}

void VexelRemoteControl::updateMappingButtonState() {
    if (button_) {
        button_->setSelected(remote_->isInRCMode());
    }
}

void VexelRemoteControl::update() {
    remote_->update();
}

void VexelRemoteControl::cleanup() {
    remote_->cleanup();
}
