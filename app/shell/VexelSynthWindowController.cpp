/*
 * Builds the synth window with the parts behind it, and takes them down in a fixed order.
 * construct() wires menu, library, rack, browser, renderer and outputs; the window itself appears
 * only in splashComplete(), a short delay after the browse view reports ready, and files opened
 * before then wait in filePathsToOpen_. Closing through the window, by command or by destruction
 * leads to windowWillClose(), whose work is done once, guarded by shutDown_. Knob and cable
 * commands run on the rack's render queue, while title and check mark updates are sent to the main
 * queue.
 */
#include "app/shell/VexelSynthWindowController.h"

#include "app/shell/VexelFrameTimesLog.h"

#include "app/look/VexelResources.h"
#include "app/modules/filters/VexelFilterOutputLCD.h"
#include "app/modules/filters/VexelFilterPrograms.h"
#include "app/modules/patch/VexelPatch.h"
#include "app/shell/VexelFileProblems.h"
#include "app/shell/VexelHelp.h"
#include "app/shell/VexelOutputSettings.h"
#include "app/shell/VexelPanelsManager.h"
#include "app/shell/VexelRackContainerView.h"
#include "app/shell/VexelRemoteControl.h"
#include "app/shell/VexelSettingsFile.h"
#include "app/shell/VexelSidePanelsManager.h"
#include "app/shell/VexelSplashView.h"
#include "app/shell/VexelStillCapture.h"
#include "app/shell/VexelSynthMenu.h"
#include "app/shell/VexelSynthWindow.h"
#include "app/shell/VexelWindowContentView.h"
#include "app/shell/VexelWindowDelegate.h"
#include "engine/core/hzx_feature_flags.h"
#include "engine/core/hzx_logging.h"
#include "engine/model/HZXGlobalSettings.h"
#include "engine/model/library/HZXDatabase.h"
#include "engine/model/library/HZXLibrary.h"
#include "engine/model/library/HZXMessageBoxLibraryAlerts.h"
#include "engine/model/patch/HZXRackConfig.h"
#include "engine/model/patch/HZXRackController.h"
#include "engine/model/runtime/core/HZXSignalReceiver.h"
#include "engine/model/runtime/properties/HZXParamNotifications.h"
#include "engine/model/runtime/undo/HZXPatchChangeManager.h"
#include "engine/model/runtime/undo/HZXUndoComposite.h"
#include "engine/render/display/HZXDisplayManager.h"
#include "engine/render/display/HZXFullscreenOutput.h"
#include "engine/render/display/HZXMainPreviewView.h"
#include "engine/render/display/HZXScreens.h"
#include "engine/render/renderer/HZXRenderer.h"
#include "engine/render/renderer/HZXRendererRackLink.h"
#include "engine/render/video_in/HZXPipeWireOutput.h"
#include "engine/ui/HZXOverlayController.h"
#include "engine/ui/browser/HZXBrowsePanelView.h"
#include "engine/ui/browser/HZXBrowseView.h"
#include "engine/ui/browser/HZXRackBrowseDelegate.h"
#include "foundation/extensions/QRVNFileManager.h"
#include "foundation/extensions/QRVNNotificationCenter.h"
#include "foundation/extensions/QRVNPlainText.h"
#include "foundation/extensions/QRVNZipExtractor.h"
#include "foundation/utils/QRVNDispatch.h"
#include "foundation/views/QRVNTitleBarView.h"
#include "platform/kestrix/KXScaler.h"
#include "widgets/button/QRVNButtonSimple.h"
#include "widgets/button/QRVNSegmentedButton.h"
#include "widgets/button/QRVNToggleButton.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QTimer>

namespace {

// Centres a size in the primary screen's available area. An area of 1920 x 1080 at the origin has
// its centre at (959, 539), so a size of 380 x 195 is placed at (769, 442). Without a screen the
// size itself serves as the area, which gives a place at about the origin.
QRect centred(const QSize& size) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, size.width(), size.height());
    return QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size);
}

}  // namespace

std::shared_ptr<VexelSynthWindowController> VexelSynthWindowController::create(VexelWindowDelegate* delegate) {
    // Construction has two stages because construct() uses weak_from_this() and
    // shared_from_this(), which work only once a shared_ptr owns the object. In the constructor
    // the first would be empty and the second would throw.
    std::shared_ptr<VexelSynthWindowController> controller(new VexelSynthWindowController(delegate));
    controller->construct();
    return controller;
}

VexelSynthWindowController::VexelSynthWindowController(VexelWindowDelegate* delegate) : delegate_(delegate) {}

