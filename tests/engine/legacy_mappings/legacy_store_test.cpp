// The engine's mapping persistence over the legacy file, driven through the flat interface with
// the engine tests' fake MIDI client: load at creation, debounced writes after changes, the last
// write at release, first launches, unreadable and unwritable files.
#include "engine/legacy_mappings/LegacyMappingStore.h"
#include "engine/legacy_mappings/LegacyMappingsFile.h"
#include "engine/remote/HZXRCSystem.h"
#include "engine/remote/hzx_rc.h"
#include "platform/alsa/AlsaMidiClient.h"
#include "tests/engine/remote/FakeMidiClient.h"
#include "tests/engine/remote/Recorder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace vexel_legacy_rc_mappings {
namespace {

namespace fs = std::filesystem;
using hzx::rc::InputHandler;
using hzx::rc::Output;
using hzx::rc::PathMapping;
using hzx::rc::testing::FakeMidiClient;
using hzx::rc::testing::LogWatch;
using hzx::rc::testing::Recorder;

// The path is the stored form of the control that the engine reports as address 54. This must
// describe the same mapping as kMixerAJson, since tests add the JSON and compare the file with
// this value.
const PathMapping kMixerA{"/synth/mixer/controlA/set", Output::number(InputHandler::controlChange(0, 7), 0, 1)};
// No control in these tests answers to this path, so the mapping stays pending: it is not
// reported, but it must still be written back.
const PathMapping kElsewhere{"/synth/elsewhere/set", Output::gate(InputHandler::noteToGate(2, 36))};
// Passed to the engine as the mapping to add, and the same fields appear in what the recorder
// reports as added.
constexpr const char* kMixerAJson =
    R"({"address":54,"input_handler":{"ControlChange":{"channel":0,"controller":7}},"mapping_id":0,)"
    R"("transforms":[{"tag":"NumberRange","min_value":0.0,"max_value":1.0}]})";
constexpr const char* kMixerBJson =
    R"({"address":56,"input_handler":{"ControlChange":{"channel":1,"controller":8}},"mapping_id":0,)"
    R"("transforms":[{"tag":"NumberRange","min_value":0.0,"max_value":1.0}]})";
// Pairs with kMixerBJson: address 56, channel 1, controller 8.
const PathMapping kMixerB{"/synth/mixer/controlB/set", Output::number(InputHandler::controlChange(1, 8), 0, 1)};

// A file that is missing or cannot be opened gives an empty string rather than a failure, so
// callers compare with text that is not empty.
std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A test calls create(), which loads the file through the installed store, then changes mappings
// and runs updates, and finally calls release(), which writes. Each test has its own temporary
// folder and a clock that stands still until advance().
class LegacyStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("VEXEL_TEST_TMP");
    fs::create_directories(base ? base : "/tmp");
    std::string pattern = std::string(base ? base : "/tmp") + "/legacy-store-XXXXXX";
    // mkdtemp replaces the X characters in place, so `pattern` holds the real folder name
    // afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    // mkdtemp creates the folder with mode 0700. The 0755 set next lets the child process that
    // gave up root pass through it.
    root = pattern;
    ::chmod(root.c_str(), 0755);
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    // Only the paths are worked out here. The folders are not created, which is what lets a test
    // start as a first launch.
    midiFolder = root / "data" / "com.Quorvane.Vexel" / "remoteControl" / "midi";
    file = midiFolder / "globalMidiMappings.plist";
    hzx::rc::setDefaultMidiClientFactory(FakeMidiClient::factory(midi));
    install();
  }

  // The order matters: a system still alive writes through the store when freed, so it goes first.
  // Then the default persistence is cleared and the store dropped, and the files are removed last,
  // when nothing can write them again.
  void TearDown() override {
    if (system) release();
    hzx::rc::setDefaultMappingPersistence(nullptr);
    store.reset();
    hzx::rc::setDefaultMidiClientFactory(&vexel::midi::createAlsaMidiClient);
    fs::remove_all(root);
  }

  // A store on the test's clock, which moves only when the test moves it.
  void install() {
    LegacyMappingStore::Options options;
    // The callbacks hold `this`, so the store must not outlive the fixture; TearDown drops it.
    options.clock = [this] { return now.load(); };
    options.unreadable_file_kept = [this](const UnreadableFileKept& kept) { keptFiles.push_back(kept); };
    store = installLegacyMappingStore(std::move(options));
  }

  // Creation alone loads the file and logs what went wrong with it. Mappings that were loaded are
  // reported by the first hzx_rc_update after it.
  void create() {
    hzx_rc_system_create(&system, recorder.context(), recorder.midiInfo());
    hzx_rc_system_get_config_sender(system, &config);
  }
  // Both pointers are cleared so that TearDown does not free them again and a test can call
  // create() once more.
  void release() {
    hzx_rc_system_free(system);
    hzx_rc_config_sender_free(config);
    system = nullptr;
    config = nullptr;
  }
  // The buffer carries the JSON without its terminating zero. It is handed to the call and not
  // touched here again. Tests run hzx_rc_update afterwards, before they look for the mapping's
  // effect.
  void addMapping(const char* json) {
    const std::size_t size = std::strlen(json);
    QuilletBuffer buffer = quillet_buffer_create(size);
    std::memcpy(buffer.ptr, json, size);
    hzx_rc_config_sender_add_mapping(config, buffer);
  }
  // Moves the clock and then asks the store for a due write directly, so a write that has become
  // due is finished on return and no test has to sleep.
  void advance(std::chrono::milliseconds by) {
    now = now.load() + by;
    store->checkDueWrite();
  }

  // A file that cannot be loaded is recorded as a failure as well as giving an empty list, so a
  // test expecting an empty list does not pass on a missing file.
  std::vector<PathMapping> onDisk() const {
    auto loaded = load_legacy_midi_mappings(file);
    if (auto* error = std::get_if<Error>(&loaded)) {
      ADD_FAILURE() << error->text();
      return {};
    }
    return std::get<std::vector<PathMapping>>(loaded);
  }

  void storeOnDisk(std::vector<PathMapping> mappings) {
    auto error = save_legacy_midi_mappings(std::move(mappings), file);
    ASSERT_FALSE(error) << error->text();
  }

  fs::path root;
  fs::path midiFolder;
  fs::path file;
  std::shared_ptr<FakeMidiClient::State> midi = std::make_shared<FakeMidiClient::State>();
  // Starts at the clock's epoch and is moved by advance() alone. It is atomic because the store
  // reads it through the clock callback.
  std::atomic<std::chrono::steady_clock::time_point> now{std::chrono::steady_clock::time_point{}};
  std::shared_ptr<LegacyMappingStore> store;
  // Filled by the store's callback, one entry for each unreadable file that was moved aside.
  std::vector<UnreadableFileKept> keptFiles;
  Recorder recorder;
  HZXRCSystem* system = nullptr;
  HZXRCConfigSender* config = nullptr;
};

