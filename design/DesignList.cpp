/*
 * Loads, saves and queries log designs. LoadDesignList chooses the reader by file extension: .ldfx
 * goes through XML and LoadFromLDFX, .ldf through the binary reader, and the result is a list that
 * owns its entities, from which the name and data queries work. Saving runs the other way, with
 * BuildDesignDocument making the XML and SaveDesignDocument putting it on disk. TXLDFHeader
 * carries the page setup and can also be read or replaced alone in an existing file. The fit check
 * and the preview take their page layout from the current design settings, not from a header.
 */
#include "design/DesignList.h"

#include "design/DesignGlobals.h"
#include "design/DesignSettings.h"
#include "design/FieldValues.h"
#include "design/HeaderItems.h"
#include "design/LdfFile.h"
#include "design/TldBase.h"
#include "foundation/Messages.h"
#include "foundation/NumberText.h"
#include "foundation/Settings.h"
#include "foundation/Status.h"
#include "foundation/XmlNodes.h"
#include "platform/FileRead.h"
#include "platform/Numeric.h"
#include "platform/QPainterCanvas.h"
#include "platform/Responder.h"
#include "platform/SafeFile.h"
#include "platform/Screen.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

// ---------------------------------------------------------------------------
// Header

void TXLDFHeader::SetDefaults()
{
    // Page size, orientation and grid start from the current design settings, while the pane and
    // report heights start at 0.
    const TDesignSettings s = CurrentDesignSettings();
    id = QStringLiteral("2007.0");
    pageHeight = s.pageHeight;
    pageWidth = s.pageWidth;
    header1Height = header2Height = footer1Height = footer2Height = 0;
    orientation = s.orientation;
    snapGrid = s.gridSize;
    gridShown = s.gridOn;
    snapOn = s.snapOn;
    unitsInches = s.unitInchs;
    report = s.report;
    reportHeight = 0;
}

namespace {
// A page size in inches within the page bounds (PageSizeInBounds); any other
// value is refused with a conversion error naming the element.
double PageSizeField(const QDomElement& c)
{
    const double v = StrToFloatStrict(c.text());
    // The refusal is a conversion error, so LoadDesignList and ReadDesignHeader can add the file
    // name to it like any other bad value.
    if (!PageSizeInBounds(v))
        throw EConvertError(c.tagName()
                            + QStringLiteral(" value %1 is no page size: %2.").arg(c.text().trimmed(), PageSizeBoundsText()));
    return v;
}
} // namespace

bool TXLDFHeader::LoadFromXML(const QDomElement& h)
{
    // Starting from the defaults means that an absent element takes the current setting and not a
    // value left from an earlier load. Failure shows only as an exception, which leaves the fields
    // before the bad element already changed.
    SetDefaults();
    for (const QDomElement& c : XmlChildElements(h)) {
        const QString t = c.text();
        if (XmlNameIs(c, u"ID"))
            id = t;
        else if (XmlNameIs(c, u"PAGEHEIGHT"))
            pageHeight = PageSizeField(c);
        else if (XmlNameIs(c, u"PAGEWIDTH"))
            pageWidth = PageSizeField(c);
        else if (XmlNameIs(c, u"HDR1_HT"))
            header1Height = StrToFloatStrict(t);
        else if (XmlNameIs(c, u"HDR2_HT"))
            header2Height = StrToFloatStrict(t);
        else if (XmlNameIs(c, u"FTR1_HT"))
            footer1Height = StrToFloatStrict(t);
        else if (XmlNameIs(c, u"FTR2_HT"))
            footer2Height = StrToFloatStrict(t);
        else if (XmlNameIs(c, u"RPT"))
            report = XmlTextToBool(t);
        else if (XmlNameIs(c, u"RPT_HT"))
            reportHeight = StrToFloatStrict(t);
        else if (XmlNameIs(c, u"ORIENTATION"))
            orientation = XmlFieldByte(c, 0, 1); // 0 portrait, 1 landscape
        else if (XmlNameIs(c, u"SNAP_GRID"))
            snapGrid = XmlTextToInt(t);
        else if (XmlNameIs(c, u"SNAP_GRID_ON"))
            gridShown = XmlTextToBool(t);
        else if (XmlNameIs(c, u"SNAP_ON"))
            snapOn = XmlTextToBool(t);
        else if (XmlNameIs(c, u"INCHS"))
            unitsInches = XmlTextToBool(t);
    }
    return true;
}

