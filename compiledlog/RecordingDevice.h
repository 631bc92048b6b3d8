/*
 * Declares a device that can stand in wherever a gd_object is expected and leaves behind a list of
 * calls in place of a picture. A caller constructs it, sets the two switches before playing, lets
 * the drawing calls arrive through the virtual methods, and then reads calls, callTexts or
 * callCount. The entries pile up over several plays until clear is called. With forwarding on, the
 * list mixes the calls made from outside with those the base class makes while it draws, each
 * group of the latter after the operation that caused it.
 */
#pragma once
// A drawing device that records every drawing call with its arguments, in the
// order the player makes them. Tests of the player, the compiler and the
// renderers compare its list of calls.
//
// Each call is kept as its operation name and its arguments as text, in the
// operation's parameter order: numbers in their shortest exact form, texts in
// double quotes, colours and flags as decimal integers, bitmaps as
// "image:<checksum>", byte blocks as "bytes:<count>:<checksum>". Point runs
// read by an operation are appended as one more argument, "points:[x y; x y]".

#include "compiledlog/GdObject.h"

#include <QStringList>
#include <vector>

// One drawing call. The arguments are kept apart as well as joined on demand, so a test can check
// a single one by its index; text() gives, for example, DrawLine(0, 0, 10, 5).
struct TRecordedCall {
    QString op;
    QStringList args;
    QString text() const { return op + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')'); }
};

// The override on each operation makes the compiler report any signature that no longer matches
// gd_object, which would otherwise leave calls going unrecorded.
class TRecordingDevice : public gd_object {
public:
    // Without libraries the device draws no symbols or patterns of its own.
    explicit TRecordingDevice(std::unique_ptr<TDeviceLibraries> libraries = NoDeviceLibraries());

    // Holds the kept calls in the order they began. It is filled only through record, and is
    // public so that tests can look at single entries without building texts.
    std::vector<TRecordedCall> calls;
    // When set (the default), operations that the base class draws (arcs,
    // circles, vector patterns, polygons, polylines, vector symbols, stroke
    // text) are also drawn by it, so their lines are recorded too.
    bool forwardToBase = true;
    // When cleared, calls are counted but not kept (long plays).
    bool keepCalls = true;
    // Counts the operations recorded since construction or the last clear, including those the
    // base class makes when it draws. It equals calls.size() only if keepCalls stayed on all that
    // time.
    std::size_t callCount = 0;

    // Builds a new list on each call, so fetch it once when comparing many entries.
    QStringList callTexts() const;
    // Empties the list and the count together so that they stay in step. The two switches keep
    // their values, and nothing in the base class is reset.
    void clear()
    {
        calls.clear();
        callCount = 0;
    }

    // Public and static so that a test can build expected arguments with the same formatting as
    // the device instead of writing the digits by hand.
    static QString num(double v);
    static QString str(const QString& s);

