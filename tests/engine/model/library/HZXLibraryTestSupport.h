#pragma once

#include "engine/model/Author.h"
#include "engine/model/HZXGlobalSettings.h"
#include "engine/model/Module.h"
#include "engine/model/ParamScalar.h"
#include "engine/model/Patch.h"
#include "engine/model/PresetPack.h"
#include "engine/model/UrbaCoder.h"
#include "engine/model/library/HZXDatabase.h"
#include "engine/model/library/HZXLibrary.h"
#include "foundation/extensions/QRVNNotificationCenter.h"
#include "tests/platform/kvstore/KVTestSupport.h"

#include <QCoreApplication>
#include <QDir>

#include <deque>

namespace librarytest {

using kvtest::readFile;
using kvtest::TempDir;
using kvtest::writeFile;

// Answers alerts from a script (default: the second button) and keeps every alert shown.
class RecordingAlerts : public HZXLibraryAlerts {
 public:
  struct Answer {
    int code;
    QString text;
  };
  // The completion runs before this returns. The alert is stored and its answer taken off the
  // script first, so an alert raised inside the completion is logged after this one and gets the
  // next answer. With one scripted answer and two alerts, the second gets kSecondButton and an
  // empty text.
  void present(const HZXAlert& alert, HZXAlertCompletion completion) override {
    shown.push_back(alert);
    Answer answer{HZXAlert::kSecondButton, {}};
    if (!answers.empty()) {
      answer = answers.front();
      answers.pop_front();
    }
    if (completion) completion(answer.code, answer.text);
  }
  void showAuthorProfile(HZXLibrary&) override { ++profilePanels; }

  std::vector<HZXAlert> shown;
  std::deque<Answer> answers;
  int profilePanels = 0;
};

class StaticDelegate : public HZXLibraryDelegate {
 public:
  explicit StaticDelegate(std::shared_ptr<HZXDatabase> db) : db_(std::move(db)) {}
  std::shared_ptr<HZXDatabase> database() override { return db_; }
  std::shared_ptr<HZXDatabase> db_;
};

// Runs what the library queued on the main queue (alerts, database updates).
inline void runMainQueue() {
  // Work run in one pass may post more, hence the repeats; no pass waits for work that is yet to
  // arrive.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Every notification of one name posted by `sender`, in order.
class NotificationLog {
 public:
  // The handler keeps `this`, so the log must stay at its address while it observes. `received` is
  // declared before observation_, so it is ready before a notification can arrive.
  NotificationLog(const char* name, const QObject* sender)
      : observation_(QRVNNotificationCenter::defaultCenter().addObserver(
            QString::fromUtf8(name), sender, [this](const QRVNNotification& n) { received.push_back(n.userInfo); })) {}
  std::vector<QVariantMap> received;

 private:
  QRVNNotificationObservation observation_;
};

inline std::shared_ptr<Patch> patchFromNotification(const QVariantMap& userInfo) {
  // Gives null when the "patch" key is absent or holds another type.
  return userInfo.value("patch").value<std::shared_ptr<Patch>>();
}

// A patch with `modules` modules of `params` numeric parameters each.
inline std::shared_ptr<Patch> makePatch(const std::optional<std::string>& name, int modules = 2, int params = 3) {
  auto patch = std::make_shared<Patch>();
  patch->setName(name);
  patch->setPatchVersion(5);
  for (int m = 0; m < modules; ++m) {
    auto module = std::make_shared<Module>();
    module->setModuleType("Oscillator");
    module->setName("osc" + std::to_string(m));
    for (int p = 0; p < params; ++p) {
      auto param = std::make_shared<ParamScalar>();
      param->setName("param" + std::to_string(p));
      // Module 1, parameter 2 gets 0.25 * 2 + 1 = 1.5. With the default counts all six values
      // differ, although parameter names repeat in each module.
      param->setValue(0.25 * p + m);
      module->addParam(param);
    }
    patch->addModule(module);
  }
  return patch;
}

// Writes a patch package "<folder>/<file>.vexelPatch" holding the patch and, when given, a preview file.
inline QString writePackage(const QString& folder, const QString& file, const std::shared_ptr<Patch>& patch,
                            const std::string& preview = {}) {
  const QString package = QDir(folder).filePath(file + "." + QString::fromStdString(HZXGlobalSettings::patchExtension()));
  // The package is a folder, and it must exist before the archive is written inside it.
  QDir().mkpath(package);
  EXPECT_TRUE(UrbaCoder::archiveRootObjectToFile(patch, (package + "/patch.plist").toStdString()));
  if (!preview.empty()) {
    QDir().mkpath(package + "/patchData/previews");
    writeFile((package + "/patchData/previews/mainOut.jpg").toStdString(), preview);
  }
  return package;
}

// A preset-pack folder: "presets.plist" and a "patches" folder with one package per name.
inline QString writePresetPack(const QString& folder, const std::string& packID, int version,
                               const std::vector<std::string>& patchNames, int modelVersion = 2) {
  QDir().mkpath(folder + "/patches");
  auto pack = std::make_shared<PresetPack>();
  pack->setPackID(packID);
  pack->setVersion(version);
  pack->setName("Factory " + packID);
  pack->setHzxModelVersion(modelVersion);
  EXPECT_TRUE(UrbaCoder::archiveRootObjectToFile(pack, (folder + "/presets.plist").toStdString()));
  // Each name serves as both file name and patch name, so a repeated name lands in the same
  // package.
  for (const std::string& name : patchNames) writePackage(folder + "/patches", QString::fromStdString(name), makePatch(name));
  return folder;
}

}  // namespace librarytest
