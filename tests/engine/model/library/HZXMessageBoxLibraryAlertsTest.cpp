/*
 * Drives the message box alerts through real Qt widgets and checks the answers they give and how
 * they lay out their texts. A modal alert blocks inside present, so its click or its checks are
 * queued on a zero timer beforehand and run in the alert's own event loop. A sheet returns from
 * present at once, so that test pumps events itself until the answer comes. Dialog parts are found
 * by object name, such as "alertButton0" and "alertTextField".
 */
#include "engine/model/library/HZXMessageBoxLibraryAlerts.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// What the label shows is its text as written: plain, or guessed plain because it holds no tag.
bool showsAsPlainText(const QLabel& label) {
  // A label set to rich text fails even when its text holds no tag. Under AutoText, "2 patches
  // imported." passes and "<b>BOLD</b>" does not.
  return label.textFormat() == Qt::PlainText || (label.textFormat() == Qt::AutoText && !Qt::mightBeRichText(label.text()));
}

// Clicks a button of the alert once it is on screen (a modal alert runs its own event loop).
void clickWhenShown(HZXMessageBoxLibraryAlerts& alerts, int button, const QString& text = {}) {
  // Call this before present for a modal alert, since present does not return until a button is
  // pressed. `alerts` is held by reference and must outlive the timer, while the button index and
  // text are copied.
  QTimer::singleShot(0, [&alerts, button, text] {
    QDialog* dialog = alerts.currentDialog();
    ASSERT_NE(dialog, nullptr);
    // Alerts without a text field skip this step, and `text` is then unused.
    if (auto* field = dialog->findChild<QLineEdit*>("alertTextField")) {
      EXPECT_EQ(field->size(), QSize(300, 24));
      field->setText(text);
    }
    auto* pushButton = dialog->findChild<QPushButton*>(QStringLiteral("alertButton%1").arg(button));
    ASSERT_NE(pushButton, nullptr);
    pushButton->click();
  });
}

TEST(HZXMessageBoxLibraryAlerts, modalAlertAnswersThePressedButtonsCode) {
  HZXMessageBoxLibraryAlerts alerts;
  HZXAlert alert;
  alert.message = "3 patches imported.";
  alert.buttons = {"Start a New Library", "Continue Without Saving"};
  int code = 0;
  clickWhenShown(alerts, 1);
  // `code` can be read right after the call because the completion has run by the time a modal
  // present returns. Pressing both buttons in turn shows that the code follows the button.
  alerts.present(alert, [&](int pressed, const QString&) { code = pressed; });
  EXPECT_EQ(code, HZXAlert::kSecondButton);
  clickWhenShown(alerts, 0);
  alerts.present(alert, [&](int pressed, const QString&) { code = pressed; });
  EXPECT_EQ(code, HZXAlert::kFirstButton);
}

TEST(HZXMessageBoxLibraryAlerts, sheetWithTextFieldAnswersWhenClosedWithTheFieldsText) {
  QWidget window;
  window.resize(400, 300);
  window.show();
  HZXMessageBoxLibraryAlerts alerts;
  alerts.setMainWindow(&window);
  HZXAlert alert;
  alert.message = "Pick a new name for \"Lead\":";
  alert.buttons = {"Save", "Cancel"};
  alert.asSheet = true;
  alert.hasTextField = true;
  alert.textFieldValue = "Lead";
  // Stays empty until the completion runs, which tells "not answered yet" from any real answer.
  std::optional<std::pair<int, QString>> answer;
  alerts.present(alert, [&](int code, const QString& text) { answer = {code, text}; });
  EXPECT_FALSE(answer) << "a sheet answers later, when it closes";
  ASSERT_TRUE(alerts.currentDialog());
  EXPECT_EQ(alerts.currentDialog()->findChild<QLineEdit*>("alertTextField")->text(), "Lead");
  // Replaces the preset "Lead", so getting "Pad" back proves the text is read at closing and not
  // taken from the alert's initial value.
  clickWhenShown(alerts, 0, "Pad");
  QElapsedTimer waited;
  // The time limit turns a sheet that never answers into a failed assertion below instead of an
  // endless loop.
  waited.start();
  while (!answer && waited.elapsed() < 2000) QApplication::processEvents();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->first, HZXAlert::kFirstButton);
  EXPECT_EQ(answer->second, "Pad");
}

}  // namespace

int main(int argc, char** argv) {
  // The platform must be chosen before QApplication is constructed, and a value already in the
  // environment wins. Tests defined below main still run, because they register during static
  // initialization.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// Names, paths and messages from files reach the alerts inside their texts: they are shown as the characters they
// hold (a label guessing the format would show a broken image and bold text), and a name of 100,000 characters
// is elided, so the alert keeps a sane width with its button on screen.
TEST(HZXMessageBoxLibraryAlerts, textsFromFilesAreShownPlainAndElidedToASaneWidth) {
  const QString markup = QStringLiteral("<img src=x><b>BOLD</b>");
  const QString longName = QString(100000, QLatin1Char('W'));
  struct Case {
    const char* what;
    QString message;
    QString informative;
    bool shownWhole;  // short enough to be shown as it is
  };
  // The run of W offers no place to wrap a line, while the run of spaces offers many and puts the
  // markup at the far end.
  const Case cases[] = {
      {"markup in a patch name", QStringLiteral("Successfully imported patch \"%1\".").arg(markup), QString(), true},
      {"markup in a message", QStringLiteral("2 patches imported."), QStringLiteral("\"%1\": not a patch.").arg(markup), true},
      {"a name of 100,000 characters", QStringLiteral("Successfully imported patch \"%1\".").arg(longName), longName, false},
      {"a long name with spaces", QStringLiteral("Successfully imported patch \"%1\".").arg(QString(100000, QLatin1Char(' ')) + markup),
       QString(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HZXMessageBoxLibraryAlerts alerts;
    HZXAlert alert;
    alert.message = c.message;
    alert.informativeText = c.informative;
    // Proves that the checks in the timer ran; without it, an alert that never opened would pass.
    bool checked = false;
    QTimer::singleShot(0, [&] {
      QDialog* dialog = alerts.currentDialog();
      ASSERT_NE(dialog, nullptr);
      QStringList shown;
      for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->text().isEmpty()) continue;  // the icon
        EXPECT_TRUE(showsAsPlainText(*label)) << label->text().left(80).toStdString();
        shown << label->text();
      }
      // One label for the message, plus a second when there is informative text. The comparisons
      // below rely on the message label being found first.
      ASSERT_EQ(shown.size(), c.informative.isEmpty() ? 1 : 2);
      if (c.shownWhole) {
        EXPECT_EQ(shown[0], c.message);
        if (!c.informative.isEmpty()) {
          EXPECT_EQ(shown[1], c.informative);
        }
      }
      for (const QString& text : shown) EXPECT_LT(text.size(), 2000);
      const QScreen* screen = dialog->screen();
      ASSERT_NE(screen, nullptr);
      EXPECT_LE(dialog->width(), 800);
      EXPECT_LE(dialog->height(), screen->availableGeometry().height());
      auto* button = dialog->findChild<QPushButton*>(QStringLiteral("alertButton0"));
      ASSERT_NE(button, nullptr);
      // Maps the button's far corner into dialog coordinates: a button at x 700 and 80 wide ends
      // at 780, which fits a dialog 800 wide.
      EXPECT_LE(button->mapTo(dialog, QPoint(button->width(), button->height())).x(), dialog->width());
      checked = true;
      // Closes the alert so that present can return.
      button->click();
    });
    alerts.present(alert, nullptr);
    EXPECT_TRUE(checked);
  }
}