    void DrawDepthText(std::uint8_t vertical, std::uint8_t transparent, double x, double y, std::int32_t align,
                       std::uint8_t centre, const QString& text) override;
    void DrawClampedText(std::uint8_t direction, std::int32_t align, double x, double y, const QString& text,
                         std::uint8_t keepInside) override;
    // With forwarding on, one call can add many entries, so a test that expects a single entry for
    // an arc must turn forwardToBase off first.
    void DrawArc(double cx, double cy, double radius, double firstAngle, double secondAngle) override;
    void DrawPictureFile(const QString& fileName, std::uint8_t frame, double x1, double y1, double x2, double y2,
                         std::uint8_t stretch) override;
    void DrawRasterStrip(const QString& fileName, std::uint8_t frame, double x1, double y1, double x2, double y2,
                         std::uint8_t stretch, std::uint8_t keepWidth, std::int32_t firstRow,
                         std::int32_t rowLimit) override;
    // When embedded is set, byteCount tells how many bytes to take from the input, so the call is
    // only valid while the base class is placed right after this record's payload.
    void DrawRasterImage(const QString& fileName, std::uint8_t frame, double x1, double y1, double x2, double y2,
                         std::int64_t byteCount, std::uint8_t stretch, std::uint8_t embedded,
                         std::uint8_t keepWidth) override;
    void DrawColumnLine(double x) override;
    void DrawCircle(double cx, double cy, double radius) override;
    // Colour, font and pen settings are entries like the drawing calls. To know the state in which
    // a line was drawn, look back through the list for the latest setting.
    void SetDrawColor(plat::COLORREF colour) override;
    // Needs two point runs waiting in the base class's input, one for each curve.
    void FillBetweenCurves(const TCurveFill& fill) override;
    void DrawWrappedText(std::uint8_t insetA, std::uint8_t insetB, double x1, double y1, double x2, double y2,
                         const QString& text) override;
    void DrawTextBox(const QString& text, std::int32_t pointSize, double x1, double y1, double x2, double y2,
                     std::int32_t formatFlags, double margin, double verticalInset) override;
    void DrawLabel(std::int32_t angle, std::uint8_t justification, double x, double y, double z, double size,
                   const QString& text, bool draw) override;
    void SetTextFont(const QString& face, std::int32_t pointSize, std::uint8_t style, plat::COLORREF colour) override;
    void DrawSectionLine(std::uint8_t section, double x1, double y1, double x2, double y2) override;
    void DrawSectionTextBox(std::uint8_t section, std::int32_t formatFlags, double x1, double y1, double x2, double y2,
                            std::uint8_t frame, std::uint8_t opaque, plat::COLORREF fillColour,
                            std::int32_t textLength, const QString& text, std::int32_t pointSize, double leftMargin,
                            double topMargin, double rightMargin, double bottomMargin) override;
    void DrawSectionText(std::int32_t ignored, std::int32_t angle, double x, double y, const QString& text,
                         std::uint8_t section) override;
    void DrawSectionStaticText(std::int32_t alignBits, std::int32_t ignored, double x, double y, std::int32_t angle,
                               std::uint8_t opaque, plat::COLORREF background, const QString& text,
                               std::uint8_t section) override;
    // The bytes come in as an argument here, unlike in DrawRasterImage, so nothing is read from
    // the input.
    void DrawSectionPicture(std::int32_t byteCount, const QByteArray& bytes, double x1, double y1, double x2,
                            double y2, std::uint8_t kind, std::uint8_t section) override;
    void DrawSectionBitmap(std::uint8_t section, const QByteArray& bmp, double x1, double y1, double x2,
                           double y2) override;
    // The image is recorded as its checksum only; to find which pixels differ, a test needs the
    // images themselves.
    void DrawSectionRasterSymbol(const TSymbolImage& image, plat::COLORREF colour, double x1, double y1, double x2,
                                 double y2, plat::COLORREF background, std::uint8_t section) override;
    void DrawMarker(std::uint8_t kind, plat::COLORREF colour, double x, double y, double size) override;
    void DrawTadpole(plat::COLORREF colour, std::uint8_t style, double x, double y, double diameter,
                     double azimuth) override;
    void DrawSectionMarker(std::uint8_t section, std::uint8_t kind, double x, double y, double size,
                           plat::COLORREF colour) override;
    // Ends the chain: the line is recorded and not passed on, so lines drawn by the base class
    // through this method land in the list and cause no further calls.
    void DrawLine(double x1, double y1, double x2, double y2) override;
    void DrawArrow(double x1, double y1, double x2, double y2, double headSize) override;
    void FillPattern(std::int32_t pattern, std::uint8_t outline, double x1, double y1, double x2, double y2,
                     double unitX, double unitY) override;
    // When embedded is set, a pattern record must be next in the input. It is read even if
    // keepCalls is off, so that the input moves on in the same way.
    void FillPatternColored(std::int32_t pattern, std::int32_t penWidth, double x1, double y1, double x2, double y2,
                            double scaleX, double scaleY, plat::COLORREF background, plat::COLORREF foreground,
                            std::uint8_t inset, std::uint8_t embedded) override;
    // The vertical and horizontal values alternate starting with the top, and endX comes after the
    // rectangle; the section variant below starts with the left side instead.
    void FillColorRamp(std::int32_t firstValue, std::int32_t secondValue, double topY, double leftX, double bottomY,
                       double rightX, double endX, std::uint8_t reversed) override;
    void FillSectionPattern(std::int32_t pattern, std::uint8_t outline, double x1, double y1, double x2, double y2,
                            double scaleX, double scaleY, std::uint8_t section) override;
    void FillSectionColorRamp(std::uint8_t section, std::int32_t firstValue, std::int32_t secondValue,
                              std::uint8_t reversed, double leftX, double topY, double rightX,
                              double bottomY) override;
    void FillSectionHatch(std::uint8_t section, std::uint8_t brushStyle, plat::COLORREF colour, std::uint8_t ignored,
                          double x1, double y1, double x2, double y2) override;
    void FillSectionPatternColored(std::int32_t pattern, std::int32_t penWidth, double x1, double y1, double x2,
                                   double y2, double scaleX, double scaleY, plat::COLORREF background,
                                   plat::COLORREF foreground, std::uint8_t inset, std::uint8_t section,
                                   std::uint8_t embedded) override;
    void FillSectionRect(plat::COLORREF colour, std::uint8_t section, double x1, double y1, double x2,
                         double y2) override;
    // Takes its points from the base class's input and not from parameters, so calling it directly
    // in a test needs a run prepared there. The same holds for the two other polygon fills and for
    // DrawPolyline.
    void FillPolygon(std::int32_t pattern, std::uint8_t outline, double unitX, double unitY) override;
    void FillPolygonColor(plat::COLORREF colour, std::uint8_t b20, double d4, double d12, std::int32_t i21) override;
    void FillPolygonColorRamp(std::int32_t firstValue, std::int32_t secondValue, double leftX, double rightX,
                              std::uint8_t reversed) override;
    void DrawPolyline() override;
    // The lines of the run are not part of this entry.
    void DrawLineRun(std::int32_t penWidth, plat::COLORREF colour, std::uint8_t penStyle) override;
    void FillSolidRect(plat::COLORREF colour, double x1, double y1, double x2, double y2) override;
    void DrawRectOutline(double x1, double y1, double x2, double y2) override;
    void SetPenStyle(std::uint8_t style) override;
    void DrawVectorSymbol(std::uint16_t symbol, double x, double y, double ignored16, double width, double height,
                          double ignored42) override;
    void DrawRasterSymbol(const TSymbolImage& image, plat::COLORREF colour, double x, double topY, double bottomY,
                          double size, plat::COLORREF background, std::uint8_t frame) override;
    // The ignored value stands between the top and the bottom. It is kept in the recorded text, so
    // the bottom is the fifth argument, not the fourth.
    void DrawSymbolInInterval(std::uint16_t symbol, double x, double topY, double ignored16, double bottomY,
                              double width) override;
    void DrawSectionSymbol(std::uint16_t symbol, std::uint8_t section, double x, double y, double ignored16,
                           double width, double height, double ignored42) override;
    void FillHatch(std::uint8_t brushStyle, plat::COLORREF colour, double x1, double y1, double x2, double y2,
                   std::uint8_t ignored) override;
    // The returned character comes from the base class when forwarding is on, and otherwise from
    // the text alone, so the switch affects the result as well as the list.
    QChar DrawSymbolString(std::int32_t angle, const QString& text, double x, double y, double ignored16,
                           double charWidth, double charHeight, bool draw) override;
    void LegacyNoOp(const QString& text, double d0, double d8) override;
    void DrawIntervalText(std::uint8_t leaderFlags, std::uint8_t direction, double x1, double y1, double x2, double y2,
                          std::uint8_t opaque, plat::COLORREF background, const QString& text) override;
    void SetPenWidth(std::int32_t width) override;

private:
    // The one place where entries are added. A new operation should call it once, after reading
    // any trailing data and before passing the call to the base class, to keep the order used by
    // the others.
    void record(const char* op, QStringList args);
    // Not const in effect or in declaration: it moves the base class's input past a run, so it
    // cannot be called again to get the same text.
    QString pointsArg();
};