void TXLDFHeader::SaveToXML(QDomElement& root) const
{
    QDomElement h = root.ownerDocument().createElement(QStringLiteral("LDFX_HEADER"));
    // The header goes in front of whatever the root already holds. WriteDesignHeader relies on
    // this when it puts a new header into a document that has its sections; in an empty root it
    // simply becomes the first child.
    root.insertBefore(h, root.firstChild());
    XmlAddText(h, QStringLiteral("ID"), id);
    XmlAddFloat(h, QStringLiteral("PAGEHEIGHT"), pageHeight);
    XmlAddFloat(h, QStringLiteral("PAGEWIDTH"), pageWidth);
    XmlAddFloat(h, QStringLiteral("HDR1_HT"), header1Height);
    XmlAddFloat(h, QStringLiteral("HDR2_HT"), header2Height);
    XmlAddFloat(h, QStringLiteral("FTR1_HT"), footer1Height);
    XmlAddFloat(h, QStringLiteral("FTR2_HT"), footer2Height);
    XmlAddBool(h, QStringLiteral("RPT"), report);
    XmlAddFloat(h, QStringLiteral("RPT_HT"), reportHeight);
    XmlAddInt(h, QStringLiteral("ORIENTATION"), orientation);
    XmlAddInt(h, QStringLiteral("SNAP_GRID"), snapGrid);
    XmlAddBool(h, QStringLiteral("SNAP_GRID_ON"), gridShown);
    XmlAddBool(h, QStringLiteral("SNAP_ON"), snapOn);
    XmlAddBool(h, QStringLiteral("INCHS"), unitsInches);
}

// ---------------------------------------------------------------------------
// List

TBaseList::~TBaseList()
{
    clear();
}

// Compares addresses only and does not look into the entity.
bool TBaseList::contains(const TldBase* e) const
{
    return std::find(m_items.begin(), m_items.end(), e) != m_items.end();
}

void TBaseList::add(std::unique_ptr<TldBase> entity)
{
    // A list that does not own its entities would not delete this one later. On the throw the
    // unique_ptr still holds the entity and frees it.
    if (!m_owns)
        throw std::logic_error("an entity handed to a list that does not own its entities");
    m_items.push_back(entity.release());
}

void TBaseList::Place(std::unique_ptr<TldBase> entity)
{
    add(std::move(entity));
}

void TBaseList::addRef(TldBase* entity)
{
    // The reverse of add: an owning list would delete an entity that belongs to someone else.
    if (m_owns)
        throw std::logic_error("an entity reference handed to an owning list");
    m_items.push_back(entity);
}

void TBaseList::remove(TldBase* entity)
{
    // The entity itself stays alive, even when the list owns its entities; the caller then has to
    // see to its deletion.
    std::erase(m_items, entity);
}

void TBaseList::DeleteEntity(TldBase* entity)
{
    // A pointer that is not in the list is ignored, so an owning list deletes only what it holds.
    if (!contains(entity))
        return;
    // Taken out before the delete, so that the list does not hold a dangling pointer while the
    // destructor runs. A list without ownership stops after this step.
    remove(entity);
    if (m_owns)
        delete entity;
}

void TBaseList::clear()
{
    // The swap empties the list first, so it holds no half-deleted entities while the destructors
    // run.
    std::vector<TldBase*> old;
    old.swap(m_items);
    if (m_owns)
        for (TldBase* e : old)
            delete e;
}

