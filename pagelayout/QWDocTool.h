#pragma once
// The page-document tool (pagenfold_doc), kept in the library so that tests
// run it in-process:
//   pagenfold_doc FILE                      dumps the document as text
//   pagenfold_doc FILE --resave OUT         loads it and saves it as OUT
//   pagenfold_doc FILE --png OUT --dpi N    renders the page as a PNG picture
//   pagenfold_doc FILE --export OUT [--dpi N]  the window's picture export
//                                           (.emf, .wmf, .bmp, .jpg, .png)
//   pagenfold_doc FILE --print-pdf OUT      prints the page to a PDF file
//   pagenfold_doc FILE --print OUT          prints the page as the window does
//                                           on the program's printer (the PDF
//                                           file printer without print queues)
//                                           to the file OUT
//   pagenfold_doc --script S --save OUT     runs a page script onto a new page
//   pagenfold_doc --place P --save OUT      places a picture as the log
//                                           program's hand-over does
// A refused document gives its message on standard error and exit code 1;
// wrong arguments exit with 2.

#include <QImage>
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace qw {

class TQWPage;

// The text dump: page size, layers, then one line per object with its type
// id, layer, bounds, pen and fill.
QString DumpPage(const TQWPage& page);
// The page's objects on visible layers drawn through a picture context at
// dpi pixels per inch onto a white picture of the sheet's size. A null
// picture when that size is zero or above the picture limit. What the
// objects could not draw (a picture, a plot) goes to `failures`, each
// naming the file and why; without it, it is noted with the page's drawing
// problems.
QImage RenderPage(const TQWPage& page, int dpi, QStringList* failures = nullptr);
// Runs the tool on its arguments (without the program name).
int RunPageDocTool(const QStringList& args, QTextStream& out, QTextStream& err);

} // namespace qw
