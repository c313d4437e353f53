#pragma once
// The MIDI protocol's controller in the popup: reacts to remote-control mode, new collections, overlay
// clicks, the Delete key and the editor's buttons and edits, and turns them into calls on the MIDI state
// and the MIDI view gateway. An edit is sent as the removal of the address's mapping, then the creation of
// the new one; the stores change when the engine reports back. Holds the state, gateway and controller
// weakly and owns its browse interactor. Made with create(). GUI thread.

#include "remote_ui/midi/QRVNRCMidiBrowseInteractor.h"
#include "remote_ui/midi/QRVNRCMidiState.h"
#include "remote_ui/midi/QRVNRCMidiViewGateway.h"
#include "remote_ui/rc/QRVNRCProtocolUI.h"

#include <memory>

class QRVNRCMidiUI : public QRVNRCProtocolUI,
                     public QRVNRCMidiUIController,
                     public QRVNRCMidiOverlayController,
                     public QRVNRCMidiStateListener,
                     public std::enable_shared_from_this<QRVNRCMidiUI> {
public:
    static std::shared_ptr<QRVNRCMidiUI> create(const std::shared_ptr<QRVNRCMidiState>& state,
                                                const std::shared_ptr<QRVNRCMidiViewGateway>& viewGateway,
                                                const std::shared_ptr<QRVNRCMidiController>& controller);

    void rcModeEntered() override;
    void rcModeLeft() override;
    void collectionsAdded(const std::vector<QRVNRCCollectionIdRef>& ids) override;
    void overlayForCollectionWasSelected(const QRVNRCCollectionIdRef& id) override;
    // Ignored while the editor is open; otherwise deletes the selected address's mapping.
    void popupDidPressDelete() override;

    void beginEditingWithAddress(std::uint16_t address) override;
    void editingBackButtonPressed() override;
    void editingRemoveButtonPressed() override;
    void editingRemoveDuplicatesPressed() override;
    void editingMappingEdited(const QRVNRCMidiEditViewUpdate& update) override;
    void deleteOldMappingFromEditingUpdate(std::uint16_t address);
    void createNewMappingFromEditingUpdate(const QRVNRCMidiEditViewUpdate& update);

    void beganEditingMidiMapping() override {}
    void stoppedEditingMidiMapping() override;

    std::shared_ptr<QRVNRCMidiViewGateway> viewGateway() const { return viewGateway_.lock(); }
    std::shared_ptr<QRVNRCMidiState> state() const { return state_.lock(); }
    const std::shared_ptr<QRVNRCMidiBrowseInteractor>& browse() const { return browse_; }
    std::shared_ptr<QRVNRCMidiController> controller() const { return controller_.lock(); }

    QRVNRCMidiUI(const std::shared_ptr<QRVNRCMidiState>& state, const std::shared_ptr<QRVNRCMidiViewGateway>& viewGateway,
                 const std::shared_ptr<QRVNRCMidiController>& controller)
        : viewGateway_(viewGateway), state_(state), controller_(controller) {}

private:
    std::weak_ptr<QRVNRCMidiViewGateway> viewGateway_;
    std::weak_ptr<QRVNRCMidiState> state_;
    std::shared_ptr<QRVNRCMidiBrowseInteractor> browse_;
    std::weak_ptr<QRVNRCMidiController> controller_;
};
