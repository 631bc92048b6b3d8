#pragma once
// "Cordraft Preview": the picture that the designer saves beside a design
// (".preview.jpg"), zoomable from 25 to 800 percent, or "No Preview" on grey
// when there is none. Its place and zoom carry over through the settings.

#include <QDialog>
#include <QImage>

class QAction;
class QLabel;
class QScrollArea;

class TLDFPreviewFrm : public QDialog {
    Q_OBJECT
public:
    explicit TLDFPreviewFrm(QWidget* parent = nullptr);
    ~TLDFPreviewFrm() override;

    // Shows the picture, or the placeholder when the file does not exist or
    // is no readable picture.
    void ShowPreview(const QString& pictureFile);
    // The separator and Close button of the modal window.
    void SetModalButtonsVisible(bool visible);
    void ZoomBtnClick(bool zoomIn);

    int Zoom() const { return m_zoom; }
    bool ShowsPlaceholder() const { return m_placeholder; }
    QString ZoomPanelText() const;
    bool ZoomButtonsEnabled() const;
    const QImage& Picture() const { return m_picture; }
    // The picture as drawn last (the placeholder stretched, or the zoomed
    // picture on white).
    QImage DrawnImage() const;

    // The design's preview picture: its name with the extension replaced by
    // ".preview.jpg".
    static QString PreviewFileOf(const QString& designFile);
    // Zoom steps: doubled up to 800, halved down to 25.
    static int ZoomedIn(int zoom);
    static int ZoomedOut(int zoom);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Redraw();
    void SetZoomDisplay(int n);

    int m_zoom = 100;
    bool m_placeholder = true;
    QImage m_picture;
    QAction* m_zoomIn = nullptr;
    QAction* m_zoomOut = nullptr;
    QAction* m_sep = nullptr;
    QAction* m_cancel = nullptr;
    QScrollArea* m_scroller = nullptr;
    QLabel* m_img = nullptr;
    QLabel* m_zoomPanel = nullptr;
};
