/*
 * Drives the program from outside, as a user at an X display: it starts the program as a child
 * process with a home of its own, finds its windows by process id, injects pointer and key events
 * through XTest and reads the pixels back from the root window. Pointer positions count from the
 * synth window, so launchToSynthWindow comes before the pointer calls. The program answers in its
 * own time, so results are awaited by polling with waitUntil. The window manager is shared by all
 * sessions of the test process.
 */
#include "tests/app/journeys/VexelUserSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

// Xlib last: its macros (None, Bool, Status...) would otherwise clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

// Windows are recognised by these exact sizes: a managed window of 1170 by 609 counts as the synth
// window, a popup of 380 by 195 as the splash. If the program's sizes change, these must follow,
// or launchToSynthWindow waits until its deadline and fails.
constexpr int kSynthWidth = 1170;
constexpr int kSynthHeight = 609;
constexpr int kSplashWidth = 380;
constexpr int kSplashHeight = 195;

// QTemporaryDir replaces the six X's with random characters, so sessions running side by side get
// separate folders. It does not create missing parents, hence the mkpath for a root taken from the
// environment.
QString temporaryTemplate() {
    const QString root = QString::fromLocal8Bit(qgetenv("VEXEL_TEST_TMP"));
    if (root.isEmpty()) return QDir::tempPath() + QStringLiteral("/vexel-journey-XXXXXX");
    QDir().mkpath(root);
    return root + QStringLiteral("/vexel-journey-XXXXXX");
}

// The window manager of this display, and its own home (no user's configuration reaches it).
std::unique_ptr<QProcess> gWindowManager;
std::unique_ptr<QTemporaryDir> gWindowManagerHome;

// The display stays usable after a window vanishes between two requests.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

VexelUserSession::VexelUserSession() : home_(temporaryTemplate()) {
    display_ = XOpenDisplay(nullptr);
    if (!display_) {
        // ADD_FAILURE only records the failure. After this return display_ is null and
        // environment_ is not filled in.
        ADD_FAILURE() << "no X display";
        return;
    }
    // Xlib's default handler ends the process on an error such as a request for a destroyed
    // window. The handler is global, so it covers every connection of this process.
    XSetErrorHandler(ignoreErrors);
    const QDir home(home_.path());
    for (const char* folder : {"config", "data", "cache", "runtime"}) home.mkpath(QString::fromLatin1(folder));
    // The XDG base directory rules ask for a runtime folder that only its owner can access, mode
    // 0700.
    QFile::setPermissions(home_.filePath(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment_ = QProcessEnvironment::systemEnvironment();
    environment_.insert(QStringLiteral("HOME"), home_.path());
    environment_.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
    environment_.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
    environment_.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral("cache")));
    environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.filePath(QStringLiteral("runtime")));
    // The program has to be an X client, since its windows are looked up through X; these two
    // lines keep it off a Wayland session inherited from the desktop.
    environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment_.remove(QStringLiteral("WAYLAND_DISPLAY"));
}

// Asks each running program to end and allows it 60 seconds before killing it. The members are
// destroyed after this body, so the temporary home outlasts the wait for the programs.
VexelUserSession::~VexelUserSession() {
    for (auto& process : programs_) {
        if (process->state() == QProcess::NotRunning) continue;
        process->terminate();
        if (!process->waitForFinished(60000)) {
            process->kill();
            process->waitForFinished(10000);
        }
    }
    if (display_) XCloseDisplay(display_);
}

