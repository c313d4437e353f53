/*
 * Flips the selected state, then runs the base click handling.
 */
#include "widgets/button/QRVNToggleButton.h"

void QRVNToggleButton::handleClick(QMouseEvent* event) {
    setSelected(!selected());
    QRVNButtonSimple::handleClick(event);
}
