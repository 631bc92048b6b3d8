// Wrapped text drawn on bitmaps at screen and printer resolutions: every line
// stays inside its column, and the lines sit at the same places relative to
// the resolution. The 600 ppi picture is written for a look.
#include <gtest/gtest.h>

#include "foundation/TextFormat.h"
#include "platform/QPainterCanvas.h"

#include <QDir>
#include <QImage>
#include <random>

namespace {

QString Description(int length)
{
    static const QStringList words = {
        "Sandstone,", "fine", "to", "medium-grained,", "light", "grey,", "well", "sorted,", "sub-rounded",
        "quartz", "grains", "with", "traces", "of", "glauconite", "and", "pyrite;", "thin", "interbeds",
        "of", "dark", "grey", "fissile", "shale", "(2-5", "cm),", "calcareous", "cement,", "moderately",
        "hard.", "Porosity", "poor", "to", "fair,", "no", "visible", "oil", "stain."};
    std::mt19937 gen(11);
    QString s;
    int i = 0;
    while (s.size() < length) {
        if (!s.isEmpty())
            s += (gen() % 53 == 0) ? QStringLiteral("\r\n") : QStringLiteral(" ");
        s += words.at(i++ % words.size());
    }
    return s.left(length);
}

struct Drawn {
    QImage image;
    int lines = 0;
    int columnLeft = 0, columnRight = 0;
};

Drawn Draw(const QString& text, int dpi)
{
    const int margin = dpi / 10;
    const int column = int(1.75 * dpi + 0.5);
    plat::Font font;
    font.face = QStringLiteral("Arial");
    font.height = -int(9.0 * dpi / 72 + 0.5);
    // Measure first, then draw into a picture of the needed height.
    plat::BitmapCanvas probe(10, 10, dpi);
    TTextFormat measure(probe, font, 9, dpi);
    plat::Rect m{margin, margin, margin + column, margin};
    measure.DrawText(text, m, tfWordBreak | tfMeasureOnly);

    plat::BitmapCanvas canvas(column + 2 * margin, m.bottom + margin, dpi);
    canvas.setFont(font);
    canvas.setTextColor(plat::clBlack);
    TTextFormat tf(canvas, font, 9, dpi);
    plat::Rect r{margin, margin, margin + column, m.bottom};
    tf.DrawText(text, r, tfWordBreak);
    Drawn d;
    d.image = canvas.image().copy();
    d.lines = tf.LineCount();
    d.columnLeft = margin;
    d.columnRight = margin + column;
    return d;
}

bool Ink(QRgb p) { return qGray(p) < 128; }

} // namespace

TEST(TextFormatRender, LinesStayInTheColumnAtEveryResolution)
{
    const QString text = Description(3000);
    int lines96 = -1;
    for (int dpi : {96, 300, 600}) {
        const Drawn d = Draw(text, dpi);
        if (lines96 < 0)
            lines96 = d.lines;
        EXPECT_EQ(d.lines, lines96) << dpi;
        // No ink left of the column or beyond its right edge (a pixel of
        // glyph overhang allowed).
        int inkInside = 0, outside = 0;
        for (int y = 0; y < d.image.height(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(d.image.constScanLine(y));
            for (int x = 0; x < d.image.width(); ++x) {
                if (!Ink(row[x]))
                    continue;
                if (x < d.columnLeft - 1 || x > d.columnRight + dpi / 96)
                    ++outside;
                else
                    ++inkInside;
            }
        }
        EXPECT_EQ(outside, 0) << dpi;
        EXPECT_GT(inkInside, 1000) << dpi;
        if (dpi == 600) {
            const QString dir = QStringLiteral(CORVANE_BINARY_DIR) + "/test-output";
            QDir().mkpath(dir);
            EXPECT_TRUE(d.image.save(dir + "/text_column_600.png"));
        }
    }
}
