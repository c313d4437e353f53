/*
 * Gathers problems with the program's files and shows them in message boxes. Errors arrive from
 * the model's presenter or from errorPresented, kept files from fileKeptAside, and both end in
 * State::add, which drops repeats, logs, and queues the text. Until showOver is called the queues
 * only grow; that call empties them into one message, and after it add shows a new problem at
 * once. The state is shared so that work queued from another thread can find out whether the owner
 * is still there.
 */
#include "app/shell/VexelFileProblems.h"

#include "engine/core/hzx_logging.h"
#include "engine/model/HZXModelFiles.h"
#include "foundation/extensions/QRVNPlainText.h"
#include "foundation/utils/QRVNDispatch.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>
#include <QWidget>

struct VexelFileProblems::State {
    QStringList errors;      // not yet shown
    QStringList keptFiles;   // not yet shown
    // Texts taken so far, of both kinds, shown or not; add checks it for repeats, so it is not
    // emptied with the queues.
    QStringList told;
    QPointer<QWidget> window;
    QPointer<QMessageBox> startUpMessage;
    bool shown = false;      // the start-up message is done: later problems are shown at once

    // One message: the errors, each with what it means for the run, then the settings files kept.
    QMessageBox* show(const QStringList& shownErrors, const QStringList& shownKept, const QString& name) const {
        // The headline depends on the total: one error and one kept file make 2 and get the
        // general wording, while a single problem is named by its kind.
        const int count = static_cast<int>(shownErrors.size() + shownKept.size());
        QString message;
        if (count > 1) {
            message = QStringLiteral("Some of Vexel's files could not be used.");
        } else if (!shownKept.isEmpty()) {
            message = QStringLiteral("A settings file could not be read and was kept aside.");
        } else {
            message = QStringLiteral("One of Vexel's folders could not be used.");
        }
        QStringList details;
        for (const QString& error : shownErrors)
            details << error + QStringLiteral(" Vexel goes on without that folder: nothing it would keep there is saved in "
                                              "this run. Move the file away and start Vexel again.");
        if (!shownKept.isEmpty())
            details << QStringLiteral("Vexel started without the settings that did not read. Kept as:\n%1").arg(shownKept.join(QLatin1Char('\n')));
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Vexel"), message, QMessageBox::Ok, window);
        box->setObjectName(name);
        box->setInformativeText(details.join(QStringLiteral("\n\n")));
        // Paths and texts from the file system are shown whole, as they are, never as markup.
        QRVNPlainText::makePlain(box, false);
        box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // Returns without waiting for an answer; the box deletes itself when closed.
        box->open();
        return box;
    }

    void add(const QString& text, bool kept) {
        // Repeats are found by exact text, so the same fault worded differently is told again.
        if (told.contains(text)) return;
        told << text;
        if (kept) {
            hzx_log_warn(("A settings file that did not read was kept aside: " + text.toStdString()).c_str());
        } else {
            hzx_log_error(("[ERROR]: " + text.toStdString()).c_str());
        }
        (kept ? keptFiles : errors) << text;
        // Both queues are emptied as they are handed over, so a later message holds just the one
        // new problem and a count of 1.
        if (shown) show(std::exchange(errors, {}), std::exchange(keptFiles, {}), QStringLiteral("fileProblem"));
    }
};

VexelFileProblems::VexelFileProblems() : state_(std::make_shared<State>()) {
    // The presenter holds a weak pointer: a report still queued when the owner is destroyed finds
    // no state and does nothing.
    std::weak_ptr<State> weak = state_;
    HZXModelFiles::setErrorPresenter([weak](const QRVNError& error) {
        const QString text = QString::fromStdString(error.localizedDescription);
        auto tell = [weak, text] {
            if (auto state = weak.lock()) state->add(text, false);
        };
        // Needs the application object, whose thread is taken as the GUI thread; the widgets in
        // add must not be touched from another.
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            tell();
        } else {
            QRVNDispatch::dispatchAsyncToMainQueue(tell);
        }
    });
}

VexelFileProblems::~VexelFileProblems() {
    // The presenter goes first, so no new report is directed here during the teardown. The
    // start-up message may be closed already; its pointer is then null and the delete does
    // nothing.
    HZXModelFiles::setErrorPresenter({});
    delete state_->startUpMessage.data();
}

void VexelFileProblems::fileKeptAside(const QString& keptAs) {
    if (!keptAs.isEmpty()) state_->add(keptAs, true);
}

void VexelFileProblems::errorPresented(const QString& description) { state_->add(description, false); }

void VexelFileProblems::showOver(QWidget* window) {
    if (state_->shown) return;
    state_->window = window;
    // Set even when nothing was gathered, so that the next problem is shown at once instead of
    // waiting in the queue. A second call does nothing, and the first window stays the parent.
    state_->shown = true;
    if (state_->errors.isEmpty() && state_->keptFiles.isEmpty()) return;
    state_->startUpMessage =
        state_->show(std::exchange(state_->errors, {}), std::exchange(state_->keptFiles, {}), QStringLiteral("filesKeptAside"));
}

QMessageBox* VexelFileProblems::startUpMessage() const { return state_->startUpMessage; }

QStringList VexelFileProblems::told() const { return state_->told; }
