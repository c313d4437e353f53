#include "app/shell/VexelTerminalLog.h"

#include <QLoggingCategory>

#include <spdlog/cfg/env.h>
#include <spdlog/spdlog.h>

void VexelTerminalLog::keepToWhatWentWrong() {
    // Rules of QT_LOGGING_RULES are read after these and win over them.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    spdlog::set_level(spdlog::level::warn);
    spdlog::cfg::load_env_levels();
}
