#pragma once
// Installs the rack's control views as the makers parameters and ports build their views with: the knob
// view and the input and output jack views. The shell calls install() once at launch (tests in their
// fixture); uninstall() takes them out again. Main thread.

class HZXControlViews {
public:
    HZXControlViews() = delete;
    static void install();
    static void uninstall();
};
