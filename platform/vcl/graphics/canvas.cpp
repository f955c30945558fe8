/*
 * Draws through a QPainter that Painter() creates on first use, or that AttachPainter supplies.
 * Each call turns the current pen, brush and font into Qt objects just before drawing. Every call
 * that applies a pen mode sets the composition mode back to SourceOver afterwards, so a pen's
 * raster operation never reaches later fills or text. Shape corners X2/Y2 are exclusive, which is
 * why QRect sizes are reduced by one. Text is measured from the font alone, so measuring works
 * even when no painter exists.
 */
#include "platform/vcl/graphics/canvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <cstdlib>

#include "platform/vcl/graphics/graphic.h"
#include "platform/vcl/qt/qgraphics.h"
#include "platform/vcl/qt/qtext.h"

namespace {

QPolygon ToQPolygon(const std::vector<TPoint>& Points)
{
    QPolygon polygon;
    for (const TPoint& p : Points)
        polygon << QPoint(p.X, p.Y);
    return polygon;
}

// An "&" marks the next character as the accelerator unless DT_NOPREFIX.
QString DisplayText(const String& Text, unsigned Format)
{
    // In single-line mode CRLF becomes one space before lone LF is replaced, so a pair never turns
    // into two spaces. Otherwise CR is dropped and only LF breaks lines.
    QString text = ToQString(Text);
    if (Format & DT_SINGLELINE)
        text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    else
        text.remove(QLatin1Char('\r'));
    return text;
}

}  // namespace

TCanvas::TCanvas()
    : FFont(std::make_unique<TFont>()), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>())
{
}

TCanvas::~TCanvas() = default;

QPainter* TCanvas::Painter()
{
    // Callers test the result and skip drawing when it is still null.
    if (!FPainter)
        CreateHandle();
    return FPainter;
}

void TCanvas::AttachPainter(QPainter* Painter, int Dpi)
{
    // Only the pointer is held; DetachPainter just forgets it. Dpi is used when the font is
    // converted.
    FPainter = Painter;
    FDpi = Dpi;
}

void TCanvas::DetachPainter() { FPainter = nullptr; }

void TCanvas::ApplyFont()
{
    FPainter->setFont(ToQFont(*FFont, FDpi));
    // Text is drawn with the pen, so this overwrites any pen applied earlier; shape calls apply
    // the pen again themselves.
    FPainter->setPen(ToQColor(FFont->Color()));
}

void TCanvas::ApplyPen()
{
    FPainter->setPen(ToQPen(*FPen));
    // Pen modes without a raster operation here draw normally.
    switch (FPen->Mode()) {
    case pmXor: FPainter->setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    case pmNot: FPainter->setCompositionMode(QPainter::RasterOp_NotDestination); break;
    case pmNotXor: FPainter->setCompositionMode(QPainter::RasterOp_NotSourceXorDestination); break;
    case pmMerge: FPainter->setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
    case pmMask: FPainter->setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
    default: FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver); break;
    }
}

void TCanvas::ApplyBrush() { FPainter->setBrush(ToQBrush(*FBrush)); }

