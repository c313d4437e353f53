#pragma once
// The button the whole system places: a title, an image or both, laid out inside a content view, styled
// and drawn by a shared theme, reporting clicks to a weak delegate and through target and action. A plain
// image shows unchanged in every state; a monochrome image is re-tinted per state with the theme's text
// colours. Made with button<T>() / buttonWithTheme<T>(theme). GUI thread.

#include "foundation/views/QRVNWeakDelegate.h"
#include "widgets/button/QRVNButtonContainerView.h"
#include "widgets/button/QRVNButtonDelegate.h"
#include "widgets/button/QRVNButtonImageView.h"
#include "widgets/button/QRVNButtonTheme.h"
#include "widgets/button/QRVNButtonThemeHost.h"
#include "widgets/button/QRVNButtonTitleField.h"
#include "widgets/button/QRVNButtonView.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>


// Keys of the image versions.
enum QRVNButtonImageVersion { QRVNImageNormal = 0, QRVNImageActive = 1, QRVNImageHover = 2, QRVNImageDisabled = 3 };

class QRVNButtonSimple : public QRVNButtonView, public QRVNButtonThemeHost {
public:
    // The theme is used as given (shared, not copied); none gives defaultTheme().
    explicit QRVNButtonSimple(std::shared_ptr<QRVNButtonTheme> theme = nullptr, QWidget* parent = nullptr);
    ~QRVNButtonSimple() override;

    template <class T = QRVNButtonSimple>
    static T* button() { return buttonWithTheme<T>(nullptr); }
    template <class T = QRVNButtonSimple>
    static T* buttonWithTheme(std::shared_ptr<QRVNButtonTheme> theme) { return QRVNSetupView::create<T>(std::move(theme)); }

    // Content.
    const std::optional<QString>& title() const { return title_; }
    // With a title the field shows it; with none the field is hidden.
    void setTitle(std::optional<QString> title);
    const QImage& image() const { return image_; }
    void setImage(const QImage& image);
    const QImage& imageMonochrome() const { return imageMonochrome_; }
    void setImageMonochrome(const QImage& image);
    const std::shared_ptr<QRVNButtonTheme>& theme() const { return theme_; }
    // None is ignored.
    void setTheme(std::shared_ptr<QRVNButtonTheme> theme);
    // Re-applies the theme (font, formatting, tinted images, alignment, layout, redraw).
    void updateTheme();

    bool selected() const { return selected_; }
    void setSelected(bool selected);
    std::int64_t segmentedPosition() const { return segmentedPosition_; }
    void setSegmentedPosition(std::int64_t position);
    std::uint64_t index() const { return index_; }
    void setIndex(std::uint64_t index) { index_ = index; }
    bool needsRedraw() const { return needsRedraw_; }
    void setNeedsRedraw(bool needsRedraw);
    bool isClicking() const { return isClicking_; }
    void setIsClicking(bool clicking) { isClicking_ = clicking; }

    QRVNButtonDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(QRVNButtonDelegate* delegate) { delegate_ = delegate; }
    QObject* target() const { return target_; }
    void setTarget(QObject* target) { target_ = target; }
    const QByteArray& action() const { return action_; }
    void setAction(const QByteArray& action) { action_ = action; }

    QRVNButtonContainerView* contentView() const { return contentView_; }
    QRVNButtonTitleField* textField() const { return textField_; }
    QRVNButtonImageView* imageView() const { return imageView_; }
    const QHash<int, QImage>& imageVersions() const { return imageVersions_; }
    void setImageVersions(QHash<int, QImage> versions) { imageVersions_ = std::move(versions); }
    bool isTitleVisible() const;
    bool isImageVisible() const;
    // True while this button holds the theme's hover cursor on the application's cursor stack.
    bool holdsHoverCursor() const { return cursorPushed_; }

    // The tinted version of an image for a key (3 disabled, 2 hover, 1 active, else normal).
    QImage colorImage(const QImage& image, int key) const;

    // Hooks.
    void handleClick(QMouseEvent* event) override;
    void updateAndDisplay() override;
    void mouseDown(QMouseEvent* event) override;
    void mouseDragged(QMouseEvent* event) override;
    void mouseUp(QMouseEvent* event) override;
    void mouseEntered(QEvent* event) override;
    void mouseExited(QEvent* event) override;
    void sendEventToDelegate(QEvent* event);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Places the content view, the image view and the title field for the current size.
    void updateConstraints();

    // Theme host.
    QRectF themeBounds() const override { return QRectF(rect()); }
    std::int64_t themeState() const override { return state(); }
    bool themeDisabled() const override { return disabled(); }
    bool themeSelected() const override { return selected_; }
    std::int64_t themeSegmentedPosition() const override { return segmentedPosition_; }

protected:
    void setup() override;
    virtual std::shared_ptr<QRVNButtonTheme> defaultTheme() const;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    void lazyCreateTheme();
    void lazyCreateTextField();
    void lazyCreateImageView();
    void updateTextFieldFormatting();
    void updateTextFieldTextColor(const QColor& color, std::int64_t underline);
    void renderImageMonochromeVersions();
    void updateImageForState();
    void updateCursorForState();
    int currentImageKey() const;
    void invalidateIntrinsicContentSize();

    std::shared_ptr<QRVNButtonTheme> initialTheme_;

private:
    void releaseHoverCursor();

    bool selected_ = false;
    bool needsRedraw_ = false;
    bool isClicking_ = false;
    QRVNWeakDelegate<QRVNButtonDelegate> delegate_;
    QPointer<QObject> target_;
    QByteArray action_;
    std::optional<QString> title_;
    QImage image_;
    QImage imageMonochrome_;
    std::shared_ptr<QRVNButtonTheme> theme_;
    std::int64_t segmentedPosition_ = 0;
    std::uint64_t index_ = 0;
    QPointer<QRVNButtonContainerView> contentView_;
    QPointer<QRVNButtonTitleField> textField_;
    QPointer<QRVNButtonImageView> imageView_;
    QHash<int, QImage> imageVersions_;
    bool cursorPushed_ = false;
};
