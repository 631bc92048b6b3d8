// Fuzz harness: a page document printed and exported as the page program
// does it: printed on a PDF printer at 300 dpi (the printing path of the
// window and of pagenfold_doc --print-pdf, at a quarter of its resolution so
// that pictures on the page are not resampled to printer size for every
// input), exported as an enhanced and a Windows metafile, and drawn as a
// picture. Pattern fills and polygon clips meet printer-resolution sizes
// here.
#include "FuzzSupport.h"

#include "pagelayout/QWPage.h"
#include "pagelayout/QWPageOutput.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString file = fuzz::WriteInput("print.qw6", data, size);
    try {
        qw::TQWPage page;
        if (!page.LoadFromFile(file, false))
            return 0;
        const double inches = std::max(1.0, double(page.Sheet.width()) / std::max(1, page.PageXResolution)) *
                              std::max(1.0, double(page.Sheet.height()) / std::max(1, page.PageYResolution));
        // A sheet of a few hundred square inches (a large plotter sheet) is
        // printed; the legitimate drawing of a larger one takes longer than
        // the fuzzer's time-out.
        if (inches <= 400) {
            QBuffer pdf;
            pdf.open(QIODevice::WriteOnly);
            QPdfWriter printer(&pdf);
            printer.setResolution(300);
            const QSizeF sheet(std::max(1.0, double(page.Sheet.width()) / std::max(1, page.PageXResolution)),
                               std::max(1.0, double(page.Sheet.height()) / std::max(1, page.PageYResolution)));
            printer.setPageLayout(QPageLayout(QPageSize(sheet, QPageSize::Inch, QString(), QPageSize::ExactMatch),
                                              QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
            QString error;
            (void)qw::PrintPage(page, printer, 100, &error);
        }
        (void)qw::BuildMetafile(page, true);
        (void)qw::BuildMetafile(page, false);
        // At up to 150 dpi, less where the picture would pass 4M pixels.
        const int dpi = std::clamp(int(std::sqrt(double(1 << 22) / inches)), 1, 150);
        (void)qw::RenderPageBitmap(page, qw::SheetPixelsX(page, dpi), qw::SheetPixelsY(page, dpi), dpi);
    }
    FUZZ_REFUSED
    return 0;
}
