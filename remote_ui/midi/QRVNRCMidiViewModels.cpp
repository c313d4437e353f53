/*
 * Turns the state interfaces into plain view models and wraps each computation in a block that a
 * view can run whenever it needs fresh contents. The blocks hold the state weakly and lock it per
 * call; once it is released they pass null, and the query functions then answer with a default
 * model. Click handlers hold their controller the same way and do nothing after it is gone.
 * Nothing is cached, so each run reads the state anew.
 */
#include "remote_ui/midi/QRVNRCMidiViewModels.h"

#include "remote_ui/midi/QRVNRCMidiMappingConversions.h"

QRVNRCMidiTargetViewModel QRVNRCMidiTargetQueryViewModel(const QRVNRCMidiTargetState* state, std::uint16_t address) {
    auto model = QRVNRCMidiTargetViewModel::defaultViewModel();
    if (!state)
        return model;
    model.selected = state->queryAddressIsSelected(address);
    model.title = state->queryDisplayNameForAddress(address).value_or(QString());
    const bool duplicate = state->queryMappingIsDuplicateForAddress(address);
    // The suffix is added after the name is read: "Cutoff" becomes "Cutoff - Duplicate", and the
    // info flag below is set in the same case.
    if (duplicate)
        model.title = QStringLiteral("%1 - Duplicate").arg(model.title);
    model.mapped = state->queryAddressIsMapped(address);
    // A mapped row describes its mapping, an unmapped one tells the user how to map it. Without a
    // description, or with capabilities other than 0 and 1, the default subtitle stays.
    if (model.mapped) {
        if (auto description = state->queryMappingShortDescriptionForAddress(address))
            model.subtitle = *description;
    } else {
        const auto capabilities = state->queryCapabilitiesForAddress(address);
        if (capabilities == 0)
            model.subtitle = QStringLiteral("Twist a knob to map");
        else if (capabilities == 1)
            model.subtitle = QStringLiteral("Push a button to map");
    }
    model.info = duplicate;
    return model;
}

QRVNRCMidiFilterViewModel QRVNRCMidiFilterQueryViewModel(const QRVNRCMidiEndpointsState* state) {
    QRVNRCMidiFilterViewModel model;
    if (!state)
        return model;
    std::vector<QRVNRCMidiFilterSource> sources;
    // Destinations are skipped, but disabled sources stay in the list with their flag, so the user
    // can enable them again.
    for (const auto& endpoint : state->queryMidiEndpoints())
        if (endpoint.isSource)
            sources.push_back(QRVNRCMidiFilterSource{endpoint.name, endpoint.endpointId, endpoint.isEnabled});
    // Must be tested before the vector is moved into the model below. A null state returns earlier
    // and so carries no message.
    if (sources.empty())
        model.noSourcesMessage = QStringLiteral("No Available Sources");
    model.sources = std::move(sources);
    return model;
}

std::optional<QString> QRVNRCMidiOverlayCaptionForMappings(const std::optional<std::vector<QRVNRCMidiMappingRef>>& mappings) {
    if (!mappings || mappings->empty())
        return std::nullopt;
    QString caption;
    // A flag, not an empty caption, marks the first mapping, because the first text may itself be
    // empty. Texts "A", "B" and "C" give "A, B, C".
    bool first = true;
    for (const auto& mapping : *mappings) {
        // A null mapping or one without input contributes an empty text instead of being
        // dereferenced.
        const QString text = (mapping && mapping->input) ? mapping->input->overlayDescription() : QString();
        if (first)
            caption = text;
        else
            caption += QStringLiteral(", %1").arg(text);
        first = false;
    }
    return caption;
}

QRVNRCMidiOverlayViewModel QRVNRCMidiOverlayQueryViewModel(const QRVNRCMidiOverlayState* state, const QRVNRCCollectionIdRef& id) {
    auto model = QRVNRCMidiOverlayViewModel::defaultViewModel();
    if (!state)
        return model;
    const auto browsed = state->queryBrowsingCollectionId();
    // Compares UUIDs, so a copy of the browsed id also counts as selected. If either id is none,
    // nothing is selected.
    model.selected = browsed && id && browsed->isEqual(*id);
    const auto mappings = state->queryMappingsForCollection(id);
    model.caption = QRVNRCMidiOverlayCaptionForMappings(mappings).value_or(QString());
    // An absent list and an empty one both mean unmapped, matching the cases in which the caption
    // is empty.
    model.mapped = mappings && !mappings->empty();
    return model;
}

