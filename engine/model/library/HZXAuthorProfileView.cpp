/*
 * Builds a two-row form with Save and Cancel, places its widgets by arithmetic and passes a name
 * and website between the fields and a delegate. setup() makes the widgets, and setDelegate()
 * forces that first because it fills the fields. Saving goes the other way: the field texts become
 * a new Author, the delegate receives it, and the window closes.
 */
#include "engine/model/library/HZXAuthorProfileView.h"

#include "engine/model/Author.h"
#include "foundation/extensions/QRVNFontExtensions.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Layout in points, from the view's edges.
constexpr int kMargin = 22;       // left and right
constexpr int kTop = 18;          // first row
constexpr int kBottom = 18;       // buttons
constexpr int kLabelWidth = 50;
constexpr int kRowHeight = 20;
constexpr int kGap = 8;
constexpr double kLabelFontSize = 11;
}  // namespace

HZXAuthorProfileView::HZXAuthorProfileView(QWidget* parent) : QRVNSetupView(parent) {}

void HZXAuthorProfileView::setup() {
  auto label = [this](const QString& text) {
    auto* l = new QLabel(text, this);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Small enough for "Website:" in the 50 points of the label column.
    l->setFont(QRVNFontExtensions::fontWithSize(l->font(), kLabelFontSize));
    return l;
  };
  nameLabel_ = label(QStringLiteral("Name:"));
  siteLabel_ = label(QStringLiteral("Website:"));
  nameField_ = new QLineEdit(this);
  siteField_ = new QLineEdit(this);
  saveButton_ = new QPushButton(QStringLiteral("Save"), this);
  saveButton_->setDefault(true);  // Return saves
  saveButton_->setAutoDefault(true);
  cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
  connect(saveButton_, &QPushButton::clicked, this, [this] { saveButtonHandler(); });
  connect(nameField_, &QLineEdit::returnPressed, this, [this] { saveButtonHandler(); });
  connect(siteField_, &QLineEdit::returnPressed, this, [this] { saveButtonHandler(); });
  // window() is looked up at the click, so the panel that holds the view by then is the one
  // closed.
  connect(cancelButton_, &QPushButton::clicked, this, [this] { window()->close(); });
  resize(kWidth, kHeight);
  // A hidden widget gets its resize event only later, so the first layout is done directly.
  layoutSubviews();
}

void HZXAuthorProfileView::resizeEvent(QResizeEvent* event) {
  QRVNSetupView::resizeEvent(event);
  // A resize can arrive before setup(), while the widget pointers are still null.
  if (isSetUp()) layoutSubviews();
}

void HZXAuthorProfileView::layoutSubviews() {
  // At 440 points wide, fieldLeft is 22 + 50 + 8 = 80 and fieldWidth is 440 - 22 - 80 = 338; max()
  // keeps a very narrow view from giving a negative width.
  const int fieldLeft = kMargin + kLabelWidth + kGap;
  const int fieldWidth = std::max(0, width() - kMargin - fieldLeft);
  nameLabel_->setGeometry(kMargin, kTop, kLabelWidth, kRowHeight);
  nameField_->setGeometry(fieldLeft, kTop, fieldWidth, kRowHeight);
  const int siteTop = kTop + kRowHeight + kGap;
  siteLabel_->setGeometry(kMargin, siteTop, kLabelWidth, kRowHeight);
  siteField_->setGeometry(fieldLeft, siteTop, fieldWidth, kRowHeight);

  const QSize save = saveButton_->sizeHint();
  const QSize cancel = cancelButton_->sizeHint();
  const int buttonHeight = std::max(save.height(), cancel.height());
  const int buttonTop = height() - kBottom - buttonHeight;
  const int saveLeft = width() - kMargin - save.width();
  saveButton_->setGeometry(saveLeft, buttonTop, save.width(), buttonHeight);
  cancelButton_->setGeometry(saveLeft - kGap - cancel.width(), buttonTop, cancel.width(), buttonHeight);
}

void HZXAuthorProfileView::setDelegate(HZXAuthorProfileViewDelegate* delegate) {
  ensureSetUp();
  delegate_ = delegate;
  // A null delegate or one that is no QObject gives null here; delegateIsObject_ keeps that case
  // apart from a QObject destroyed later.
  delegateObject_ = dynamic_cast<QObject*>(delegate);
  delegateIsObject_ = delegateObject_ != nullptr;
  HZXAuthorProfileViewDelegate* current = this->delegate();
  if (!current) return;
  const std::shared_ptr<Author> author = current->authorProfile();
  // Without a profile the fields keep their present text.
  if (!author) return;
  nameField_->setText(QString::fromStdString(author->name().value_or(std::string())));
  siteField_->setText(QString::fromStdString(author->websiteLink().value_or(std::string())));
}

HZXAuthorProfileViewDelegate* HZXAuthorProfileView::delegate() const {
  // QPointer clears itself when its object dies, while delegate_ would still hold the old address.
  if (delegateIsObject_ && !delegateObject_) return nullptr;
  return delegate_;
}

void HZXAuthorProfileView::saveButtonHandler() {
  if (HZXAuthorProfileViewDelegate* current = delegate()) {
    auto author = Author::make();
    author->setName(nameField_->text().toStdString());
    author->setWebsiteLink(siteField_->text().toStdString());
    current->setAuthorProfile(author);
  }
  window()->close();
}
