#include "engine/model/library/HZXMessageBoxLibraryAlerts.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Clicks a button of the alert once it is on screen (a modal alert runs its own event loop).
void clickWhenShown(HZXMessageBoxLibraryAlerts& alerts, int button, const QString& text = {}) {
  QTimer::singleShot(0, [&alerts, button, text] {
    QDialog* dialog = alerts.currentDialog();
    ASSERT_NE(dialog, nullptr);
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
  std::optional<std::pair<int, QString>> answer;
  alerts.present(alert, [&](int code, const QString& text) { answer = {code, text}; });
  EXPECT_FALSE(answer) << "a sheet answers later, when it closes";
  ASSERT_TRUE(alerts.currentDialog());
  EXPECT_EQ(alerts.currentDialog()->findChild<QLineEdit*>("alertTextField")->text(), "Lead");
  clickWhenShown(alerts, 0, "Pad");
  QElapsedTimer waited;
  waited.start();
  while (!answer && waited.elapsed() < 2000) QApplication::processEvents();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->first, HZXAlert::kFirstButton);
  EXPECT_EQ(answer->second, "Pad");
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
