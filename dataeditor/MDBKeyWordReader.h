#pragma once
// Keyword-file lines from the lithology and stratigraphy type tables of the
// modelling product's project database. No widgets here.

#include "platform/JetDatabase.h"

#include <QString>
#include <QStringList>

#include <memory>

class TMDBKeyWordReader {
public:
    // Opens the database (plat::JetError when it cannot be opened); the list
    // starts with the keyword file's header line "<KEY99>".
    explicit TMDBKeyWordReader(const QString& databaseFile);

    // Adds a line per row of the table ("LithType" or "StratType"), sorted
    // by Name. plat::JetError for a missing table or column.
    void ReadTypeTable(const QString& table);
    // The line of the query's current row: Name, TAB, PatternTypeId "/"
    // PatternSize "/" Background "/" Foreground "/" FillPercent "/" "Y" "/"
    // PatternThick "/" Density; a null column gives empty text.
    void AddTypeRow(const plat::JetQuery& query);

    // The lines, header first; saved as they are they make a keyword file.
    // Each keyword is written by the keyword files' rule (KeywordFileText);
    // the ones it changed, for WarnChangedKeywords once the file is written.
    QStringList Lines;
    QStringList ChangedKeywords;
    QString DatabaseFile;

private:
    std::shared_ptr<plat::JetDatabase> m_db;
};