bool TBaseList::LoadFromLDFX(const QDomDocument& doc, TXLDFHeader& header, QStringList* groupNames,
                             TEntityTarget* target)
{
    loadStatus = lsOk;
    // Without a separate target the list receives the entities itself. It is not cleared here, so
    // they are added to those already present.
    if (!target)
        target = this;
    const QDomElement root = doc.documentElement();
    // Tested before the root's name, so a root without child elements counts as empty whatever it
    // is called.
    if (root.isNull() || XmlChildElements(root).isEmpty()) {
        loadStatus = lsEmptyDocument;
        return false;
    }
    if (!XmlNameIs(root, u"LDFX")) {
        loadStatus = lsNotLdfx;
        return false;
    }
    bool headerRead = false;
    // Comments, processing instructions and white space between the
    // elements are not parts of the design.
    for (const QDomElement& child : XmlChildElements(root)) {
        TDesignSection section = dsBody;
        if (XmlNameIs(child, u"LDFX_HEADER")) {
            header.LoadFromXML(child);
            headerRead = true;
        } else if (SectionFromElementName(child.tagName(), section)) {
            // Abort on an unknown item ends only this section.
            LoadEntities(child, section, *target, groupNames);
        } else {
            throw EDesignError(child.tagName() + QStringLiteral(" is not a valid parent."));
        }
    }
    // Noticed only after the walk, so the entities have been placed by then although the result is
    // false; LoadDesignList discards its list in that case. The header may stand anywhere among
    // the sections.
    if (!headerRead)
        loadStatus = lsNoHeader;
    return loadStatus == lsOk;
}

QString TBaseList::GetLoadError() const
{
    // The texts lack a subject and read on from a file name. A status of lsOk gives an empty
    // string.
    switch (loadStatus) {
    case lsEmptyDocument: return QStringLiteral("is an Empty Document");
    case lsNotLdfx: return QStringLiteral("is not an LDFX Header");
    case lsNoHeader: return QStringLiteral("has an invalid header");
    default: return {};
    }
}

// ---------------------------------------------------------------------------
// Files

namespace {

TLdfReaderFn& LdfReader()
{
    // A local static is created at the first call, so SetLdfReader also works when it is called
    // during the static initialisation of another source file.
    static TLdfReaderFn fn;
    return fn;
}

QString Extension(const QString& fileName)
{
    // "Well.LDFX" gives ".ldfx". A name without a suffix gives a lone ".", which matches neither
    // design form.
    return QLatin1Char('.') + QFileInfo(fileName).suffix().toLower();
}

QString BackupName(const QString& fileName)
{
    const QFileInfo fi(fileName);
    // Cuts the suffix and its dot: "Well.ldfx" has 9 characters, 9 - 4 - 1 leaves "Well", and the
    // backup is "Well.~ldx" in the same folder.
    const QString base = fi.suffix().isEmpty() ? fi.fileName() : fi.fileName().left(fi.fileName().size() - fi.suffix().size() - 1);
    return fi.dir().filePath(base + QStringLiteral(".~ldx"));
}

// Sorted without regard to case, each name once.
QStringList SortedDistinct(QStringList names)
{
    // Names that differ only in case are ordered by exact comparison, which fixes the spelling
    // that is kept: of "Gamma" and "GAMMA" it is "GAMMA".
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    // After the sort equal names are neighbours, so comparing with the last one kept is enough.
    QStringList out;
    for (const QString& n : names)
        if (out.isEmpty() || out.last().compare(n, Qt::CaseInsensitive) != 0)
            out << n;
    return out;
}

TEntityTypeSet RelatedTypes(int code)
{
    // Maps a requested code to the entity types whose names answer it. The code itself need not be
    // among them: 17 gives 8 and 24. A code without a group stands for itself alone.
    switch (code) {
    case 1: return {1};
    case 5: case 6: case 27: return {5, 6};
    case 8: case 17: case 24: return {8, 24};
    case 9: case 18: return {9, 22, 33};
    case 34: return {8, 9, 24};
    default: return {code};
    }
}

} // namespace

void SetLdfReader(TLdfReaderFn fn)
{
    // The function set here takes the place of LoadFromLDF in LoadDesignList; an empty one brings
    // LoadFromLDF back.
    LdfReader() = std::move(fn);
}

