// Drawing on bitmaps, and bitmaps in and out of BMP files.

#include <QImage>
#include <gtest/gtest.h>

#include "platform/rtl/streams.h"
#include "platform/vcl/graphics/bitmap.h"
#include "platform/vcl/qt/qapp.h"

namespace {

// Each test gets a fresh 60 x 40 bitmap. SetUp brings up the Qt application before sizing that
// bitmap, and keeps a pointer to the bitmap's canvas that every test draws through.
class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureQApplication();
        Bitmap.SetSize(60, 40);
        Canvas = Bitmap.Canvas();
    }

    // The box around every pixel that is not the background colour.
    TRect InkBounds(TColor Background)
    {
        // The box starts inside out, with left and top past any pixel of the bitmap and right and
        // bottom below zero, so the first ink pixel sets all four sides. If nothing is inked, the
        // box comes back as {1000, 1000, -1, -1}.
        TRect box {1000, 1000, -1, -1};
        for (int y = 0; y < Bitmap.Height(); ++y) {
            for (int x = 0; x < Bitmap.Width(); ++x) {
                if (Canvas->Pixels(x, y) == Background)
                    continue;
                // Right and Bottom are exclusive, like the rectangles drawn here. An ink pixel at
                // x = 7 pushes Right to at least 8.
                box = Rect(std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1),
                           std::max(box.Bottom, y + 1));
            }
        }
        return box;
    }

    TBitmap Bitmap;
    TCanvas* Canvas = nullptr;
};

TEST_F(CanvasTest, NewBitmapIsWhite)
{
    EXPECT_EQ(Canvas->Pixels(0, 0), clWhite);
    EXPECT_EQ(Canvas->Pixels(59, 39), clWhite);
    // Reading one column past the right edge, x = 60 on a 60-wide bitmap, gives -1 rather than a
    // colour.
    EXPECT_EQ(Canvas->Pixels(60, 0), -1);
}

// Rectangle(5, 5, 15, 12) draws its pen outline on columns 5 to 14 and rows 5 to 11 and fills the
// inside with the brush, so column 15 and row 12 are expected to stay white.
TEST_F(CanvasTest, RectangleAndLineLeaveOutTheirRightAndBottomEdges)
{
    Canvas->Pen()->SetColor(clBlack);
    Canvas->Brush()->SetColor(clRed);
    Canvas->Rectangle(5, 5, 15, 12);
    EXPECT_EQ(Canvas->Pixels(5, 5), clBlack);
    EXPECT_EQ(Canvas->Pixels(14, 11), clBlack);
    EXPECT_EQ(Canvas->Pixels(10, 8), clRed);
    EXPECT_EQ(Canvas->Pixels(15, 8), clWhite);
    EXPECT_EQ(Canvas->Pixels(10, 12), clWhite);

    Canvas->Pen()->SetColor(clBlue);
    Canvas->MoveTo(0, 20);
    Canvas->LineTo(10, 20);
    // Each line leaves out its end pixel. So (10, 30) stays white even though the pen position
    // ends there.
    Canvas->LineTo(10, 30);
    EXPECT_EQ(Canvas->Pixels(0, 20), clBlue);
    EXPECT_EQ(Canvas->Pixels(9, 20), clBlue);
    EXPECT_EQ(Canvas->Pixels(10, 20), clBlue);  // drawn by the second line
    EXPECT_EQ(Canvas->Pixels(10, 29), clBlue);
    EXPECT_EQ(Canvas->Pixels(10, 30), clWhite);
    EXPECT_EQ(Canvas->PenPos(), Point(10, 30));
}

TEST_F(CanvasTest, FillRectUsesTheBrushAndAClearBrushFillsNothing)
{
    Canvas->Brush()->SetColor(clLime);
    Canvas->FillRect(Rect(0, 0, 4, 4));
    EXPECT_EQ(Canvas->Pixels(3, 3), clLime);
    EXPECT_EQ(Canvas->Pixels(4, 4), clWhite);
    // With bsClear set, FillRect leaves the pixels alone even though the brush colour is still
    // lime.
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->FillRect(Rect(10, 10, 20, 20));
    EXPECT_EQ(Canvas->Pixels(15, 15), clWhite);
}

TEST_F(CanvasTest, TextOutDrawsWithinItsExtentOnTheBrushColour)
{
    Canvas->Font()->SetColor(clBlack);
    Canvas->Brush()->SetColor(clYellow);
    const TSize extent = Canvas->TextExtent("Hi");
    Canvas->TextOut(3, 4, "Hi");
    // TextOut moves the pen position right by the text's width and leaves its y at the starting 4.
    EXPECT_EQ(Canvas->PenPos(), Point(3 + extent.cx, 4));
    // Ink only inside the extent, on the brush's background.
    const TRect text = Rect(3, 4, 3 + extent.cx, 4 + extent.cy);
    // Only non-white pixels count as ink. Since the yellow background fills exactly the extent,
    // the ink box must equal the text rectangle.
    const TRect ink = InkBounds(clWhite);
    EXPECT_EQ(ink, text);
    int dark = 0;
    for (int y = text.Top; y < text.Bottom; ++y) {
        for (int x = text.Left; x < text.Right; ++x)
            dark += Canvas->Pixels(x, y) != clYellow;
    }
    // More than five non-yellow pixels inside the box show that glyphs were drawn on top of the
    // yellow fill.
    EXPECT_GT(dark, 5);
}

