#pragma once
// The settings file a first start writes: every section and key in reading
// order with its default, for the pinned screen (96 ppi, 1920 x 1080) and no
// printer. Shared by the settings tests and the start-up test.

#include <QByteArray>
#include <QList>
#include <QString>

namespace testsupport {

struct IniEntry {
    QString section;
    QString key;
    QString value;
};

// With savedOnce, the FILES keys hold the replacements that the first save
// writes (the Samples and System folders' default files); without, the empty
// texts that the first load writes.
QList<IniEntry> ExpectedSettingsDefaults(const QString& samplesFolder, const QString& systemFolder, bool savedOnce);
// The section names in file order.
QList<QString> ExpectedSettingsSections();

// A plain reading of an ini file's key lines in file order (independent of
// the program's own ini class).
QList<IniEntry> ReadIniEntries(const QByteArray& bytes);

} // namespace testsupport