// Starts Openbox once per test process. Later calls only report whether it is still running; a
// failed first start is not tried again, because gWindowManager is set by then.
bool VexelUserSession::startWindowManager() {
    if (gWindowManager) return gWindowManager->state() == QProcess::Running;
    gWindowManagerHome = std::make_unique<QTemporaryDir>(temporaryTemplate());
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), gWindowManagerHome->path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), gWindowManagerHome->filePath(QStringLiteral("config")));
    gWindowManager = std::make_unique<QProcess>();
    gWindowManager->setProcessEnvironment(environment);
    gWindowManager->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    gWindowManager->setStandardOutputFile(QProcess::nullDevice());
    gWindowManager->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!gWindowManager->waitForStarted(30000)) return false;
    // Running once it names itself on the root window.
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const auto deadline = Clock::now() + kDeadline;
    bool running = false;
    while (!running && Clock::now() < deadline && gWindowManager->state() == QProcess::Running) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                               &data) == Success &&
            count == 1)
            running = true;
        if (data) XFree(data);
        // Serves as the 25 ms pause between two looks and also notices an early exit, which ends
        // the loop with running still false.
        if (!running) gWindowManager->waitForFinished(25);
    }
    XCloseDisplay(display);
    return running;
}

// Sets the desktop folder that Qt's standard paths report, so it belongs before the launch. For
// "Desk" the line written is XDG_DESKTOP_DIR="$HOME/Desk", where $HOME is the session's own home.
// The folder itself is not created here.
void VexelUserSession::setDesktopFolder(const QString& relative) {
    QFile file(home_.filePath(QStringLiteral("config/user-dirs.dirs")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) ADD_FAILURE() << "user-dirs.dirs could not be written";
    file.write(QStringLiteral("XDG_DESKTOP_DIR=\"$HOME/%1\"\n").arg(relative).toUtf8());
}

// ---- the program

QProcess* VexelUserSession::launch(const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment_);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // VEXEL_JOURNEY_PROGRAM runs the journeys against another build of the program.
    const QString other = qEnvironmentVariable("VEXEL_JOURNEY_PROGRAM");
    process->start(other.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/Vexel") : other, arguments);
    // The expectation does not stop the function: after a failed start the caller still gets a
    // process object, one that is not running.
    EXPECT_TRUE(process->waitForStarted(30000)) << "the program did not start";
    // The session owns the process. The returned pointer stays valid when the vector grows,
    // because only the unique_ptr moves.
    programs_.push_back(std::move(process));
    return programs_.back().get();
}

// Waits for four things in one polled condition: the synth window is found, the splash is gone,
// one of the program's managed windows is active, and the top of the synth window is drawn. Once
// found, synth_ is kept and not searched for again during the wait.
bool VexelUserSession::launchToSynthWindow(const QStringList& arguments) {
    QProcess* process = launch(arguments);
    program_ = process;
    synth_ = 0;
    const Atom active = atom("_NET_ACTIVE_WINDOW");
    const auto splashShows = [&] {
        for (Window w : popups(process))
            if (frame(w).size() == QSize(kSplashWidth, kSplashHeight)) return true;
        return false;
    };
    const bool shown = waitUntil([&] {
        // A program that has exited ends the wait at once instead of using up the deadline; the
        // check after the wait tells this case from success.
        if (process->state() != QProcess::Running) return true;
        if (!synth_)
            for (Window w : managedWindows(process))
                if (frame(w).size() == QSize(kSynthWidth, kSynthHeight)) synth_ = w;
        if (!synth_ || splashShows()) return false;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Window focused = 0;
        if (XGetWindowProperty(display_, DefaultRootWindow(display_), active, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                               &data) == Success &&
            count == 1)
            focused = *reinterpret_cast<Window*>(data);
        if (data) XFree(data);
        // Focused: the synth window, or an alert of the program's over it.
        const auto mine = managedWindows(process);
        if (std::find(mine.begin(), mine.end(), focused) == mine.end()) return false;
        // Drawn: the title bar and the panel below it are not one colour.
        const QImage shot = grabInWindow(QRect(0, 0, kSynthWidth, 120));
        // Compares every fifth pixel in both directions with the top left one, at most 24 rows of
        // 234 samples in the 1170 by 120 strip. An empty grab has nothing to compare and keeps the
        // wait going.
        const QRgb first = shot.pixel(0, 0);
        for (int y = 0; y < shot.height(); y += 5)
            for (int x = 0; x < shot.width(); x += 5)
                if (shot.pixel(x, y) != first) return true;
        return false;
    });
    if (!shown || process->state() != QProcess::Running || !synth_) {
        ADD_FAILURE() << "the synth window did not show, drawn and focused";
        return false;
    }
    return true;
}

// The state is tested first because waitForFinished returns false for a process that has already
// ended.
bool VexelUserSession::waitForExit(QProcess* process, std::chrono::seconds deadline) {
    return process->state() == QProcess::NotRunning || process->waitForFinished(int(std::chrono::milliseconds(deadline).count()));
}

// ---- its windows

unsigned long VexelUserSession::atom(const char* name) const {
    // False makes the server create a name it does not know yet, so a property nobody has set
    // still gets a usable atom and simply reads as absent.
    return XInternAtom(display_, name, False);
}

// Viewable means that the window and all its ancestors are mapped; a window that has vanished
// gives false.
bool VexelUserSession::isViewable(Window window) const {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable;
}

// Looks in two places. Managed windows come from the client list the window manager publishes,
// because it may have put them inside frames, where they are no longer children of the root.
// Popups are override-redirect windows, which bypass the window manager and are found among the
// root's direct children.
std::vector<Window> VexelUserSession::windowsOfProcess(QProcess* process, bool managed) const {
    std::vector<Window> found;
    if (!display_ || !process) return found;
    const Atom pidAtom = atom("_NET_WM_PID");
    const auto ownedByProcess = [&](Window w) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool ours = false;
        // Xlib delivers 32-bit property items as longs, 8 bytes each on 64-bit Linux, so the
        // process id is read as an unsigned long and not as a 32-bit integer.
        if (XGetWindowProperty(display_, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
            count == 1)
            ours = *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(process->processId());
        if (data) XFree(data);
        return ours;
    };
    if (managed) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, DefaultRootWindow(display_), atom("_NET_CLIENT_LIST"), 0, 4096, False, XA_WINDOW, &type,
                               &format, &count, &after, &data) == Success)
            for (unsigned long i = 0; i < count; ++i) {
                const Window w = reinterpret_cast<Window*>(data)[i];
                // The client list also holds minimised windows, hence the test for viewable.
                if (ownedByProcess(w) && isViewable(w)) found.push_back(w);
            }
        if (data) XFree(data);
        return found;
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            // A child may be gone since the tree was read; its attributes then fail and it is
            // skipped.
            if (XGetWindowAttributes(display_, children[i], &attributes) && attributes.override_redirect &&
                attributes.map_state == IsViewable && ownedByProcess(children[i]))
                found.push_back(children[i]);
        }
        if (children) XFree(children);
    }
    return found;
}