TEST_F(CanvasTest, ClearBrushTextLeavesTheBackground)
{
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->Font()->SetColor(clRed);
    Canvas->TextOut(0, 0, "Hi");
    const TRect ink = InkBounds(clWhite);
    EXPECT_GT(ink.Width(), 0);
    // The ink must be at least one column wide and no wider than TextWidth("Hi").
    EXPECT_LT(ink.Width(), Canvas->TextWidth("Hi") + 1);
    EXPECT_EQ(Canvas->Pixels(ink.Right - 1, 0), clWhite) << "no background box";
}

TEST_F(CanvasTest, TextMeasures)
{
    EXPECT_GT(Canvas->TextWidth("WWWW"), Canvas->TextWidth("iiii"));
    // Empty text measures zero wide.
    EXPECT_EQ(Canvas->TextWidth(""), 0);
    const int line = Canvas->TextHeight("Hg");
    EXPECT_GT(line, 8);
    // At size 16 the line must be taller than the default font's line.
    Canvas->Font()->SetSize(16);
    EXPECT_GT(Canvas->TextHeight("Hg"), line);

    // The box is one pixel narrower than "word word", so no line can hold two words. The three
    // words then need at least two lines.
    TRect wrapped = Rect(0, 0, Canvas->TextWidth("word word") - 1, 0);
    // With DT_CALCRECT nothing is drawn. DrawText sets wrapped to the size the text needs and
    // returns that height, which the next check compares.
    const int height = Canvas->DrawText("word word word", wrapped, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(height, wrapped.Height());
    EXPECT_GE(wrapped.Height(), 2 * Canvas->TextHeight("Hg"));
    TRect single = Rect(0, 0, 0, 0);
    // Without DT_NOPREFIX the "&" marks the next letter and takes no width, so "&File" measures as
    // wide as "File".
    Canvas->DrawText("&File", single, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(single.Width(), Canvas->TextWidth("File")) << "the accelerator mark takes no room";
    for (const char* text : {"Savings & Loan", "Savings && Loan"}) {
        TRect plain = Rect(0, 0, 0, 0);
        // With DT_NOPREFIX each string is measured as written, so "&&" counts as two characters,
        // just as TextWidth counts them.
        Canvas->DrawText(text, plain, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        EXPECT_EQ(plain.Width(), Canvas->TextWidth(text)) << text << ": without prefixes every \"&\" shows";
    }
}

TEST_F(CanvasTest, DialogFontKeepsTheWidthsTheFormsWereLaidOutFor)
{
    EnsureQApplication();
    // Letters of the 8-point dialog font average about 6 pixels in 13-pixel lines; a
    // wider face pushes captions out of their boxes.
    const String letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // This is the mean width over the 52 letters. For example, a TextWidth of 300 gives about
    // 5.77, which lies inside 5.2 to 6.3.
    const double average = Canvas->TextWidth(letters) / static_cast<double>(letters.size());
    EXPECT_GE(average, 5.2);
    EXPECT_LE(average, 6.3);
    EXPECT_EQ(Canvas->TextHeight("Hg"), 13);
}

TEST_F(CanvasTest, ClipRectLimitsDrawing)
{
    // The clip keeps FillRect to columns and rows 0 to 9, although the fill asks for the whole
    // bitmap.
    Canvas->SetClipRect(Rect(0, 0, 10, 10));
    Canvas->Brush()->SetColor(clBlue);
    Canvas->FillRect(Rect(0, 0, 60, 40));
    EXPECT_EQ(Canvas->ClipRect(), Rect(0, 0, 10, 10));
    EXPECT_EQ(Canvas->Pixels(9, 9), clBlue);
    EXPECT_EQ(Canvas->Pixels(10, 10), clWhite);
    // After ResetClip, drawing reaches any pixel again, and the brush is still blue.
    Canvas->ResetClip();
    Canvas->FillRect(Rect(20, 20, 30, 30));
    EXPECT_EQ(Canvas->Pixels(25, 25), clBlue);
}

TEST_F(CanvasTest, DrawAndStretchDrawCopyAnotherBitmap)
{
    TBitmap source;
    source.SetSize(2, 2);
    source.Canvas()->SetPixel(0, 0, clRed);
    source.Canvas()->SetPixel(1, 1, clBlue);
    // Draw copies the 2 x 2 source at its own size, with its top-left corner at (10, 10).
    Canvas->Draw(10, 10, &source);
    EXPECT_EQ(Canvas->Pixels(10, 10), clRed);
    EXPECT_EQ(Canvas->Pixels(11, 11), clBlue);
    // StretchDraw scales 2 x 2 up to 4 x 4, so each source pixel covers a 2 x 2 block. Red lands
    // on 20 to 21 and blue on 22 to 23.
    Canvas->StretchDraw(Rect(20, 20, 24, 24), &source);
    EXPECT_EQ(Canvas->Pixels(21, 21), clRed);
    EXPECT_EQ(Canvas->Pixels(23, 23), clBlue);
}

// A 2 x 2 BMP of 24 bits written by hand: rows bottom up, BGR, each padded to 4 bytes.
String TwoByTwoBmp()
{
    const unsigned char header[] = {
            'B',
            'M',
            70,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            54,
            0,
            0,
            0,  // file header
            40,
            0,
            0,
            0,
            2,
            0,
            0,
            0,
            2,
            0,
            0,
            0,
            1,
            0,
            24,
            0,
            0,
            0,
            0,
            0,  // info header
            16,
            0,
            0,
            0,
            0x13,
            0x0B,
            0,
            0,
            0x13,
            0x0B,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            // bottom row: blue, white
            0xFF,
            0,
            0,
            0xFF,
            0xFF,
            0xFF,
            0,
            0,
            // top row: red, green
            0,
            0,
            0xFF,
            0,
            0x80,
            0,
            0,
            0,
    };
    // Passing the size keeps the embedded zero bytes, where building from a C string would stop at
    // the first one.
    return String(reinterpret_cast<const char*>(header), sizeof(header));
}

TEST(BitmapFile, ReadsABmpWrittenByAnotherProgram)
{
    EnsureQApplication();
    TStringStream stream(TwoByTwoBmp());
    TBitmap bitmap;
    bitmap.LoadFromStream(stream);
    ASSERT_EQ(bitmap.Width(), 2);
    ASSERT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
    // Row 0 is the top row, which the file stores last.
    EXPECT_EQ(bitmap.Canvas()->Pixels(0, 0), clRed);
    EXPECT_EQ(bitmap.Canvas()->Pixels(1, 0), clGreen);
    EXPECT_EQ(bitmap.Canvas()->Pixels(0, 1), clBlue);
    EXPECT_EQ(bitmap.Canvas()->Pixels(1, 1), clWhite);
}

TEST(BitmapFile, SavedBmpReadsBackWithItsPixels)
{
    EnsureQApplication();
    // Each pixel format makes its own trip through save and load. The format must survive the
    // trip, and black must stay apart from white.
    for (TPixelFormat format : {pf24bit, pf8bit, pf1bit}) {
        TBitmap bitmap;
        bitmap.SetPixelFormat(format);
        bitmap.SetSize(9, 5);
        bitmap.Canvas()->Brush()->SetColor(clBlack);
        // Columns 0 to 2 turn black, so x = 2 is the last black column and x = 3 the first white
        // one.
        bitmap.Canvas()->FillRect(Rect(0, 0, 3, 5));
        TMemoryStream stream;
        bitmap.SaveToStream(stream);
        // A saved file must be longer than 54 bytes, so it holds more than header bytes.
        ASSERT_GT(stream.Size(), 54);
        EXPECT_EQ(stream.Memory()[0], 'B');
        EXPECT_EQ(stream.Memory()[1], 'M');
        // The stream is rewound so that the load reads from the first byte written.
        stream.SetPosition(0);
        TBitmap copy;
        copy.LoadFromStream(stream);
        EXPECT_EQ(copy.PixelFormat(), format);
        EXPECT_EQ(copy.Width(), 9);
        EXPECT_EQ(copy.Canvas()->Pixels(2, 4), clBlack) << format;
        EXPECT_EQ(copy.Canvas()->Pixels(3, 4), clWhite) << format;
    }
}

TEST(BitmapFile, DamagedDataIsRefused)
{
    EnsureQApplication();
    // Plain text, a file cut off after 30 bytes, and an empty stream must each throw
    // EInvalidGraphic and leave the bitmap empty.
    for (const String& bytes : {String("not a picture"), TwoByTwoBmp().substr(0, 30), String()}) {
        TStringStream stream(bytes);
        TBitmap bitmap;
        EXPECT_THROW(bitmap.LoadFromStream(stream), EInvalidGraphic);
        EXPECT_TRUE(bitmap.Empty());
    }
}

TEST(BitmapFile, SizeChangeKeepsThePixelsThatFit)
{
    EnsureQApplication();
    TBitmap bitmap;
    bitmap.SetSize(4, 4);
    bitmap.Canvas()->SetPixel(1, 1, clRed);
    // The width grows and the height shrinks. (1, 1) fits both sizes and keeps its red, while the
    // new columns come up white.
    bitmap.SetSize(8, 2);
    EXPECT_EQ(bitmap.Canvas()->Pixels(1, 1), clRed);
    EXPECT_EQ(bitmap.Canvas()->Pixels(7, 1), clWhite);
}

}  // namespace
