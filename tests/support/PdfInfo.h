#pragma once
// The page count and first page size of a PDF file, as pdfinfo reports them.

#include <QProcess>
#include <QRegularExpression>
#include <QString>

namespace testsupport {

struct PdfInfo {
    int pages = 0;
    double widthPts = 0, heightPts = 0;
};

inline PdfInfo ReadPdfInfo(const QString& pdf)
{
    PdfInfo info;
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(60000);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    if (pages.hasMatch())
        info.pages = pages.captured(1).toInt();
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(out);
    if (size.hasMatch()) {
        info.widthPts = size.captured(1).toDouble();
        info.heightPts = size.captured(2).toDouble();
    }
    return info;
}

} // namespace testsupport
