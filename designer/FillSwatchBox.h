#pragma once
// The eight fill-style swatches of the fill bar dialog, drawn side by side
// in one box: a click picks a swatch, the picked one is outlined. Swatch
// 1 to 8 stands for the stored brush styles 0, 5, 4, 6, 7, 2, 3, 1
// (TBrushPicker::StyleOfSwatch).

#include <QWidget>
#include <functional>

class TFillSwatchBox : public QWidget {
public:
    explicit TFillSwatchBox(QWidget* parent = nullptr);

    int swatch() const { return m_swatch; }
    // Swatches outside 1 to 8 are ignored.
    void setSwatch(int swatch);
    // The swatch under x: Trunc(x / 28 + 0.999), held to 1 to 8.
    static int SwatchAt(int x);

    std::function<void()> OnChange;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    int m_swatch = 1;
};