std::vector<Window> VexelUserSession::managedWindows(QProcess* process) const {
    return windowsOfProcess(process, true);
}

std::vector<Window> VexelUserSession::popups(QProcess* process) const {
    return windowsOfProcess(process, false);
}

// The window's own x and y count from its parent, which can be the window manager's frame, so the
// origin is translated to root coordinates. The size is that of the content without decoration. A
// vanished window gives a null rectangle.
QRect VexelUserSession::frame(Window window) const {
    XWindowAttributes attributes{};
    if (!display_ || !XGetWindowAttributes(display_, window, &attributes)) return {};
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return QRect(x, y, attributes.width, attributes.height);
}

QRect VexelUserSession::synthFrame() const {
    return synth_ ? frame(synth_) : QRect();
}

QString VexelUserSession::title(Window window) const {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QString text;
    // The length is counted in units of 4 bytes, so up to 4096 bytes of title are read; for this
    // 8-bit property count is then a number of bytes.
    if (XGetWindowProperty(display_, window, atom("_NET_WM_NAME"), 0, 1024, False, atom("UTF8_STRING"), &type, &format, &count, &after,
                           &data) == Success &&
        data)
        text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
    if (data) XFree(data);
    return text;
}

namespace {

// Gives the names of the atoms stored in a window property, up to 256 of them. The list is empty
// when the property is absent or the window is gone.
std::vector<QString> atomList(Display* display, Window window, Atom property) {
    std::vector<QString> names;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 256, False, XA_ATOM, &type, &format, &count, &after, &data) == Success)
        for (unsigned long i = 0; i < count; ++i) {
            char* name = XGetAtomName(display, reinterpret_cast<Atom*>(data)[i]);
            if (name) {
                names.push_back(QString::fromLatin1(name));
                XFree(name);
            }
        }
    if (data) XFree(data);
    return names;
}

}  // namespace

