#pragma once
// A user at the desktop: starts the built program (bin/Vexel) with a home and XDG folders of its own on the
// X display the test runs on, under a real window manager (openbox, started once per display), and drives
// it only as a person does: the pointer and keys through XTest, and the window manager's own requests
// (close, maximise) as a pager sends them. What it sees comes back through the window system too: the
// program's windows (found by _NET_WM_PID), their titles and frames, pictures of screen regions, the
// program's exit and the files it wrote. Every wait is on a condition, with a deadline a loaded machine
// meets.

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

struct _XDisplay;

class VexelUserSession {
public:
    // An X window id (Xlib's Window), kept out of this header so that Xlib's macros stay out of Qt's.
    using Window = unsigned long;

    static constexpr std::chrono::seconds kDeadline{120};

    VexelUserSession();
    ~VexelUserSession();
    VexelUserSession(const VexelUserSession&) = delete;
    VexelUserSession& operator=(const VexelUserSession&) = delete;

    // The display's window manager: started on first use, running until the process ends.
    static bool startWindowManager();

    // ---- the user's folders
    QString home() const { return home_.path(); }
    QString homePath(const QString& relative) const { return home_.filePath(relative); }
    // Names the desktop folder in user-dirs.dirs (a path below home), as a desktop session's setup does; the
    // folder itself is not made.
    void setDesktopFolder(const QString& relative);

    // ---- the program
    // Starts a copy of the program with the arguments; several may run side by side.
    QProcess* launch(const QStringList& arguments = {});
    // Starts the program and waits until the splash has gone and the synth window shows, drawn and
    // focused; false (with a test failure) when it does not.
    bool launchToSynthWindow(const QStringList& arguments = {});
    // The copy last started to its synth window.
    QProcess* program() const { return program_; }
    // Waits for the process to end; false when it runs on past the deadline.
    bool waitForExit(QProcess* process, std::chrono::seconds deadline = kDeadline);

    // ---- its windows
    Window synthWindow() const { return synth_; }
    // The synth window's frame on the screen.
    QRect synthFrame() const;
    // The top-level windows of the process that the window manager manages (dialogs and alerts included).
    std::vector<Window> managedWindows(QProcess* process) const;
    // Mapped windows of the process the window manager does not manage (menus, popups, the splash).
    std::vector<Window> popups(QProcess* process) const;
    QString title(Window window) const;
    QRect frame(Window window) const;
    std::vector<QString> netWmState(Window window) const;
    std::vector<QString> allowedActions(Window window) const;

    // ---- what the user sees
    QImage grab(const QRect& screenRect) const;
    // Grabs a region of the synth window (window coordinates).
    QImage grabInWindow(const QRect& rect) const { return grab(rect.translated(synthFrame().topLeft())); }

    // ---- input
    // Window coordinates of the synth window.
    void moveTo(QPoint inWindow);
    void click(QPoint inWindow, int button = 1);
    void press(int button = 1);
    void release(int button = 1);
    void drag(QPoint from, QPoint to, int steps = 12);
    // A key (a keysym) with the modifier keysyms held around it.
    void key(unsigned long keysym, const std::vector<unsigned long>& modifiers = {});
    void type(const QString& text);

    // ---- the window manager
    // Asks the window manager to maximise the window, as a pager does.
    void requestMaximise(Window window);
    // Asks the window manager to add a state to the window and waits until it shows in _NET_WM_STATE: requests
    // are handled in order, so every earlier one has been handled by then.
    bool syncWithWindowManager(Window window);

    // Waits for the condition, checking it between short pauses; false when the deadline passes first.
    bool waitUntil(const std::function<bool()>& condition, std::chrono::seconds deadline = kDeadline) const;
    // The region (window coordinates; screen coordinates with `onScreen`) once it has drawn: two looks in a
    // row alike, not of one colour.
    QImage settledGrab(const QRect& rect, bool onScreen = false) const;
    // Waits until the region (window coordinates) looks different from the picture given.
    bool waitForChange(const QRect& rect, const QImage& before, std::chrono::seconds deadline = kDeadline) const;
    // Saves a picture beside the test's output for a look after a failure.
    static QString keep(const QImage& image, const QString& name);

private:
    unsigned long atom(const char* name) const;
    std::vector<Window> windowsOfProcess(QProcess* process, bool managed) const;
    bool isViewable(Window window) const;

    QTemporaryDir home_;
    QProcessEnvironment environment_;
    _XDisplay* display_ = nullptr;
    std::vector<std::unique_ptr<QProcess>> programs_;
    QProcess* program_ = nullptr;
    Window synth_ = 0;
};
