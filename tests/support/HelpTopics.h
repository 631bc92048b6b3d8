#pragma once
// A help folder for tests of Help buttons: a page of its own for each
// context, made the program's help folder, and the pages asked for recorded
// instead of shown, for the object's life.

#include "foundation/HelpPages.h"
#include "foundation/ProgramFolders.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <initializer_list>

namespace test {

class HelpTopics {
public:
    explicit HelpTopics(std::initializer_list<int> contexts) : m_kept(gHelpFolder)
    {
        QByteArray list;
        for (int c : contexts) {
            list += QByteArray::number(c) + "=c" + QByteArray::number(c) + ".html\n";
            QFile(page(c)).open(QIODevice::WriteOnly);
        }
        QFile file(m_dir.filePath(QStringLiteral("Contexts.txt")));
        if (file.open(QIODevice::WriteOnly))
            file.write(list);
        gHelpFolder = m_dir.path() + QLatin1Char('/');
        SetHelpOpener([this](const QUrl& u) {
            opened << u;
            return true;
        });
    }
    ~HelpTopics()
    {
        SetHelpOpener({});
        gHelpFolder = m_kept;
    }
    HelpTopics(const HelpTopics&) = delete;
    HelpTopics& operator=(const HelpTopics&) = delete;

    // The file of a context's page.
    QString page(int context) const { return m_dir.filePath(QStringLiteral("c%1.html").arg(context)); }

    // The pages asked for, in order.
    QList<QUrl> opened;

private:
    QTemporaryDir m_dir;
    QString m_kept;
};

} // namespace test