VexelSynthWindowController::~VexelSynthWindowController() {
    // Without an earlier close, the shutdown work is done here, so the rack state is saved all the
    // same. The weak pointers held by the hooks and callbacks have already expired by now, so
    // those do nothing from here on.
    if (!shutDown_ && window_) windowWillClose();
    observations_.clear();
    displayManager_.reset();
    stillCapture_.reset();
    // The renderer is stopped before the rack it draws from is released, and the renderer itself
    // goes only after the rack and the overlay.
    if (renderer_) renderer_->stop();
    rackController_.reset();
    overlay_.reset();
    renderer_.reset();
    remoteControl_.reset();
    sidePanelsMgr_.reset();
    panelsMgr_.reset();
    // The splash has no parent widget, so deleting the window would not delete it.
    delete splashScreen_.data();
    fileProblems_.reset();
    // The window goes last, taking its child widgets along; the managers released above were given
    // pointers to some of them.
    delete window_;
}

void VexelSynthWindowController::step(const QString& name) {
    steps_.push_back(name);
}

QWidget* VexelSynthWindowController::window() const {
    return window_;
}

void VexelSynthWindowController::construct() {
    VexelHelp::installSnapshotPadHelp();  // before the rack builds its pad
    window_ = QRVNSetupView::create<VexelSynthWindow>();
    // One size: the minimum and the maximum are the same, so the window manager neither resizes nor
    // maximises it.
    window_->setFixedSize(kWindowWidth, kWindowHeight);
    step(QStringLiteral("window"));
    synthLaunchComplete_ = false;
    // The OpenGL entry points are loaded by the first view that draws, in its own context.
    std::weak_ptr<VexelSynthWindowController> weak = weak_from_this();
    // The hooks follow the order of VexelSynthWindow::Hooks: shouldClose, willClose, frameChanged,
    // willMiniaturize. They hold the controller weakly, since it owns the window and a strong
    // reference would keep both alive for good. With the controller gone, the window may close
    // freely.
    window_->setHooks({[weak] {
                           auto self = weak.lock();
                           return !self || self->windowShouldClose();
                       },
                       [weak] {
                           auto self = weak.lock();
                           // After a shutdown that has already run, neither the shutdown nor the
                           // delegate's notice is repeated.
                           if (!self || self->shutDown_) return;
                           self->windowWillClose();
                           if (self->delegate_) self->delegate_->synthWindowDidClose();
                       },
                       [weak] {
                           if (auto self = weak.lock()) self->saveFrame();
                       },
                       [weak] {
                           if (auto self = weak.lock()) self->windowWillMiniaturize();
                       }});
    restoreFrame();

    contentView_ = QRVNSetupView::create<VexelWindowContentView>(window_);
    contentView_->setGeometry(window_->rect());
    window_->installEventFilter(this);
    contentView_->setOpenFiles([weak](const QStringList& paths) {
        auto self = weak.lock();
        if (!self) return false;
        self->importFiles(paths);
        return true;
    });
    step(QStringLiteral("content"));

    // The cast gives null when the delegate is no QObject. The menu then gets no target, only this
    // controller as its responder.
    auto* delegateObject = dynamic_cast<QObject*>(delegate_);
    menu_ = new VexelSynthMenu(delegateObject, this, window_, contentView_->titleBar());
    menu_->move(QRVNTitleBarView::kTrafficLightWidth, 0);
    menu_->resize(menu_->sizeHint().width(), VexelWindowContentView::kTitleBarHeight);
    menu_->setStyleSheet(QStringLiteral("QMenuBar { background: transparent; color: rgb(200,196,190); }"
                                        "QMenuBar::item:selected { background: rgba(255,255,255,40); }"));
    step(QStringLiteral("menu"));

    sidePanelsMgr_ = std::make_unique<VexelSidePanelsManager>(window_, menu_->showSidePanelsMenuItem());
    step(QStringLiteral("sidePanels"));
    showSplashScreen();
    // This has to stay the first observation added, because browseViewLoaded() removes the front
    // element of observations_ and would otherwise drop another one. It is also in place before
    // the browse view is created below, so the ready notification cannot be missed.
    observations_.push_back(std::make_unique<QRVNNotificationObservation>(QRVNNotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(HZX_BROWSE_VIEW_READY_NOTIFICATION), nullptr, [weak](const QRVNNotification&) {
            if (auto self = weak.lock()) self->browseViewLoaded();
        })));

    // From the first request for a folder on, the model's file errors are told to the user, once each.
    fileProblems_ = std::make_unique<VexelFileProblems>();
    // Problems noted from here on are held until splashComplete() calls showOver(), when there is
    // a visible window to show them over.
    if (const auto settings = VexelSettingsFile::launchCheck()) fileProblems_->fileKeptAside(settings->keptAs);
    const auto folder = HZXGlobalSettings::applicationFilesDirectory();
    const QString databasePath =
        folder ? QDir(QString::fromStdString(folder->string()))
                     .filePath(QStringLiteral("%1.storedata").arg(QString::fromStdString(HZXGlobalSettings::appName())))
               : QString();
    // The path is empty when there is no application folder. Otherwise the file is named after the
    // application: the name "Vexel" gives "Vexel.storedata".
    database_ = HZXDatabase::databaseWithURL(databasePath);
    step(QStringLiteral("database"));
    alerts_ = std::make_shared<HZXMessageBoxLibraryAlerts>();
    alerts_->setMainWindow(window_);
    library_ = std::make_shared<HZXLibrary>(weak_from_this(), alerts_);
    step(QStringLiteral("library"));
    if (QMenu* app = menu_->menuNamed(menu_->appName())) {
        const QList<QAction*> items = app->actions();
        // The profile item goes before the last but one entry, with a separator above it. Of six
        // entries, the one at index 4 is the anchor; afterwards the separator is at 4, the profile
        // at 5 and the anchor at 6. With fewer than two entries the null anchor makes
        // insertAction() append.
        QAction* beforeQuit = items.size() >= 2 ? items.at(items.size() - 2) : nullptr;
        QAction* profile = library_->authorProfileMenuItem();
        // insertAction() does not take ownership, so the action is given the menu as its parent
        // and is deleted with it.
        profile->setParent(app);
        app->insertAction(beforeQuit, profile);
        app->insertSeparator(profile);
    }

    remoteControl_ = VexelRemoteControl::create(window_);

    auto config = std::make_shared<HZXRackConfig>();
    config->setPatchClass([] { return VexelPatch::make(); });
    config->setCurrentPatchVersion(VexelPatch::kCurrentPatchVersion);
    rackController_ = HZXRackController::create(config, shared_from_this());
    rackController_->setAlerts(alerts_);
    // The title bar and the window's title follow the rack's window title, whichever thread changes it.
    observations_.push_back(std::make_unique<QRVNNotificationObservation>(QRVNNotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(HZX_WINDOW_TITLE_DID_CHANGE_NOTIFICATION), rackController_.get(), [weak](const QRVNNotification&) {
            QRVNDispatch::dispatchAsyncToMainQueue([weak] {
                if (auto self = weak.lock()) self->showWindowTitle();
            });
        })));
    step(QStringLiteral("rack"));
    VexelRackContainerView* container = contentView_->containerView();
    overlay_ = std::make_shared<HZXOverlayController>(rackController_, container->overlayView());
    rackController_->setContainerView(container->rackView(), overlay_);
    // The control node is taken only after the rack has its container view and overlay, and before
    // the remote control's settings are loaded near the end of construct().
    remoteControl_->setRootNode(rackController_->controlNode());

    browseDelegate_ = std::make_unique<HZXRackBrowseDelegate>(rackController_);
    auto* browse = QRVNSetupView::create<HZXBrowsePanelView>(browseDelegate_.get(), nullptr, container);
    browse->setObjectName(QStringLiteral("browsePanel"));
    // Packages dropped on the page take the open-files path, as those dropped on the window.
    browse->setOpenFilesHandler([weak](const QStringList& paths) {
        if (auto self = weak.lock()) self->importFiles(paths);
    });
    browse->setLibrary(library_.get());
    container->setBrowseView(browse);
    browseView_ = browse;
    step(QStringLiteral("browse"));

    container->saveButton()->setTarget(this);
    container->saveButton()->setAction("patchSave:");
    container->duplicateButton()->setTarget(this);
    container->duplicateButton()->setAction("patchDuplicate:");
    container->helpButton()->setTarget(this);
    container->helpButton()->setAction("showHelp:");
    container->helpButton()->setEnabled(!VexelHelp::guideURL().isEmpty());
    container->rcButton()->setTarget(this);
    container->rcButton()->setAction("toggleRCEditMode:");
    remoteControl_->setButton(container->rcButton());

    panelsMgr_ = std::make_unique<VexelPanelsManager>();
    panelsMgr_->setBrowseView(browseView_);
    panelsMgr_->setOverlayView(container->overlayView());
    panelsMgr_->setNavigationButtons(container->navigationButtons());
    container->navigationButtons()->setDelegate(panelsMgr_.get());
    // Passing the current panel back through the setter comes last, once the browse view, the
    // overlay and the navigation buttons are attached, so that the setter has all of them to work
    // on.
    panelsMgr_->setCurrentPanel(panelsMgr_->currentPanel());
    step(QStringLiteral("panels"));

    // The renderer is given the rack's own render queue, the same one on which the knob and cable
    // commands run.
    renderer_ = HZXRenderer::create(rackController_->renderQueue(), remoteControl_);
    HZXRendererRackLink::connect(renderer_, rackController_);
    VexelFilterPrograms::prepareAhead(renderer_->kestrixContext());
    step(QStringLiteral("renderer"));
    // Two signals form the shutdown handshake: the controller keeps the sending end of "should
    // shut down" and the receiving end of "has shut down". windowWillClose() sends the first and
    // waits on the second, so both must be connected before a close can happen.
    auto shouldShutdown = std::make_shared<HZXSignalReceiver>();
    rendererShouldShutdown_ = shouldShutdown->sender();
    renderer_->setShouldShutdown(shouldShutdown);
    rendererHasShutdown_ = std::make_shared<HZXSignalReceiver>();
    renderer_->setHasShutdown(rendererHasShutdown_->sender());

    // The output filter needs a rendering context as well as the feature flag; without either,
    // frames go out unfiltered.
    if (feature_check_output_effects() && renderer_->kestrixContext()) {
        auto lcd = KXFilter::filterWithContext<VexelFilterOutputLCD>(renderer_->kestrixContext());
        lcd->setScaler(std::make_shared<KXScalerFill>());
        renderer_->setOutputFilter(lcd);
        step(QStringLiteral("outputFilter"));
    }

    stillCapture_ = std::make_unique<VexelStillCapture>(renderer_);
    // The report may come after the window is gone. The QPointer is null by then, and the box
    // opens without a parent instead of with a dangling one.
    QPointer<QWidget> window(window_);
    stillCapture_->setReport([window](const VexelStillCapture::Result& result) {
        if (result.saved) return;
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Capture Still Frame"),
                                    QStringLiteral("The still frame could not be saved."), QMessageBox::Ok, window);
        box->setInformativeText(QStringLiteral("%1\n%2").arg(result.path, result.error));
        box->setWindowModality(Qt::WindowModal);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // open() returns at once, so rendering and further captures go on behind the warning; the
        // box deletes itself when closed.
        box->open();
    });
    step(QStringLiteral("stillCapture"));
    renderer_->connectDestination(contentView_->previewView());
    step(QStringLiteral("preview"));
    // The frame for other programs: a PipeWire video source while connected, withdrawn at shutdown with
    // every other destination. Without a PipeWire daemon it says so in the log and the rest runs on.
    mainOutput_ = HZXPipeWireOutput::create(HZXGlobalSettings::appName() + " " + kMainOutputName);
    renderer_->connectDestination(mainOutput_);
    step(QStringLiteral("mainOutput"));
    if (auto frameTimes = VexelFrameTimesLog::fromEnvironment()) renderer_->connectDestination(frameTimes);

    // winId() forces the native window into being. Until then windowHandle() returns null, and the
    // display manager on the next line would be given no window.
    window_->winId();
    displayManager_ = std::make_unique<HZXDisplayManager>(this, window_->windowHandle(), std::make_shared<HZXQtScreens>());
    if (QMenu* patch = menu_->patchMenu()) {
        const QList<QAction*> items = patch->actions();
        // Index 2 is the second of the two adjacent separators in the Patch menu. Both submenus
        // are inserted before the same action and so keep their order: Capture Still Frame,
        // separator, fullscreen, scaling, separator, Randomize Knobs.
        QAction* before = items.value(2);
        // Inserting a menu does not hand it over: the Patch menu owns the two, and they go with it.
        for (QMenu* fullscreen : {displayManager_->createFullscreenMenuItem(), displayManager_->createFullscreenScalingMenuItem()}) {
            // The window flags are passed along because setParent() with a parent alone clears
            // them, which would turn the popup menu into an ordinary child widget.
            fullscreen->setParent(patch, fullscreen->windowFlags());
            patch->insertMenu(before, fullscreen);
        }
    }
    step(QStringLiteral("displayManager"));
    menu_->resize(menu_->sizeHint().width(), VexelWindowContentView::kTitleBarHeight);

    // Settings come before the patch, so that the remote control has them when the rack's load
    // callbacks, rackWillLoadPatch() and rackDidLoadPatch(), reach it.
    remoteControl_->loadSettings();
    rackController_->resumeWorkingPatch();
    step(QStringLiteral("resumeWorkingPatch"));
    showWindowTitle();
    synthLaunchComplete_ = true;
}

