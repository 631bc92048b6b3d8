#include "foundation/HelpPages.h"
#include "platform/Numeric.h"

#include "foundation/ProgramFolders.h"
#include "platform/FileRead.h"
#include "platform/Browser.h"
#include "platform/Folders.h"
#include "platform/Responder.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

std::function<bool(const QUrl&)>& Opener()
{
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

QString PageOfContext(int context, const QString& folder)
{
    QFile f(folder + QStringLiteral("Contexts.txt"));
    if (!plat::OpenRegularFile(f) || f.size() > plat::kTableRead.bytes)
        return {};
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine(qint64(64) << 10)).trimmed();
        const int eq = int(line.indexOf(QLatin1Char('=')));
        if (eq <= 0)
            continue;
        int number = 0;
        if (plat::TextToInt(line.left(eq), number) && number == context)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

} // namespace

QUrl HelpPageUrl(int context, const QString& helpFolder)
{
    const QString folder = plat::WithSlash(helpFolder);
    QString page = PageOfContext(context, folder);
    QString anchor;
    if (const qsizetype hash = page.indexOf(QLatin1Char('#')); hash >= 0) {
        anchor = page.mid(hash + 1).trimmed();
        page = page.left(hash).trimmed();
    }
    // A page name never leaves the help folder.
    if (page.contains(QLatin1Char('/')) || page.contains(QLatin1Char('\\')) || page.startsWith(QLatin1Char('.')) ||
        !QFileInfo(folder + page).isFile()) {
        page = QStringLiteral("index.html");
        anchor.clear();
    }
    QUrl url = QUrl::fromLocalFile(QFileInfo(folder + page).absoluteFilePath());
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    return url;
}

bool ShowHelpContext(int context, bool quietOnFailure)
{
    const QUrl url = HelpPageUrl(context, gHelpFolder);
    auto failed = [url, quietOnFailure] {
        // Nothing could show the page: the user learns which file it is, so
        // that it can be opened by hand. At start-up only the log hears it.
        const QString text = QStringLiteral("No browser could open the help page ") + url.toLocalFile() + QLatin1Char('.');
        if (quietOnFailure) {
            try {
                LogLine(text);
            } catch (...) {
            }
        } else {
            plat::Ask(plat::MessageKind::Information, QStringLiteral("Help"), text, plat::ansOk, plat::ansOk);
        }
        return false;
    };
    if (Opener())
        return Opener()(url) || failed();
    if (plat::RunningUnattended()) {
        const QString line = QStringLiteral("Help page: ") + url.toString();
        std::fprintf(stderr, "%s\n", qPrintable(line));
        try {
            LogLine(line);
        } catch (...) {
        }
        return true;
    }
    // xdg-open is run and its exit status checked: a browser that cannot
    // show the page is reported when xdg-open ends, not taken for success.
    return plat::OpenInBrowser(url, [failed](const QString&) { failed(); }) || failed();
}

void SetHelpOpener(std::function<bool(const QUrl&)> opener)
{
    Opener() = std::move(opener);
}
