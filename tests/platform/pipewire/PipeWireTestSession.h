// A private PipeWire session for tests: its own runtime folder, a PipeWire daemon with the minimal
// configuration, a D-Bus session bus and WirePlumber (without which nothing links streams). All
// three are this process's children, each stopped by its own id when the session ends.
// Make it before anything connects to PipeWire (Qt Multimedia's device list connects once per
// process): it points XDG_RUNTIME_DIR at the private folder. Main thread.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <memory>

#include "tests/support/VexelEventLoopWait.h"

#include <signal.h>
#include <sys/prctl.h>

class PipeWireTestSession {
 public:
  // Starts the daemon (and WirePlumber unless told not to); isReady() says whether it worked and
  // failure() why not.
  explicit PipeWireTestSession(bool withSessionManager = true) { ready_ = startAll(withSessionManager); }

  ~PipeWireTestSession() { stopAll(); }

  // Stops the three programs and removes the runtime folder (for a test that leaves with _Exit).
  void stopAll() {
    stop(sessionManager_);
    stop(bus_);
    stop(daemon_);
    runtime_.remove();
  }

 private:
  bool startAll(bool withSessionManager) {
    if (!runtime_.isValid()) return fail("no temporary folder");
    QFile::setPermissions(runtime_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
    qunsetenv("PIPEWIRE_REMOTE");
    qunsetenv("PIPEWIRE_RUNTIME_DIR");
    const QString pipewire = QStandardPaths::findExecutable("pipewire");
    if (pipewire.isEmpty()) return fail("the pipewire program is not installed");

    QFile config(runtime_.filePath("pipewire-min.conf"));
    if (!config.open(QIODevice::WriteOnly)) return fail("cannot write the daemon's configuration");
    config.write(
        "context.properties = { core.daemon = true  core.name = pipewire-0  support.dbus = false }\n"
        "context.spa-libs   = { support.* = support/libspa-support }\n"
        "context.modules = [\n"
        "    { name = libpipewire-module-protocol-native }\n"
        "    { name = libpipewire-module-access }\n"
        "    { name = libpipewire-module-client-node }\n"
        "    { name = libpipewire-module-adapter }\n"
        "    { name = libpipewire-module-link-factory }\n"
        "    { name = libpipewire-module-metadata }\n"
        "]\n");
    config.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime_.path());
    env.insert("PIPEWIRE_CONFIG_DIR", runtime_.path());
    daemon_ = start(pipewire, {"-c", "pipewire-min.conf"}, env);
    if (!daemon_) return fail("the PipeWire daemon did not start");
    if (!waitFor([&] { return QFileInfo::exists(runtime_.filePath("pipewire-0")); }, 20000)) {
      return fail("the PipeWire daemon made no socket");
    }
    if (withSessionManager) {
      const QString dbus = QStandardPaths::findExecutable("dbus-daemon");
      const QString wireplumber = QStandardPaths::findExecutable("wireplumber");
      if (dbus.isEmpty() || wireplumber.isEmpty()) return fail("dbus-daemon or wireplumber is not installed");
      const QString bus = "unix:path=" + runtime_.filePath("bus");
      bus_ = start(dbus, {"--session", "--nofork", "--nopidfile", "--address=" + bus}, env);
      if (!bus_ || !waitFor([&] { return QFileInfo::exists(runtime_.filePath("bus")); }, 20000)) {
        return fail("the D-Bus session bus did not start");
      }
      env.insert("DBUS_SESSION_BUS_ADDRESS", bus);
      env.insert("XDG_CONFIG_HOME", runtime_.filePath("config"));
      env.insert("XDG_STATE_HOME", runtime_.filePath("state"));
      // WirePlumber 0.4 quits at start when its Bluetooth monitor cannot watch logind's seats, which
      // a machine without a running logind lacks (a container, a chroot, a first boot before
      // dbus); the tests need no Bluetooth, so the monitor stays off.
      const QString bluetooth = runtime_.filePath("config/wireplumber/bluetooth.lua.d");
      QFile noBluetooth(bluetooth + "/51-no-bluetooth.lua");
      if (!QDir().mkpath(bluetooth) || !noBluetooth.open(QIODevice::WriteOnly) ||
          noBluetooth.write("bluez_monitor.enabled = false\n") < 0) {
        return fail("cannot write WirePlumber's configuration");
      }
      noBluetooth.close();
      sessionManager_ = start(wireplumber, {}, env);
      if (!sessionManager_) return fail("WirePlumber did not start");
    }
    return true;
  }

 public:
  bool isReady() const { return ready_; }
  const QString& failure() const { return failure_; }
  QString runtimeDir() const { return runtime_.path(); }
  // Stops WirePlumber alone (streams then stay unlinked).
  void stopSessionManager() { stop(sessionManager_); }

  // Waits for `condition`, letting the event loop run, until `timeoutMs` has passed.
  template <class Condition>
  static bool waitFor(Condition condition, int timeoutMs) {
    return vexel_test::runEventLoopUntil(condition, timeoutMs);
  }

 private:
  bool fail(const QString& why) {
    failure_ = why;
    return false;
  }

  static std::unique_ptr<QProcess> start(const QString& program, const QStringList& args,
                                         const QProcessEnvironment& env) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    // A test that is killed takes its daemons with it.
    process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process->start(program, args);
    if (!process->waitForStarted(20000)) return nullptr;
    return process;
  }

  static void stop(std::unique_ptr<QProcess>& process) {
    if (!process) return;
    if (process->state() != QProcess::NotRunning) {
      process->terminate();
      if (!process->waitForFinished(10000)) {
        process->kill();
        process->waitForFinished(10000);
      }
    }
    process.reset();
  }

  QTemporaryDir runtime_{QDir::tempPath() + "/vexel-pw-XXXXXX"};
  std::unique_ptr<QProcess> daemon_;
  std::unique_ptr<QProcess> bus_;
  std::unique_ptr<QProcess> sessionManager_;
  bool ready_ = false;
  QString failure_;
};