// Takes only the position from the saved frame, as the size is fixed. The position counts if the
// saved rectangle touches the available area of at least one screen. A frame saved at x = 2000 on
// a second monitor misses a lone 1920 pixel wide screen, so the window is centred instead of
// opening out of reach. The same happens on a first start, when nothing is saved.
void VexelSynthWindowController::restoreFrame() {
    const QRect saved = QSettings().value(QString::fromLatin1(kFrameKey)).toRect();
    bool onScreen = false;
    if (saved.isValid() && saved.width() > 0 && saved.height() > 0)
        for (const QScreen* screen : QGuiApplication::screens())
            if (screen->availableGeometry().intersects(saved)) onScreen = true;
    const QRect frame = onScreen ? QRect(saved.topLeft(), QSize(kWindowWidth, kWindowHeight))
                                 : centred(QSize(kWindowWidth, kWindowHeight));
    window_->move(frame.topLeft());
    window_->resize(frame.size());
}

void VexelSynthWindowController::showWindowTitle() {
    // The call may have waited in the main queue since the title changed, so the shutdown may have
    // run in the meantime.
    if (!rackController_ || !window_ || shutDown_) return;
    const QString title = rackController_->windowTitle();
    contentView_->titleBar()->setTitle(title);
    // The window manager's title is shortened to fit, measured in the window's font, while the
    // title bar receives the full text.
    window_->setWindowTitle(QRVNPlainText::elidedTitle(title, window_->fontMetrics()));
}

