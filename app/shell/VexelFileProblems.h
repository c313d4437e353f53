#pragma once
// What went wrong with the program's own files, told to the user once each: settings files that did not read
// and were kept aside, and the errors the model's file operations present (a file standing where a folder of
// the program belongs, a folder that cannot be made). Until the synth window shows they are gathered, then
// named in one message over it; what comes later gets a message of its own. The same error (the same text) and
// the same kept file are told once per run, however often they come up. While it lives it is the model's file
// error presenter (HZXModelFiles). GUI thread; errors presented on another thread are handed to it.

#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QMessageBox;
class QWidget;

class VexelFileProblems {
public:
    VexelFileProblems();
    ~VexelFileProblems();
    VexelFileProblems(const VexelFileProblems&) = delete;
    VexelFileProblems& operator=(const VexelFileProblems&) = delete;

    void fileKeptAside(const QString& keptAs);
    void errorPresented(const QString& description);
    // Shows what was gathered in one message over the window (none when nothing went wrong); from then on each
    // new problem at once.
    void showOver(QWidget* window);

    // The message shown by showOver ("filesKeptAside"), while it is open.
    QMessageBox* startUpMessage() const;
    // Every problem told so far, in order: the errors' texts and the kept files' paths.
    QStringList told() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};
