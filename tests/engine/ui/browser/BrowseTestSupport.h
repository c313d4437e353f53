#pragma once
// Shared pieces of the patch browser tests: a page that records what the view says and answers the selection
// later, a library over a temporary database, and a desktop that records what it is asked to show.

#include "engine/model/Author.h"
#include "engine/model/HZXGlobalSettings.h"
#include "engine/model/Patch.h"
#include "engine/model/library/HZXDatabase.h"
#include "engine/model/library/HZXLibrary.h"
#include "engine/ui/browser/HZXBrowsePage.h"
#include "engine/ui/browser/HZXBrowseWorkspace.h"
#include "tests/platform/kvstore/KVTestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>

#include <deque>
#include <memory>
#include <vector>

namespace browsetest {

// The kind is the route the call took. A Function entry holds the function's name and a null
// payload.
struct PageCall {
    enum Kind { Queued, Now, Function } kind;
    QString name;
    QJsonValue payload;
};

struct PageState {
    std::vector<PageCall> delivered;  // what reached the page, in order
    std::vector<PageCall> held;       // queued before the page was ready
    bool ready = false;
    // Left empty, the page answers with no value, which differs from answering with an empty
    // array.
    std::optional<QJsonValue> selection;  // what "selectedPatchDictionaries" answers
    std::vector<QString> names() const {
        std::vector<QString> out;
        for (const PageCall& call : delivered) out.push_back(call.name);
        return out;
    }
    std::vector<PageCall> named(const QString& name) const {
        std::vector<PageCall> out;
        for (const PageCall& call : delivered)
            if (call.name == name) out.push_back(call);
        return out;
    }
};

class RecordingPage : public HZXBrowsePage {
public:
    explicit RecordingPage(std::shared_ptr<PageState> state) : state_(std::move(state)) {}
    void sendQueued(const QString& message, const QJsonValue& payload) override {
        (state_->ready ? state_->delivered : state_->held).push_back({PageCall::Queued, message, payload});
    }
    // Does not wait for readiness. If A is queued, B is sent now and the page then becomes ready,
    // delivered holds B and then A.
    void sendNow(const QString& message, const QJsonValue& payload) override {
        state_->delivered.push_back({PageCall::Now, message, payload});
    }
    // The call is recorded even when nobody waits for an answer. The selection is copied at the
    // time of the call, so a change made before the timer fires does not alter that answer.
    void call(const QString& function, Completion completion) override {
        state_->delivered.push_back({PageCall::Function, function, {}});
        if (!completion) return;
        // Answered on a later turn, as the web engine does.
        std::optional<QJsonValue> answer = function == QLatin1String("selectedPatchDictionaries") ? state_->selection : std::nullopt;
        QTimer::singleShot(0, [completion, answer] { completion(answer); });
    }
    // Held messages keep their order and go behind whatever has already been delivered. Clearing
    // the list keeps a second ready report from delivering them again.
    void pageBecameReady() override {
        state_->ready = true;
        for (PageCall& call : state_->held) state_->delivered.push_back(call);
        state_->held.clear();
    }

private:
    std::shared_ptr<PageState> state_;
};

class RecordingAlerts : public HZXLibraryAlerts {
public:
    // Answers before it returns, so the completion runs inside the library's own call. Each alert
    // uses up one entry of answers, and once they run out the second button is taken. With one
    // answer queued, the first alert gets it and the next gets kSecondButton.
    void present(const HZXAlert& alert, HZXAlertCompletion completion) override {
        shown.push_back(alert);
        int code = HZXAlert::kSecondButton;
        if (!answers.empty()) {
            code = answers.front();
            answers.pop_front();
        }
        if (completion) completion(code, QString());
    }
    void showAuthorProfile(HZXLibrary&) override {}
    std::vector<HZXAlert> shown;
    std::deque<int> answers;
};

class StaticDelegate : public HZXLibraryDelegate {
public:
    explicit StaticDelegate(std::shared_ptr<HZXDatabase> db) : db_(std::move(db)) {}
    std::shared_ptr<HZXDatabase> database() override { return db_; }
    std::shared_ptr<HZXDatabase> db_;
};

class RecordingWorkspace : public HZXBrowseWorkspace {
public:
    void revealFile(const QString& path) override { revealed.push_back(path); }
    void openURL(const QUrl& url) override { opened.push_back(url); }
    std::vector<QString> revealed;
    std::vector<QUrl> opened;
};

class RecordingPanelDelegate : public HZXBrowsePanelDelegate {
public:
    // A null patch is recorded as an empty string, so the number of loads still counts it.
    void loadPatch(const std::shared_ptr<Patch>& patch) override { loaded.push_back(patch ? patch->uuid() : std::string()); }
    std::vector<std::string> loaded;
};

// The constructor works in order of need: the database needs the folder, the delegate needs the
// database, and the library needs the delegate and the alerts.
struct TestLibrary {
    TestLibrary() {
        HZXGlobalSettings::setAppName("Vexel");
        HZXGlobalSettings::setPatchExtension("vexelPatch");
        database = HZXDatabase::databaseWithURL(QString::fromStdString(dir.file("Vexel.storedata")));
        delegate = std::make_shared<StaticDelegate>(database);
        library = std::make_unique<HZXLibrary>(delegate, alerts);
    }
    // An author profile is made only when a name or a link is given; otherwise the patch has no
    // author at all. The result is what the library finds under the new patch's uuid, so tests
    // work with the library's view of it.
    std::shared_ptr<Patch> add(const std::string& name, const std::optional<std::string>& pack = std::nullopt,
                               const std::optional<std::string>& author = std::nullopt,
                               const std::optional<std::string>& link = std::nullopt) {
        auto patch = std::make_shared<Patch>();
        patch->setName(name);
        patch->setPresetPackID(pack);
        if (author || link) {
            auto profile = std::make_shared<Author>();
            profile->setName(author);
            profile->setWebsiteLink(link);
            patch->setAuthor(profile);
        }
        EXPECT_TRUE(library->addPatchRawObject(patch));
        return library->patchWithID(patch->uuid());
    }
    // Members are destroyed in reverse order. The library goes first and the folder last, so the
    // database file's folder outlasts this struct's hold on the database.
    kvtest::TempDir dir;
    std::shared_ptr<RecordingAlerts> alerts = std::make_shared<RecordingAlerts>();
    std::shared_ptr<HZXDatabase> database;
    std::shared_ptr<StaticDelegate> delegate;
    std::unique_ptr<HZXLibrary> library;
};

// Builds a selection entry as the page would answer it. A missing pack or link leaves its key out
// instead of storing null, so a reader can test for the key's presence.
inline QJsonObject entry(const std::shared_ptr<Patch>& patch) {
    QJsonObject d{{"uuid", QString::fromStdString(patch->uuid())}, {"name", QString::fromStdString(patch->friendlyName())}};
    if (patch->presetPackID()) d.insert("presetPackID", QString::fromStdString(*patch->presetPackID()));
    if (patch->author() && patch->author()->websiteLink())
        d.insert("authorWebsiteLink", QString::fromStdString(*patch->author()->websiteLink()));
    return d;
}

}  // namespace browsetest