std::unique_ptr<TBaseList> LoadDesignList(const QString& fileName, QString* loadError)
{
    const QString ext = Extension(fileName);
    // The list owns its entities, so each early return or exception below frees whatever was
    // loaded so far.
    auto list = std::make_unique<TBaseList>(true);
    TXLDFHeader header;
    QStringList groups;
    bool ok = false;
    if (ext == QLatin1String(".ldfx")) {
        const QDomDocument doc = XmlLoadFile(fileName);
        // Both handlers add the file name. A range error keeps its type, while any other
        // conversion error becomes an EDesignError, so callers must expect exceptions as well as a
        // null result.
        try {
            ok = list->LoadFromLDFX(doc, header, &groups, nullptr);
        } catch (const EFieldRangeError& e) {
            throw EFieldRangeError(QDir::toNativeSeparators(fileName) + QStringLiteral(": ") + e.message());
        } catch (const EConvertError& e) {
            // A value that is not a number refuses the design, naming it.
            throw EDesignError(QStringLiteral("The design [") + fileName + QStringLiteral("] holds a bad value: ") +
                               QString::fromUtf8(e.what()));
        }
    } else if (ext == QLatin1String(".ldf")) {
        if (LdfReader())
            ok = LdfReader()(*list, fileName, header, &groups);
        else
            ok = LoadFromLDF(*list, fileName, header, &groups, TLdfConvertAnswer::Ask, loadError);
        // The binary form returns here, so the error text and the picture warnings below concern
        // .ldfx only.
        HideStatus();
        return ok ? std::move(list) : nullptr;
    } else {
        if (loadError)
            *loadError = QStringLiteral("is not a design file");
        return nullptr;
    }
    HideStatus();
    // The error text must be fetched before the return, which destroys the list and its status.
    if (!ok) {
        if (loadError)
            *loadError = list->GetLoadError();
        return nullptr;
    }
    // Unreadable pictures only raise warnings; the design is still returned.
    NameUnreadablePictures(fileName, list->items());
    return list;
}

void NameUnreadablePictures(const QString& fileName, const std::vector<TldBase*>& entities)
{
    // Each entry has the form "name: reason" and is split at the first ": " only. "logo.bmp: open
    // failed: denied" gives the name "logo.bmp" and the reason "open failed: denied".
    for (const QString& picture : UnreadableHeaderPictures(entities))
        ShowWarning(QStringLiteral("The header picture %1 of the design [%2] cannot be read: %3")
                        .arg(picture.section(QStringLiteral(": "), 0, 0), QDir::toNativeSeparators(fileName),
                             picture.section(QStringLiteral(": "), 1)));
}

bool ReadDesignHeader(QString& fileName, TXLDFHeader& header)
{
    // Reads the page setup without building any entities. A wrong extension, root or missing
    // header returns false, whereas a bad value in the header throws, as it does in
    // LoadDesignList.
    if (Extension(fileName) == QLatin1String(".ldf"))
        return ReadLdfHeader(fileName, header);
    if (Extension(fileName) != QLatin1String(".ldfx"))
        return false;
    const QDomDocument doc = XmlLoadFile(fileName);
    const QDomElement root = doc.documentElement();
    if (!XmlNameIs(root, u"LDFX"))
        return false;
    const QDomElement h = XmlFindChild(root, u"LDFX_HEADER");
    if (h.isNull())
        return false;
    try {
        header.LoadFromXML(h);
    } catch (const EFieldRangeError& e) {
        // A value outside its range refuses the design, naming the file.
        throw EFieldRangeError(QDir::toNativeSeparators(fileName) + QStringLiteral(": ") + e.message());
    } catch (const EConvertError& e) {
        throw EDesignError(QStringLiteral("The design [") + fileName + QStringLiteral("] holds a bad value: ") +
                           QString::fromUtf8(e.what()));
    }
    return true;
}

