/*
 * Drives the author profile panel through its real widgets: the tests fill fields, click buttons
 * and then look at what reached the delegate. Three of them pair an in-memory delegate with a
 * shown top-level window; the last goes through HZXLibrary and a database file in a temporary
 * folder. In both set-ups the profile has to be in place before the view gets its delegate or the
 * library opens the panel, because the fields are checked straight afterwards.
 */
#include "engine/model/Author.h"
#include "engine/model/library/HZXAuthorProfileView.h"
#include "engine/model/library/HZXDatabase.h"
#include "engine/model/library/HZXLibrary.h"
#include "engine/model/library/HZXMessageBoxLibraryAlerts.h"
#include "tests/platform/kvstore/KVTestSupport.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class FakeProfiles : public HZXAuthorProfileViewDelegate {
 public:
  // A null result is the "no profile yet" case, which is how a fresh fake starts.
  std::shared_ptr<Author> authorProfile() const override { return stored; }
  bool setAuthorProfile(const std::shared_ptr<Author>& author) override {
    stored = author;
    // Counting calls lets a test tell a save from a mere close, even when the stored author would
    // look the same.
    ++saves;
    return true;
  }
  std::shared_ptr<Author> stored;
  int saves = 0;
};

struct Panel {
  Panel() {
    window.resize(HZXAuthorProfileView::kWidth, HZXAuthorProfileView::kHeight);
    view = QRVNSetupView::create<HZXAuthorProfileView>(&window);
    view->setGeometry(0, 0, HZXAuthorProfileView::kWidth, HZXAuthorProfileView::kHeight);
    // The window has to be visible first; otherwise the later isVisible() checks would pass
    // without any button having closed it.
    window.show();
  }
  QWidget window;
  HZXAuthorProfileView* view;
};

TEST(HZXAuthorProfileView, opensEmptyWithoutAProfileAndFilledWithOne) {
  FakeProfiles profiles;
  Panel empty;
  empty.view->setDelegate(&profiles);
  EXPECT_TRUE(empty.view->nameField()->text().isEmpty());
  EXPECT_TRUE(empty.view->siteField()->text().isEmpty());

  profiles.stored = Author::make();
  profiles.stored->setName(std::string("Ada"));
  profiles.stored->setWebsiteLink(std::string("https://example.org"));
  Panel filled;
  filled.view->setDelegate(&profiles);
  EXPECT_EQ(filled.view->nameField()->text(), "Ada");
  EXPECT_EQ(filled.view->siteField()->text(), "https://example.org");
}

TEST(HZXAuthorProfileView, saveStoresANewAuthorAndClosesCancelOnlyCloses) {
  FakeProfiles profiles;
  Panel panel;
  panel.view->setDelegate(&profiles);
  panel.view->nameField()->setText("");
  panel.view->siteField()->setText("https://example.org");
  panel.view->saveButton()->click();
  ASSERT_EQ(profiles.saves, 1);
  EXPECT_FALSE(profiles.stored->isValid()) << "an empty name gives an author that saved patches do not get";
  EXPECT_FALSE(panel.window.isVisible());

  Panel again;
  again.view->setDelegate(&profiles);
  again.view->nameField()->setText("Grace");
  again.view->cancelButton()->click();
  // The three panels share one delegate, so the count is still 1 from the first save. Cancel
  // leaves it there, and Return in the third panel brings it to 2.
  EXPECT_EQ(profiles.saves, 1);
  EXPECT_FALSE(again.window.isVisible());

  Panel viaReturn;
  viaReturn.view->setDelegate(&profiles);
  viaReturn.view->nameField()->setText("Grace");
  // Emitting the signal directly tests the connection to saving without needing keyboard focus or
  // a key event.
  emit viaReturn.view->nameField()->returnPressed();
  EXPECT_EQ(profiles.saves, 2);
  EXPECT_EQ(profiles.stored->name(), std::optional<std::string>("Grace"));
}

TEST(HZXAuthorProfileView, layoutFollowsThePanelsMeasurements) {
  Panel panel;
  QList<QLabel*> labels = panel.view->findChildren<QLabel*>();
  ASSERT_EQ(labels.size(), 2);
  // The order of findChildren is not relied on; the label text decides which is which.
  const QLabel* name = labels[0]->text() == "Name:" ? labels[0] : labels[1];
  const QLabel* site = labels[0]->text() == "Name:" ? labels[1] : labels[0];
  EXPECT_EQ(name->geometry(), QRect(22, 18, 50, 20));
  EXPECT_EQ(site->geometry(), QRect(22, 46, 50, 20));
  for (const QLabel* label : {name, site})
    EXPECT_LE(QFontMetricsF(label->font()).horizontalAdvance(label->text()), label->contentsRect().width())
        << label->text().toStdString() << " fits its 50 points unclipped";
  EXPECT_EQ(panel.view->nameField()->geometry(), QRect(80, 18, 338, 20));
  EXPECT_EQ(panel.view->siteField()->geometry(), QRect(80, 46, 338, 20));
  const QRect save = panel.view->saveButton()->geometry();
  // QRect::right() is left + width - 1, hence the + 1. The button ends at 440 - 22 = 418, the same
  // edge as the fields, 80 + 338.
  EXPECT_EQ(save.right() + 1, 440 - 22);
  EXPECT_EQ(save.bottom() + 1, 120 - 18);
  EXPECT_EQ(panel.view->cancelButton()->geometry().right() + 1, save.left() - 8);
}

TEST(HZXAuthorProfileView, libraryOpensThePanelOnItsProfile) {
  kvtest::TempDir dir;
  auto database = HZXDatabase::databaseWithURL(QString::fromStdString(dir.file("Vexel.storedata")));
  struct Delegate : HZXLibraryDelegate {
    std::shared_ptr<HZXDatabase> db;
    std::shared_ptr<HZXDatabase> database() override { return db; }
  };
  auto delegate = std::make_shared<Delegate>();
  delegate->db = database;
  auto alerts = std::make_shared<HZXMessageBoxLibraryAlerts>();
  HZXLibrary library(delegate, alerts);
  auto author = Author::make();
  author->setName(std::string("Ada"));
  ASSERT_TRUE(library.setAuthorProfile(author));

  library.showAuthorProfile();
  QWidget* panel = alerts->authorProfileWindow();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->windowTitle(), "Author Profile");
  EXPECT_EQ(panel->size(), QSize(440, 120));
  auto* view = panel->findChild<HZXAuthorProfileView*>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->nameField()->text(), "Ada");
  view->siteField()->setText("https://ada.example");
  view->saveButton()->click();
  // Reading back through the library shows that the panel saved to the database-backed profile and
  // not just to its own fields.
  EXPECT_EQ(library.authorProfile()->websiteLink(), std::optional<std::string>("https://ada.example"));

  library.showAuthorProfile();  // each call makes a new panel
  EXPECT_NE(alerts->authorProfileWindow(), panel);
  // Nothing closed this second panel, so the test deletes it itself.
  delete alerts->authorProfileWindow();
}

}  // namespace
