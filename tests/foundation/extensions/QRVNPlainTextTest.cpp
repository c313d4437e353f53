// Text from outside shown by the alert, label, tool tip and title makers: plain (markup in a name is shown as its
// characters, not as a picture and bold text) and elided to a sane width, whatever its length.
#include "foundation/extensions/QRVNErrorPresenter.h"
#include "foundation/extensions/QRVNPlainText.h"
#include "foundation/views/QRVNTitleBarViewTextField.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

const QString kMarkup = QStringLiteral("<img src=x><b>BOLD</b>");

struct Name {
    const char* what;
    QString text;
    bool shortEnough;  // shown whole
};

const std::vector<Name>& names()
{
    static const std::vector<Name> list = {
        {"markup", kMarkup, true},
        {"markup in a path", QStringLiteral("/home/vj/<b>sets</b>/Strobe.vexelPatch"), true},
        {"an entity", QStringLiteral("Fire &amp; Ice &lt;live&gt;"), true},
        {"100,000 characters without a space", QString(100000, QLatin1Char('W')), false},
        {"100,000 characters with markup and spaces", QString(20000, QLatin1Char(' ')) + kMarkup.repeated(4000), false},
    };
    return list;
}

// What the label shows is its text as written: plain, or guessed plain because it holds no tag.
bool showsAsPlainText(const QLabel& label)
{
    return label.textFormat() == Qt::PlainText || (label.textFormat() == Qt::AutoText && !Qt::mightBeRichText(label.text()));
}

// A tool tip is shown as rich text when it looks like it; as such it must render to the text itself.
QString toolTipAsShown(const QString& toolTip)
{
    if (!Qt::mightBeRichText(toolTip))
        return toolTip;
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}

} // namespace

TEST(QRVNPlainText, labelsShowNamesAsWrittenWithinTheAlertWidth)
{
    for (const Name& name : names()) {
        SCOPED_TRACE(name.what);
        QLabel label;
        label.setWordWrap(true);
        QRVNPlainText::setLabelText(&label, QStringLiteral("Successfully imported patch \"%1\".").arg(name.text));
        EXPECT_TRUE(showsAsPlainText(label));
        if (name.shortEnough) {
            EXPECT_EQ(label.text(), QStringLiteral("Successfully imported patch \"%1\".").arg(name.text));
        }
        EXPECT_LE(label.sizeHint().width(), QRVNPlainText::kMaxWidth + 20);
        EXPECT_LE(label.text().size(), QRVNPlainText::kMaxCharacters + 1);
    }
}

TEST(QRVNPlainText, messageBoxesShowTextAndInformativeTextPlain)
{
    for (const Name& name : names()) {
        SCOPED_TRACE(name.what);
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Import"), QStringLiteral("\"%1\" was not imported.").arg(name.text));
        box.setInformativeText(QStringLiteral("Kept as:\n%1").arg(name.text));
        QRVNPlainText::makePlain(&box);
        box.show();
        int labels = 0;
        for (QLabel* label : box.findChildren<QLabel*>()) {
            if (label->text().isEmpty())
                continue;  // the icon
            ++labels;
            EXPECT_TRUE(showsAsPlainText(*label)) << label->objectName().toStdString();
            EXPECT_LE(label->text().size(), QRVNPlainText::kMaxCharacters + 1);
        }
        EXPECT_EQ(labels, 2);
        EXPECT_LE(box.width(), 800);
        box.hide();
    }
}

TEST(QRVNPlainText, toolTipsAndTitlesShowNamesAsWritten)
{
    for (const Name& name : names()) {
        SCOPED_TRACE(name.what);
        const QString tip = QRVNPlainText::toolTip(name.text);
        if (name.shortEnough) {
            EXPECT_EQ(toolTipAsShown(tip), name.text);
        }
        EXPECT_LE(toolTipAsShown(tip).size(), QRVNPlainText::kMaxCharacters + 1);

        QRVNTitleBarViewTextField field;
        field.setStringValue(name.text);
        if (name.shortEnough) {
            EXPECT_EQ(toolTipAsShown(field.toolTip()), name.text);
        }

        const QFontMetrics metrics(QApplication::font());
        const QString title = QRVNPlainText::elidedTitle(name.text, metrics);
        EXPECT_LE(metrics.horizontalAdvance(title), QRVNPlainText::kMaxTitleWidth);
        if (name.shortEnough) {
            EXPECT_EQ(title, name.text);
        }
    }
}

// The default presenter of errors (a reader's message quotes the file's name and what it holds).
TEST(QRVNPlainText, presentedErrorsShowTheirDescriptionPlain)
{
    QRVNPresentedError error;
    error.domain = QStringLiteral("Vexel");
    error.description = QStringLiteral("The file \"%1.vexelPatch\" is not a patch.").arg(kMarkup);
    QRVNErrorPresenter::presentError(error);
    QMessageBox* shown = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            shown = box;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), error.description);
    for (QLabel* label : shown->findChildren<QLabel*>())
        if (!label->text().isEmpty()) {
            EXPECT_TRUE(showsAsPlainText(*label));
        }
    shown->close();
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