bool WriteDesignHeader(const QString& fileName, const TXLDFHeader& header)
{
    if (Extension(fileName) == QLatin1String(".ldf")) {
        // A design that cannot be read or written says why, as below.
        QString error;
        // An empty error text means a plain refusal, which is passed on as false without a
        // warning.
        if (WriteLdfHeader(fileName, header, &error))
            return true;
        if (!error.isEmpty())
            ShowWarning(error);
        return false;
    }
    if (Extension(fileName) != QLatin1String(".ldfx"))
        return false;
    QDomDocument doc = XmlLoadFile(fileName);
    QDomElement root = doc.documentElement();
    if (!XmlNameIs(root, u"LDFX"))
        return false;
    // Each header found is taken out so that exactly one remains after SaveToXML. A file that had
    // none is refused and stays as it was, because nothing has been written yet.
    bool found = false;
    for (const QDomElement& c : XmlChildElements(root))
        if (XmlNameIs(c, u"LDFX_HEADER")) {
            root.removeChild(c);
            found = true;
        }
    if (!found)
        return false;
    // Only the header is rebuilt; the section elements go back as they were read.
    header.SaveToXML(root);
    QString error;
    if (!XmlSaveFile(fileName, doc, &error)) {
        ShowWarning(error);
        return false;
    }
    return true;
}

QStringList GetDesignEntityNames(const QString& fileName, int typeCode, QStringList* groupNames)
{
    // Cleared first, so that it is empty on the early returns too.
    if (groupNames)
        groupNames->clear();
    std::unique_ptr<TBaseList> list;
    // A design that fails to load counts as one without names; the reason is not passed on.
    try {
        list = LoadDesignList(fileName);
    } catch (const std::exception&) {
        return {};
    }
    if (!list)
        return {};
    // The mask drops the highest bit of a code byte: 136 becomes 8, which stands for types 8 and
    // 24.
    const TEntityTypeSet types = RelatedTypes(typeCode & 0x7F);
    QStringList names;
    QStringList groups;
    for (const TldBase* e : list->items()) {
        if (types.contains(e->type()))
            names << e->DataNames();
        if (e->type() == etEditText)
            groups << e->FieldValue(u"GROUP").toString();
    }
    // Groups are handed out only when edit texts were asked for; for other codes the caller's list
    // stays empty.
    if (groupNames && (typeCode & 0x7F) == etEditText)
        *groupNames = SortedDistinct(groups);
    return SortedDistinct(names);
}

std::vector<TDataEntity> DesignDataEntities(const TBaseList& list)
{
    // Entities of these types are reported under their own name and type by the default branch,
    // provided they have a name.
    static const TEntityTypeSet plain{1, 5, 6, 9, 10, 11, 12, 13, 15, 16, 22, 23, 25, 26, 28, 32, 33};
    std::vector<TDataEntity> out;
    for (const TldBase* e : list.items()) {
        const QString name = e->entityName();
        switch (e->type()) {
        case etCurve:
            if (name.isEmpty())
                break;
            // A curve with TRUEDEPTH set is reported as a scale bar and not as a curve. Otherwise
            // a SCALE of 2 gives two entries under the same name, the scale table before the
            // curve, and other values give the curve alone.
            if (e->FieldValue(u"TRUEDEPTH").toBool()) {
                out.emplace_back(name, etScaleBar);
            } else if (e->FieldValue(u"SCALE").toInt() == 2) {
                out.emplace_back(name, etUserScaleTable);
                out.emplace_back(name, etCurve);
            } else {
                out.emplace_back(name, etCurve);
            }
            break;
        case etScaleBar:
            // A scale bar counts only with a name and a STYLE of 2.
            if (!name.isEmpty() && e->FieldValue(u"STYLE").toInt() == 2)
                out.emplace_back(name, etScaleBar);
            break;
        case etCrossPlot:
            // A cross plot gives one entry for each of its data names. Repeated names are not
            // merged here, unlike in GetDesignEntityNames.
            for (const QString& n : e->DataNames())
                out.emplace_back(n, etCrossPlot);
            break;
        default:
            if (plain.contains(e->type()) && !name.isEmpty())
                out.emplace_back(name, e->type());
        }
    }
    return out;
}