// The file lists kElsewhere before kMixerA, yet release writes kMixerA first: mappings that found
// their control come before those still pending, and the pending one is not lost.
TEST_F(LegacyStoreTest, aSystemCreatedOnAFileReportsItsMappingsAndWritesStoredThenPendingAtRelease) {
  storeOnDisk({kElsewhere, kMixerA});
  LogWatch logs;
  create();
  EXPECT_TRUE(recorder.takeMidi().empty()) << "loaded mappings arrive with the first update";
  hzx_rc_update(system);
  EXPECT_EQ(recorder.takeMidi(),
            (std::vector<std::string>{
                R"(added {"mappings":[{"address":54,"input_handler":{"ControlChange":{"channel":0,"controller":7}},)"
                R"("mapping_id":0,"transforms":[{"tag":"NumberRange","min_value":0.0,"max_value":1.0}]}]})"}));
  // Five seconds is well past the one-second debounce, so a write wrongly scheduled by loading
  // would have happened by now.
  advance(std::chrono::seconds(5));
  EXPECT_EQ(store->writeCount(), 0u) << "the loaded set finding its controls changes nothing on disk";
  release();
  EXPECT_TRUE(logs.lines.empty());
  EXPECT_EQ(store->writeCount(), 1u);
  EXPECT_EQ(onDisk(), (std::vector<PathMapping>{kMixerA, kElsewhere}));
}

