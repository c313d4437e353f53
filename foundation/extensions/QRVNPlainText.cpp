/*
 * Shortens text to what a widget can show and makes widgets take it literally instead of as
 * markup. The label, message box and tool tip functions all pass their text through the same
 * elision, measured in the font that will draw it; titles are cut separately as a single line.
 */
#include "foundation/extensions/QRVNPlainText.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>

namespace {
const QChar kEllipsis(0x2026);
} // namespace

QString QRVNPlainText::elided(const QString& text, const QFontMetrics& metrics, int maxWidth)
{
    QString bounded = text;
    // Bounding the text first also limits the measuring below: 5000 characters become 600, an
    // ellipsis and 600, so 1201.
    if (bounded.size() > kMaxCharacters) {
        const int half = kMaxCharacters / 2;
        bounded = text.left(half) + kEllipsis + text.right(half);
    }
    QString out;
    out.reserve(bounded.size());
    qsizetype start = 0;
    while (start < bounded.size()) {
        qsizetype end = start;
        const bool space = bounded[start].isSpace();
        // Runs alternate between spaces and non-spaces: "ab  cd" yields "ab", "  " and "cd". Space
        // runs are copied unmeasured, so line breaks and wrapping places survive.
        while (end < bounded.size() && bounded[end].isSpace() == space)
            ++end;
        const QString run = bounded.mid(start, end - start);
        out += space || metrics.horizontalAdvance(run) <= maxWidth ? run : metrics.elidedText(run, Qt::ElideMiddle, maxWidth);
        start = end;
    }
    return out;
}

QString QRVNPlainText::elidedTitle(const QString& text, const QFontMetrics& metrics, int maxWidth)
{
    QString line = text.size() > kMaxCharacters ? text.left(kMaxCharacters / 2) + kEllipsis + text.right(kMaxCharacters / 2) : text;
    // A line break would otherwise split the title, which is measured as one line.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return metrics.elidedText(line, Qt::ElideMiddle, maxWidth);
}

void QRVNPlainText::setLabelText(QLabel* label, const QString& text, int maxWidth)
{
    if (!label)
        return;
    label->setTextFormat(Qt::PlainText);
    label->setText(elided(text, label->fontMetrics(), maxWidth));
}

void QRVNPlainText::makePlain(QMessageBox* box, bool elide)
{
    if (!box)
        return;
    box->setTextFormat(Qt::PlainText);
    if (elide)
        box->setText(elided(box->text(), box->fontMetrics()));
    const QString informative = box->informativeText();
    if (informative.isEmpty())
        return;
    if (elide)
        box->setInformativeText(elided(informative, box->fontMetrics()));
    // The box makes its informative label itself, guessing its format.
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
}

QString QRVNPlainText::toolTip(const QString& text)
{
    const QString shown = elided(text, QFontMetrics(QApplication::font()));
    // Text a tool tip would not take for rich text stays as it is; other text is written as the markup of itself.
    if (!Qt::mightBeRichText(shown))
        return shown;
    // Elision is done before this conversion, so it cannot cut through a tag or an escape. "<b>"
    // becomes escaped markup that displays as those three characters.
    return Qt::convertFromPlainText(shown, Qt::WhiteSpaceNormal);
}