void VexelSynthWindowController::saveFrame() {
    if (!window_ || shutDown_) return;
    QSettings().setValue(QString::fromLatin1(kFrameKey), QRect(window_->pos(), window_->size()));
}

void VexelSynthWindowController::showSplashScreen() {
    // The side panels cannot be toggled while the main window is still hidden; splashComplete()
    // enables the item again.
    if (QAction* item = menu_->showSidePanelsMenuItem()) item->setEnabled(false);
    auto* splash = new QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    splash->setAttribute(Qt::WA_TranslucentBackground);
    splash->setObjectName(QStringLiteral("splash"));
    splash->resize(380, 195);
    auto* view = new VexelSplashView(splash);
    view->setGeometry(0, 0, 380, 195);
    splash->setGeometry(centred(QSize(380, 195)));
    splash->show();
    splash->raise();
    splashScreen_ = splash;
    step(QStringLiteral("splash"));
}

void VexelSynthWindowController::browseViewLoaded() {
    observations_.erase(observations_.begin());  // the browse-ready observation is the first
    std::weak_ptr<VexelSynthWindowController> weak = weak_from_this();
    // Passing this as the context cancels the timer if the controller is destroyed during the
    // delay, and splashComplete() itself checks for a shutdown that came in the meantime.
    QTimer::singleShot(kSplashCompletionDelayMs, this, [weak] {
        if (auto self = weak.lock()) self->splashComplete();
    });
}