std::vector<QString> VexelUserSession::netWmState(Window window) const {
    return atomList(display_, window, atom("_NET_WM_STATE"));
}

std::vector<QString> VexelUserSession::allowedActions(Window window) const {
    return atomList(display_, window, atom("_NET_WM_ALLOWED_ACTIONS"));
}

// ---- what the user sees

QImage VexelUserSession::grab(const QRect& screenRect) const {
    if (!display_ || screenRect.isEmpty()) return {};
    // Reading the root window captures what is on screen, including other windows on top. A
    // rectangle reaching beyond the screen makes the request fail, and the result is a null image.
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), screenRect.x(), screenRect.y(), unsigned(screenRect.width()),
                              unsigned(screenRect.height()), AllPlanes, ZPixmap);
    if (!image) return {};
    QImage picture(screenRect.size(), QImage::Format_RGB32);
    // The pixel value is used as 8-bit red, green and blue, with full alpha added: 0x00336699
    // becomes 0xff336699.
    for (int y = 0; y < screenRect.height(); ++y)
        for (int x = 0; x < screenRect.width(); ++x) picture.setPixel(x, y, QRgb(XGetPixel(image, x, y) | 0xff000000u));
    XDestroyImage(image);
    return picture;
}

// Stores the picture next to the test binary's folder for a person to look at; a later picture
// with the same name replaces it. The path is returned so that a failure message can name it.
QString VexelUserSession::keep(const QImage& image, const QString& name) {
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots/journeys");
    QDir().mkpath(folder);
    const QString path = QDir(folder).absoluteFilePath(name + QStringLiteral(".png"));
    image.save(path);
    return path;
}

// ---- input

void VexelUserSession::moveTo(QPoint inWindow) {
    // The frame is read anew for each move, so a window that has moved is still hit: with its
    // corner at (200, 100), the point (10, 20) becomes (210, 120) on screen.
    const QPoint at = synthFrame().topLeft() + inWindow;
    XTestFakeMotionEvent(display_, -1, at.x(), at.y(), CurrentTime);
    // Returns once the server has processed the event; the program may still have to react to it.
    XSync(display_, False);
}

void VexelUserSession::press(int button) {
    XTestFakeButtonEvent(display_, unsigned(button), True, CurrentTime);
    XSync(display_, False);
}

void VexelUserSession::release(int button) {
    XTestFakeButtonEvent(display_, unsigned(button), False, CurrentTime);
    XSync(display_, False);
}

void VexelUserSession::click(QPoint inWindow, int button) {
    moveTo(inWindow);
    press(button);
    release(button);
}

// Sends the movement in small steps, as a real pointer would, and ends exactly on the target. From
// (0, 0) to (100, 0) in 3 steps the pointer visits x = 33, 67 and 100.
void VexelUserSession::drag(QPoint from, QPoint to, int steps) {
    moveTo(from);
    press();
    for (int i = 1; i <= steps; ++i) moveTo(from + (to - from) * i / steps);
    release();
}

