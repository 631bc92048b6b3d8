#pragma once
// The designer's six section views and its controller, for the tests of the
// designer's selection, mouse and clipboard.

#include "design/TestEntities.h"
#include "designer/Controller.h"

#include <array>
#include <memory>

namespace designtest {

// The designer's six section views and its controller.
struct DesignerModel {
    std::array<std::unique_ptr<TDesignSectionView>, kSectionCount> views;
    std::unique_ptr<TldController> controller;
    DesignerModel()
    {
        std::array<TDesignSectionView*, kSectionCount> raw{};
        for (int i = 0; i < kSectionCount; ++i) {
            views[std::size_t(i)] = std::make_unique<TDesignSectionView>(TDesignSection(i));
            raw[std::size_t(i)] = views[std::size_t(i)].get();
        }
        controller = std::make_unique<TldController>(raw);
    }
    ~DesignerModel()
    {
        for (auto& v : views)
            v->clear();
    }
    TDesignSectionView* view(TDesignSection s) const { return views[std::size_t(s)].get(); }
    // Creates an entity in a section at a pixel rectangle.
    template <class T>
    T* add(TDesignSection s, plat::Rect r)
    {
        controller->SetActiveSectionIndex(s);
        auto e = std::make_unique<T>(s);
        e->SetBoundsFromRect(r);
        return static_cast<T*>(view(s)->adopt(std::move(e)));
    }
};

} // namespace designtest
