#pragma once
// The raster log calibrator's model: two clicked picture rows of known depth
// give the depth of every picture row; the picture is then clipped to the
// calibration points, to two more clicked rows, or to its whole height, and
// the depths of the clipped part's top and base are handed back with its
// rows. The windows that ask the user live in LogCalForm.

#include <QString>
#include <functional>

// A calibration: the depths of two picture rows.
struct TLogCalibration {
    double topDepth = 0;
    double baseDepth = 0;
    int topRow = -1;
    int baseRow = -1;
};

// Clips the calibration to rows a (top) and b (base): with g the depth per
// row, the base depth moves by round(g x (base row - b)) and the top depth by
// round(g x (a - top row)), rounded halves to even, so depths move by whole
// units. False (nothing changed) when both calibration rows are the same,
// which gives no depth per row, or when a clipped depth is beyond what a
// number holds.
bool ClipLogCalibration(TLogCalibration& c, int a, int b);

// What the calibrator asks while the user clicks.
struct TLogCalPrompts {
    // The depth prompt (clipMode: a clip point, no depth asked); true on OK
    // with the depth.
    std::function<bool(bool clipMode, double& depth)> depth;
    // The clipping choice: 0 clip on the calibration points, 1 add two clip
    // points, 2 no clipping.
    std::function<int()> clipChoice;
    // Told when a click is refused.
    std::function<void(const QString& text)> refuse;
};

class TLogCalibrator {
public:
    // The picture's height in rows, for "No Clipping".
    explicit TLogCalibrator(int pictureHeight) : m_height(pictureHeight) {}

    // The caller's depths, and its rows when they differ.
    void Start(double topDepth, double baseDepth, int topRow, int baseRow);

    // 0 the top point, 1 the base point, 2 the top clip point, 3 the base clip
    // point.
    int State() const { return m_state; }
    QString Prompt() const;
    // A click on picture row `row`; true once the calibration is complete.
    bool Click(int row, const TLogCalPrompts& prompts);

    bool Accepted() const { return m_accepted; }
    const TLogCalibration& Result() const { return m_cal; }
    // The rows marked on the picture (-1: none).
    int TopRow() const { return m_cal.topRow; }
    int BaseRow() const { return m_cal.baseRow; }
    int ClipTopRow() const { return m_clipTop; }

private:
    void finish(int a, int b);

    TLogCalibration m_cal;
    int m_height = 0;
    int m_state = 0;
    int m_clipTop = -1;
    bool m_accepted = false;
};
