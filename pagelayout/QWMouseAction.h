#pragma once
// The page window's tool state: the current tool step. Each tool has an even
// action number N and N + 1 while it is being used; the zoom tool is 1,
// moving 2 and a handle drag 3. Changes are reported through OnChange.

#include <cstdint>
#include <functional>

namespace qw {

// Action numbers of the tools.
enum TToolAction : int {
    taSelect = 0,
    taZoom = 1,
    taMove = 2,
    taHandleDrag = 3,
    taSymbol = 4,
    taLine = 6,
    taPolyline = 8,
    taPolygon = 10,
    taRectangle = 12,
    taText = 14,
    taTextBlock = 16,
    taGeomira = 18,
    taRaster = 20,
    taWorldRaster = 22,
    taPatternLegend = 24,
    taSymbolLegend = 26,
    taColorLegend = 28,
    taScaleBar = 30,
};

class TMouseEvent {
public:
    std::function<void(TMouseEvent*)> OnChange;

    void SetAction(std::uint8_t n)
    {
        if (n != m_action) {
            m_action = n;
            if (OnChange)
                OnChange(this);
        }
    }
    void SetActionNumber(int n) { SetAction(std::uint8_t(n)); }
    std::uint8_t GetAction() const { return m_action; }
    static int ToAction(int n) { return n; }
    void NextStep() { ++m_action; }

private:
    std::uint8_t m_action = 0;
};

// Snapping applies to the handle drag and to every creation tool in both of
// its steps (actions 3 to 31).
inline bool SnapApplies(int action) { return action >= 3 && action <= 31; }

} // namespace qw