TEST_F(LegacyStoreTest, aFirstLaunchWarnsThenCreatesTheFoldersAndTheFile) {
  ASSERT_FALSE(fs::exists(root / "data"));
  auto path = mappings_plist_path();
  ASSERT_TRUE(std::holds_alternative<fs::path>(path));
  EXPECT_EQ(std::get<fs::path>(path), file) << "below the application files folder's remoteControl/midi";
  LogWatch logs;
  create();
  EXPECT_EQ(logs.lines, (std::vector<std::string>{
                            "WARN hzx_rc::system MIDI Mappings not loaded: No such file or directory"}));
  addMapping(kMixerAJson);
  hzx_rc_update(system);
  release();
  // Still the one line from creation, so creating the folders and saving logged nothing.
  EXPECT_EQ(logs.lines.size(), 1u);
  EXPECT_TRUE(fs::is_directory(midiFolder));
  EXPECT_EQ(onDisk(), (std::vector<PathMapping>{kMixerA}));
  EXPECT_TRUE(keptFiles.empty());
  // The process mask can only be read by setting it, hence the 0 that is replaced at once by the
  // old value. With a mask of 022 the file must come out as 0644 and the folder as 0755.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(fs::status(file).permissions(), static_cast<fs::perms>(0666 & ~mask));
  EXPECT_EQ(fs::status(midiFolder).permissions(), static_cast<fs::perms>(0777 & ~mask));
}

TEST_F(LegacyStoreTest, aFileHoldingOnlyItsClassLoadsEmptyWithoutALogLine) {
  fs::create_directories(midiFolder);
  // The temporary stream is closed at the end of this statement, so the text is on disk before
  // create() reads it.
  std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                         "\t<key>$class</key>\n\t<string>NSMutableSet</string>\n</dict>\n</plist>";
  LogWatch logs;
  create();
  hzx_rc_update(system);
  release();
  EXPECT_TRUE(logs.lines.empty());
  EXPECT_TRUE(onDisk().empty());
  // NSMutableSet was accepted on reading, but the writer puts its own class name in its place.
  EXPECT_NE(contents(file).find("<string>NSSet</string>"), std::string::npos) << "released with no mapping";
}

TEST_F(LegacyStoreTest, anUnreadableFileIsKeptAsideReportedAndTheRunStillSaves) {
  fs::create_directories(midiFolder);
  const std::string unreadable = "<plist version=\"1.0\"><dict><key>$class</key>";
  std::ofstream(file) << unreadable;
  // Takes the first name the store would choose, which forces the numbered name
  // `.unreadable.2.plist` and shows that an earlier kept file is not overwritten.
  std::ofstream(midiFolder / "globalMidiMappings.unreadable.plist") << "an older one";
  LogWatch logs;
  create();
  ASSERT_EQ(keptFiles.size(), 1u);
  const fs::path kept = midiFolder / "globalMidiMappings.unreadable.2.plist";
  EXPECT_EQ(keptFiles[0].file, file);
  EXPECT_EQ(keptFiles[0].kept_as, kept);
  EXPECT_EQ(contents(kept), unreadable);
  EXPECT_EQ(contents(midiFolder / "globalMidiMappings.unreadable.plist"), "an older one");
  ASSERT_EQ(logs.lines.size(), 2u);
  EXPECT_EQ(logs.lines[0], "WARN hzx_rc::system MIDI Mappings file " + file.string() +
                               " could not be read and was kept as " + kept.string());
  EXPECT_EQ(logs.lines[1], "WARN hzx_rc::system MIDI Mappings not loaded: " + keptFiles[0].error);
  EXPECT_NE(keptFiles[0].error.find("Premature end of document"), std::string::npos) << keptFiles[0].error;

  addMapping(kMixerAJson);
  hzx_rc_update(system);
  release();
  // Moving the bad file away freed its path, so the run's mappings are saved there as usual.
  EXPECT_EQ(onDisk(), (std::vector<PathMapping>{kMixerA}));
  EXPECT_EQ(contents(kept), unreadable);
}

