#pragma once
// Presents the browse page: the MIDI source filter in its header, then the welcome view when no collection
// is browsed, or one row per address of the browsed collection, rebuilt from scratch on every change of
// the browsed collection and whenever collections are added. The first click on a row selects its address;
// a click on the selected row opens the editor. Holds the state, gateway and controller weakly; made with
// create(), which registers it with the state. GUI thread.

#include "remote_ui/midi/QRVNRCMidiBrowseState.h"
#include "remote_ui/midi/QRVNRCMidiViewGateway.h"

#include <memory>

class QRVNRCMidiBrowseInteractor : public QRVNRCMidiBrowseListener,
                                   public QRVNRCMidiBrowseController,
                                   public std::enable_shared_from_this<QRVNRCMidiBrowseInteractor> {
public:
    static std::shared_ptr<QRVNRCMidiBrowseInteractor> create(std::weak_ptr<QRVNRCMidiBrowseState> state,
                                                              std::weak_ptr<QRVNRCMidiBrowseViewGateway> viewGateway,
                                                              std::weak_ptr<QRVNRCMidiUIController> uiController);

    // Run at every entry into remote-control mode: the browse page, a new filter view, the rows.
    void beginBrowsing();
    void browsingCollectionChanged() override { refreshCollectionView(); }
    void collectionsAdded(const std::vector<QRVNRCCollectionIdRef>&) override { refreshCollectionView(); }
    void midiSourceSelected(std::int32_t endpointId) override;
    void midiSourceDeselected(std::int32_t endpointId) override;
    void targetViewWasClicked(std::uint16_t address) override;

    void refreshCollectionView();
    void createTargetForAddresses(const std::vector<QRVNRCAddressObject>& addresses);
    void createTargetForAddress(std::uint16_t address);

    QRVNRCMidiBrowseInteractor(std::weak_ptr<QRVNRCMidiBrowseState> state, std::weak_ptr<QRVNRCMidiBrowseViewGateway> viewGateway,
                               std::weak_ptr<QRVNRCMidiUIController> uiController)
        : state_(std::move(state)), viewGateway_(std::move(viewGateway)), uiController_(std::move(uiController)) {}

private:
    std::weak_ptr<QRVNRCMidiBrowseState> state_;
    std::weak_ptr<QRVNRCMidiBrowseViewGateway> viewGateway_;
    std::weak_ptr<QRVNRCMidiUIController> uiController_;
};
