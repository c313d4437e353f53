#pragma once
// Saves the renderer's current output frame as a numbered PNG file ("0000 Vexel Frame.png" to
// "9999 Vexel Frame.png", the number kept under "CurrentStillFrameNumber" and wrapping after 9999) in the
// desktop folder (else the home folder), never over an existing file ("0007 Vexel Frame 2.png" then).
// The frame is taken on the GUI thread; numbering, encoding and writing run in capture order on one
// serial queue. A successful write plays the snap sound; a failed one is reported and plays nothing.

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class HZXRenderer;
class QRVNDispatch;
class QSoundEffect;

class VexelStillCapture {
public:
    static constexpr const char* kFrameNumberKey = "CurrentStillFrameNumber";
    static constexpr int kFrameNumberCount = 10000;

    struct Result {
        bool saved = false;
        QString path;    // the file written, or the one that could not be
        QString error;   // why it failed
    };
    using Report = std::function<void(const Result&)>;

    // Without a folder, each frame goes to the desktop folder as it is when the frame is captured.
    explicit VexelStillCapture(std::weak_ptr<HZXRenderer> renderer, QString folder = {});
    ~VexelStillCapture();

    // Nothing without a renderer.
    void saveFrameToDesktop();
    // Saves the image as the next still frame (the serial queue's half of a capture).
    void saveImage(const QImage& image);

    // The stored number, advanced (modulo 10000). Any thread; captures are serialised on the queue.
    static int frameNumber();
    // The user's desktop folder, made when missing; the home folder when it cannot be made.
    static QString defaultFolder();
    // "<folder>/<name>.png", or "<folder>/<name> <n>.png" for the first n from 2 that is free.
    static QString uniquePath(const QString& folder, const QString& name);
    // Writes the PNG without replacing any file; false with the reason otherwise.
    static bool writePNG(const QImage& image, const QString& folder, const QString& name, QString* path, QString* error);

    // The folder given, or the default one now.
    QString folder() const { return folder_.isEmpty() ? defaultFolder() : folder_; }
    // Called on the GUI thread after every write.
    void setReport(Report report) { report_ = std::move(report); }
    // Waits until every capture queued so far is written (tests and shutdown).
    void waitForPendingWrites();

private:
    std::weak_ptr<HZXRenderer> renderer_;
    QString folder_;
    std::shared_ptr<QRVNDispatch> queue_;
    std::shared_ptr<QSoundEffect> snapSound_;
    Report report_;
    std::shared_ptr<bool> alive_;
};
