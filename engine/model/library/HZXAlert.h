#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// A question or a message the library has for the user, as plain data: how it is shown (a modal alert, a sheet
// on the main window, a line in a log) is up to the HZXLibraryAlerts the application installs.
// Button codes: the first button answers 1000 (the affirmative one), the second 1001, and so on.
struct HZXAlert {
  enum class Style { Informational, Warning, Critical };
  static constexpr int kFirstButton = 1000;
  static constexpr int kSecondButton = 1001;

  QString message;
  QString informativeText;
  QStringList buttons;  // empty: a single "OK"
  Style style = Style::Informational;
  bool asSheet = false;          // shown as a sheet on the application's main window
  bool hasTextField = false;     // an editable text field of 300 x 24 points as accessory view, focused
  QString textFieldValue;        // its initial text
};

// Answers an alert: the pressed button's code and the text field's text (empty without a field).
using HZXAlertCompletion = std::function<void(int buttonCode, const QString& fieldText)>;
