// Fuzz harness: an XML design (.ldfx; the corpus keeps them as .xml, apart
// from the designs the design tests load), loaded, every entity painted on
// a page bitmap as the designer's preview paints it, then a small data file
// compiled with it and the first page of the log drawn.
#include "FuzzSupport.h"

#include "design/DesignList.h"
#include "design/TldBase.h"
#include "platform/QPainterCanvas.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString file = fuzz::WriteInput("fuzz.ldfx", data, size);
    std::unique_ptr<TBaseList> list;
    try {
        QString error;
        list = LoadDesignList(file, &error);
    }
    FUZZ_REFUSED
    if (!list)
        return 0;
    plat::BitmapCanvas canvas(816, 400);
    for (const TldBase* e : list->items()) {
        const plat::Rect r = e->GetContainerRect();
        if (IsHeaderEntityType(e->type()))
            e->Draw(canvas, r);
        else
            e->Draw(canvas, plat::Rect{r.left, 100, r.right, 300});
    }
    fuzz::CompileAndRender(fuzz::SourceFile("tests/fuzz/data/design_probe.dat"), file, 1);
    return 0;
}
