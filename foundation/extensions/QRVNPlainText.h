#pragma once
// Text from outside the program (a name, path or message read from a file or a package, a MIDI device's name, a
// reply from the network) as alerts, labels, tool tips and titles show it: as the characters it holds, never as
// markup (Qt's widgets otherwise guess, and `<b>` in a patch name would turn bold), and no wider than a sane
// width. A run of characters without a place to wrap that is wider than the width is elided in its middle, and
// a whole text longer than kMaxCharacters keeps its beginning and end. What is shown is elided; what is stored
// is never touched. GUI thread.

#include <QFontMetrics>
#include <QString>

class QLabel;
class QMessageBox;

class QRVNPlainText {
public:
    // Points: the widest an alert's or a label's line of text runs before it wraps.
    static constexpr int kMaxWidth = 480;
    // Characters of one text shown at most (about twenty lines of an alert).
    static constexpr int kMaxCharacters = 1200;
    // Points: the widest a window title runs.
    static constexpr int kMaxTitleWidth = 600;

    // The text with every run without spaces wider than maxWidth elided in its middle ("…"), and a text longer
    // than kMaxCharacters cut to its beginning and end around one.
    static QString elided(const QString& text, const QFontMetrics& metrics, int maxWidth = kMaxWidth);
    // One line, as a title: elided in its middle to maxWidth.
    static QString elidedTitle(const QString& text, const QFontMetrics& metrics, int maxWidth = kMaxTitleWidth);

    // Shows the text on the label as plain text, elided in the label's font.
    static void setLabelText(QLabel* label, const QString& text, int maxWidth = kMaxWidth);
    // Makes the box show its text and its informative text as plain text, both elided in the box's font unless
    // `elide` is false (paths the user has to find, which wrap in their own lines); call it after both are set.
    static void makePlain(QMessageBox* box, bool elide = true);
    // A tool tip that shows the text as plain text, elided: text that looks like markup (tool tips take any text
    // with a tag for rich text) is written as the markup of itself, other text is left as it is.
    static QString toolTip(const QString& text);
};
