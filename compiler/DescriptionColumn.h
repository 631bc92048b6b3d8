#pragma once
// The lithology description column: for every lithology interval a block of
// text (depths, keyword, description) drawn beside the log between the
// interval's top and base. With AUTO on the blocks are laid out down the log
// so that no two overlap; short leaders join each block to its interval.

#include <QString>
#include <cstdint>
#include <vector>

class TQNCompLog;
class TldBase;
class TBinaryData;

class TLith {
public:
    TLith(const QString& keyword, double top, double base, const QString& description, std::int32_t lineColor,
          std::uint8_t lineStyle, std::int32_t lineWidth);

    double Top = 0;        // interval top, clipped to the log's top
    double LayoutTop = 0;  // top of the text block
    double Base = 0;       // interval base, clipped to the log's bottom
    double LayoutBase = 0; // bottom of the text block
    double Height = 0;     // Top - Base, then LayoutTop - LayoutBase once placed
    double TextHeight = 0; // depth units the text needs
    QString Keyword;
    QString Description;   // after BuildDescriptionTexts: the whole text to draw
    std::int32_t LineColor = 0;
    std::uint8_t LineStyle = 0;
    std::int32_t LineWidth = 0;
    bool BaseLine = false; // draw the leader at the block's bottom
    bool NoBase = false;   // the row has no base

    void ResetLayout();
};

class TLithDescList {
public:
    TLithDescList(const TldBase& entity, TBinaryData* data);

    std::vector<TLith> Items;      // the main list
    std::vector<TLith> NoBaseList; // rows without a base

    // Reads the lithology page of the entity's name; rows overlapping
    // upper..lower are kept, clipped to it. False when there is no page, a
    // record is cut short, or no row is kept.
    bool Load(double upper, double lower);
    // Makes the text of every item (depths, keyword, description) and
    // measures it: TextHeight in depth units for the given scale (depth units
    // per inch) and elevation, on a canvas at the screen's resolution.
    void BuildDescriptionTexts(TQNCompLog& c, double scale);
    // AUTO on: places the blocks down the log without overlap.
    void Layout(bool move);
    // AUTO off: the rows without a base go to the end of the main list.
    void AppendNoBase();
    // PLOTLINE on: which blocks get a leader at their bottom.
    void MarkBaseLines();
    // Moves the items after index n down below their predecessors until one
    // fits.
    void ShiftFollowing(std::size_t n);

    // The text edges of the blocks in inches.
    double TextLeft() const;
    double TextRight() const;

private:
    const TldBase& m_entity;
    TBinaryData* m_data;
};

// The handler (entity: TldDescription).
void PlotDescription(TQNCompLog& c, TldBase& entity);