void GetDesignDataEntities(const QString& fileName, std::vector<TDataEntity>& list)
{
    // An empty result can mean a design without data entities or one that failed to load; the
    // caller cannot tell them apart.
    list.clear();
    std::unique_ptr<TBaseList> design;
    try {
        design = LoadDesignList(fileName);
    } catch (const std::exception&) {
        return;
    }
    if (design)
        list = DesignDataEntities(*design);
}

bool CheckHeaderFooterFit(int header1Bottom, int header2Bottom, int footer1Bottom, int reportBottom,
                          int footer2Bottom, int pageLengthPixels)
{
    const TDesignSettings s = CurrentDesignSettings();
    // Continuous paper has no page length to exceed.
    if (s.continuous)
        return true;
    const int m = plat::RoundHalfEven(plat::Screen::pixelsPerInch() * s.headerMargin);
    // Choice 1 or 2 picks that pane and any other choice adds nothing; each pane used brings one
    // margin. With m = 24, a header of 300 and a footer of 150 take 324 + 174 = 498 pixels.
    auto band = [&](int headerChoice, int footerChoice) {
        std::int64_t length = 0;
        if (headerChoice == 1)
            length += header1Bottom + m;
        else if (headerChoice == 2)
            length += header2Bottom + m;
        if (footerChoice == 1)
            length += footer1Bottom + m;
        else if (footerChoice == 2)
            length += footer2Bottom + m;
        return length;
    };
    QStringList kinds;
    // The report header is measured by itself, without a margin. In all four tests a length equal
    // to the page still fits.
    if (reportBottom > pageLengthPixels)
        kinds << QStringLiteral("Report Header");
    if (band(s.headerPage1, s.footerPage1) > pageLengthPixels)
        kinds << QStringLiteral("First Page");
    if (band(s.headerPage2, s.footerPage2) > pageLengthPixels)
        kinds << QStringLiteral("Middle Pages");
    if (band(s.headerPageLast, s.footerPageLast) > pageLengthPixels)
        kinds << QStringLiteral("Last Page");
    if (kinds.isEmpty())
        return true;
    const QString text = QStringLiteral("The following page's combination of header and footer are longer than the page length:\r\n")
        + kinds.join(QStringLiteral(", ")) + QStringLiteral("\r\n\r\nDo you want to continue?");
    // Any answer but Yes returns false, so the caller learns only whether to go on.
    return plat::Ask(plat::MessageKind::Warning, QString(), text, plat::ansYes | plat::ansNo, plat::ansYes) == plat::ansYes;
}

// ---------------------------------------------------------------------------
// Writing

const TDesignSection kDesignFileOrder[kSectionCount] = {dsReport, dsHeader1, dsHeader2, dsFooter1, dsFooter2, dsBody};

QDomDocument BuildDesignDocument(const TXLDFHeader& header, const std::vector<TldBase*>& entities)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("LDFX"));
    doc.appendChild(root);
    header.SaveToXML(root);
    // One pass over the entities per section puts them into file order however the list mixes
    // them; within a section the list order is kept. A section without entities still gets its
    // empty element.
    for (TDesignSection s : kDesignFileOrder) {
        QDomElement sec = XmlAddChild(root, SectionElementName(s));
        for (TldBase* e : entities)
            if (e->section() == s)
                e->SaveToXML(sec);
    }
    return doc;
}

QDomDocument BuildDesignDocument(const TXLDFHeader& header, const TBaseList& list)
{
    return BuildDesignDocument(header, list.items());
}

