#pragma once
// Builds the synth window and every engine object behind it, wires them, runs the launch's splash, answers
// the window's commands and the engine's callbacks, and takes everything down in order when the window
// closes: the renderer is asked to stop (at most 10 s), the rack state is saved, the destinations are
// disconnected, fullscreen outputs end and the side panels go. Quitting closes the window, so the same
// shutdown runs. GUI thread, except the randomise and reset blocks, which run on the render queue.
// The remote control (VexelRemoteControl) is made before the rack so that every control view gets its
// overlay; the renderer pumps it each frame.

#include "engine/model/library/HZXLibraryDelegate.h"
#include "engine/model/patch/HZXRackDelegate.h"
#include "engine/render/display/HZXFullscreenDelegates.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class HZXBrowsePanelDelegate;
class HZXDatabase;
class HZXDisplayManager;
class HZXLibrary;
class HZXMainPreviewView;
class HZXMessageBoxLibraryAlerts;
class HZXOverlayController;
class HZXPipeWireOutput;
class HZXRackController;
class HZXRenderer;
class HZXSignalReceiver;
class HZXSignalSender;
class QRVNNotificationObservation;
class VexelFileProblems;
class VexelPanelsManager;
class VexelRemoteControl;
class VexelSidePanelsManager;
class VexelStillCapture;
class VexelSynthMenu;
class VexelSynthWindow;
class VexelWindowContentView;
class VexelWindowDelegate;

