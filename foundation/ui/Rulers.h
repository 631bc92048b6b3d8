#pragma once
// The ruler strip and the tracking scroll box shared by the log designer and
// the page-layout window.
//
// TSMRuler draws unit ticks and numbered labels along one edge, an optional
// coloured margin at each end and a one-pixel position line that follows the
// mouse; TScaledRuler adds a zoom factor. TScrollTrack is a scroll box that
// remembers its scroll positions, reports every change through an event and
// scrolls itself with the arrow, page, Home and End keys.

#include "platform/Gdi.h"

#include <QScrollArea>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

namespace plat {
class Canvas;
}

enum TSMDirection : int { smdHorizontalDown = 0, smdHorizontalUp = 1, smdVerticalLeft = 2, smdVerticalRight = 3 };
enum TSMMeasure : int { smmCentimetre = 0, smmInch = 1, smmPixels = 2 };

// One tick of a ruler's scale: its position along the ruler in pixels (not
// yet rounded), long or short, and its label (0: none).
struct TRulerTick {
    double position = 0;
    bool longTick = false;
    int label = 0;
};

// The ticks of a scaled ruler of the given length: steps and cycles by the
// measure, the first tick at offsetStart / scaler, up to length - offsetEnd.
std::vector<TRulerTick> ScaledRulerTicks(TSMMeasure measure, int pixelsPerInch, double scaler, int offsetStart,
                                         int offsetEnd, int length);
// The ticks of the plain ruler (whole-pixel steps, one long tick a cycle).
std::vector<TRulerTick> PlainRulerTicks(TSMMeasure measure, int pixelsPerInch, int offsetStart, int offsetEnd,
                                        int length);

class TSMRuler : public QWidget {
    Q_OBJECT
public:
    explicit TSMRuler(QWidget* parent = nullptr);

    TSMDirection Direction() const { return m_direction; }
    void SetDirection(TSMDirection d);
    TSMMeasure Measure() const { return m_measure; }
    void SetMeasure(TSMMeasure m);
    int MarginStart() const { return m_marginStart; }
    void SetMarginStart(int v);
    int MarginEnd() const { return m_marginEnd; }
    void SetMarginEnd(int v);
    plat::COLORREF MarginColor() const { return m_marginColor; }
    void SetMarginColor(plat::COLORREF c);
    int OffsetStart() const { return m_offsetStart; }
    void SetOffsetStart(int v);
    int OffsetEnd() const { return m_offsetEnd; }
    void SetOffsetEnd(int v);
    int Position() const { return m_position; }
    // Moves the position line when the change is at least PositionStep.
    void SetPosition(int p);
    plat::COLORREF PositionColor() const { return m_positionColor; }
    void SetPositionColor(plat::COLORREF c);
    int PositionStep() const { return m_positionStep; }
    void SetPositionStep(int s);
    plat::COLORREF Color() const { return m_color; }
    void SetColor(plat::COLORREF c);

    bool isHorizontal() const { return m_direction == smdHorizontalDown || m_direction == smdHorizontalUp; }
    // The scale and the position line onto a canvas of the control's size.
    void PaintTo(plat::Canvas& canvas);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    // The ticks of this ruler at its current length.
    virtual std::vector<TRulerTick> Ticks() const;
    virtual double ScaleDivisor() const { return 1.0; }

private:
    template <class T>
    void setAndRepaint(T& field, T value)
    {
        if (field != value) {
            field = value;
            update();
        }
    }
    TSMDirection m_direction = smdHorizontalUp;
    TSMMeasure m_measure = smmCentimetre;
    int m_marginStart = 0;
    int m_marginEnd = 0;
    plat::COLORREF m_marginColor = 0x808080;
    int m_offsetStart = 0;
    int m_offsetEnd = 0;
    int m_position = 0;
    plat::COLORREF m_positionColor = 0xFFFFFF;
    int m_positionStep = 1;
    plat::COLORREF m_color = 0xF0F0F0;
};

class TScaledRuler : public TSMRuler {
    Q_OBJECT
public:
    explicit TScaledRuler(QWidget* parent = nullptr) : TSMRuler(parent) {}
    double Scaler() const { return m_scaler; }
    // Values of 0 or less are refused; false then.
    bool SetScaler(double s);

protected:
    std::vector<TRulerTick> Ticks() const override;
    double ScaleDivisor() const override { return m_scaler; }

private:
    double m_scaler = 1.0;
};

class TScrollTrack : public QScrollArea {
    Q_OBJECT
    // The keys HandleKey takes, as QKeySequence's portable texts.
    Q_PROPERTY(QStringList ownKeys READ OwnKeys CONSTANT)
public:
    explicit TScrollTrack(QWidget* parent = nullptr);

    int HorizPos() const { return m_horizPos; }
    int VertPos() const { return m_vertPos; }
    // Set the scroll bar, then take its position and report it (also when
    // nothing changed).
    void SetHorizPos(int p);
    void SetVertPos(int p);
    int HorizRange() const;
    int VertRange() const;
    bool CanScrollHoriz() const;
    bool CanScrollVert() const;
    int Tag = 0;

    std::function<void(TScrollTrack*)> OnHorizMove;
    std::function<void(TScrollTrack*)> OnVertMove;

    // The key handling (Page Up/Down, Home, End, arrows); true when the key
    // was taken.
    bool HandleKey(int key);
    static QStringList OwnKeys();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void HorizMoved();
    void VertMoved();
    int m_horizPos = 0;
    int m_vertPos = 0;
};
