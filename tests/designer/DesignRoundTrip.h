#pragma once
// Saves design entities as a design file and reads the file back, for the
// tests that check what an edit leaves in the saved design.

#include "design/DesignList.h"
#include "design/TldBase.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace designtest {

inline std::unique_ptr<TBaseList> SaveAndLoad(const std::vector<TldBase*>& entities)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("design.ldfx"));
    TXLDFHeader header;
    EXPECT_TRUE(SaveDesignDocument(file, BuildDesignDocument(header, entities)));
    QString error;
    auto list = LoadDesignList(file, &error);
    EXPECT_TRUE(list) << error.toStdString();
    return list;
}

// One entity's element as a saved design file holds it, and the design read
// back from that file.
struct TSavedEntity {
    QDomElement element;
    std::unique_ptr<TBaseList> list;
    QString Text(const char* child) const { return element.firstChildElement(QString::fromLatin1(child)).text(); }
    double Number(const char* child) const { return Text(child).toDouble(); }
    TldBase* back() const { return list && list->count() == 1 ? list->GetEntity(0) : nullptr; }
};

inline TSavedEntity SaveEntity(TldBase& e)
{
    TSavedEntity s;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("design.ldfx"));
    TXLDFHeader header;
    EXPECT_TRUE(SaveDesignDocument(file, BuildDesignDocument(header, std::vector<TldBase*>{&e})));
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QDomDocument doc;
    EXPECT_TRUE(bool(doc.setContent(&f)));
    s.element = doc.elementsByTagName(e.ElementName()).at(0).toElement();
    EXPECT_FALSE(s.element.isNull()) << "no " << e.ElementName().toStdString() << " in the saved design";
    QString error;
    s.list = LoadDesignList(file, &error);
    EXPECT_TRUE(s.list) << error.toStdString();
    return s;
}

} // namespace designtest
