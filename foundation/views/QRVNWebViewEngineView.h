#pragma once
// The web engine's view inside a QRVNWebView. Its right-click menu holds only what the host's delegate
// offers (see QRVNWebViewDelegate); the engine's own items are never shown. GUI thread.

#include <QWebEngineView>

#include <functional>

class QMenu;

class QRVNWebViewEngineView : public QWebEngineView {
public:
    // Builds the menu for a right-click, or answers none for no menu.
    using MenuProvider = std::function<QMenu*(QWidget* parent)>;

    explicit QRVNWebViewEngineView(QWidget* parent = nullptr);
    void setMenuProvider(MenuProvider provider) { provider_ = std::move(provider); }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    MenuProvider provider_;
};
