#pragma once

#include "engine/model/library/HZXLibraryAlerts.h"

#include <QPointer>
#include <QWidget>

#include <functional>

#include <QDialog>

// Shows the library's alerts with Qt widgets: a modal message box, or, for a sheet, a window-modal dialog on the
// main window whose completion runs when it closes. An alert with a text field gets an editable field of
// 300 x 24 points under the texts, focused and filled with its initial text. The texts carry names, paths and
// messages from files: they are shown as plain text, elided to a sane width (QRVNPlainText).
// The author profile panel is a new titled, closable tool window of 440 x 120 points holding an
// HZXAuthorProfileView whose delegate is the library, brought to the front and centred (each call makes a new one);
// an application may give its own presenter instead.
// Main (GUI) thread; needs a QApplication.
class HZXMessageBoxLibraryAlerts : public HZXLibraryAlerts {
 public:
  // The window sheets attach to; the active window when none is set.
  void setMainWindow(QWidget* window) { mainWindow_ = window; }
  void setAuthorProfilePresenter(std::function<void(HZXLibrary&)> presenter) { profilePresenter_ = std::move(presenter); }

  void present(const HZXAlert& alert, HZXAlertCompletion completion) override;
  void showAuthorProfile(HZXLibrary& library) override;

  // The dialog of the alert on screen, if any (for tests and for closing it from outside).
  QDialog* currentDialog() const { return current_; }
  // The author profile panel last opened, if it still exists.
  QWidget* authorProfileWindow() const { return authorProfileWindow_; }

 private:
  QPointer<QWidget> mainWindow_;
  QPointer<QDialog> current_;
  QPointer<QWidget> authorProfileWindow_;
  std::function<void(HZXLibrary&)> profilePresenter_;
};