void VexelSynthWindowController::splashComplete() {
    // The window is shown once at most, and not at all if the shutdown has already run.
    if (synthWindowShown_ || shutDown_) return;
    const QString presets = VexelResources::path(QStringLiteral("FactoryPresets"));
    library_->importPresetsFromDirectory(presets);  // a missing or damaged pack is logged and skipped
    if (QAction* item = menu_->showSidePanelsMenuItem()) item->setEnabled(true);
    // The window is shown before the splash is hidden, so one of the two is on screen throughout.
    window_->show();
    window_->raise();
    window_->activateWindow();
    contentView_->titleBar()->setTitle(rackController_->windowTitle());  // placed again with the shown font
    if (splashScreen_) splashScreen_->hide();
    // The stored setting says "hide", hence the negation: with no value saved it reads false, and
    // the panels are shown.
    sidePanelsMgr_->setShowSidePanels(!QSettings().value(QString::fromLatin1(VexelSidePanelsManager::kHideSidePanelsKey), false).toBool());
    if (delegate_) delegate_->setIsShowingSplashScreen(false);
    // From here on importFiles() imports directly instead of adding to the waiting list.
    synthWindowShown_ = true;
    step(QStringLiteral("splashComplete"));
    // Files the remote control had to put aside are added first, so that showOver() presents them
    // together with those noted during launch.
    for (const std::filesystem::path& kept : remoteControl_->filesKeptAside())
        fileProblems_->fileKeptAside(QString::fromStdString(kept.string()));
    fileProblems_->showOver(window_);
    if (filePathsToOpen_) {
        const QStringList paths = *filePathsToOpen_;
        // The list is copied and cleared before the import starts, so no path is imported a second
        // time.
        filePathsToOpen_.reset();
        importFilesInternal(paths);
    }
}

