/*
 * Edits a note as a channel field plus two popups whose item tags, not titles, carry the values.
 * Applying a model selects items by tag, and reading back takes the selected tags. Field edits and
 * popup picks both end in the same delegate call, after which the owner is expected to read the
 * row.
 */
#include "remote_ui/midi/QRVNRCMidiEditInputNTGView.h"

#include "remote_ui/midi/QRVNRCMidiValues.h"

namespace {
constexpr int kPopupWidth = 60;
// MIDI's 128 notes fill ten whole octaves and eight notes of an eleventh, hence octaves 0 to 10.
constexpr int kOctaves = 11;

std::uint8_t selectedTag(const QRVNPopupMenuButton* popup) {
    const QList<QVariant> tags = popup->selectedTags();
    // With nothing selected the value falls back to 0, which is C for the note popup and octave 0
    // for the other.
    return tags.isEmpty() ? 0 : std::uint8_t(tags.first().toUInt());
}
} // namespace

const QStringList& QRVNRCMidiNoteNames() {
    static const QStringList names{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return names;
}

QRVNRCMidiEditInputNTGView::QRVNRCMidiEditInputNTGView(const QRect& frame, std::shared_ptr<QRVNRCTheme> theme,
                                                       QRVNRCMidiEditControlViewDelegate* delegate, QWidget* parent)
    : QRVNRCMidiRowView(frame, std::move(theme), parent), delegate_(delegate) {
    channelField_ = QRVNRCMidiCreateChannelField(this->theme());
    QObject::connect(channelField_, &QLineEdit::editingFinished, this, [this] {
        if (auto* d = delegate_.get())
            d->controlViewEditingComplete();
    });

    const auto base = (this->theme() && this->theme()->buttonTheme) ? this->theme()->buttonTheme : QRVNButtonTheme::theme();
    // Each popup gets its own copy of the theme, so a change to one cannot show in the other.
    noteButton_ = QRVNPopupMenuButton::buttonWithTheme<QRVNPopupMenuButton>(base->copy());
    noteButton_->setAllowsDeselection(false);
    noteButton_->setAllowsMultipleSelection(false);
    noteButton_->setFixedWidth(kPopupWidth);
    // The tag is the index in the names list, so it survives any display order: A is listed first
    // but keeps tag 9.
    for (int i = 0; i < QRVNRCMidiNoteNames().size(); ++i)
        noteButton_->addItemWithTitle(QRVNRCMidiNoteNames()[i], QVariant::fromValue(uint(i)));

    octaveButton_ = QRVNPopupMenuButton::buttonWithTheme<QRVNPopupMenuButton>(base->copy());
    // Sorting by tag keeps the octaves numeric; compared as text, "10" would come before "2".
    octaveButton_->setSortDescriptor([](const QRVNPMBItem& a, const QRVNPMBItem& b) {
        return std::uint8_t(a.tag.toUInt()) < std::uint8_t(b.tag.toUInt());
    });
    octaveButton_->setAllowsDeselection(false);
    octaveButton_->setAllowsMultipleSelection(false);
    octaveButton_->setFixedWidth(kPopupWidth);
    for (int octave = 0; octave < kOctaves; ++octave)
        octaveButton_->addItemWithTitle(QString::number(octave), QVariant::fromValue(uint(octave)));

    // The delegates are set after the items are added, so filling the popups cannot reach
    // notePickerHandler.
    noteButton_->setDelegate(this);
    octaveButton_->setDelegate(this);
    addRowWithTitle(QStringLiteral("Channel"), channelField_);
    addRowWithTitle(QStringLiteral("Note & Octave"), noteButton_, octaveButton_);
}

void QRVNRCMidiEditInputNTGView::applyViewModel(const QRVNRCMidiEditViewModelInput& model) {
    channelField_->setText(QString::number(model.channel));
    // Tags are looked up as uint, the type they were added with. A noteIndex of 9 and an octave of
    // 4 select "A" and "4".
    noteButton_->selectItemWithTag(QVariant::fromValue(uint(model.noteIndex)));
    octaveButton_->selectItemWithTag(QVariant::fromValue(uint(model.octave)));
}

void QRVNRCMidiEditInputNTGView::updateViewModel(QRVNRCMidiEditViewModelInput& model) const {
    model.channel = QRVNRCMidiClampChannel(QRVNRCMidiFieldIntegerValue(channelField_));
    model.noteIndex = selectedTag(noteButton_);
    model.octave = selectedTag(octaveButton_);
}

void QRVNRCMidiEditInputNTGView::setLastFieldNextKeyView(QWidget* view) {
    // The popups are not part of this link: the channel is the row's only text field, so it is
    // both first and last.
    linkNextKeyView(channelField_, view);
}

void QRVNRCMidiEditInputNTGView::notePickerHandler() {
    if (auto* d = delegate_.get())
        d->controlViewEditingComplete();
}