// A plain file stands where the midi folder belongs, so neither loading nor saving can reach a
// path below it. This holds for root too, which permissions would not stop.
TEST_F(LegacyStoreTest, aFolderInTheWayFailsTheSaveWithItsLogLine) {
  fs::create_directories(midiFolder.parent_path());
  std::ofstream(midiFolder) << "not a folder";
  LogWatch logs;
  create();
  addMapping(kMixerAJson);
  hzx_rc_update(system);
  release();
  ASSERT_EQ(logs.lines.size(), 2u);
  // rfind with position 0 tests for a prefix; the system's own reason after it is left open.
  EXPECT_EQ(logs.lines[0].rfind("WARN hzx_rc::system MIDI Mappings not loaded: ", 0), 0u) << logs.lines[0];
  EXPECT_EQ(logs.lines[1].rfind("ERROR hzx_rc::system MIDI Mappings not saved: ", 0), 0u) << logs.lines[1];
  EXPECT_EQ(contents(midiFolder), "not a folder");
}

TEST_F(LegacyStoreTest, mappingsSurviveFreeingAndRecreatingTheEngine) {
  create();
  addMapping(kMixerAJson);
  addMapping(kMixerBJson);
  hzx_rc_update(system);
  release();
  // Empties the recorder of the first run's reports, so that what is taken below comes from the
  // second system alone.
  recorder.takeMidi();

  create();
  hzx_rc_update(system);
  const auto reported = recorder.takeMidi();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_NE(reported[0].find(R"("address":54)"), std::string::npos);
  EXPECT_NE(reported[0].find(R"("address":56)"), std::string::npos);
  release();
  EXPECT_EQ(onDisk(), (std::vector<PathMapping>{kMixerA, kMixerB}));
}

// The first change is made at 0 ms and the second at 600 ms, which moves the due time from 1000 to
// 1600 ms. At 1500 ms nothing may be written yet; at 1600 ms one write covers both changes.
TEST_F(LegacyStoreTest, changesWithinTheDebounceGiveOneWriteAndReleaseWritesAgain) {
  create();
  hzx_rc_update(system);
  addMapping(kMixerAJson);
  hzx_rc_update(system);
  advance(std::chrono::milliseconds(600));
  EXPECT_EQ(store->writeCount(), 0u);
  addMapping(kMixerBJson);
  hzx_rc_update(system);
  advance(std::chrono::milliseconds(900));
  EXPECT_EQ(store->writeCount(), 0u) << "each change starts the second again";
  EXPECT_FALSE(fs::exists(file));
  advance(std::chrono::milliseconds(100));
  EXPECT_EQ(store->writeCount(), 1u);
  EXPECT_EQ(onDisk(), (std::vector<PathMapping>{kMixerA, kMixerB}));
  advance(std::chrono::milliseconds(5000));
  EXPECT_EQ(store->writeCount(), 1u) << "nothing changed since";

  // Leaves a change waiting. Release must write it without the second passing, and the five
  // seconds after it must not bring a third write.
  hzx_rc_config_sender_remove_all_mappings(config);
  hzx_rc_update(system);
  release();
  EXPECT_EQ(store->writeCount(), 2u) << "release writes at once and cancels the waiting write";
  EXPECT_TRUE(onDisk().empty());
  advance(std::chrono::milliseconds(5000));
  EXPECT_EQ(store->writeCount(), 2u);
}

