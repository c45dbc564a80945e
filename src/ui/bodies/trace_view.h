// The trace, shown a screen at a time: it lays out and paints only the lines in view, read from
// the journal, so that it opens and refreshes as fast on a month of trace as on a minute. Lines
// are one height; the vertical scroll bar counts lines. Any range can be selected (mouse, Shift
// and a click, Ctrl+A) and copied. The lines of a frame that was not stored are painted in the
// colour of a fault, and where the trace was broken off (the port lost and back) a rule with the
// two times is painted between the lines: neither is part of the text.
#pragma once

#include <QAbstractScrollArea>
#include <QGlyphRun>
#include <QRawFont>
#include <QStaticText>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <vector>

#include "classes/trace_lines.h"
#include "text/file_lines.h"

namespace kelvaro::ui {

class TraceView : public QAbstractScrollArea {
    Q_OBJECT
  public:
    // More is not put on the clipboard: a month of trace is gigabytes; the CSV file holds it.
    static constexpr std::uint64_t copiedLinesAtMost = 100'000;

    explicit TraceView(const TraceLines& trace, QWidget* parent = nullptr);

    void setForm(TraceForm form);
    TraceForm form() const { return form_; }
    // Takes in the lines that came since: the scroll range grows, the place stays.
    void refresh();
    // Only whole lines are painted, none cut at the bottom: a view following its end shows no
    // slice of the lines on their way in. Off by default, as a view shows its text.
    void setWholeLinesOnly(bool wholeLinesOnly);

    // A place in the text: a line, and a character of it.
    struct Place {
        std::uint64_t line = 0;
        int column = 0;
        auto operator<=>(const Place&) const = default;
    };
    void select(Place from, Place to);
    void selectAll();
    bool hasSelection() const { return anchor_ != cursor_; }
    // The selected text, lines joined by line feeds; at most copiedLinesAtMost lines.
    QString selectedText() const;
    void copy();

    // Lines shown on a ground of their own (the frame at a recording's cursor); none by default.
    void markLines(FileLines lines);
    FileLines markedLines() const { return marked_; }
    // Scrolls, when they are not all in view, so that the lines stand a third of the way down.
    void bringIntoView(FileLines lines);
    // The ground of marked lines.
    static QColor markColor();

    // The lines the view shows as last painted, top first: what the user sees.
    QStringList paintedLines() const;
    // The marks of breaks painted above each of those rows: empty where there is none.
    QStringList paintedBreaks() const;
    // The colour of the lines of a frame not stored, and of the marks of breaks.
    static QColor faultColor();
    std::uint64_t topLine() const;
    int linesInView() const;

  signals:
    // The view was laid out again at a new size, its ranges with it.
    void laidOut();
    // A copy of a selection larger than the clipboard takes: its first lines were copied.
    void copyCut(std::uint64_t copied, std::uint64_t selected);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void updateRanges();
    // A line kept between paints, with its text laid out once: the 200 ms moves to the end
    // paint a dozen times a second, each time the same lines. A line of printable ASCII, as
    // the device sends, is laid out as glyphs a cell apart, straight from the fixed font:
    // shaping each new line cost the most of a second's paint. Any other text is shaped.
    struct Line {
        QString shown;
        QGlyphRun glyphs;  // empty unless printable ASCII
        QStaticText shaped;
        bool notStored = false;
    };
    void layOut(Line& line);
    void drawLine(QPainter& painter, QPointF topLeft, const Line& line) const;
    void drawBreak(QPainter& painter, int y, const QString& text) const;
    // The rows whose top a break mark stands on, from row first on; the marks are the rows'.
    void paintBreaks(QPainter& painter, std::uint64_t top, int first, int last);
    // The lines from first on, read from the journal only when not kept already; those far
    // from them are let go.
    void keepLines(std::uint64_t first, std::size_t count);
    void keepRead(std::uint64_t first, std::size_t count, bool before);
    const Line* keptLine(std::uint64_t index) const;
    // Where the system has a selection of its own (X11's primary, pasted with the middle
    // button), it takes what the user selected.
    void offerSelection();
    Place placeAt(QPoint point) const;
    int lineHeight() const;
    qreal charWidth() const;
    // The rows painted: those in view, and the one cut at the bottom unless only whole lines.
    int rowsPainted() const;

    const TraceLines& trace_;
    TraceForm form_ = TraceForm::timestamped;
    Place anchor_;
    Place cursor_;
    // The lines kept: a run of consecutive lines, from keptFirst_ on.
    std::deque<Line> kept_;
    std::uint64_t keptFirst_ = 0;
    QRawFont rawFont_;  // the font's glyphs, taken when first needed
    std::uint64_t linesWhenKept_ = 0;
    std::uint64_t shownCount_ = 0;  // the trace's length at the last refresh
    bool wholeLinesOnly_ = false;
    // What each row of the view shows, as painted: a scroll moves the rows with the pixels.
    std::vector<QString> rows_;
    std::vector<QString> breakRows_;
    FileLines marked_;
};

}  // namespace kelvaro::ui