// ---- shutdown

bool VexelSynthWindowController::windowShouldClose() {
    // With a delegate, its answer decides whether the window closes; without one the window closes
    // unasked.
    return !delegate_ || delegate_->requestTermination();
}

void VexelSynthWindowController::closeWithoutAsking() {
    // Closing the window normally runs windowWillClose() through the willClose hook. The line
    // after covers a window that is missing or had closed before, where no hook is called.
    if (window_ && !window_->hasClosed()) window_->closeWithoutAsking();
    if (!shutDown_) windowWillClose();
}

void VexelSynthWindowController::windowWillClose() {
    if (shutDown_) return;
    // The frame is saved before shutDown_ is set, because saveFrame() does nothing once the flag
    // is up.
    saveFrame();
    shutDown_ = true;
    if (renderer_) {
        // Rendering is asked to end before the rack state is saved. The wait is limited to
        // kShutdownWaitSeconds and its outcome is not looked at, so a renderer that does not
        // answer delays the shutdown but cannot prevent the save.
        rendererShouldShutdown_->send();
        rendererHasShutdown_->waitWithTimeout(kShutdownWaitSeconds);
        step(QStringLiteral("rendererStopped"));
    }
    if (rackController_) rackController_->saveRackState();
    step(QStringLiteral("saveRackState"));
    if (remoteControl_) remoteControl_->saveSettings();
    // Captures still on the still capture's queue are written out here, so quitting right after a
    // capture does not lose the file.
    if (stillCapture_) stillCapture_->waitForPendingWrites();
    if (renderer_) renderer_->disconnectAllDestinations();
    step(QStringLiteral("disconnectAllDestinations"));
    if (displayManager_) displayManager_->exitAllFullscreen();
    step(QStringLiteral("exitAllFullscreen"));
    if (sidePanelsMgr_) sidePanelsMgr_->hideSidePanels();
    step(QStringLiteral("hideSidePanels"));
    if (splashScreen_) splashScreen_->hide();
    // Title changes and a late browse-ready notification no longer reach the controller after
    // this.
    observations_.clear();
    hzx_log_info("The synth window closed; the rack state is saved.");
}

void VexelSynthWindowController::windowWillMiniaturize() {
    if (remoteControl_) remoteControl_->windowWillMiniaturize();
}

// ---- engine callbacks

void VexelSynthWindowController::rackWillLoadPatch() {
    if (remoteControl_) remoteControl_->willLoadPatch();
}

void VexelSynthWindowController::rackDidLoadPatch(const std::shared_ptr<HZXPatch>&) {
    if (remoteControl_) remoteControl_->didLoadPatch();
    std::weak_ptr<VexelSynthWindowController> weak = weak_from_this();
    // The check mark belongs to the GUI, so it is set on the main queue. The value is read when
    // the block runs, not when it is queued: after two quick loads both blocks show the state of
    // the patch current by then.
    QRVNDispatch::dispatchAsyncToMainQueue([weak] {
        auto self = weak.lock();
        if (!self || !self->menu_ || !self->rackController_) return;
        if (QAction* item = self->menu_->saveVideoSourcesMenuItem())
            item->setChecked(self->rackController_->saveVideoSourcesWithCurrentPatch());
    });
}

void VexelSynthWindowController::addFullscreenDestination(const std::shared_ptr<HZXFullscreenOutput>& output) {
    // A fullscreen output is one more destination of the same renderer, beside the preview and the
    // main output.
    if (renderer_) renderer_->connectDestination(output);
}

void VexelSynthWindowController::removeFullscreenDestination(const std::shared_ptr<HZXFullscreenOutput>& output) {
    if (renderer_) renderer_->disconnectDestination(output);
}

// ---- files

void VexelSynthWindowController::importFiles(const QStringList& paths) {
    // Importing needs both the finished construct() and the visible window. Until then paths are
    // gathered without duplicates: "a, b" followed by "b, c" leaves "a, b, c". They are compared
    // as text, so two spellings of one path both stay.
    if (synthLaunchComplete_ && synthWindowShown_) {
        importFilesInternal(paths);
        return;
    }
    QStringList waiting = filePathsToOpen_.value_or(QStringList());
    for (const QString& path : paths)
        if (!waiting.contains(path)) waiting.append(path);
    filePathsToOpen_ = waiting;
}

