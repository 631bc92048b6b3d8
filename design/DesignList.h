#pragma once
// The list of the entities of one design, the design header, and the XML
// design file (.ldfx): reading, writing, header access and the queries the
// data editor makes of a design.

#include "design/DesignTypes.h"
#include "design/EntityFactory.h"
#include "platform/Gdi.h"

#include <QDomDocument>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TldBase;

// The header of a design (LDFX_HEADER). Defaults come from the settings.
class TXLDFHeader {
public:
    TXLDFHeader() { SetDefaults(); }
    void SetDefaults();

    QString id;                 // ID
    double pageHeight = 0;      // PAGEHEIGHT, inches
    double pageWidth = 0;       // PAGEWIDTH
    double header1Height = 0;   // HDR1_HT
    double header2Height = 0;   // HDR2_HT
    double footer1Height = 0;   // FTR1_HT
    double footer2Height = 0;   // FTR2_HT
    std::uint8_t orientation = 0; // ORIENTATION
    int snapGrid = 0;           // SNAP_GRID, 1/10000 inch
    bool gridShown = false;     // SNAP_GRID_ON
    bool snapOn = false;        // SNAP_ON
    bool unitsInches = true;    // INCHS
    bool report = false;        // RPT
    double reportHeight = 0;    // RPT_HT

    // Resets to the defaults, then reads the known children.
    bool LoadFromXML(const QDomElement& header);
    // Appends LDFX_HEADER as the first child of the root.
    void SaveToXML(QDomElement& root) const;
};

// Load status values.
enum TLoadStatus : int {
    lsOk = 0,
    lsEmptyDocument = -1,
    lsNotLdfx = -2,
    lsNoHeader = -3,
};

// The entities of one design in design order. A list made by loading a
// design file owns its entities; the designer's gDesignList only indexes the
// entities its section views own. An owning list is the target its loads
// place their entities in.
class TBaseList : public TEntityTarget {
public:
    explicit TBaseList(bool ownsEntities) : m_owns(ownsEntities) {}
    ~TBaseList() override;
    TBaseList(const TBaseList&) = delete;
    TBaseList& operator=(const TBaseList&) = delete;

    bool ownsEntities() const { return m_owns; }
    int count() const { return int(m_items.size()); }
    TldBase* GetEntity(int i) const { return m_items.at(std::size_t(i)); }
    const std::vector<TldBase*>& items() const { return m_items; }
    bool contains(const TldBase* e) const;
    // Appends an entity; an owning list takes it over.
    void add(std::unique_ptr<TldBase> entity);
    // Appends a reference (non-owning lists only).
    void addRef(TldBase* entity);
    // Removes the entry without freeing the entity.
    void remove(TldBase* entity);
    // Removes the entry and frees the entity when the list owns it (the
    // designer frees the entities its views own: TldController::DeleteEntity).
    void DeleteEntity(TldBase* entity);
    void clear();
    // The target of loads: appends to an owning list.
    void Place(std::unique_ptr<TldBase> entity) override;

    int loadStatus = 0;
    int fileVersion = 0;

    // Builds one entity from what the LAS import supplies and appends it
    // (owning lists): see MakeLasEntity. False for other type codes, and
    // false (nothing added) when the values cannot make the entity.
    bool CreateEntity(TEntityType type, const QString& name, const QString& caption, bool logarithmic,
                      double firstValue, double secondValue, double widthInches, double topInches,
                      double leftInches);

    // Reads an .ldfx document into the target (this list when none is
    // given) and the header. Non-element children of the root are skipped;
    // Abort on an unknown element ends only that section.
    bool LoadFromLDFX(const QDomDocument& doc, TXLDFHeader& header, QStringList* groupNames,
                      TEntityTarget* target = nullptr);
    QString GetLoadError() const;

private:
    bool m_owns;
    std::vector<TldBase*> m_items;
};

// Reader of older binary designs (.ldf), installed by their reader.
using TLdfReaderFn = std::function<bool(TBaseList&, const QString& file, TXLDFHeader&, QStringList* groups)>;
void SetLdfReader(TLdfReaderFn fn);

// Loads a design file into a new owning list, by extension (".ldfx", ".ldf");
// nullptr when the reader fails or the extension is neither. Malformed XML
// and a root child that is not a section raise exceptions (EXmlError,
// EDesignError). The last load error text is kept in lastError when given.
// A header picture the design stores but that cannot be read is named
// (NameUnreadablePictures) and kept as it is stored.
std::unique_ptr<TBaseList> LoadDesignList(const QString& fileName, QString* loadError = nullptr);
// Names, through the message routine, each header picture among the
// entities read from the design `fileName` whose stored picture cannot be
// read, with why.
void NameUnreadablePictures(const QString& fileName, const std::vector<TldBase*>& entities);


bool ReadDesignHeader(QString& fileName, TXLDFHeader& header);
bool WriteDesignHeader(const QString& fileName, const TXLDFHeader& header);

// Sorted distinct names of the entities feeding a data page of the type
// (with its related types); empty when the design cannot be loaded or holds
// none. For edit texts (1) groupNames receives the group names.
QStringList GetDesignEntityNames(const QString& fileName, int typeCode, QStringList* groupNames = nullptr);
// The data items a design needs: (name, type code) in design order.
using TDataEntity = std::pair<QString, TEntityType>;
void GetDesignDataEntities(const QString& fileName, std::vector<TDataEntity>& list);
std::vector<TDataEntity> DesignDataEntities(const TBaseList& list);

// True when every page kind's header and footer fit the page, or the user
// chose to go on.
bool CheckHeaderFooterFit(int header1Bottom, int header2Bottom, int footer1Bottom, int reportBottom,
                          int footer2Bottom, int pageLengthPixels);

// The entity the LAS import makes of its values: a static text (0) or a
// legend (31) in header 1, a scale bar (7) or a curve (8) in the body.
// Lengths in inches. nullptr for other type codes and when the values
// cannot make the entity.
std::unique_ptr<TldBase> MakeLasEntity(TEntityType type, const QString& name, const QString& caption,
                                       bool logarithmic, double firstValue, double secondValue, double widthInches,
                                       double topInches, double leftInches);

// MakeLasEntity handed to a target; false when nothing was made.
bool CreateLasEntity(TEntityTarget& target, TEntityType type, const QString& name, const QString& caption,
                     bool logarithmic, double firstValue, double secondValue, double widthInches, double topInches,
                     double leftInches);

// The section elements in file order.
extern const TDesignSection kDesignFileOrder[kSectionCount];
// The .ldfx document of a header and the entities, each in the section it
// lies in, sections in file order and entities in list order.
QDomDocument BuildDesignDocument(const TXLDFHeader& header, const std::vector<TldBase*>& entities);
QDomDocument BuildDesignDocument(const TXLDFHeader& header, const TBaseList& list);
// Writes a design document: the previous file is copied to ".~ldx" first,
// then the new text is written safely. False (with the error) on failure.
bool SaveDesignDocument(const QString& fileName, const QDomDocument& doc, QString* error = nullptr);

// The preview picture beside a design: header 1 and the body columns of
// the given entities drawn on a page picture, saved as "<name>.preview.jpg".
bool SavePreviewImage(const QString& designFileName, const TBaseList& list);
QString PreviewFileName(const QString& designFileName);
