/*
 * Edits either a single line of text or a text block in the same dialog; the object's run-time
 * type decides which editor is shown. LoadFromObject fills the controls, and StoreToObject writes
 * them back and calls Redraw, but only after Validate has accepted the text and font size. For an
 * object that had no text when loaded, leaving the editor also stores. Closing reports success or
 * failure by whether the object holds text and the dialog's entries are valid.
 */
#include "pagelayout/TextOptionsFrm.h"
#include "foundation/ui/NumberFields.h"
#include "foundation/HelpPages.h"

#include "pagelayout/QWSetupDlg.h"
#include "foundation/Messages.h"
#include "foundation/OneLineText.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qw {

// m_single is fixed here for the dialog's lifetime, because the pointer cast gives null for an
// object that is not a TQWText. Both editors are always created and one is hidden, so shared code
// may touch either.
TTextOptionsFrm::TTextOptionsFrm(TQWTextBlock& object, const TLayerTree* layers, QWidget* parent)
    : QDialog(parent), m_object(object), m_layers(layers), m_single(dynamic_cast<TQWText*>(&object) != nullptr)
{
    // Titled as the kind of object it edits, as its help section is.
    setWindowTitle(m_single ? QStringLiteral("Text Options") : QStringLiteral("Text Block Options"));
    Pages = new QTabWidget;

    auto* textPage = new QWidget;
    auto* textForm = new QFormLayout(textPage);
    TextEdit = new QLineEdit;
    TextEdit->setAccessibleName(QStringLiteral("Text"));
    Memo = new QPlainTextEdit;
    textForm->addRow(TextEdit);
    textForm->addRow(Memo);
    AngleEdit = new TIntSpinBox;
    AngleEdit->setRange(-90, 90);
    textForm->addRow(QStringLiteral("Angle (-90..90)"), AngleEdit);
    HorzAlign = new QComboBox;
    HorzAlign->addItems({QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")});
    textForm->addRow(QStringLiteral("Horizontal Alignment"), HorzAlign);
    VertAlign = new QComboBox;
    VertAlign->addItems({QStringLiteral("Top"), QStringLiteral("Center"), QStringLiteral("Baseline")});
    textForm->addRow(QStringLiteral("Vertical Alignment"), VertAlign);
    Layer.Build(textForm);
    Pages->addTab(textPage, QStringLiteral("&Text"));

    AddControlsPage(Pages, Font, QStringLiteral("&Font"));
    AddControlsPage(Pages, Pen, QStringLiteral("&Outline"));
    AddControlsPage(Pages, Fill, QStringLiteral("&Fill"));

    // A single line of text and a text block have a section each.
    HelpContext = m_single ? HelpTopic(9519) : HelpTopic(9520);
    BuildApplyCloseRow(this, Pages, ApplyBtn, CloseBtn, [this] { StoreToObject(); }, HelpContext);
    // The editor's text in the chosen font.
    connect(Font.Name, &QFontComboBox::currentFontChanged, this, [this](const QFont& f) {
        QFont shown = f;
        // Only the face follows the choice. The editor keeps its own point size, so a large page
        // font does not outgrow the field.
        shown.setPointSize(TextEdit->font().pointSize());
        TextEdit->setFont(shown);
        Memo->setFont(shown);
    });

    resize(397, 350);
    if (m_single) {
        Memo->hide();
        TextEdit->installEventFilter(this);
    } else {
        TextEdit->hide();
        // Hidden but still loaded and stored, so a block's angle and vertical alignment go back
        // through these controls too.
        AngleEdit->hide();
        textForm->labelForField(AngleEdit)->hide();
        VertAlign->hide();
        textForm->labelForField(VertAlign)->hide();
        Memo->installEventFilter(this);
    }
    Pages->setCurrentIndex(0);
    LoadFromObject();
}

void TTextOptionsFrm::LoadFromObject()
{
    Font.Load(m_object.Font);
    // An angle outside the field's range is shown at its nearest limit, and a store then writes
    // that limit.
    AngleEdit->setValue(std::clamp(m_object.Angle, -90, 90));
    Pen.Load(m_object.Pen);
    Fill.Load(m_object);
    HorzAlign->setCurrentIndex(std::clamp(m_object.HorzAlign, 0, 2));
    VertAlign->setCurrentIndex(std::clamp(m_object.VertAlign, 0, 2));
    Layer.Load(m_layers, m_object.LayerId);
    EditsNewObject = !m_object.HasText();
    if (m_single) {
        TextEdit->setText(m_object.Text);
        TextEdit->selectAll();
        TextEdit->setFocus();
    } else {
        // The memo separates lines by LF alone, so CR LF is reduced here and put back by
        // editorText.
        Memo->setPlainText(QString(m_object.Text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
        Memo->selectAll();
        Memo->setFocus();
    }
}

QString TTextOptionsFrm::editorText() const
{
    if (m_single)
        return OneLineText(TextEdit->text());
    // The memo's lines are stored as paragraphs separated by CR LF.
    return Memo->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

// The same two conditions as Validate, but without messages or focus changes, so reject can ask
// quietly.
bool TTextOptionsFrm::valid() const
{
    int size = 0;
    return !editorText().isEmpty() && Font.Size->Value(size);
}

bool TTextOptionsFrm::Validate()
{
    if (editorText().isEmpty()) {
        Pages->setCurrentIndex(0);
        (m_single ? static_cast<QWidget*>(TextEdit) : Memo)->setFocus();
        ShowWarning(QStringLiteral("There is no text entered."));
        return false;
    }
    int size = 0;
    if (!Font.Size->Value(size)) {
        // Page 1 is the font page, by the order in which the constructor adds the pages; moving a
        // page means changing this index.
        Pages->setCurrentIndex(1);
        Font.Size->lineEdit()->selectAll();
        ShowWarning(QStringLiteral("Size: ") + Font.Size->Refusal());
        return false;
    }
    return true;
}

bool TTextOptionsFrm::StoreToObject()
{
    // Nothing is written until all checks pass, so a refused store leaves the object as it was.
    if (!Validate())
        return false;
    Font.Store(m_object.Font);
    m_object.Angle = AngleEdit->value();
    Fill.Store(m_object);
    Pen.Store(m_object.Pen);
    m_object.HorzAlign = HorzAlign->currentIndex();
    m_object.VertAlign = VertAlign->currentIndex();
    m_object.Text = editorText();
    if (const int id = Layer.SelectedId(); Layer.Combo->currentIndex() >= 0)
        m_object.LayerId = id;
    // Cleared before Redraw runs, so a focus change during the redraw does not store a second
    // time.
    EditsNewObject = false;
    if (Redraw)
        Redraw();
    return true;
}

// Escape and the window's close button also arrive here. The dialog is accepted if the object
// already holds text and the entries are valid, but edits not yet stored are not written.
void TTextOptionsFrm::reject()
{
    if (m_object.HasText() && valid())
        accept();
    else
        QDialog::reject();
}

bool TTextOptionsFrm::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the editor of a new object that holds text stores it.
    if (event->type() == QEvent::FocusOut && (watched == TextEdit || watched == Memo) && EditsNewObject &&
        !editorText().isEmpty())
        StoreToObject();
    // Passing the event on lets the editor handle its own loss of focus.
    return QDialog::eventFilter(watched, event);
}

bool ShowTextOptions(const TPoint& screenPoint, TQWTextBlock& object, const TLayerTree* layers, QWidget* owner)
{
    TTextOptionsFrm form(object, layers, owner);
    // Assigned after the constructor has loaded the controls and before the dialog runs, so the
    // first store already redraws the page.
    form.Redraw = RedrawPageAndObject(object);
    return ExecOptionsAt(form, screenPoint);
}

} // namespace qw