// Sorts the paths into patch packages, archives and the rest. The rest is refused in one message,
// archives are unpacked and searched, and all the packages found go to the library in a single
// call. Refused files and bad archives do not stop the others from being imported.
void VexelSynthWindowController::importFilesInternal(const QStringList& paths) {
    if (!library_) return;
    QList<QUrl> urls;
    for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
    QStringList packages = VexelWindowContentView::patchPackagePaths(urls);
    const QStringList archives = VexelWindowContentView::patchArchivePaths(urls);
    QStringList refused;
    for (const QString& path : paths) {
        // The two lists are searched by absolute path, so a relative path is resolved first; the
        // message names just the file.
        const QString absolute = QFileInfo(path).absoluteFilePath();
        if (!packages.contains(absolute) && !archives.contains(absolute)) refused << QFileInfo(path).fileName();
    }
    if (!refused.isEmpty()) {
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Import"),
                                    QStringLiteral("Only Vexel patches (\".vexelPatch\" folders, or the \".zip\" archives "
                                                   "Vexel exports) can be imported."),
                                    QMessageBox::Ok, window_);
        box->setObjectName(QStringLiteral("refusedImport"));
        box->setInformativeText(QStringLiteral("Not imported: %1").arg(refused.join(QStringLiteral(", "))));
        // QMessageBox guesses whether a text is rich text, and a file name containing markup would
        // otherwise be rendered as such.
        QRVNPlainText::makePlain(box);
        box->setWindowModality(Qt::WindowModal);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
    // Each archive is unpacked into a folder of its own, removed once its packages are imported.
    QStringList unpacked;
    QStringList badArchives;
    for (const QString& archive : archives) {
        const std::optional<QString> folder = QRVNFileManager::createTemporaryDirectory();
        if (!folder) continue;  // the failure has been presented
        // The folder is listed before unpacking starts, so it is removed at the end even when the
        // extraction fails halfway.
        unpacked << *folder;
        QString why;
        QStringList inside;
        // After this step an empty "inside" means failure, and "why" holds the reason: the
        // extractor's own if unpacking failed, or the one set here if the archive opened but
        // contained no patch.
        if (QRVNZipExtractor::extract(archive, *folder, &why)) {
            inside = patchPackagesIn(*folder);
            if (inside.isEmpty()) why = QStringLiteral("It holds no Vexel patch.");
        }
        if (inside.isEmpty()) {
            hzx_log_warn(QStringLiteral("The archive %1 was not imported: %2").arg(archive, why).toUtf8().constData());
            badArchives << QStringLiteral("%1: %2").arg(QFileInfo(archive).fileName(), why);
        }
        packages << inside;
    }
    if (!badArchives.isEmpty()) {
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Import"),
                                    QStringLiteral("The archive could not be imported."), QMessageBox::Ok, window_);
        box->setObjectName(QStringLiteral("refusedArchive"));
        box->setInformativeText(badArchives.join(QLatin1Char('\n')));
        box->setWindowModality(Qt::WindowModal);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
    // The unpacked folders are deleted straight after this call, so the import has to be done with
    // their files when it returns.
    if (!packages.isEmpty()) library_->importPatchesWithPaths(packages);
    for (const QString& folder : unpacked) QRVNFileManager::deleteDirectory(folder);
}

// Looks one folder down only if the top level has no package. "Set/A.vexelPatch" and
// "Set/B.vexelPatch" are both found, but with "A.vexelPatch" beside "Set" only A is returned.
// Entries are sorted by name within each folder, which keeps the import order stable.
QStringList VexelSynthWindowController::patchPackagesIn(const QString& folder) {
    // The packages at the top of the archive, as an export writes them, or one folder down.
    const QString suffix = QString::fromStdString(HZXGlobalSettings::patchExtension());
    const auto packagesAt = [&](const QString& at) {
        QStringList found;
        // Symbolic links are left out, so the search stays inside the unpacked folder.
        const QFileInfoList entries = QDir(at).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
        for (const QFileInfo& entry : entries)
            if (entry.suffix() == suffix) found << entry.absoluteFilePath();
        return found;
    };
    QStringList packages = packagesAt(folder);
    if (!packages.isEmpty()) return packages;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name))
        packages << packagesAt(entry.absoluteFilePath());
    return packages;
}