class VexelSynthWindowController : public QObject,
                                   public HZXRackDelegate,
                                   public HZXLibraryDelegate,
                                   public HZXDisplayManagerDelegate,
                                   public std::enable_shared_from_this<VexelSynthWindowController> {
    Q_OBJECT
public:
    static constexpr int kWindowWidth = 1170;
    static constexpr int kWindowHeight = 609;
    static constexpr const char* kFrameKey = "main_window_frame";
    static constexpr int kShutdownWaitSeconds = 10;
    static constexpr int kSplashCompletionDelayMs = 1000;
    // The shared output is published as "<application name> Main Output".
    static constexpr const char* kMainOutputName = "Main Output";

    // Builds everything; the splash shows, the window follows when the splash completes. The delegate is
    // the menus' target and hears of the splash's end.
    static std::shared_ptr<VexelSynthWindowController> create(VexelWindowDelegate* delegate);
    ~VexelSynthWindowController() override;

    // HZXRackDelegate, HZXLibraryDelegate.
    std::shared_ptr<HZXDatabase> database() override { return database_; }
    void rackWillLoadPatch() override;
    void rackDidLoadPatch(const std::shared_ptr<HZXPatch>& patch) override;
    // HZXDisplayManagerDelegate.
    void addFullscreenDestination(const std::shared_ptr<HZXFullscreenOutput>& output) override;
    void removeFullscreenDestination(const std::shared_ptr<HZXFullscreenOutput>& output) override;

    // Patch packages: imported at once after the launch, kept until then.
    void importFiles(const QStringList& paths);
    void importFilesInternal(const QStringList& paths);
    bool isOutputBeingUsed() const;

    bool windowShouldClose();
    void windowWillClose();
    void closeWithoutAsking();
    void windowWillMiniaturize();

    // The splash's end: factory presets, the window shown, the side panels as they were left.
    void splashComplete();

    // Accessors.
    QWidget* window() const;
    VexelSynthWindow* synthWindow() const { return window_; }
    VexelWindowContentView* contentView() const { return contentView_; }
    VexelSynthMenu* menu() const { return menu_; }
    QWidget* splashScreen() const { return splashScreen_; }
    QWidget* browseView() const { return browseView_; }
    const std::shared_ptr<HZXLibrary>& library() const { return library_; }
    const std::shared_ptr<HZXRackController>& rackController() const { return rackController_; }
    const std::shared_ptr<HZXRenderer>& renderer() const { return renderer_; }
    HZXDisplayManager* displayManager() const { return displayManager_.get(); }
    const std::shared_ptr<HZXPipeWireOutput>& mainOutput() const { return mainOutput_; }
    VexelPanelsManager* panelsManager() const { return panelsMgr_.get(); }
    VexelSidePanelsManager* sidePanelsManager() const { return sidePanelsMgr_.get(); }
    VexelStillCapture* stillCapture() const { return stillCapture_.get(); }
    const std::shared_ptr<VexelRemoteControl>& remoteControl() const { return remoteControl_; }
    // The program's file problems: gathered from the start, named in one message once the window shows.
    VexelFileProblems* fileProblems() const { return fileProblems_.get(); }
    bool synthLaunchComplete() const { return synthLaunchComplete_; }
    bool synthWindowShown() const { return synthWindowShown_; }
    bool hasShutDown() const { return shutDown_; }
    const std::optional<QStringList>& filePathsToOpen() const { return filePathsToOpen_; }
    // The steps of the construction and the shutdown, in the order they ran (for the log and for tests).
    const std::vector<QString>& steps() const { return steps_; }

public slots:
    void patchNew(QObject* sender);
    void patchSave(QObject* sender);
    void patchDuplicate(QObject* sender);
    void patchRevert(QObject* sender);
    void randomizePatch(QObject* sender);
    void resetKnobs(QObject* sender);
    void resetCables(QObject* sender);
    void captureStill(QObject* sender);
    void toggleRCEditMode(QObject* sender);
    void clearRCMappings(QObject* sender);
    void toggleSaveVideoSourcesWithPatch(QObject* sender);
    void toggleShowSidePanels(QObject* sender);
    void openPreferences(QObject* sender);
    void showHelp(QObject* sender);
    void showInterfaceHelp(QObject* sender);
    void showFeedbackDialog(QObject* sender);

private:
    explicit VexelSynthWindowController(VexelWindowDelegate* delegate);
    void construct();
    void restoreFrame();
    void saveFrame();
    // Shows the rack controller's window title in the title bar and as the window's title.
    void showWindowTitle();
    // The patch packages in a folder an archive was unpacked into.
    static QStringList patchPackagesIn(const QString& folder);
    void showSplashScreen();
    void browseViewLoaded();
    void knobsCommand(const QString& groupName, const char* notification);
    void step(const QString& name);

    VexelWindowDelegate* delegate_ = nullptr;
    VexelSynthWindow* window_ = nullptr;
    VexelWindowContentView* contentView_ = nullptr;
    VexelSynthMenu* menu_ = nullptr;
    QPointer<QWidget> splashScreen_;
    QPointer<QWidget> browseView_;
    std::shared_ptr<HZXDatabase> database_;
    std::shared_ptr<HZXMessageBoxLibraryAlerts> alerts_;
    std::shared_ptr<HZXLibrary> library_;
    std::shared_ptr<VexelRemoteControl> remoteControl_;
    std::unique_ptr<VexelFileProblems> fileProblems_;
    std::shared_ptr<HZXRackController> rackController_;
    std::shared_ptr<HZXOverlayController> overlay_;
    std::unique_ptr<HZXBrowsePanelDelegate> browseDelegate_;  // outlives the browse panel (a child of the window)
    std::unique_ptr<VexelPanelsManager> panelsMgr_;
    std::unique_ptr<VexelSidePanelsManager> sidePanelsMgr_;
    std::shared_ptr<HZXRenderer> renderer_;
    std::unique_ptr<HZXDisplayManager> displayManager_;
    std::shared_ptr<HZXPipeWireOutput> mainOutput_;
    std::unique_ptr<VexelStillCapture> stillCapture_;
    std::shared_ptr<HZXSignalSender> rendererShouldShutdown_;
    std::shared_ptr<HZXSignalReceiver> rendererHasShutdown_;
    std::optional<QStringList> filePathsToOpen_;
    std::vector<std::unique_ptr<QRVNNotificationObservation>> observations_;
    std::vector<QString> steps_;
    bool synthLaunchComplete_ = false;
    bool synthWindowShown_ = false;
    bool shutDown_ = false;
};