QRVNRCMidiEditViewModel QRVNRCMidiEditQueryViewModel(const QRVNRCMidiEditState* state, std::uint16_t address) {
    auto model = QRVNRCMidiEditViewModel::defaultViewModel();
    // Set before the null check, so the editor model carries its address even when the state is
    // gone.
    model.address = address;
    if (!state)
        return model;
    model.title = state->queryDisplayNameForAddress(address).value_or(QString());
    model.mapped = state->queryAddressIsMapped(address);
    const auto mapping = state->queryMappingForAddress(address);
    // The mapping may be null for an unmapped address; both conversions are then handed null.
    model.input = QRVNRCMidiEditViewModelInputFromMapping(mapping.get());
    model.transforms = QRVNRCMidiEditViewModelTransformFromMapping(mapping.get());
    // Counts the other mappings, not this one: 1 gives "is also used in 1 other mapping.", 2 gives
    // "in 2 other mappings." With 0 the duplicates field keeps its default.
    const std::size_t n = state->queryMappingNumberOfDuplicatesForAddress(address);
    if (n > 0) {
        const QString description = (mapping && mapping->input) ? mapping->input->shortDescription() : QString();
        model.duplicates = QRVNRCMidiEditViewDuplicatesModel{
            QStringLiteral("%1 is also used in %2 other mapping%3.")
                .arg(description)
                .arg(qlonglong(n))
                .arg(n == 1 ? QString() : QStringLiteral("s"))};
    }
    return model;
}

QRVNRCMidiTargetViewModelQuery QRVNRCMidiCreateTargetViewModelQuery(std::weak_ptr<const QRVNRCMidiTargetState> state, std::uint16_t address) {
    // The temporary shared pointer from lock() lives until the end of the return statement, so the
    // state cannot be destroyed while the model is computed.
    return [state = std::move(state), address] { return QRVNRCMidiTargetQueryViewModel(state.lock().get(), address); };
}

QRVNRCMidiClickHandler QRVNRCMidiCreateTargetViewClickHandler(std::weak_ptr<QRVNRCMidiTargetController> interactor, std::uint16_t address) {
    return [interactor = std::move(interactor), address] {
        // The locked pointer keeps the controller alive through the call, even if the click leads
        // to its release elsewhere.
        if (auto receiver = interactor.lock())
            receiver->targetViewWasClicked(address);
    };
}

QRVNRCMidiFilterViewModelQuery QRVNRCMidiCreateFilterViewModelQuery(std::weak_ptr<const QRVNRCMidiEndpointsState> state) {
    return [state = std::move(state)] { return QRVNRCMidiFilterQueryViewModel(state.lock().get()); };
}

QRVNRCMidiOverlayViewModelQuery QRVNRCMidiCreateOverlayViewModelQuery(std::weak_ptr<const QRVNRCMidiOverlayState> state,
                                                                      QRVNRCCollectionIdRef id) {
    // The block shares ownership of the id object, so the id outlives the caller's reference.
    return [state = std::move(state), id = std::move(id)] { return QRVNRCMidiOverlayQueryViewModel(state.lock().get(), id); };
}

QRVNRCMidiClickHandler QRVNRCMidiCreateOverlayClickHandler(std::weak_ptr<QRVNRCMidiOverlayController> controller,
                                                           QRVNRCCollectionIdRef id) {
    // Hands on the very id object given at creation, not a copy, which matters because browsing
    // tells ids apart by object.
    return [controller = std::move(controller), id = std::move(id)] {
        if (auto receiver = controller.lock())
            receiver->overlayForCollectionWasSelected(id);
    };
}

QRVNRCMidiEditViewModelQuery QRVNRCMidiCreateEditViewModelQuery(std::weak_ptr<const QRVNRCMidiEditState> state, std::uint16_t address) {
    return [state = std::move(state), address] { return QRVNRCMidiEditQueryViewModel(state.lock().get(), address); };
}
