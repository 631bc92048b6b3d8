#pragma once
// Saves design entities as a design file and reads the file back, for the
// tests that check what an edit leaves in the saved design.

#include "design/DesignList.h"
#include "design/TldBase.h"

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

} // namespace designtest