bool SaveDesignDocument(const QString& fileName, const QDomDocument& doc, QString* error)
{
    // The finished bytes are needed before the old file is touched, for the comparison and then
    // for the writing.
    const QByteArray bytes = XmlDocumentBytes(doc);
    QFile old(fileName);
    if (old.exists()) {
        // The new size serves as the read limit, since a longer file cannot be equal. If the read
        // fails the file counts as changed. Equal bytes return at once, which also keeps the
        // earlier backup from being replaced by an identical copy.
        if (QByteArray same; plat::OpenRegularFile(old) && plat::ReadOpenedFile(old, fileName, same, plat::ReadLimit{bytes.size(), "a design"}) && same == bytes)
            return true; // nothing changed
        // Closed before the backup and the replacement, because Windows can refuse to replace a
        // file that is still open.
        old.close();
        QString backupError;
        // A failed backup is reported but does not stop the save.
        if (!plat::MakeBackup(fileName, BackupName(fileName), plat::kDesignRead, &backupError))
            ShowWarning(backupError + QStringLiteral("\r\n\r\nUnable to save a backup copy of [")
                        + QFileInfo(fileName).fileName() + QStringLiteral("]."));
    }
    return plat::WriteFileSafely(fileName, bytes, error);
}

QString PreviewFileName(const QString& designFileName)
{
    const QFileInfo fi(designFileName);
    const QString name = fi.fileName();
    // "Well.ldfx" becomes "Well.preview.jpg" beside the design.
    const QString base = fi.suffix().isEmpty() ? name : name.left(name.size() - fi.suffix().size() - 1);
    return fi.dir().filePath(base + QStringLiteral(".preview.jpg"));
}

// ---------------------------------------------------------------------------
// Preview picture

bool SavePreviewImage(const QString& designFileName, const TBaseList& list)
{
    const TDesignSettings s = CurrentDesignSettings();
    const int p = plat::Screen::pixelsPerInch();
    const QString target = PreviewFileName(designFileName);
    // Each failure below is thrown, so that a single handler turns it into a warning and a false
    // result.
    try {
        const int width = plat::RoundHalfEven(p * s.pageWidth);
        // Inches times pixels per inch, with the height cut to that of the desktop: at 96 pixels
        // per inch a page 8.5 wide gives 816 pixels.
        const int height = std::min(plat::Screen::desktopSize().cy, plat::RoundHalfEven(p * s.pageHeight));
        if (width <= 0 || height <= 0)
            throw EDesignError(QStringLiteral("The page size is empty."));
        int bottoms[kSectionCount] = {0, 0, 0, 0, 0, 0};
        // Finds the lowest edge of the header items in each section. The section test keeps the
        // index inside the array and leaves section 0 out.
        for (const TldBase* e : list.items())
            if (IsHeaderEntityType(e->type()) && e->section() >= 1 && e->section() < kSectionCount)
                bottoms[e->section()] = std::max(bottoms[e->section()], e->GetContainerRect().bottom);
        // The body starts one margin below the lowest item of header 1: a margin of 0.25 at 96
        // pixels per inch and a bottom of 300 give 324.
        const int bodyTop = plat::RoundHalfEven(p * s.headerMargin + bottoms[dsHeader1]);

        plat::BitmapCanvas canvas(width, height, p);
        // Only header 1 and the body appear in the picture. Body entities keep their left and
        // right edges, but each is painted in a strip 200 pixels high instead of its own height.
        for (const TldBase* e : list.items()) {
            const plat::Rect r = e->GetContainerRect();
            if (IsHeaderEntityType(e->type())) {
                if (e->section() == dsHeader1)
                    e->Paint(canvas, r);
            } else if (e->section() == dsBody) {
                e->Paint(canvas, plat::Rect{r.left, bodyTop, r.right, bodyTop + 200});
            }
        }
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // Encoded in memory first, so a failure here leaves an existing preview file untouched.
        if (!canvas.image().convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", 30))
            throw EDesignError(QStringLiteral("The picture could not be encoded."));
        QString error;
        if (!plat::WriteFileSafely(target, jpeg, &error))
            throw EDesignError(error);
        return true;
    } catch (const std::exception& ex) {
        ShowWarning(QString::fromStdString(ex.what())
                    + QStringLiteral("\r\n\r\nError saving the Cordraft preview.\r\nYour disk may be full or write protected."));
        return false;
    }
}
