/*
 * Opens files and URLs with the desktop's default handler, falling back to a browser named by the
 * environment, and starts programs detached. Two function-local hooks, set by setDesktopOpener and
 * setProgramStarter, replace opening a file and starting a program while they are non-empty.
 */
#include "platform/desktop.h"

#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace vestrel {

namespace {
// Function-local statics exist before their first use; an empty function means the desktop's
// behaviour.
DesktopOpener& opener() {
    static DesktopOpener instance;
    return instance;
}
DesktopOpener& starter() {
    static DesktopOpener instance;
    return instance;
}

// The browser the system names for the URL: false when it names none that could be started.
bool startNamedBrowser(const QString& url) {
    // Candidates in order: each $BROWSER entry, then x-www-browser. BROWSER="firefox %s:lynx"
    // tries "firefox <url>", then "lynx <url>".
    QStringList commands = qEnvironmentVariable("BROWSER").split(':', Qt::SkipEmptyParts);
    commands << QStringLiteral("x-www-browser");
    for (const QString& command : commands) {
        QStringList words = QProcess::splitCommand(command);
        if (words.isEmpty()) continue;
        const QString program = words.takeFirst();
        bool placed = false;
        for (QString& w : words)
            if (w.contains(QStringLiteral("%s"))) {
                w.replace(QStringLiteral("%s"), url);
                placed = true;
            }
        // With no %s placeholder the URL becomes the last argument.
        if (!placed) words << url;
        // A name with a slash is used as it stands; otherwise it is looked up on PATH.
        const QString found = program.contains('/') ? program : QStandardPaths::findExecutable(program);
        if (!found.isEmpty() && QProcess::startDetached(found, words)) return true;
    }
    return false;
}

}  // namespace

bool openUrlWithDesktop(const std::string& url) {
    const QUrl u(QString::fromStdString(url));
    // The browser fallback runs only when the desktop service reports failure.
    return QDesktopServices::openUrl(u) || startNamedBrowser(u.toString());
}

bool openWithDesktop(const std::string& path) {
    if (opener()) return opener()(path);
    return openUrlWithDesktop(QUrl::fromLocalFile(QFile::decodeName(path.c_str())).toString().toStdString());
}

void setDesktopOpener(DesktopOpener o) { opener() = std::move(o); }

bool startProgram(const std::string& path) {
    if (starter()) return starter()(path);
    return QProcess::startDetached(QFile::decodeName(path.c_str()), {});
}

void setProgramStarter(DesktopOpener s) { starter() = std::move(s); }

}  // namespace vestrel
