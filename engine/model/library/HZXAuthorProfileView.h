#pragma once

#include "engine/model/library/HZXAuthorProfileViewDelegate.h"
#include "foundation/views/QRVNSetupView.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

// The content of the "Author Profile" panel (440 x 120 points): the name and website of the main author profile,
// which the rack writes into every patch the user saves. Save (also Return) stores a new Author through the
// delegate and closes the panel; Cancel and the close box close it without storing.
// The delegate is held weakly: a delegate that is a QObject (the library) is forgotten when it is destroyed.
// GUI thread.
class HZXAuthorProfileView : public QRVNSetupView {
 public:
  static constexpr int kWidth = 440;
  static constexpr int kHeight = 120;

  explicit HZXAuthorProfileView(QWidget* parent = nullptr);

  // Holds the delegate and fills the fields from its profile, when it has one.
  void setDelegate(HZXAuthorProfileViewDelegate* delegate);
  HZXAuthorProfileViewDelegate* delegate() const;

  QLineEdit* nameField() const { return nameField_; }
  QLineEdit* siteField() const { return siteField_; }
  QPushButton* saveButton() const { return saveButton_; }
  QPushButton* cancelButton() const { return cancelButton_; }

  void saveButtonHandler();

 protected:
  void setup() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layoutSubviews();

  HZXAuthorProfileViewDelegate* delegate_ = nullptr;
  QPointer<QObject> delegateObject_;  // set when the delegate is a QObject: tells whether it still lives
  bool delegateIsObject_ = false;
  QLabel* nameLabel_ = nullptr;
  QLabel* siteLabel_ = nullptr;
  QLineEdit* nameField_ = nullptr;
  QLineEdit* siteField_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
};
