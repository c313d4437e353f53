#pragma once
// The blocks views are handed: a view-model query (a fresh view model on every call) and a click handler.
// Each holds its state or receiver weakly; with it gone a query answers the default view model and a
// click does nothing. GUI thread.

#include "remote_ui/midi/QRVNRCMidiEditViewModel.h"
#include "remote_ui/midi/QRVNRCMidiFilterViewModel.h"
#include "remote_ui/midi/QRVNRCMidiOverlayViewModel.h"
#include "remote_ui/midi/QRVNRCMidiTargetViewModel.h"

#include <functional>

using QRVNRCMidiTargetViewModelQuery = std::function<QRVNRCMidiTargetViewModel()>;
using QRVNRCMidiFilterViewModelQuery = std::function<QRVNRCMidiFilterViewModel()>;
using QRVNRCMidiOverlayViewModelQuery = std::function<QRVNRCMidiOverlayViewModel()>;
using QRVNRCMidiEditViewModelQuery = std::function<QRVNRCMidiEditViewModel()>;
using QRVNRCMidiClickHandler = std::function<void()>;