bool VexelSynthWindowController::isOutputBeingUsed() const {
    return renderer_ && renderer_->shouldConfirmQuit();
}

// ---- commands

void VexelSynthWindowController::patchNew(QObject*) {
    if (rackController_) rackController_->newInitPatch();
}

void VexelSynthWindowController::patchSave(QObject*) {
    // The library is passed in for the call, so saving, duplicating and reverting need both it and
    // the rack to exist.
    if (rackController_ && library_) rackController_->saveWorkingPatchToOriginalInLibrary(*library_);
}

void VexelSynthWindowController::patchDuplicate(QObject*) {
    if (rackController_ && library_) rackController_->saveCopyOfWorkingPatchInLibrary(*library_);
}

void VexelSynthWindowController::patchRevert(QObject*) {
    if (rackController_ && library_) rackController_->revertWorkingPatchWithLibrary(*library_);
}

// Posts the notification on the render queue with an undo group in its user info, so that the
// changes its receivers make can be undone together under groupName. The group is registered only
// after the post, when the receivers have had their turn.
void VexelSynthWindowController::knobsCommand(const QString& groupName, const char* notification) {
    if (!rackController_) return;
    auto group = HZXUndoComposite::groupWithName(groupName);
    // The command may still be queued when the controller is destroyed; the notification then goes
    // out with a null sender.
    QPointer<VexelSynthWindowController> self(this);
    const QString name = QString::fromLatin1(notification);
    rackController_->renderQueue()->dispatchAsyncToQueue([self, group, name] {
        QRVNNotificationCenter::defaultCenter().post(name, self.data(), userInfoWithUndoGroup(group));
        HZXPatchChangeManager::registerUndoGroupAsyncOnMainQueue(group);
    });
}

void VexelSynthWindowController::randomizePatch(QObject*) {
    knobsCommand(QStringLiteral("Randomize Knobs"), HZX_PATCH_MUTATE_NOTIFICATION);
}

void VexelSynthWindowController::resetKnobs(QObject*) {
    knobsCommand(QStringLiteral("Reset Knobs and Switches"), HZX_RESET_KNOBS_AND_SWITCHES_NOTIFICATION);
}

void VexelSynthWindowController::resetCables(QObject*) {
    if (!rackController_) return;
    auto group = HZXUndoComposite::groupWithName(QStringLiteral("Reset Cables"));
    // The queued block holds the rack weakly, so a waiting reset does not prolong the rack's life.
    // It calls the rack directly instead of posting a notification, but fills and registers its
    // undo group in the same order as knobsCommand().
    std::weak_ptr<HZXRackController> rack = rackController_;
    rackController_->renderQueue()->dispatchAsyncToQueue([rack, group] {
        if (auto strong = rack.lock()) strong->resetCables(group);
        HZXPatchChangeManager::registerUndoGroupAsyncOnMainQueue(group);
    });
}

void VexelSynthWindowController::captureStill(QObject*) {
    if (stillCapture_) stillCapture_->saveFrameToDesktop();
}

void VexelSynthWindowController::toggleRCEditMode(QObject*) {
    if (remoteControl_) remoteControl_->toggleEditMode();
}

void VexelSynthWindowController::clearRCMappings(QObject*) {
    if (remoteControl_) remoteControl_->askToRemoveAllMappings(window_);
}

void VexelSynthWindowController::toggleSaveVideoSourcesWithPatch(QObject* sender) {
    // The new state is read from the menu item itself, so a call from any other kind of sender is
    // ignored.
    auto* item = qobject_cast<QAction*>(sender);
    if (!item || !rackController_) return;
    // The item is checkable: Qt has turned its check over before the command arrives.
    rackController_->setSaveVideoSourcesWithCurrentPatch(item->isChecked());
}

void VexelSynthWindowController::toggleShowSidePanels(QObject*) {
    if (sidePanelsMgr_) sidePanelsMgr_->toggleShowSidePanels();
}

void VexelSynthWindowController::openPreferences(QObject*) {
    VexelOutputSettings::openForRenderer(renderer_, window_);
}

void VexelSynthWindowController::showHelp(QObject*) {
    // The delegate gets this controller as the sender here, while the interface help and feedback
    // commands pass on the sender they received.
    if (delegate_) delegate_->showHelp(this);
}

void VexelSynthWindowController::showInterfaceHelp(QObject* sender) {
    if (delegate_) delegate_->showInterfaceHelp(sender);
}

void VexelSynthWindowController::showFeedbackDialog(QObject* sender) {
    if (delegate_) delegate_->showFeedbackDialog(sender);
}