// A crash after the debounce keeps the run's learning.
TEST_F(LegacyStoreTest, aProcessKilledAfterTheDebounceLeavesItsMappingOnDisk) {
  // A fork carries over only the calling thread, so the fixture's store is dropped first and the
  // child installs its own.
  hzx::rc::setDefaultMappingPersistence(nullptr);
  store.reset();
  // The child reports through `ready`. Nothing is ever written to `hold`, so the child's read on
  // it blocks until the kill.
  int ready[2];
  int hold[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(hold), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto childStore = installLegacyMappingStore();  // the steady clock, a second of debounce
    create();
    addMapping(kMixerAJson);
    hzx_rc_update(system);
    // Waits for the write itself instead of sleeping for a fixed time; 60 seconds is only the cap,
    // after which 't' is reported.
    const bool written = childStore->waitForWriteCount(1, std::chrono::seconds(60));
    const char report = written ? 'w' : 't';
    (void)!::write(ready[1], &report, 1);
    char never = 0;
    (void)!::read(hold[0], &never, 1);  // killed while waiting here, engine still alive
    ::_exit(3);
  }
  char report = 0;
  // Blocks until the child has reported, so the kill cannot come before the debounced write.
  ASSERT_EQ(::read(ready[0], &report, 1), 1);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(report, 'w');
  // Ending by a signal proves that the child did not run on to its exit, so no release took part
  // and the file comes from the debounced write.
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(onDisk(), (std::vector<PathMapping>{kMixerA}));
  for (int fd : {ready[0], ready[1], hold[0], hold[1]}) ::close(fd);
  install();
}

// Runs `body` in a child that gave up root, as CI runs as root and root may write anything.
// Answers the child's exit status (0 when every check in it held).
int asUnprivilegedChild(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    // The group is given up before the user, because a process that is no longer root may not
    // change its group. Status 90 means that giving up root failed, and 99 below that the child
    // did not exit normally. The child leaves by _exit, so it does not run the fixture's TearDown
    // on the shared folder.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST_F(LegacyStoreTest, aFileTheUserMayNotWriteFailsTheSaveAndStaysAsItWas) {
  storeOnDisk({kMixerA});
  const std::string before = contents(file);
  // Opens each folder below `root`, so only the file's own mode can stop the save. A file swapped
  // in by renaming would succeed here and show up as changed contents.
  for (fs::path folder = midiFolder; folder != root; folder = folder.parent_path()) ::chmod(folder.c_str(), 0777);
  ::chmod(file.c_str(), 0444);
  const int status = asUnprivilegedChild([&] {
    LogWatch logs;
    create();
    addMapping(kMixerBJson);
    hzx_rc_update(system);
    release();
    // Mode 0444 still allows reading, so there must be no line about loading, just the failed
    // save.
    if (logs.lines != std::vector<std::string>{"ERROR hzx_rc::system MIDI Mappings not saved: Permission denied"})
      return 1;
    return 0;
  });
  EXPECT_EQ(status, 0) << "1: the log lines were not the one failed save";
  EXPECT_EQ(contents(file), before);
}

TEST_F(LegacyStoreTest, anUnreadableFileThatCannotBeMovedAsideIsNeverWrittenOver) {
  fs::create_directories(midiFolder);
  std::ofstream(file) << "not a property list";
  ::chmod(file.c_str(), 0666);
  // Starts at the parent, as midiFolder itself gets 0555 next. The file stays writable at 0666, so
  // only the store's own refusal keeps it from being overwritten.
  for (fs::path folder = midiFolder.parent_path(); folder != root; folder = folder.parent_path()) ::chmod(folder.c_str(), 0777);
  ::chmod(midiFolder.c_str(), 0555);  // the file cannot be renamed inside it
  const int status = asUnprivilegedChild([&] {
    LogWatch logs;
    create();
    addMapping(kMixerAJson);
    hzx_rc_update(system);
    release();
    // Exactly two lines also means that release logged no failed save: it did not try to write.
    if (logs.lines.size() != 2 || logs.lines[0].rfind("ERROR hzx_rc::system MIDI Mappings file ", 0) != 0 ||
        logs.lines[1].rfind("WARN hzx_rc::system MIDI Mappings not loaded: ", 0) != 0)
      return 1;
    // Checked in the child because the callback fills the child's copy of keptFiles; the parent's
    // stays empty either way.
    return keptFiles.empty() ? 0 : 2;
  });
  EXPECT_EQ(status, 0);
  ::chmod(midiFolder.c_str(), 0755);
  EXPECT_EQ(contents(file), "not a property list");
  // The original is the single entry, so no kept copy or half-written file was left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(midiFolder), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace vexel_legacy_rc_mappings
