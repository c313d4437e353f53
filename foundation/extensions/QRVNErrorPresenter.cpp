/*
 * Hands an error to the installed presenter or, with none installed, logs it and opens a warning
 * box on the application's thread. The presenter is the one piece of shared state, and a mutex
 * guards it.
 */
#include "foundation/extensions/QRVNErrorPresenter.h"

#include "foundation/extensions/QRVNPlainText.h"
#include "foundation/utils/QRVNPostedCall.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QtGlobal>

#include <mutex>

namespace {
std::mutex gMutex;
QRVNErrorPresenter::Presenter gPresenter;

void presentByDefault(const QRVNPresentedError& error) {
    qWarning("%s (%s, code %d)", qUtf8Printable(error.description), qUtf8Printable(error.domain), error.code);
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Without a widget application no box can be shown, and the log line is all that remains.
    if (!app)
        return;
    // Never blocks: the box opens over the active window and the main thread goes on with its work.
    auto show = [error] {
        // On the heap because open() returns at once; the delete-on-close attribute below frees
        // the box.
        auto* box = new QMessageBox(QMessageBox::Warning, QCoreApplication::applicationName(), error.description, QMessageBox::Ok,
                                    QApplication::activeWindow());
        QRVNPlainText::makePlain(box);   // the description names files and quotes what they hold
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    };
    // Widgets belong to the GUI thread, so other threads post the call. The lambda holds its own
    // copy of the error, since the caller's may be gone by then.
    if (QThread::currentThread() == app->thread())
        show();
    else
        QRVNPostedCall::post(app, show);
}
} // namespace

void QRVNErrorPresenter::presentError(const QRVNPresentedError& error) {
    // Copied under the lock and called outside it: a presenter that itself calls setPresenter or
    // presentError would otherwise deadlock on the mutex.
    Presenter presenter;
    {
        std::lock_guard lock(gMutex);
        presenter = gPresenter;
    }
    if (presenter)
        presenter(error);
    else
        presentByDefault(error);
}

void QRVNErrorPresenter::setPresenter(Presenter presenter) {
    std::lock_guard lock(gMutex);
    gPresenter = std::move(presenter);
}

QString QRVNErrorPresenter::bundleIdentifier() {
    const QString domain = QCoreApplication::organizationDomain();
    const QString name = QCoreApplication::applicationName();
    if (!domain.isEmpty() && !name.isEmpty())
        return domain + "." + name;
    if (!name.isEmpty())
        return name;
    return QStringLiteral("Vexel");
}
