#pragma once
// A colour button: shows its colour; its drop-down offers the basic colours
// and the system colour dialog.

#include "platform/Gdi.h"

#include <QPushButton>
#include <functional>

class TColorBtn : public QPushButton {
public:
    explicit TColorBtn(QWidget* parent = nullptr);
    plat::COLORREF color() const { return m_color; }
    void setColor(plat::COLORREF c);
    std::function<void()> OnChange;

private:
    plat::COLORREF m_color = 0;
};
