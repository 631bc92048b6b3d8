#pragma once
// Helpers of the setup dialog tests: a dialog's control by name, and a
// design saved and read back.

#include "design/DesignList.h"
#include "designer/SetupDialog.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace setuptest {

// The control registered under a name, as the asked widget type (nullptr
// when there is none or it is of another type).
template <class W>
W* Ctl(TEntitySetupDlg& d, const char* name)
{
    return dynamic_cast<W*>(d.Control(QString::fromLatin1(name)));
}

// Saves the entities as a design file and reads it back.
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

} // namespace setuptest
