// Every header and footer item, body line and text column kind: a design
// holding one of each with non-default values in every field keeps them
// through save and load and saves to the same bytes again.
#include <gtest/gtest.h>

#include "ItemKindsTable.h"
#include "design/BodyLines.h"
#include "design/DesignList.h"
#include "design/EntityFactory.h"
#include "design/HeaderItems.h"
#include "design/HeaderTexts.h"
#include "design/TextColumns.h"
#include "foundation/XmlNodes.h"
#include "platform/QPainterCanvas.h"
#include "platform/RecordingCanvas.h"

#include <QDir>
#include <QImage>
#include <functional>

using namespace designtest;

TEST(ItemKinds, EveryKindIsRegisteredUnderItsElementAndTypeCode)
{
    for (const Kind& k : Kinds()) {
        // The table is followed both ways: from the element name to an object, and from the type
        // code of that object back to the same name.
        auto e = Create(k.element, k.section);
        ASSERT_TRUE(e) << k.element;
        EXPECT_EQ(e->ElementName(), QLatin1String(k.element));
        EXPECT_EQ(EntityElementName(e->type()), QLatin1String(k.element));
        EXPECT_EQ(FindEntityClassByType(e->type())->elementName, QLatin1String(k.element));
    }
}

TEST(ItemKinds, EveryFieldSurvivesSaveAndLoadAndSavingAgainGivesTheSameBytes)
{
    TBaseList original(true);
    for (const Kind& k : Kinds()) {
        auto e = Create(k.element, k.section);
        ASSERT_TRUE(e) << k.element;
        k.fill(*e);
        // Every field really differs from what a new entity holds.
        auto fresh = Create(k.element, k.section);
        // A field left at its default would look preserved even if saving skipped it, so each
        // listed key must differ from a fresh entity.
        for (const char16_t* key : k.keys) {
            const QVariant v = e->FieldValue(key);
            // A mistyped key gives an invalid value on both sides, which would compare equal after
            // loading and hide the mistake.
            ASSERT_TRUE(v.isValid()) << k.element << " " << QString::fromUtf16(key).toStdString();
            EXPECT_NE(v, fresh->FieldValue(key)) << k.element << " " << QString::fromUtf16(key).toStdString();
        }
        original.add(std::move(e));
    }

    const QByteArray first = Save(original);
    // Saving must not change the design it writes.
    EXPECT_EQ(Save(original), first) << "saving twice";
    auto loaded = Load(first);
    ASSERT_EQ(loaded->count(), int(Kinds().size()));

    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.element);
        const TldBase* a = ByElement(original, k.element);
        // The lookup goes by element name, which works because the design holds just one item of
        // each kind.
        const TldBase* b = ByElement(*loaded, k.element);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(b->type(), a->type());
        EXPECT_EQ(b->section(), k.section);
        EXPECT_EQ(b->entityName(), a->entityName());
        EXPECT_EQ(b->GetContainerRect(), a->GetContainerRect());
        // The pixel rects above are rounded, so a small loss in the written inches would not show
        // there; the locations are compared almost exactly for that reason.
        EXPECT_NEAR(b->location().left, a->location().left, 1e-12);
        EXPECT_NEAR(b->location().top, a->location().top, 1e-12);
        EXPECT_NEAR(b->location().right, a->location().right, 1e-12);
        EXPECT_NEAR(b->location().bottom, a->location().bottom, 1e-12);
        for (const char16_t* key : k.keys)
            EXPECT_EQ(b->FieldValue(key), a->FieldValue(key)) << QString::fromUtf16(key).toStdString();
    }
    EXPECT_EQ(Save(*loaded), first) << "a loaded design saves to the bytes it was read from";
    // One more round shows that the result is stable and does not drift with each load and save.
    auto again = Load(Save(*loaded));
    EXPECT_EQ(Save(*again), first);
}
