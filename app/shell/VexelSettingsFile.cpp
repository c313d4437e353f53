#include "app/shell/VexelSettingsFile.h"

#include "engine/core/hzx_logging.h"
#include "engine/legacy_mappings/LegacyMappingsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUtf8StringView>

#include <variant>

namespace {

std::optional<VexelSettingsFile::Check>& launchResult() {
    static std::optional<VexelSettingsFile::Check> result;
    return result;
}

// Why the text does not read as settings, or nothing when it does: UTF-8 without NUL characters, each line blank,
// a comment (";" or "#"), a [section] or a key=value setting, as QSettings writes them.
std::optional<QString> whyNotSettings(const QByteArray& text) {
    if (text.contains('\0')) return QStringLiteral("it holds NUL characters");
    if (!QUtf8StringView(text).isValidUtf8()) return QStringLiteral("it is not UTF-8 text");
    int number = 0;
    for (const QByteArray& raw : text.split('\n')) {
        ++number;
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) continue;
        if (line.startsWith('[') && line.endsWith(']')) continue;
        const qsizetype equals = line.indexOf('=');
        if (equals > 0) continue;
        return QStringLiteral("line %1 is neither a section nor a setting").arg(number);
    }
    return std::nullopt;
}

// Why the file does not read, or nothing when it does. It is never opened unless it is a regular file of a size a
// settings file has.
std::optional<QString> whyUnreadable(const QFileInfo& info) {
    if (!info.isFile()) return QStringLiteral("it is not a regular file");
    if (info.size() > VexelSettingsFile::kMaxBytes)
        return QStringLiteral("it holds %1 bytes, more than any settings file of Vexel").arg(info.size());
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("it cannot be read");
    const QByteArray text = file.read(VexelSettingsFile::kMaxBytes + 1);
    if (file.error() != QFileDevice::NoError) return QStringLiteral("it cannot be read");
    if (const auto why = whyNotSettings(text)) return QStringLiteral("it does not read as settings: %1").arg(*why);
    return std::nullopt;
}

}  // namespace

QString VexelSettingsFile::path() {
    // QSettings' own place for the user's settings of this organisation and application (IniFormat on Linux).
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(folder).filePath(QCoreApplication::organizationName() + QLatin1Char('/') + QCoreApplication::applicationName() +
                                 QStringLiteral(".conf"));
}

VexelSettingsFile::Check VexelSettingsFile::check(const QString& file) {
    const QFileInfo info(file);
    if (!info.exists() && !info.isSymLink()) return {};
    const std::optional<QString> reason = whyUnreadable(info);
    if (!reason) return {};
    Check result;
    result.reason = *reason;
    auto kept = vexel_legacy_rc_mappings::keep_unreadable_file_aside(file.toStdString());
    if (const auto* error = std::get_if<vexel_legacy_rc_mappings::Error>(&kept)) {
        hzx_log_error(("The settings file " + file.toStdString() + " does not read (" + reason->toStdString() +
                       ") and could not be moved aside (" + error->text() + ")")
                          .c_str());
        return result;
    }
    result.keptAs = QString::fromStdString(std::get<std::filesystem::path>(kept).string());
    hzx_log_warn(("The settings file " + file.toStdString() + " does not read (" + reason->toStdString() +
                     "); it was kept as " + result.keptAs.toStdString() + " and Vexel starts from its defaults")
                        .c_str());
    return result;
}

const VexelSettingsFile::Check& VexelSettingsFile::checkAtLaunch() {
    if (!launchResult()) launchResult() = check(path());
    return *launchResult();
}

std::optional<VexelSettingsFile::Check> VexelSettingsFile::launchCheck() { return launchResult(); }