// Holds the modifiers down in the given order, taps the key and lets the modifiers go in reverse.
// XTest works with physical keys, so a capital letter needs Shift among the modifiers; its keysym
// alone does not add it.
void VexelUserSession::key(unsigned long keysym, const std::vector<unsigned long>& modifiers) {
    for (unsigned long modifier : modifiers) XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, modifier), True, CurrentTime);
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, *it), False, CurrentTime);
    XSync(display_, False);
}

void VexelUserSession::type(const QString& text) {
    for (const QChar c : text) {
        // Letters and digits are their own keysym names. "Ab" is sent as Shift with a, then b
        // alone.
        const bool upper = c.isUpper();
        key(XStringToKeysym(QString(c.toLower()).toLatin1().constData()), upper ? std::vector<unsigned long>{XK_Shift_L}
                                                                                : std::vector<unsigned long>{});
    }
}

// ---- the window manager

namespace {

// The window manager keeps the state property of a managed window, so a change is requested with a
// message to the root window instead of being written directly. Action 1 adds the states, and a
// second atom of None means there is just one.
void sendStateRequest(Display* display, Window window, long action, Atom first, Atom second) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = action;
    event.xclient.data.l[1] = long(first);
    event.xclient.data.l[2] = long(second);
    event.xclient.data.l[3] = 2;  // from a pager
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
}

}  // namespace

// Both directions travel in one message, so the window manager can maximise in a single step.
void VexelUserSession::requestMaximise(Window window) {
    sendStateRequest(display_, window, 1, atom("_NET_WM_STATE_MAXIMIZED_VERT"), atom("_NET_WM_STATE_MAXIMIZED_HORZ"));
}

// Uses the "above" state as a marker: once it shows up on the window, the window manager has
// worked through the requests sent to it earlier on this connection. The window stays above the
// others afterwards.
bool VexelUserSession::syncWithWindowManager(Window window) {
    sendStateRequest(display_, window, 1, atom("_NET_WM_STATE_ABOVE"), None);
    return waitUntil([&] {
        for (const QString& state : netWmState(window))
            if (state == QLatin1String("_NET_WM_STATE_ABOVE")) return true;
        return false;
    });
}

// Tests the condition at least once, even with a deadline of zero, and once more after the last
// pause, so a change during that pause still counts. It blocks without running Qt's event loop, so
// timers and queued signals of the test process do not fire meanwhile.
bool VexelUserSession::waitUntil(const std::function<bool()>& condition, std::chrono::seconds deadline) const {
    const auto end = Clock::now() + deadline;
    while (true) {
        if (display_) XSync(display_, False);
        if (condition()) return true;
        if (Clock::now() >= end) return false;
        QThread::msleep(25);  // between two looks at the condition
    }
}

// Returns a picture once two looks in a row are identical and show more than one colour, which
// rules out a window not painted yet. The first look cannot pass, as there is none to compare it
// with. After a timeout the last look is returned along with a test failure.
QImage VexelUserSession::settledGrab(const QRect& rect, bool onScreen) const {
    const auto look = [&] { return onScreen ? grab(rect) : grabInWindow(rect); };
    const auto drawn = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != image.pixel(0, 0)) return true;
        return false;
    };
    QImage last;
    const bool settled = waitUntil([&] {
        const QImage now = look();
        const bool same = !now.isNull() && now == last && drawn(now);
        last = now;
        return same;
    });
    if (!settled) ADD_FAILURE() << "the region did not settle; the screen: " << keep(grab(QRect(0, 0, 1920, 1080)), QStringLiteral("unsettled")).toStdString();
    return last;
}

// The earlier image must cover the same rectangle, since images of different size always count as
// different, and must be taken before the action whose effect is awaited.
bool VexelUserSession::waitForChange(const QRect& rect, const QImage& before, std::chrono::seconds deadline) const {
    return waitUntil([&] { return grabInWindow(rect) != before; }, deadline);
}
