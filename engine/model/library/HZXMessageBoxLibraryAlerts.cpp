/*
 * Builds each library alert as a Qt dialog and opens the author profile panel. present() assembles
 * icon, texts, optional field and buttons, and every way of answering runs through one closure,
 * which closes the dialog and then calls the completion. A sheet returns to the caller at once and
 * is answered later, while a modal alert is answered before present() returns. The dialogs delete
 * themselves, so current_ is a guarded pointer that turns null afterwards.
 */
#include "engine/model/library/HZXMessageBoxLibraryAlerts.h"

#include "engine/model/library/HZXAuthorProfileView.h"
#include "engine/model/library/HZXLibrary.h"
#include "foundation/extensions/QRVNPlainText.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {
QIcon iconFor(HZXAlert::Style style, const QWidget* widget) {
  switch (style) {
    case HZXAlert::Style::Informational: return widget->style()->standardIcon(QStyle::SP_MessageBoxInformation);
    case HZXAlert::Style::Warning: return widget->style()->standardIcon(QStyle::SP_MessageBoxWarning);
    case HZXAlert::Style::Critical: return widget->style()->standardIcon(QStyle::SP_MessageBoxCritical);
  }
  // Reached only for a value outside the three styles; the alert then has an empty icon.
  return {};
}
}  // namespace

void HZXMessageBoxLibraryAlerts::present(const HZXAlert& alert, HZXAlertCompletion completion) {
  QWidget* parent = mainWindow_ ? mainWindow_.data() : QApplication::activeWindow();
  auto* dialog = new QDialog(alert.asSheet ? parent : nullptr);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(QApplication::applicationDisplayName());

  auto* layout = new QVBoxLayout(dialog);
  auto* top = new QHBoxLayout;
  auto* icon = new QLabel(dialog);
  icon->setPixmap(iconFor(alert.style, dialog).pixmap(48, 48));
  icon->setAlignment(Qt::AlignTop);
  top->addWidget(icon);
  auto* texts = new QVBoxLayout;
  // The texts carry names, paths and messages from files: shown as plain text, elided to the alert's width.
  auto* message = new QLabel(dialog);
  message->setObjectName(QStringLiteral("alertMessage"));
  message->setWordWrap(true);
  QFont bold = message->font();
  bold.setBold(true);
  message->setFont(bold);
  QRVNPlainText::setLabelText(message, alert.message);
  texts->addWidget(message);
  if (!alert.informativeText.isEmpty()) {
    auto* informative = new QLabel(dialog);
    informative->setObjectName(QStringLiteral("alertInformativeText"));
    informative->setWordWrap(true);
    QRVNPlainText::setLabelText(informative, alert.informativeText);
    texts->addWidget(informative);
  }
  QLineEdit* field = nullptr;
  if (alert.hasTextField) {
    field = new QLineEdit(alert.textFieldValue, dialog);
    field->setFixedSize(300, 24);
    field->setObjectName(QStringLiteral("alertTextField"));
    texts->addWidget(field);
  }
  top->addLayout(texts);
  layout->addLayout(top);

  // Buttons right to left as the alert lists them; the first is the default (Return).
  auto* buttons = new QDialogButtonBox(dialog);
  const QStringList titles = alert.buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : alert.buttons;
  // Shared by the copies of the closure held by the button and rejected connections, so that
  // together they answer once.
  auto answered = std::make_shared<bool>(false);
  auto finish = [dialog, field, completion, answered](int code) {
    // close() on a visible QDialog rejects it, which calls this closure again with the second
    // button's code. The flag is set before closing, so that inner call returns and the completion
    // gets the code of the button really pressed.
    if (*answered) return;
    *answered = true;
    const QString text = field ? field->text() : QString();
    dialog->close();
    if (completion) completion(code, text);
  };
  for (int i = 0; i < titles.size(); ++i) {
    QPushButton* button = buttons->addButton(titles[i], i == 0 ? QDialogButtonBox::AcceptRole : QDialogButtonBox::RejectRole);
    button->setObjectName(QStringLiteral("alertButton%1").arg(i));
    if (i == 0) button->setDefault(true);
    QObject::connect(button, &QPushButton::clicked, dialog, [finish, i] { finish(HZXAlert::kFirstButton + i); });
  }
  layout->addWidget(buttons);
  // Closing the window (Escape, the close box) answers the second button: nothing happens.
  QObject::connect(dialog, &QDialog::rejected, dialog, [finish] { finish(HZXAlert::kSecondButton); });

  // Set before the dialog is shown, because exec() blocks until the alert is answered and
  // currentDialog() must find it meanwhile.
  current_ = dialog;
  if (field) {
    field->setFocus();
    field->selectAll();
  }
  // A sheet needs a window to attach to. With neither a main window nor an active one, the alert
  // is run modally instead.
  if (alert.asSheet && parent) {
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();  // the completion runs when a button closes it
  } else {
    // The dialog is deleted when exec() returns, so nothing may use it or the field after this.
    dialog->exec();
  }
}

void HZXMessageBoxLibraryAlerts::showAuthorProfile(HZXLibrary& library) {
  if (profilePresenter_) {
    profilePresenter_(library);
    return;
  }
  auto* panel = new QWidget(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  panel->setWindowTitle(QStringLiteral("Author Profile"));
  panel->setFixedSize(HZXAuthorProfileView::kWidth, HZXAuthorProfileView::kHeight);
  auto* view = QRVNSetupView::create<HZXAuthorProfileView>(panel);
  view->setGeometry(0, 0, HZXAuthorProfileView::kWidth, HZXAuthorProfileView::kHeight);
  view->setDelegate(&library);
  // Closing the panel only hides it, so the previous one still exists here and is deleted when the
  // next is opened.
  if (authorProfileWindow_) authorProfileWindow_->deleteLater();
  authorProfileWindow_ = panel;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Centres by subtracting half the panel: on an available area of 1920 x 1040 at the origin,
    // (959, 519) less (219, 59) puts a 440 x 120 panel at (740, 460).
    panel->move(screen->availableGeometry().center() - panel->rect().center());
  }
  panel->show();
  panel->raise();
  panel->activateWindow();
  view->nameField()->setFocus();
}