void TCanvas::LineTo(int X, int Y)
{
    const TPoint from = FPenPos;
    // The pen position moves even when nothing is drawn, with no painter or for a zero-length
    // segment.
    FPenPos = Point(X, Y);
    if (!Painter() || (from.X == X && from.Y == Y))
        return;
    ApplyPen();
    // A flat-capped line leaves out its last pixel, as Windows draws lines.
    FPainter->drawLine(QPoint(from.X, from.Y), QPoint(X, Y));
    FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
    // Empty or inverted rectangles draw nothing. For example, X1=5 and X2=5 gives zero width.
    if (!Painter() || X2 <= X1 || Y2 <= Y1)
        return;
    if (FBrush->Style() != bsClear)
        FPainter->fillRect(QRect(X1, Y1, X2 - X1, Y2 - Y1), ToQBrush(*FBrush));
    if (FPen->Style() == psClear)
        return;
    ApplyPen();
    FPainter->setBrush(Qt::NoBrush);
    // The stroke is centred on the QRect edges, so insetting by half the width keeps it inside
    // X1..X2-1. For example, X1=0, X2=10 and width 3 give a QRect at 1 with width 7, and the
    // stroke covers 0..9.
    const int w = std::max(1, FPen->Width());
    const int inset = w / 2;
    FPainter->drawRect(QRect(X1 + inset, Y1 + inset, X2 - X1 - w, Y2 - Y1 - w));
    FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TCanvas::FillRect(const TRect& R)
{
    if (!Painter() || R.Width() <= 0 || R.Height() <= 0 || FBrush->Style() == bsClear)
        return;
    FPainter->fillRect(ToQRect(R), ToQBrush(*FBrush));
}

void TCanvas::FrameRect(const TRect& R)
{
    if (!Painter() || R.Width() <= 0 || R.Height() <= 0)
        return;
    // A one-pixel frame in the brush colour, not the pen; QRect's width-1 edge lands on the last
    // pixel inside R.
    FPainter->setPen(QPen(ToQColor(FBrush->Color()), 1));
    FPainter->setBrush(Qt::NoBrush);
    FPainter->drawRect(QRect(R.Left, R.Top, R.Width() - 1, R.Height() - 1));
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2)
{
    if (!Painter())
        return;
    ApplyPen();
    ApplyBrush();
    FPainter->drawEllipse(QRect(X1, Y1, X2 - X1 - 1, Y2 - Y1 - 1));
    FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3)
{
    if (!Painter())
        return;
    ApplyPen();
    ApplyBrush();
    // X3 and Y3 give the full corner ellipse size, and Qt takes radii, so they are halved.
    FPainter->drawRoundedRect(QRect(X1, Y1, X2 - X1 - 1, Y2 - Y1 - 1), X3 / 2.0, Y3 / 2.0);
    FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TCanvas::Polygon(const std::vector<TPoint>& Points)
{
    if (!Painter() || Points.empty())
        return;
    ApplyPen();
    ApplyBrush();
    // With alternate filling, regions that overlap an even number of times are left unfilled.
    FPainter->drawPolygon(ToQPolygon(Points), Qt::OddEvenFill);
    FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TCanvas::Polyline(const std::vector<TPoint>& Points)
{
    if (Points.empty())
        return;
    // Built from MoveTo/LineTo, so the pen ends at the last point. A single point only moves the
    // pen.
    MoveTo(Points.front().X, Points.front().Y);
    for (size_t i = 1; i < Points.size(); ++i)
        LineTo(Points[i].X, Points[i].Y);
}

void TCanvas::DrawFocusRect(const TRect& R)
{
    if (!Painter())
        return;
    QPen pen(Qt::white, 1, Qt::DotLine);
    FPainter->setPen(pen);
    FPainter->setBrush(Qt::NoBrush);
    // XOR with white inverts the pixels, so drawing the same rectangle twice restores them.
    FPainter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    FPainter->drawRect(QRect(R.Left, R.Top, R.Width() - 1, R.Height() - 1));
    FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TCanvas::FillTextBackground(int X, int Y, int Width, int Height)
{
    // Only the brush colour is used, never its pattern. Callers must have checked Painter() first.
    if (FBrush->Style() == bsClear)
        return;
    FPainter->fillRect(QRect(X, Y, Width, Height), ToQColor(FBrush->Color()));
}

void TCanvas::TextOut(int X, int Y, const String& Text)
{
    // Measured before the painter check, so the pen position advances even when nothing is drawn.
    // Y is the top edge, and the ascent turns it into the baseline drawText wants.
    const TSize extent = TextExtent(Text);
    if (Painter()) {
        FillTextBackground(X, Y, extent.cx, extent.cy);
        ApplyFont();
        FPainter->drawText(QPoint(X, Y + FPainter->fontMetrics().ascent()), ToQString(Text));
    }
    FPenPos = Point(X + extent.cx, Y);
}

void TCanvas::TextRect(const TRect& R, int X, int Y, const String& Text)
{
    if (!Painter())
        return;
    // save/restore keeps the intersected clip to this call. The background fills all of R, not
    // only the text.
    FPainter->save();
    FPainter->setClipRect(ToQRect(R), Qt::IntersectClip);
    FillTextBackground(R.Left, R.Top, R.Width(), R.Height());
    ApplyFont();
    FPainter->drawText(QPoint(X, Y + FPainter->fontMetrics().ascent()), ToQString(Text));
    FPainter->restore();
}

TSize TCanvas::TextExtent(const String& Text)
{
    const QFontMetrics metrics(ToQFont(*FFont, FDpi));
    // The height is the font's line height, the same for any text.
    return TSize {metrics.horizontalAdvance(ToQString(Text)), metrics.height()};
}

int TCanvas::TextWidth(const String& Text) { return TextExtent(Text).cx; }

int TCanvas::TextAscent() { return QFontMetrics(ToQFont(*FFont, FDpi)).ascent(); }

int TCanvas::TextHeight(const String& Text) { return TextExtent(Text).cy; }

int TCanvas::DrawText(const String& Text, TRect& R, unsigned Format)
{
    const QFont font = ToQFont(*FFont, FDpi);
    const QFontMetrics metrics(font);
    QString text = DisplayText(Text, Format);
    int flags = 0;
    // Centre takes precedence over right; left is the fallback.
    if (Format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (Format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    // Vertical centring and bottom alignment apply to single-line text only; everything else is
    // top-aligned.
    if ((Format & DT_SINGLELINE) && (Format & DT_VCENTER))
        flags |= Qt::AlignVCenter;
    else if ((Format & DT_SINGLELINE) && (Format & DT_BOTTOM))
        flags |= Qt::AlignBottom;
    else
        flags |= Qt::AlignTop;
    if ((Format & DT_WORDBREAK) && !(Format & DT_SINGLELINE))
        flags |= Qt::TextWordWrap;
    if (Format & DT_EXPANDTABS)
        flags |= Qt::TextExpandTabs;
    // Without the mnemonic flag Qt draws "&" as it is.
    const int mnemonic = (Format & DT_NOPREFIX) ? 0 : Qt::TextShowMnemonic;
    flags |= mnemonic;
    if (Format & DT_END_ELLIPSIS) {
        // Line by line: a two-line title is cut where each of its lines ends.
        QStringList lines = text.split(QLatin1Char('\n'));
        for (QString& line : lines)
            line = metrics.elidedText(line, Qt::ElideRight, R.Width(), mnemonic);
        text = lines.join(QLatin1Char('\n'));
    }

    const QRect area = ToQRect(R);
    // Without wrapping, a very wide box keeps lines unbroken; the tall box never limits the
    // height.
    const int wrapWidth = (flags & Qt::TextWordWrap) ? std::max(1, area.width()) : 100000;
    const QRect bounds = metrics.boundingRect(
            QRect(area.x(), area.y(), wrapWidth, 100000),
            flags & ~(Qt::AlignVCenter | Qt::AlignBottom | Qt::AlignHCenter | Qt::AlignRight), text);
    if (Format & DT_CALCRECT) {
        // Only R's right and bottom move, fitted to the text, and nothing is drawn.
        R.Right = R.Left + bounds.width();
        R.Bottom = R.Top + bounds.height();
        return bounds.height();
    }
    if (Painter()) {
        FPainter->save();
        if (!(Format & DT_NOCLIP))
            FPainter->setClipRect(area, Qt::IntersectClip);
        ApplyFont();
        FPainter->drawText(area, flags, text);
        FPainter->restore();
    }
    // Returns the measured height even when no painter drew anything.
    return bounds.height();
}

void TCanvas::Draw(int X, int Y, TGraphic* Graphic)
{
    if (!Graphic || Graphic->Empty())
        return;
    // Drawn at its own size; StretchDraw scales it to R instead.
    Graphic->Draw(*this, Bounds(X, Y, Graphic->Width(), Graphic->Height()));
}

void TCanvas::StretchDraw(const TRect& R, TGraphic* Graphic)
{
    if (!Graphic || Graphic->Empty())
        return;
    Graphic->Draw(*this, R);
}

void TCanvas::CopyRect(const TRect& DestRect, TCanvas* Source, const TRect& SourceRect)
{
    if (!Source || !Painter())
        return;
    // Gives the source its painter before its image is read.
    Source->Painter();
    const QImage* image = Source->Image();
    if (!image)
        return;
    // Scales SourceRect into DestRect.
    FPainter->drawImage(ToQRect(DestRect), *image, ToQRect(SourceRect));
}

TColor TCanvas::Pixels(int X, int Y)
{
    Painter();
    const QImage* image = Image();
    // Returns -1 when there is no image or the point lies outside it.
    if (!image || !image->valid(X, Y))
        return -1;
    return FromQColor(image->pixelColor(X, Y));
}

void TCanvas::SetPixel(int X, int Y, TColor Color)
{
    Painter();
    QImage* image = Image();
    if (!image || !image->valid(X, Y))
        return;
    // Goes through the painter so its clip applies; save/restore leaves its pen as it was.
    FPainter->save();
    FPainter->setPen(QPen(ToQColor(Color), 1));
    FPainter->drawPoint(X, Y);
    FPainter->restore();
}

void TCanvas::SetClipRect(const TRect& R)
{
    // Replaces any clip, unlike TextRect, which intersects with it.
    if (Painter())
        FPainter->setClipRect(ToQRect(R));
}

void TCanvas::ResetClip()
{
    if (Painter())
        FPainter->setClipping(false);
}

TRect TCanvas::ClipRect()
{
    if (Painter() && FPainter->hasClipping())
        return FromQRect(FPainter->clipBoundingRect().toAlignedRect());
    // With no clip set, the whole surface counts.
    const TSize size = SurfaceSize();
    return Rect(0, 0, size.cx, size.cy);
}
